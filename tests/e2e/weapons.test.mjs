// Rockets and turrets in a real page: the rocket button's texts before and
// after a locked launch, and a turret sector drawn (screenshot as artefact).
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame, state } from './harness.mjs';



const open = sharedGame();


describe('rockets and turrets', () => {
  test('a locked rocket leaves and the button shows its reload', async () => {
    const game = await open();
    try {
      await game.page.evaluate(() => window.gameProbe.setSeed(0x5eed));
      const start = await game.page.evaluate(() => window.gameProbe.launch(3));
      assert.equal(start.mode, 'play');
      assert.equal(await game.page.textContent('#rocketStatus'), '5 ROUNDS');
      // Face each target in turn and hold M until a rocket leaves.
      let launched = null;
      for (let i = 0; i < 12 && !launched; i++) {
        const faced = await game.page.evaluate((k) => window.gameProbe.faceTarget(k), i);
        if (!faced) break;
        await game.page.keyboard.down('m');
        await runFor(game.page, 1.4);
        await game.page.keyboard.up('m');
        const s = await state(game.page);
        if (s.ammo === 4) launched = s;
      }
      assert.ok(launched, 'some target could be locked and a rocket launched');
      assert.equal(launched.weapon, 'rocket');
      const status = await game.page.textContent('#rocketStatus');
      assert.match(status, /^\d\.\d s • 4$/);
      assert.equal(await game.page.evaluate(() => document.getElementById('rocket').classList.contains('reloading')), true);
      await game.page.screenshot({ path: path.join(ARTIFACTS, 'rocket-lock.png') });
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });

  test('a sector with turrets shows them', async () => {
    const game = await open();
    try {
      const s = await game.page.evaluate(() => window.gameProbe.launch(3));
      const turrets = await game.page.evaluate(() => window.gameProbe.faceTarget(0));
      assert.ok(turrets);
      await runFor(game.page, 0.3);
      assert.ok(s.props > 0);
      await game.page.screenshot({ path: path.join(ARTIFACTS, 'turret-sector.png') });
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });
});
