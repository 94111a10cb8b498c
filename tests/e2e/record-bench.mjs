// Measures run records: plays a mission of RECORD_BENCH_SECONDS (default 120)
// in the test page in headless Chromium with a scripted pilot on real keys and the mouse
// (driving, turning, aiming, firing, zooming, pausing), quits, takes the record
// through the probe and replays it with build/native/tools/corecli (or
// CORECLI). Prints the record's size per minute of play and the replay's
// speed in minutes of play per second. It reports; it does not judge.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openGame } from './browser.mjs';
import { ROOT, startPageServer } from './server.mjs';

const SECONDS = Number(process.env.RECORD_BENCH_SECONDS || 120);
const CORECLI = process.env.CORECLI || path.join(ROOT, 'build', 'native', 'tools', 'corecli');
const OUT = path.join(ROOT, 'tests', 'e2e', 'artifacts', 'record-bench.vxrr');

const server = await startPageServer();
const browser = await launchBrowser();
try {
  const { page, errors } = await openGame(browser, server.url);
  await page.evaluate(() => window.gameProbe.setSeed(0x5eed));
  await page.click('#startMission');
  await page.waitForSelector('#commanderGate', { state: 'visible' });
  await page.fill('#callsign', '');
  await page.keyboard.type('BENCHER');
  await page.click('#commanderLocal');
  const began = Date.now();
  const box = await page.locator('#c').boundingBox();
  // The pilot: a few seconds of each manoeuvre in turn, the mouse sweeping.
  const moves = [['w'], ['w', 'ArrowLeft'], ['q', 'l'], ['s'], ['w', 'ArrowRight']];
  for (let i = 0; Date.now() - began < SECONDS * 1000; ++i) {
    const keys = moves[i % moves.length];
    for (const k of keys) await page.keyboard.down(k);
    for (let j = 0; j < 10; ++j) {
      const u = (i * 10 + j) / 37;
      await page.mouse.move(box.x + box.width * (0.5 + 0.3 * Math.sin(u)), box.y + box.height * (0.45 + 0.1 * Math.cos(u * 1.3)));
      if (j === 5) await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForTimeout(200);
    }
    if (i % 4 === 3) await page.mouse.wheel(0, i % 8 === 3 ? -200 : 200);
    if (i % 7 === 6) { await page.keyboard.press('p'); await page.waitForTimeout(500); await page.keyboard.press('p'); }
    for (const k of keys) await page.keyboard.up(k);
    if ((await page.evaluate(() => window.gameProbe.state().dead))) break;
  }
  const s = await page.evaluate(() => window.gameProbe.state());
  if (!s.dead) {
    await page.keyboard.press('Escape');
    await page.click('#quitYes');
  } else {
    await page.waitForSelector('#scoreEntry', { state: 'visible', timeout: 60000 });
  }
  const run = await page.evaluate(() => window.gameProbe.lastRun());
  const minutes = (Date.now() - began) / 60000;
  fs.writeFileSync(OUT, Buffer.from(run.record, 'base64'));
  const r = spawnSync(CORECLI, ['replay', OUT], { encoding: 'utf8' });
  const frames = Number(/^frames (\d+)/m.exec(r.stdout)?.[1] ?? 0);
  const seconds = Number(/ in ([\d.]+) s/m.exec(r.stdout)?.[1] ?? 0);
  const playMinutes = frames / 60 / 60;  // at the page's 60 Hz
  console.log(`mission of ${minutes.toFixed(2)} min wall, ${frames} frames (${playMinutes.toFixed(2)} min at 60 Hz), ended ${s.dead ? 'destroyed' : 'by quitting'}`);
  console.log(`record ${run.bytes} bytes: ${(run.bytes / playMinutes / 1024).toFixed(1)} KiB per minute of play`);
  console.log(`page: score ${run.score} level ${run.level} digest ${run.digest}`);
  console.log(r.stdout.trim());
  console.log(`replay: ${(playMinutes / seconds).toFixed(2)} minutes of play per second (${CORECLI})`);
  if (errors.length) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.close();
}
