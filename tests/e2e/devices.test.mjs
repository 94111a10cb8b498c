// The tactical devices in a real page: C spends the plasma pulse once, G
// leaves the decoy with its count-down on the button (screenshots as artefacts).
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame } from './harness.mjs';

const open = sharedGame();

const disabled = (page, id) => page.evaluate((i) => document.getElementById(i).disabled, id);

describe('tactical devices', () => {
  test('C fires the plasma pulse once and the button shows it depleted', async () => {
    const game = await open();
    try {
      const start = await game.page.evaluate(() => window.gameProbe.launch(3));
      assert.equal(start.mode, 'play');
      await runFor(game.page, 0.1);
      assert.equal(await game.page.textContent('#plasmaStatus'), '1 / 1');
      assert.equal(await disabled(game.page, 'plasmaMode'), false);
      await game.page.keyboard.press('c');
      await runFor(game.page, 0.3);
      await game.page.screenshot({ path: path.join(ARTIFACTS, 'plasma-pulse.png') });
      assert.equal(await game.page.textContent('#plasmaStatus'), 'DEPLETED');
      assert.equal(await disabled(game.page, 'plasmaMode'), true);
      // A second press in the same sector changes nothing.
      await game.page.keyboard.press('c');
      await runFor(game.page, 0.1);
      assert.equal(await game.page.textContent('#plasmaStatus'), 'DEPLETED');
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });

  test('G leaves a decoy and its button counts down', async () => {
    const game = await open();
    try {
      await game.page.evaluate(() => window.gameProbe.launch(3));
      await runFor(game.page, 0.1);
      assert.equal(await game.page.textContent('#ghostMode'), 'GHOST [G]');
      await game.page.keyboard.press('g');
      await runFor(game.page, 0.2);
      const first = await game.page.textContent('#ghostMode');
      assert.match(first, /^GHOST 1[12]s$/);
      assert.equal(await disabled(game.page, 'ghostMode'), true);
      await runFor(game.page, 2);
      const later = await game.page.textContent('#ghostMode');
      const left = (t) => Number(t.match(/(\d+)s$/)[1]);
      assert.match(later, /^GHOST \d+s$/);
      assert.ok(left(later) < left(first), `${later} after ${first}`);
      await game.page.screenshot({ path: path.join(ARTIFACTS, 'ghost-decoy.png') });
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });
});
