// The combat view's detail in headless Chromium: the menu's toggle, kept in
// storage across a reload, what each fixed level asks of the canvas, and the
// delivered frame interval in the frame statistics.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { sharedGame } from './harness.mjs';

const SETTINGS_KEY = 'vorlixa.settings.v1';

const open = sharedGame();

async function withGame(context, fn) {
  const game = await open(context);
  try {
    await fn(game.page);
    assert.deepEqual(game.errors, [], 'the page reported errors');
  } finally {
    await game.context.close();
  }
}

const detail = (page) => page.evaluate(() => window.gameProbe.detail());

describe('detail', () => {
  test('the menu toggle pins a level, and a reload finds it pinned', async () => {
    await withGame({}, async (page) => {
      assert.equal(await page.textContent('#menuDetail'), 'DETAIL: AUTO');
      const first = await detail(page);
      assert.equal(first.setting, 'auto');
      assert.equal(first.pinned, false);
      await page.click('#menuDetail');
      await page.click('#menuDetail');
      assert.equal(await page.textContent('#menuDetail'), 'DETAIL: HAIRLINE');
      assert.deepEqual(await page.evaluate((k) => JSON.parse(localStorage.getItem(k)), SETTINGS_KEY),
        { detail: 'hairline' });
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.gameProbe.state().frames > 0);
      assert.equal(await page.textContent('#menuDetail'), 'DETAIL: HAIRLINE');
      const pinned = await detail(page);
      assert.equal(pinned.level, 2);
      assert.equal(pinned.pinned, true);
      assert.equal(pinned.strokeCap, 1);
    });
  });

  test('fixed levels at device scale 2: hairlines keep the backing store, low resolution halves it, the CSS size stays', async () => {
    await withGame({ deviceScaleFactor: 2 }, async (page) => {
      const canvas = () => page.evaluate(() => {
        const c = document.getElementById('c');
        const box = c.getBoundingClientRect();
        return { width: c.width, cssWidth: box.width, lineWidth: c.getContext('2d').lineWidth };
      });
      const full = await canvas();
      assert.equal(full.width, Math.round(full.cssWidth * 2));

      await page.evaluate(() => window.gameProbe.setDetail('hairline'));
      const frames = (await page.evaluate(() => window.gameProbe.state())).frames;
      await page.waitForFunction((n) => window.gameProbe.state().frames > n + 2, frames);
      const hairline = await canvas();
      assert.equal(hairline.width, full.width);
      // The last width the replay set, in drawing units: one device pixel at most.
      assert.ok(hairline.lineWidth <= 0.5 + 1e-6, `line width ${hairline.lineWidth}`);

      await page.evaluate(() => window.gameProbe.setDetail('lowres'));
      const low = await canvas();
      assert.equal(low.width, Math.round(low.cssWidth));
      assert.equal(low.cssWidth, full.cssWidth);
      assert.equal((await detail(page)).scale, 1);
      assert.equal(await page.evaluate(() => window.gameProbe.setDetail('sideways')), null);
    });
  });

  test('the frame statistics carry the interval the browser delivered frames at', async () => {
    await withGame({}, async (page) => {
      await page.evaluate(() => window.gameProbe.resetFrameStats());
      await page.waitForFunction(() => window.gameProbe.frameStats().frames >= 30);
      const stats = await page.evaluate(() => window.gameProbe.frameStats());
      assert.ok(stats.delivered, 'delivered interval missing');
      assert.ok(stats.delivered.fps > 0 && Number.isFinite(stats.delivered.fps));
      // Frames follow one another: the work inside a frame fits in the interval between frames.
      assert.ok(stats.delivered.meanMs >= stats.meanMs, `${stats.delivered.meanMs} < ${stats.meanMs}`);
      assert.ok(stats.delivered.maxMs >= stats.delivered.p95Ms);
    });
  });
});
