// The landing in a real page: PLAY LOCAL drops the tank and hands over to play
// about 11.2 s later; a cleared sector lands again. Screenshots of the drop,
// the release and the countdown go to the artefacts.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, sharedGame, state } from './harness.mjs';

const open = sharedGame();

// Page time (ms) at which the mode first reads `mode`, polled every frame.
async function whenMode(page, mode, timeout) {
  const handle = await page.waitForFunction((m) => {
    const s = window.gameProbe.state();
    return s.mode === m ? performance.now() : null;
  }, mode, { timeout, polling: 'raf' });
  return handle.jsonValue();
}

describe('the landing sequence', () => {
  test('PLAY LOCAL lands the tank, play follows after the countdown, the next sector lands again', async () => {
    const game = await open();
    const { page } = game;
    try {
      await page.click('#startMission');
      await page.waitForSelector('#commanderGate', { state: 'visible' });
      await page.keyboard.type('LANDER');
      const pressedAt = await page.evaluate(() => performance.now());
      await page.keyboard.press('Enter');
      assert.equal((await state(page)).mode, 'intro');
      assert.equal(await page.isVisible('#intro'), true);
      const clock = (await state(page)).clock;

      for (const [at, name] of [[1200, 'landing-drop.png'], [5400, 'landing-release.png'], [7000, 'landing-countdown.png']]) {
        await page.waitForFunction((t) => performance.now() >= t, pressedAt + at, { timeout: 15000, polling: 'raf' });
        await page.screenshot({ path: path.join(ARTIFACTS, name) });
      }
      assert.equal((await state(page)).clock, clock, 'the simulation stands still during the landing');
      const playAt = await whenMode(page, 'play', 15000);
      const took = (playAt - pressedAt) / 1000;
      assert.ok(took > 10.9 && took < 11.8, `play began ${took.toFixed(2)} s after PLAY LOCAL`);
      assert.equal(await page.isVisible('#intro'), false);

      const level = (await state(page)).level;
      await page.evaluate(() => window.gameProbe.clearSector());
      await whenMode(page, 'intro', 10000);
      assert.equal((await state(page)).level, level + 1, 'the next sector');
      assert.equal(await page.isVisible('#intro'), true);
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });
});
