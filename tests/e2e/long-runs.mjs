#!/usr/bin/env node
// Long missions recorded in the page and replayed natively: three missions of
// LONG_RUN_MINUTES (10) each, flown side by side in headless Chromium by a
// scripted pilot on real keys and the mouse, on different worlds; one pauses,
// loses focus and is resized on the way, one goes through the Centauri sector.
// A mission that reaches the time is quit, or ends in the tank's destruction
// (the far world's); its record must replay with
// corecli (CORECLI, else the optimised build/bench/tools/corecli) to the
// page's score, level and state digest. The pilot cannot dodge for ten
// minutes, so its armour is mended through the test page's probe, which the
// record holds.
// Prints each record's size per minute of play and the replay's speed.
//   node tests/e2e/long-runs.mjs     (after ./build.sh and the bench build; about 12 minutes)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launchBrowser, openGame } from './browser.mjs';
import { ARTIFACTS } from './harness.mjs';
import { ROOT, startPageServer } from './server.mjs';

const MINUTES = Number(process.env.LONG_RUN_MINUTES || 10);
const CORECLI = process.env.CORECLI || path.join(ROOT, 'build', 'bench', 'tools', 'corecli');
const MEND_BELOW = 60;  // armour points; no single hit takes more than that

const MISSIONS = [
  { name: 'first-world', level: 0, upsets: true },
  { name: 'far-world', level: 150, otherWorld: true, destroyed: true },
  { name: 'centauri', level: 5, centauri: true },
];

const probe = (page, fn, ...args) => page.evaluate(([f, a]) => window.gameProbe[f](...a), [fn, args]);

// Pause, focus loss and a resize, each held a moment, halfway through.
async function upset(page) {
  await page.keyboard.press('p');
  await page.waitForTimeout(1000);
  await page.keyboard.press('p');
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.waitForTimeout(500);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.setViewportSize({ width: 1000, height: 640 });
  await page.keyboard.press('p');
}

// The first sector from `from` on whose world is not the first sector's.
async function levelOnAnotherWorld(page, from) {
  const seed = (await probe(page, 'state')).seed;
  const first = (await probe(page, 'levelWorld', seed, 0)).name;
  for (let level = from; ; ++level)
    if ((await probe(page, 'levelWorld', seed, level)).name !== first) return level;
}

async function fly(browser, url, m) {
  const { page, context, errors } = await openGame(browser, url);
  await probe(page, 'setSeed', 0x10c0);  // one campaign: the missions' worlds differ by sector
  if (m.otherWorld) m.level = await levelOnAnotherWorld(page, m.level);
  const launched = await probe(page, 'launch', m.level, 'LONGRUN');
  const world = launched.world;
  if (m.centauri) {
    await probe(page, 'openPortal', true, 6);
    await page.keyboard.down('w');
    await page.waitForFunction(() => window.gameProbe.state().mode === 'warp', null, { timeout: 30000 });
    await page.keyboard.up('w');
  }
  const box = await page.locator('#c').boundingBox();
  const moves = [['w'], ['w', 'ArrowLeft'], ['q', 'l'], ['s'], ['w', 'ArrowRight'], ['w', ' ']];
  const began = Date.now();
  let upsetDone = !m.upsets, premiumSeen = false, worlds = new Set([world]);
  for (let i = 0; Date.now() - began < MINUTES * 60000; ++i) {
    const s = await probe(page, 'state');
    if (s.dead || s.mode === 'demo') break;
    premiumSeen ||= s.premium;
    if (s.world) worlds.add(s.world);
    if (s.mode === 'play' && s.hp < MEND_BELOW) await probe(page, 'repair', 100);
    const keys = moves[i % moves.length];
    for (const k of keys) await page.keyboard.down(k);
    for (let j = 0; j < 5; ++j) {
      const u = (i * 5 + j) / 23;
      await page.mouse.move(box.x + box.width * (0.5 + 0.3 * Math.sin(u)), box.y + box.height * (0.45 + 0.1 * Math.cos(u * 1.3)));
      if (j === 2) await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForTimeout(150);
    }
    for (const k of keys) await page.keyboard.up(k);
    if (i % 4 === 3) await page.mouse.wheel(0, i % 8 === 3 ? -200 : 200);
    if (i % 9 === 8) await page.keyboard.press('m');
    if (!upsetDone && Date.now() - began > MINUTES * 30000) {
      await upset(page);
      upsetDone = true;
    }
  }
  const minutes = (Date.now() - began) / 60000;
  const s = await probe(page, 'state');
  if (!s.dead && s.mode !== 'demo' && m.destroyed) {
    await probe(page, 'destroyPlayer');
    await page.waitForSelector('#scoreEntry', { state: 'visible', timeout: 60000 });
    s.dead = true;
  } else if (!s.dead && s.mode !== 'demo') {
    await page.keyboard.press('Escape');
    await page.click('#quitYes');
  }
  const run = await probe(page, 'lastRun');
  await context.close();
  return { ...m, run, minutes, errors, premiumSeen, worlds: [...worlds], ended: s.dead ? 'destroyed' : 'quit' };
}

