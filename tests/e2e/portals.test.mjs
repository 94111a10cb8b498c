// Portals and the Centauri sector in a real page: an ordinary portal in view,
// the campaign's hidden laser, the rare portal's warp into the Centauri sky
// with its starfighters, and the laser held on them; each photographed
// (artefacts), with no console error on the way.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame, state } from './harness.mjs';

const open = sharedGame();

describe('portals and the Centauri sector', () => {
  test('a campaign sector: a portal opens ahead, the laser stays hidden and X does nothing', { timeout: 120000 }, async () => {
    const game = await open();
    try {
      await game.page.evaluate(() => window.gameProbe.setSeed(0x9047));
      assert.equal((await game.page.evaluate(() => window.gameProbe.launch(3))).mode, 'play');
      assert.equal(await game.page.isHidden('#laser'), true);
      await game.page.keyboard.down('x');
      await runFor(game.page, .5);
      await game.page.keyboard.up('x');
      let s = await state(game.page);
      assert.equal(s.laser.ready, false);
      assert.equal(s.laser.heat, 0);
      assert.equal(s.laser.beam, false);
      assert.equal(s.weapon, 'cannon');
      s = await game.page.evaluate(() => window.gameProbe.openPortal(false, 28));
      assert.ok(s.portal && !s.portal.rare);
      assert.equal(s.messages.special, 'SPACETIME ANOMALY • ENTER PORTAL!');
      await runFor(game.page, .3);
      await game.page.screenshot({ path: path.join(ARTIFACTS, 'portal.png') });
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });

  test('the rare portal warps into the Centauri sky, where the laser fires at starfighters', { timeout: 180000 }, async () => {
    const game = await open();
    try {
      await game.page.evaluate(() => window.gameProbe.setSeed(0x9047));
      await game.page.evaluate(() => window.gameProbe.launch(3));
      const before = await state(game.page);
      // Under the tank and already open: the next step takes it through.
      await game.page.evaluate(() => window.gameProbe.openPortal(true, 0));
      await game.page.waitForFunction(() => window.gameProbe.state().mode === 'warp', null, { timeout: 10000 });
      let s = await game.page.evaluate(() => window.gameProbe.passSequences());
      assert.equal(s.mode, 'play');
      assert.equal(s.premium, true);
      assert.equal(s.world, 'CENTAURI');
      assert.equal(s.ammo, before.ammo);
      assert.equal(s.score, before.score);
      assert.equal(s.laser.ready, true);
      assert.equal(s.weapon, 'laser');
      assert.equal(await game.page.isHidden('#laser'), false);
      // Only the sky's attackers left, so the first aim candidate is a starfighter.
      await game.page.waitForFunction(() => window.gameProbe.state().ships > 0, null, { timeout: 15000 });
      await game.page.evaluate(() => window.gameProbe.clearSector());
      assert.ok(await game.page.evaluate(() => window.gameProbe.faceTarget(0)));
      await runFor(game.page, .3);
      await game.page.screenshot({ path: path.join(ARTIFACTS, 'centauri-starfighters.png') });
      // The beam shows for a few frames: the pause holds it for the picture.
      await game.page.keyboard.down('x');
      let held = false;
      for (let i = 0; i < 5 && !held; i++) {
        await game.page.waitForFunction(() => window.gameProbe.state().laser.beam, null, { timeout: 5000 });
        await game.page.keyboard.press('p');
        s = await state(game.page);
        held = s.paused && s.laser.beam;
        if (!held && s.paused) await game.page.keyboard.press('p');
      }
      assert.ok(held, 'the beam was caught under the pause');
      await game.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await game.page.screenshot({ path: path.join(ARTIFACTS, 'laser-beam.png') });
      await game.page.keyboard.up('x');
      assert.ok(s.laser.heat > 0);
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });
});
