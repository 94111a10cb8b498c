// The cockpit in a real page: the mouse steers the sight, the wheel zooms, and
// the instruments show at desktop and phone sizes (screenshots as artefacts).
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame, state } from './harness.mjs';



const open = sharedGame();


describe('cockpit', () => {
  test('the mouse moves the sight without a jump and the wheel zooms', async () => {
    const game = await open();
    try {
      await game.page.evaluate(() => window.gameProbe.launch(0));
      const home = (await state(game.page)).sight;
      const box = await game.page.locator('#c').boundingBox();
      await game.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      const first = await state(game.page);
      assert.equal(first.manualAim, true);
      assert.ok(Math.abs(first.sight[0] - home[0]) < 2, 'the first move starts where the sight stood');
      await game.page.mouse.move(box.x + box.width - 5, box.y + box.height / 2);
      await runFor(game.page, 0.6);
      const moved = await state(game.page);
      assert.ok(moved.sight[0] > home[0] + 100, `the sight follows the mouse: ${home[0]} → ${moved.sight[0]}`);
      await game.page.mouse.wheel(0, -300);
      await runFor(game.page, 1);
      const zoomed = await state(game.page);
      assert.ok(zoomed.zoomTarget > 1.5 && zoomed.zoomTarget <= 3, `zoom ${zoomed.zoomTarget}`);
      assert.ok(zoomed.zoomValue > 1.5, `the view follows: ${zoomed.zoomValue}`);
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });

  for (const [name, viewport] of [
    ['desktop', { width: 1280, height: 720 }],
    ['phone', { width: 390, height: 844 }],
  ]) {
    test(`the instruments show on a ${name} screen`, async () => {
      const game = await open({ viewport });
      try {
        await game.page.evaluate(() => window.gameProbe.launch(3));
        await runFor(game.page, 0.5);
        const slots = await game.page.evaluate(() =>
          ['radarSlot', 'scannerSlot'].map((id) => {
            const r = document.getElementById(id).getBoundingClientRect();
            return { w: r.width, h: r.height };
          }),
        );
        for (const s of slots) assert.ok(s.w > 20 && s.h > 20, `slot ${JSON.stringify(s)}`);
        const status = await game.page.locator('#fireStatus').textContent();
        assert.equal(status, 'READY');
        await game.page.screenshot({ path: path.join(ARTIFACTS, `cockpit-${name}.png`) });
        assert.deepEqual(game.errors, [], 'the page reported errors');
      } finally {
        await game.context.close();
      }
    });
  }
});