function replay(r) {
  const file = path.join(ARTIFACTS, `long-${r.name}.vxrr`);
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  fs.writeFileSync(file, Buffer.from(r.run.record, 'base64'));
  const out = spawnSync(CORECLI, ['replay', file, '1000000', '600'], { encoding: 'utf8' });
  const text = out.stdout + out.stderr;
  const score = /^score (\S+)\s+level (\d+)/m.exec(text);
  const frames = Number(/^frames (\d+)/m.exec(text)?.[1] ?? 0);
  const seconds = Number(/ in ([\d.]+) s/m.exec(text)?.[1] ?? 0);
  return {
    status: out.status,
    text,
    score: score && Number(score[1]),
    level: score && Number(score[2]),
    digest: /^digest ([0-9a-f]{16})$/m.exec(text)?.[1],
    frames,
    seconds,
  };
}

if (!fs.existsSync(CORECLI)) {
  console.error(`no ${CORECLI}: build it first (cmake --preset bench && cmake --build --preset bench --target corecli)`);
  process.exit(2);
}
const server = await startPageServer();
const browser = await launchBrowser();
const failures = [];
try {
  const flown = await Promise.all(MISSIONS.map((m) => fly(browser, server.url, m)));
  for (const r of flown) {
    const label = `${r.name} (sector ${r.level + 1}, worlds ${r.worlds.join(', ')})`;
    if (!r.run) {
      failures.push(`${label}: the page kept no run`);
      continue;
    }
    const p = replay(r);
    console.log(`${label}: ${r.minutes.toFixed(2)} min, ended by ${r.ended}; record ${r.run.bytes} bytes, ` +
                `${(r.run.bytes / r.minutes / 1024).toFixed(1)} KiB per minute of play; ` +
                `replayed ${p.frames} frames in ${p.seconds} s ` +
                `(${(r.minutes / p.seconds).toFixed(2)} min of play per second)`);
    console.log(`  page   score ${r.run.score} level ${r.run.level} digest ${r.run.digest}`);
    console.log(`  native score ${p.score} level ${p.level} digest ${p.digest}`);
    if (p.status !== 0 || p.digest !== r.run.digest || p.score !== Math.round(r.run.score) || p.level !== r.run.level)
      failures.push(`${label}: the native replay differs\n${p.text}`);
    if (r.minutes < MINUTES * 0.99) failures.push(`${label}: the mission lasted ${r.minutes.toFixed(2)} min (${r.ended})`);
    if (r.centauri && !r.premiumSeen) failures.push(`${label}: never reached the Centauri sector`);
    failures.push(...r.errors.map((e) => `${label}: page error: ${e}`));
  }
} finally {
  await browser.close();
  await server.close();
}
if (failures.length) {
  console.error(`long runs failed:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log('long runs passed: every mission replayed natively to the page\'s score, level and digest');
