// What every browser test file shares: the launcher's own page server and one
// Chromium for the whole file, the artefacts folder, and the probe helpers.
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';

import { launchBrowser, openGame } from './browser.mjs';
import { ROOT, startPageServer } from './server.mjs';

export const ARTIFACTS = path.join(ROOT, 'tests', 'e2e', 'artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });

// Starts the server and the browser before the file's tests and stops them
// after; returns open(contextOptions, prepare), which opens the game as
// openGame does, with open.url() the page's address.
export function sharedGame() {
  let server;
  let browser;
  before(async () => {
    server = await startPageServer();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
  const open = (contextOptions = {}, prepare = null) => openGame(browser, server.url, contextOptions, prepare);
  open.url = () => server.url;
  return open;
}

export const state = (page) => page.evaluate(() => window.gameProbe.state());

// Waits until the simulation clock has run on by at least this many seconds.
export async function runFor(page, seconds) {
  const from = (await state(page)).clock;
  await page.waitForFunction((t) => window.gameProbe.state().clock >= t, from + seconds, { timeout: 10000 });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A mission launched from the menu that scores one kill and ends with the tank
// destroyed; the score dialog is skipped.
export async function flyGlobalMission(page) {
  await page.evaluate(() => window.gameProbe.launch(0));
  await page.waitForFunction(() => window.gameProbe.state().foes.length > 0, null, { timeout: 20000 });
  await page.evaluate(() => window.gameProbe.creditKill());
  await page.evaluate(() => window.gameProbe.destroyPlayer());
  // The destruction sequence and its replay play out first.
  await page.waitForSelector('#scoreEntry', { state: 'visible', timeout: 40000 });
  await page.click('#skipEntry');
}
