// The fight in a real page: the attract mode's pilot shoots and destroys
// things, and the page computes the same game as the native build, bit for bit.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { describe, test } from 'node:test';

import { ROOT } from './server.mjs';
import { sharedGame } from './harness.mjs';

const CORECLI = path.join(ROOT, 'build', 'native', 'tools', 'corecli');

const open = sharedGame();

describe('combat', () => {
  test('the attract mode fights: shells fly and targets fall within one demo run', async () => {
    const game = await open();
    try {
      const start = await game.page.evaluate(() => window.gameProbe.restartDemo(1, 7));
      assert.equal(start.mode, 'demo');
      assert.equal(start.score, 0);
      const seen = await game.page.evaluate(
        (runId) =>
          new Promise((resolve) => {
            let shells = 0;
            const poll = () => {
              const s = window.gameProbe.state();
              shells = Math.max(shells, s.shots.length);
              if ((shells > 0 && s.score > 0) || s.sectorsBuilt !== runId || s.clock > 54) {
                resolve({ shells, score: s.score, clock: s.clock });
              } else {
                setTimeout(poll, 50);
              }
            };
            poll();
          }),
        start.sectorsBuilt,
      );
      assert.ok(seen.shells > 0, `shells in flight by ${seen.clock.toFixed(1)} s`);
      assert.ok(seen.score > 0, `points scored by ${seen.clock.toFixed(1)} s`);
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });

  test('three minutes of simulated play end in the same state in the page and natively', async () => {
    const frames = 3 * 60 * 60;
    for (const [seed, playSeed] of [
      [1, 7],
      [0xdeadbeef, 20261215],
    ]) {
      const native = execFileSync(CORECLI, ['simulate', String(seed), String(playSeed), String(frames)], {
        encoding: 'utf8',
      });
      const nativeDigest = /digest (\w+)/.exec(native)[1];
      const game = await open();
      try {
        const before = await game.page.evaluate(() => window.gameProbe.state());
        const pageDigest = await game.page.evaluate(
          ([s, p, f]) => window.gameProbe.simulate(s, p, f),
          [seed, playSeed, frames],
        );
        assert.equal(pageDigest, nativeDigest, `seeds ${seed}/${playSeed}`);
        const after = await game.page.evaluate(() => window.gameProbe.state());
        assert.equal(after.sectorsBuilt, before.sectorsBuilt, "the page's own game was left alone");
        assert.deepEqual(game.errors, [], 'the page reported errors');
      } finally {
        await game.context.close();
      }
    }
  });
});
