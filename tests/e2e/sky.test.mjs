// The sky of several worlds in a real page at 1280×720: a screenshot of each
// (artefacts, for the eye) and the share of the sky's pixels the sky layers
// paint, so an empty sky fails.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame } from './harness.mjs';

const open = sharedGame();
const SEED = 0x5eed;
const WORLDS = ['EARTH', 'SATURN', 'JUPITER', 'TITAN', 'VENUS', 'NEPTUNE', 'MOON'];

// The share of pixels above the horizon row that differ from the top-left
// corner's (the sky fill), sampled on a coarse grid of the combat canvas.
function skyCoverage() {
  const c = document.getElementById('c');
  const ctx = c.getContext('2d');
  const rows = Math.floor(c.height * 0.48);
  const data = ctx.getImageData(0, 0, c.width, rows).data;
  const [r0, g0, b0] = [data[0], data[1], data[2]];
  let painted = 0;
  let seen = 0;
  for (let y = 0; y < rows; y += 3) {
    for (let x = 0; x < c.width; x += 3) {
      const i = 4 * (y * c.width + x);
      seen++;
      if (Math.abs(data[i] - r0) + Math.abs(data[i + 1] - g0) + Math.abs(data[i + 2] - b0) > 12) painted++;
    }
  }
  return painted / seen;
}

describe('the sky of each world', () => {
  test('stars, bodies, ridges and weather are drawn on seven worlds', async () => {
    const game = await open();
    const { page } = game;
    try {
      await page.evaluate((seed) => window.gameProbe.setSeed(seed), SEED);
      const levels = await page.evaluate(({ seed, names }) => {
        const found = {};
        for (let i = 0; i < 1000 && Object.keys(found).length < names.length; i++) {
          const w = window.gameProbe.levelWorld(seed, i);
          if (names.includes(w.name) && found[w.name] === undefined) found[w.name] = i;
        }
        return found;
      }, { seed: SEED, names: WORLDS });
      for (const name of WORLDS) {
        assert.notEqual(levels[name], undefined, `a sector on ${name}`);
        const s = await page.evaluate((level) => window.gameProbe.launch(level), levels[name]);
        assert.equal(s.mode, 'play');
        await runFor(page, 0.3);
        const coverage = await page.evaluate(skyCoverage);
        assert.ok(coverage > 0.01, `${name}: ${(100 * coverage).toFixed(2)} % of the sky painted`);
        await page.screenshot({ path: path.join(ARTIFACTS, `sky-${name.toLowerCase()}.png`) });
      }
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
    }
  });
});
