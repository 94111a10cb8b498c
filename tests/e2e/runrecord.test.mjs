// Runs recorded in the page replay natively: a mission played with real
// inputs, one that ends in the tank's destruction and one through the
// Centauri sector are taken from the page through the probe, replayed by
// corecli and end in the page's score, level and state digest.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame, state } from './harness.mjs';
import { ROOT } from './server.mjs';

const CORECLI = path.join(ROOT, 'build', 'native', 'tools', 'corecli');
const open = sharedGame();

async function throughTheGate(page, callsign) {
  await page.click('#startMission');
  await page.waitForSelector('#commanderGate', { state: 'visible' });
  await page.fill('#callsign', '');
  await page.keyboard.type(callsign);
  await page.click('#commanderLocal');
  assert.equal((await state(page)).mode, 'intro');
  await page.waitForFunction(() => window.gameProbe.state().mode === 'play', null, { timeout: 30000 });
}

async function quitMission(page) {
  await page.keyboard.press('Escape');
  await page.waitForSelector('#quitMission', { state: 'visible' });
  await page.click('#quitYes');
  assert.equal((await state(page)).mode, 'demo');
}

// The page's last run, replayed by corecli: its printed score, level and digest.
function replayNatively(run, name) {
  const file = path.join(ARTIFACTS, `${name}.vxrr`);
  fs.writeFileSync(file, Buffer.from(run.record, 'base64'));
  const r = spawnSync(CORECLI, ['replay', file], { encoding: 'utf8' });
  const score = /^score (\S+)\s+level (\d+)/m.exec(r.stdout);
  const digest = /^digest ([0-9a-f]{16})$/m.exec(r.stdout);
  return {
    status: r.status,
    out: r.stdout + r.stderr,
    score: score && Number(score[1]),
    level: score && Number(score[2]),
    digest: digest && digest[1],
  };
}

function assertReplays(run, name) {
  assert.ok(run, 'the page kept no run');
  const r = replayNatively(run, name);
  assert.equal(r.status, 0, r.out);
  assert.equal(r.score, Math.round(run.score), r.out);
  assert.equal(r.level, run.level, r.out);
  assert.equal(r.digest, run.digest, r.out);
  return r;
}

describe('run records', () => {
  test('a mission with keys, mouse, wheel, a pause, a focus loss and a resize replays natively', { timeout: 120000 }, async () => {
    const game = await open({ viewport: { width: 1280, height: 720 } });
    const { page } = game;
    await page.evaluate(() => window.gameProbe.setSeed(0x5eed));
    await throughTheGate(page, 'RECORD');
    const box = await page.locator('#c').boundingBox();
    await page.keyboard.down('w');
    await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.4, { steps: 5 });
    await runFor(page, 1);
    await page.mouse.down();
    await page.mouse.up();
    await page.mouse.wheel(0, -300);
    await page.keyboard.up('w');
    await page.keyboard.down('ArrowLeft');
    await runFor(page, 0.5);
    await page.keyboard.up('ArrowLeft');
    await page.keyboard.press('p');
    await page.waitForTimeout(300);
    await page.keyboard.press('p');
    await runFor(page, 0.5);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal((await state(page)).paused, true, 'a focus loss pauses');
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.setViewportSize({ width: 1000, height: 640 });
    await page.keyboard.press('p');
    await page.keyboard.down('l');
    await page.keyboard.down('q');
    await runFor(page, 1);
    await page.keyboard.up('q');
    await page.keyboard.up('l');
    await quitMission(page);
    const run = await page.evaluate(() => window.gameProbe.lastRun());
    const r = assertReplays(run, 'inputs');
    assert.doesNotMatch(r.out, /probe/);
    assert.deepEqual(game.errors, [], 'the page reported errors');
  });

  test('a mission ending in the tank\'s destruction replays to its score', { timeout: 120000 }, async () => {
    const game = await open();
    const { page } = game;
    assert.equal((await page.evaluate(() => window.gameProbe.launch(2, 'DELTA'))).mode, 'play');
    await page.keyboard.down('w');
    await runFor(page, 1);
    await page.keyboard.up('w');
    await page.evaluate(() => window.gameProbe.creditKill());
    await page.evaluate(() => window.gameProbe.destroyPlayer());
    await page.waitForSelector('#scoreEntry', { state: 'visible', timeout: 30000 });
    const run = await page.evaluate(() => window.gameProbe.lastRun());
    assert.ok(run.score > 0);
    const r = assertReplays(run, 'destroyed');
    assert.match(r.out, /holds test probe calls/);
    assert.deepEqual(game.errors, [], 'the page reported errors');
  });

  test('a mission through the Centauri sector replays natively', { timeout: 120000 }, async () => {
    const game = await open();
    const { page } = game;
    await page.evaluate(() => window.gameProbe.launch(5, 'GAMMA'));
    assert.ok(await page.evaluate(() => window.gameProbe.openPortal(true, 6)));
    await page.keyboard.down('w');
    await page.waitForFunction(() => window.gameProbe.state().mode === 'warp', null, { timeout: 20000 });
    await page.keyboard.up('w');
    await page.waitForFunction(() => window.gameProbe.state().mode === 'play', null, { timeout: 30000 });
    assert.equal((await state(page)).premium, true, 'in the Centauri sector');
    await page.keyboard.down('w');
    await runFor(page, 1);
    await page.keyboard.up('w');
    await quitMission(page);
    const run = await page.evaluate(() => window.gameProbe.lastRun());
    assertReplays(run, 'centauri');
    assert.deepEqual(game.errors, [], 'the page reported errors');
  });
});
