// A mission in headless Chromium driven by real key and pointer events: the
// tank moves, the pause and the quit dialog hold it, a lost focus pauses it,
// auto-repeat adds nothing, and the console fits at desktop and phone sizes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, runFor, sharedGame, sleep, state } from './harness.mjs';



const open = sharedGame();

async function inMission(options, fn) {
  const game = await open(options);
  try {
    const state = await game.page.evaluate(() => window.gameProbe.launch(0));
    assert.equal(state.mode, 'play');
    await fn(game.page);
    assert.deepEqual(game.errors, [], 'the page reported errors');
  } finally {
    await game.context.close();
  }
}


describe('controls in a mission', () => {
  test('held keys drive and turn the tank', async () => {
    await inMission({}, async (page) => {
      const start = await state(page);
      await page.keyboard.down('w');
      await runFor(page, 1);
      await page.keyboard.up('w');
      const moved = await state(page);
      assert.ok(moved.z > start.z + 5, `forward along +z: ${start.z} → ${moved.z}`);
      assert.ok(Math.abs(moved.a - start.a) < 0.05, 'no turn while both tracks run together');
      await page.keyboard.down('q');
      await page.keyboard.down('l');
      await runFor(page, 0.5);
      await page.keyboard.up('q');
      await page.keyboard.up('l');
      const turned = await state(page);
      assert.ok(turned.a > moved.a + 0.4, `Q with L turns right: ${moved.a} → ${turned.a}`);
      assert.equal(turned.keysHeld, false);
    });
  });

  test('P pauses and resumes, and the clock stands still between', async () => {
    await inMission({}, async (page) => {
      await page.keyboard.press('p');
      const paused = await state(page);
      assert.equal(paused.paused, true);
      assert.equal(await page.textContent('#pause'), '▶ [P]');
      await sleep(300);
      assert.equal((await state(page)).clock, paused.clock);
      await page.keyboard.press('p');
      await runFor(page, 0.1);
      assert.equal(await page.textContent('#pause'), 'II [P]');
    });
  });

  test('losing the window focus pauses and lets go of held keys', async () => {
    await inMission({}, async (page) => {
      await page.keyboard.down('w');
      await page.evaluate(() => window.dispatchEvent(new Event('blur')));
      const s = await state(page);
      assert.equal(s.paused, true);
      assert.equal(s.keysHeld, false);
      await page.keyboard.up('w');
      await page.keyboard.press('p');
      assert.equal((await state(page)).paused, false);
    });
  });

  test('Escape opens the quit dialog, other keys wait, and N returns to the mission', async () => {
    await inMission({}, async (page) => {
      await page.keyboard.press('Escape');
      await page.waitForSelector('#quitMission', { state: 'visible' });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'quitNo');
      assert.equal(await page.evaluate(() => document.getElementById('controls').inert), true);
      const open = await state(page);
      assert.equal(open.quitOpen, true);
      assert.equal(open.paused, true);
      await page.keyboard.press('p');
      await page.keyboard.press('b');
      const held = await state(page);
      assert.equal(held.paused, true);
      assert.equal(held.weapon, 'cannon');
      await fs.promises.mkdir(ARTIFACTS, { recursive: true });
      await page.screenshot({ path: path.join(ARTIFACTS, 'quit-dialog.png') });
      await page.keyboard.press('n');
      await page.waitForSelector('#quitMission', { state: 'hidden' });
      const after = await state(page);
      assert.equal(after.quitOpen, false);
      assert.equal(after.paused, false);
      assert.equal(after.mode, 'play');
      await page.keyboard.press('Escape');
      await page.click('#quitYes');
      assert.equal((await state(page)).mode, 'demo');
      assert.equal(await page.isVisible('#menu'), true);
    });
  });

  test('auto-repeated keydowns never repeat a one-shot action', async () => {
    await inMission({}, async (page) => {
      await page.keyboard.down(' ');
      const fired = await state(page);
      assert.equal(fired.shots.filter((b) => b.player).length, 1, 'the press fires once');
      // What the browser sends while a key stays down.
      await page.evaluate(() => {
        for (let i = 0; i < 10; i++) {
          for (const key of [' ', 'p', 'b']) {
            window.dispatchEvent(new KeyboardEvent('keydown', {
              key, code: key === ' ' ? 'Space' : `Key${key.toUpperCase()}`, repeat: true, bubbles: true,
            }));
          }
        }
      });
      const s = await state(page);
      assert.equal(s.shots.filter((b) => b.player).length, 1);
      assert.equal(s.paused, false);
      assert.equal(s.weapon, 'cannon');
      await page.keyboard.up(' ');
    });
  });
});

// The console's boxes must not overlap: the sticks stay clear of the middle panel.
async function consoleLayout(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
    };
    return {
      view: { width: innerWidth, height: innerHeight },
      left: box('leftTrackControls'),
      right: box('rightTrackControls'),
      actions: box('cockpitActions'),
      radar: box('radarSlot'),
      scanner: box('scannerSlot'),
    };
  });
}

function overlaps(a, b) {
  return a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
}

describe('console layout', () => {
  const sizes = [
    { name: 'desktop', viewport: { width: 1280, height: 720 } },
    { name: 'phone', viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true },
  ];
  for (const size of sizes) {
    test(`at ${size.viewport.width}×${size.viewport.height} every part shows and nothing overlaps`, async () => {
      const { name, ...options } = size;
      await inMission(options, async (page) => {
        await runFor(page, 0.2);
        const l = await consoleLayout(page);
        for (const part of ['left', 'right', 'actions', 'radar', 'scanner']) {
          const b = l[part];
          assert.ok(b.width > 0 && b.height > 0, `${part} is laid out`);
          assert.ok(b.left >= -0.5 && b.right <= l.view.width + 0.5, `${part} fits the width`);
          assert.ok(b.top >= -0.5 && b.bottom <= l.view.height + 0.5, `${part} fits the height`);
        }
        for (const stick of ['left', 'right']) {
          for (const other of ['actions', 'radar', 'scanner']) {
            assert.ok(!overlaps(l[stick], l[other]), `${stick} stick clear of ${other}`);
          }
        }
        await fs.promises.mkdir(ARTIFACTS, { recursive: true });
        await page.screenshot({ path: path.join(ARTIFACTS, `console-${name}.png`) });
      });
    });
  }
});
