// The tank's end in a real page: a hit with no source destroys it, the
// countdown, the blast and the drone replay play (photographed as artefacts),
// only the sound switch answers meanwhile, and the score dialog follows.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame, state } from './harness.mjs';

const open = sharedGame();

// Waits for the sequence to reach a phase and photographs it.
async function photograph(page, phase, file) {
  await page.waitForFunction((p) => window.gameProbe.state().destruction?.phase === p, phase, { timeout: 20000 });
  await page.screenshot({ path: path.join(ARTIFACTS, file) });
  return state(page);
}

describe('the destruction sequence', () => {
  test('a destroyed tank counts down, blasts, replays and then offers its score', { timeout: 120000 }, async () => {
    const game = await open();
    const { page } = game;
    assert.equal((await page.evaluate(() => window.gameProbe.launch(0, 'DELTA'))).mode, 'play');
    await runFor(page, 1.5);
    const hit = await page.evaluate(() => window.gameProbe.damage(30));
    assert.equal(hit.hp, 70);
    assert.equal(hit.destruction, null);
    const fatal = await page.evaluate(() => window.gameProbe.damage(1000));
    assert.equal(fatal.dead, true);
    assert.equal(fatal.destruction.phase, 'warning');
    assert.equal(fatal.destruction.killer, 'UNKNOWN SOURCE');
    assert.equal(fatal.destruction.cause, 'HOSTILE FIRE');

    const countdown = await photograph(page, 'countdown', 'destruction-countdown.png');
    // Only V acts: pause, the quit dialog and fullscreen stay as they were.
    const muted = await page.evaluate(() => document.getElementById('audioToggle')?.textContent ?? '');
    for (const key of ['p', 'Escape', 'f', 'b', 'z']) await page.keyboard.press(key);
    let s = await state(page);
    assert.equal(s.paused, false);
    assert.equal(s.quitOpen, false);
    assert.equal(s.weapon, countdown.weapon);
    assert.equal(s.zoomTarget, countdown.zoomTarget);
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    await page.keyboard.press('v');
    assert.notEqual(await page.evaluate(() => document.getElementById('audioToggle')?.textContent ?? ''), muted);
    assert.equal(s.scoreDialogOpen, false);

    await photograph(page, 'blast', 'destruction-blast.png');
    s = await photograph(page, 'replay', 'destruction-replay.png');
    assert.equal(s.scoreDialogOpen, false);
    await page.waitForSelector('#scoreEntry', { state: 'visible', timeout: 20000 });
    s = await state(page);
    assert.equal(s.destruction.phase, 'done');
    assert.equal(await page.textContent('#finalCallsign'), 'DELTA');
    await page.click('#skipEntry');
    assert.equal((await state(page)).mode, 'demo');
    assert.deepEqual(game.errors, [], 'the page reported errors');
  });
});
