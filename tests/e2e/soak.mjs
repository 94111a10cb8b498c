#!/usr/bin/env node
// The long run: the attract mode for SOAK_DEMO_MINUTES (10), then missions flown
// by a scripted pilot through real key events for SOAK_PLAY_MINUTES (5), in the
// test page served by the launcher's own page server. Every 30 s it samples the JS heap
// (after a forced collection) and the core's memory; after the first minute
// neither may keep growing, and the page may report no error. Prints the figures
// and exits non-zero on a failure.
//   node tests/e2e/soak.mjs          (after ./build.sh; about 16 minutes)
import { launchBrowser, openGame } from './browser.mjs';
import { startPageServer } from './server.mjs';

const DEMO_MINUTES = Number(process.env.SOAK_DEMO_MINUTES || 10);
const PLAY_MINUTES = Number(process.env.SOAK_PLAY_MINUTES || 5);
const SAMPLE_MS = 30000;
const WARM_UP_MS = 60000;
// Growth allowed between the first sample after the warm-up and the largest
// later one. The JS side holds the frame timer's window and the page's text
// nodes; a real leak at 60 frames a second outgrows this within minutes.
const JS_HEAP_SLACK = 2 * 1024 * 1024;
const CORE_ALLOCATED_SLACK = 1024 * 1024;

const MiB = (bytes) => `${(bytes / 1048576).toFixed(2)} MiB`;

async function sample(page, cdp, phase, startedAt) {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  const core = await page.evaluate(() => window.gameProbe.memory());
  const s = await page.evaluate(() => window.gameProbe.state());
  const row = {
    phase,
    seconds: Math.round((Date.now() - startedAt) / 1000),
    jsHeap: usedSize,
    linear: core.linearBytes,
    allocated: core.allocatedBytes,
    mode: s.mode,
    level: s.level,
  };
  console.log(`${String(row.seconds).padStart(5)} s  ${phase.padEnd(5)} js heap ${MiB(row.jsHeap)}  ` +
              `core linear ${MiB(row.linear)}  core allocated ${MiB(row.allocated)}  ` +
              `mode ${row.mode} sector ${row.level}`);
  return row;
}

// One stretch of the scripted pilot: drive and turn in turns, fire the cannon
// and now and then a rocket; a lost run goes back to the menu and starts again.
async function pilot(page, stepIndex) {
  const s = await page.evaluate(() => window.gameProbe.state());
  if (s.scoreDialogOpen) {
    await page.click('#skipEntry');
    return;
  }
  if (s.mode === 'demo') {
    await page.evaluate(() => window.gameProbe.launch(0, 'SOAKER'));
    return;
  }
  if (s.mode !== 'play' || s.dead) return;
  const turn = stepIndex % 3 === 0 ? 'q' : stepIndex % 3 === 1 ? 'o' : null;
  await page.keyboard.down('w');
  if (turn) await page.keyboard.down(turn);
  await page.keyboard.press(' ');
  if (stepIndex % 5 === 0) await page.keyboard.press('m');
  await page.waitForTimeout(700);
  if (turn) await page.keyboard.up(turn);
  await page.keyboard.up('w');
  await page.mouse.wheel(0, stepIndex % 2 ? 120 : -120);
}

function grewPast(rows, key, slack) {
  const base = rows[0][key];
  const peak = Math.max(...rows.map((r) => r[key]));
  return peak - base > slack ? `${key} grew from ${MiB(base)} to ${MiB(peak)}` : null;
}

const server = await startPageServer();
const browser = await launchBrowser();
let failures = [];
try {
  const { page, context, errors } = await openGame(browser, server.url);
  const cdp = await context.newCDPSession(page);
  const startedAt = Date.now();
  const rows = [];
  let nextSample = startedAt;
  const sampleIfDue = async (phase) => {
    if (Date.now() < nextSample) return;
    rows.push(await sample(page, cdp, phase, startedAt));
    nextSample += SAMPLE_MS;
  };

  const demoEnds = startedAt + DEMO_MINUTES * 60000;
  while (Date.now() < demoEnds) {
    await sampleIfDue('demo');
    await page.waitForTimeout(1000);
  }
  const playEnds = Date.now() + PLAY_MINUTES * 60000;
  for (let step = 0; Date.now() < playEnds; step++) {
    await sampleIfDue('play');
    await pilot(page, step);
  }
  rows.push(await sample(page, cdp, 'end', startedAt));

  const settled = rows.filter((r) => r.seconds * 1000 >= WARM_UP_MS);
  if (settled.length >= 2) {
    failures = [
      grewPast(settled, 'jsHeap', JS_HEAP_SLACK),
      grewPast(settled, 'linear', 0),
      grewPast(settled, 'allocated', CORE_ALLOCATED_SLACK),
    ].filter(Boolean);
  } else {
    failures.push('the run was too short to compare memory after the first minute');
  }
  const frames = await page.evaluate(() => window.gameProbe.state().frames);
  console.log(`frames drawn ${frames}; page errors: ${errors.length ? errors.join('; ') : 'none'}`);
  failures.push(...errors.map((e) => `page error: ${e}`));
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
if (failures.length) {
  console.error(`soak failed:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('soak passed: memory flat after the first minute, no page error');
