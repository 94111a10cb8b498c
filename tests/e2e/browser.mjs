// Headless Chromium for the browser tests: the system's browser, no sandbox (the
// tests run as root), no background traffic, and a fresh profile per launch.
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.CHROMIUM_PATH || '/usr/bin/chromium';

export function launchBrowser() {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
}

// Opens the game in a new context and records every console error, uncaught
// exception and request that is not for the page itself. prepare(context), when
// given, runs before the page loads (to plant storage, for instance).
export async function openGame(browser, url, contextOptions = {}, prepare = null) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, ...contextOptions });
  if (prepare) await prepare(context);
  const page = await context.newPage();
  const errors = [];
  const requests = [];
  page.on('console', (msg) => { if (msg.type() === 'error') errors.push(`console: ${msg.text()}`); });
  page.on('pageerror', (err) => errors.push(`exception: ${err.message}`));
  page.on('requestfailed', (req) => errors.push(`request failed: ${req.url()} (${req.failure()?.errorText})`));
  page.on('request', (req) => { if (!req.url().startsWith('data:')) requests.push(req.url()); });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.gameProbe !== undefined, null, { timeout: 15000 });
  return { context, page, errors, requests };
}
