// The hazards of a mission in a real page: a meteor's warning, the UFO and a
// raider set down by the lander, each photographed (artefacts), with no
// console error on the way.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame, state } from './harness.mjs';

const open = sharedGame();

// Turns the tank to the last aim candidate: the sky's hazards come last.
async function faceLastCandidate(page) {
  let last = -1;
  for (let i = 0; i < 64; i++) {
    const faced = await page.evaluate((k) => window.gameProbe.faceTarget(k), i);
    if (!faced) break;
    last = i;
  }
  if (last >= 0) await page.evaluate((k) => window.gameProbe.faceTarget(k), last);
  return last;
}

// Faces the sky's hazard and lets the view settle; false when play stopped
// meanwhile (the raider's missiles may land first, or the credited kills clear
// the sector and the next landing begins), since the clock then stops too.
const stillPlaying = (s) => s.mode === 'play' && !s.dead && !s.scoreDialogOpen;
async function faceAndSettle(page) {
  await faceLastCandidate(page);
  try {
    await runFor(page, 0.2);
  } catch {
    if (!stillPlaying(await state(page))) return false;
    throw new Error('the clock stopped in a running mission');
  }
  return stillPlaying(await state(page));
}

describe('hazards of the field', () => {
  test('a meteor warning, the UFO and a landed raider are drawn', { timeout: 420000 }, async () => {
    const game = await open();
    try {
      await game.page.evaluate(() => window.gameProbe.setSeed(0x5eed));
      assert.equal((await game.page.evaluate(() => window.gameProbe.launch(0))).mode, 'play');
      let s = await state(game.page);
      assert.equal(s.meteor, null);
      assert.equal(s.ufo, null);
      assert.equal(s.lander, null);
      assert.equal(s.raider, null);
      const shot = { meteor: false, ufo: false, raider: false };
      for (let second = 0; second < 360 && !(shot.meteor && shot.ufo && shot.raider); second++) {
        // The vehicles fall as fast as they come, so the tank standing still
        // lives to see the lander; a run lost all the same (to turrets, a
        // meteor) starts again in another campaign, with other hazard times.
        await game.page.evaluate(() => window.gameProbe.creditKill());
        // A second of play within the call: the hazards come on the game's clock.
        await game.page.evaluate(() => window.gameProbe.fastForward(1));
        s = await state(game.page);
        if (s.dead || s.scoreDialogOpen) {
          // Back to the menu as the player would, then a mission in another campaign.
          if ((await state(game.page)).scoreDialogOpen) await game.page.click('#skipEntry');
          await game.page.evaluate((seed) => window.gameProbe.setSeed(seed), 0x5eed + second);
          await game.page.evaluate(() => window.gameProbe.launch(0));
          continue;
        }
        if (!shot.meteor && s.meteor && s.messages.meteor === 'METEOR DETECTED • LOCATE ON RADAR') {
          assert.ok(Number.isFinite(s.meteor.x) && Number.isFinite(s.meteor.y) && Number.isFinite(s.meteor.z));
          await game.page.screenshot({ path: path.join(ARTIFACTS, 'meteor-warning.png') });
          shot.meteor = true;
        }
        if (!shot.ufo && s.ufo && !s.lander && !s.raider) {
          if (!(await faceAndSettle(game.page))) continue;
          await game.page.screenshot({ path: path.join(ARTIFACTS, 'ufo.png') });
          shot.ufo = true;
        }
        if (!shot.raider && s.raider) {
          if (!(await faceAndSettle(game.page))) continue;
          await game.page.screenshot({ path: path.join(ARTIFACTS, 'raider-landed.png') });
          shot.raider = true;
        }
      }
      assert.deepEqual(shot, { meteor: true, ufo: true, raider: true });
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });
});
