// The built page in headless Chromium: start-up, sizing, the frame loop, the
// menu's level line, self-containment and agreement with the native core.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { findExternalReferences } from '../../tools/bundle-page.mjs';
import { ROOT } from './server.mjs';
import { ARTIFACTS, sharedGame } from './harness.mjs';

const CORECLI = path.join(ROOT, 'build', 'native', 'tools', 'corecli');
const LEVEL_LINE = /^(.+) • (.+) \| SEED ([0-9A-F]{8})$/;

const open = sharedGame();

// Opens the page, runs fn, then insists the page logged no error on the way.
async function withGame(options, fn) {
  const game = await open(options);
  try {
    await fn(game);
    assert.deepEqual(game.errors, [], 'the page reported errors');
  } finally {
    await game.context.close();
  }
}

const probeState = (page) => page.evaluate(() => window.gameProbe.state());

describe('start-up', () => {
  test('the page loads in the demo without errors or requests and its frames advance', async () => {
    await withGame({}, async ({ page, requests }) => {
      const first = await probeState(page);
      assert.equal(first.mode, 'demo');
      await page.waitForFunction((n) => window.gameProbe.state().frames >= n + 10, first.frames);
      const later = await probeState(page);
      assert.ok(later.clock > first.clock, 'the demo simulation clock advances');
      assert.deepEqual(requests, [open.url()], 'only the page itself is fetched');
    });
  });

  test('the page holds every element it promises, with dialogs hidden at start', async () => {
    await withGame({}, async ({ page }) => {
      const report = await page.evaluate(() => {
        const ids = ['game', 'title', 'screen', 'c', 'fullscreen', 'fsNotice', 'controls', 'cockpitMiddle',
          'radarSlot', 'cockpitActions', 'scannerSlot', 'rightTrackControls', 'weaponMode', 'zoomMode', 'laser',
          'laserStatus', 'plasmaMode', 'plasmaStatus', 'rocket', 'rocketStatus', 'fire', 'fireStatus',
          'ghostMode', 'pause', 'reset', 'audioToggle', 'tip', 'menu', 'menuCard', 'levelInput', 'randomLevel',
          'levelInfo', 'menuButtons', 'newSeed', 'results', 'menuNote', 'logo', 'intro', 'scoreEntry',
          'initialForm', 'commanderGate', 'commanderGrid', 'commanderForm', 'quitMission', 'quitYes', 'quitNo'];
        const all = [...document.querySelectorAll('[id]')].map((el) => el.id);
        return {
          missing: ids.filter((id) => !document.getElementById(id)),
          duplicated: all.filter((id, k) => all.indexOf(id) !== k),
          shown: ['scoreEntry', 'commanderGate', 'quitMission', 'intro', 'results', 'laser', 'fsNotice']
            .filter((id) => getComputedStyle(document.getElementById(id)).display !== 'none'),
          sticks: [...document.querySelectorAll('.stick')].map((el) => el.dataset.track),
          fireKeys: Object.fromEntries([...document.querySelectorAll('[data-k]')].map((el) => [el.id, el.dataset.k])),
        };
      });
      assert.deepEqual(report.missing, []);
      assert.deepEqual(report.duplicated, []);
      assert.deepEqual(report.shown, [], 'dialogs and late controls start hidden');
      assert.deepEqual(report.sticks, ['0', '1']);
      assert.deepEqual(report.fireKeys, { laser: 'x', rocket: 'm', fire: ' ' });
    });
  });

  test('overlays stack in their fixed order and the menu mode hides the console and dims the view', async () => {
    await withGame({}, async ({ page }) => {
      const seen = await page.evaluate(() => {
        const z = (id) => getComputedStyle(document.getElementById(id)).zIndex;
        const game = document.getElementById('game');
        const out = {
          order: ['controls', 'menu', 'intro', 'fullscreen', 'fsNotice', 'scoreEntry', 'commanderGate', 'quitMission']
            .map((id) => [id, z(id)]),
          menuMode: game.classList.contains('menuMode'),
          controls: getComputedStyle(document.getElementById('controls')).display,
          screenOpacity: getComputedStyle(document.getElementById('screen')).opacity,
        };
        game.classList.add('warpMode');
        out.warpIntro = [z('intro'), getComputedStyle(document.getElementById('intro')).pointerEvents];
        game.classList.remove('warpMode');
        return out;
      });
      assert.deepEqual(seen.order, [['controls', '2'], ['menu', '5'], ['intro', '6'], ['fullscreen', '8'],
        ['fsNotice', '9'], ['scoreEntry', '10'], ['commanderGate', '11'], ['quitMission', '20']]);
      assert.equal(seen.menuMode, true);
      assert.equal(seen.controls, 'none');
      assert.equal(seen.screenOpacity, '0.83');
      assert.deepEqual(seen.warpIntro, ['11', 'auto']);
    });
  });
});

describe('canvas sizing', () => {
  // A fractional CSS size makes the rounding visible; 4 checks the cap at 3.
  const cases = [
    { deviceScaleFactor: 1, css: null },
    { deviceScaleFactor: 2, css: [640.3, 360.7] },
    { deviceScaleFactor: 4, css: null },
    { deviceScaleFactor: 4, css: [333.3, 211.6] },
  ];
  for (const { deviceScaleFactor, css } of cases) {
    test(`backing store follows the CSS size at pixel ratio ${deviceScaleFactor}${css ? ` and ${css.join(' x ')} CSS px` : ''}`, async () => {
      await withGame({ deviceScaleFactor }, async ({ page }) => {
        if (css) {
          await page.evaluate(([w, h]) => {
            const c = document.getElementById('c');
            c.style.width = `${w}px`;
            c.style.height = `${h}px`;
          }, css);
        }
        // The size observer reports the change before a later frame; wait for it to land.
        const expected = await page.evaluate(() => {
          const box = document.getElementById('c').getBoundingClientRect();
          const scale = Math.min(window.devicePixelRatio || 1, 3);
          return [Math.round(box.width * scale), Math.round(box.height * scale)];
        });
        await page.waitForFunction(([w, h]) => {
          const c = document.getElementById('c');
          return c.width === w && c.height === h;
        }, expected, { timeout: 5000 }).catch(() => {});
        const actual = await page.evaluate(() => {
          const c = document.getElementById('c');
          return [c.width, c.height];
        });
        assert.deepEqual(actual, expected);
        const state = await probeState(page);
        assert.equal(state.scale, Math.min(deviceScaleFactor, 3));
      });
    });
  }
});

describe('menu level line', () => {
  const readLine = (page) => page.locator('#levelInfo').textContent();

  test('names the world and zone with the campaign seed in hex, and NEW SYSTEM replaces the seed', async () => {
    await withGame({}, async ({ page }) => {
      const before = await readLine(page);
      const m = LEVEL_LINE.exec(before);
      assert.ok(m, `level line "${before}"`);
      const state = await probeState(page);
      assert.equal(parseInt(m[3], 16), state.seed);
      const world = await page.evaluate((seed) => window.gameProbe.levelWorld(seed, 0), state.seed);
      assert.deepEqual([m[1], m[2]], [world.name, world.zone]);

      await page.click('#newSeed');
      await page.waitForFunction((old) => document.getElementById('levelInfo').textContent !== old, before);
      const after = LEVEL_LINE.exec(await readLine(page));
      assert.ok(after);
      assert.notEqual(after[3], m[3]);
      assert.equal(parseInt(after[3], 16), (await probeState(page)).seed);
    });
  });

  test('typing a level and RANDOM show the world of the chosen level', async () => {
    await withGame({}, async ({ page }) => {
      const seed = 0x00c0ffee;
      await page.evaluate((s) => window.gameProbe.setSeed(s), seed);
      const worldAt = (level) => page.evaluate(([s, i]) => window.gameProbe.levelWorld(s, i), [seed, level - 1]);
      for (const level of [12, 500, 1000]) {
        await page.fill('#levelInput', String(level));
        const world = await worldAt(level);
        assert.equal(await readLine(page), `${world.name} • ${world.zone} | SEED 00C0FFEE`, `level ${level}`);
      }
      await page.click('#randomLevel');
      const chosen = Number(await page.inputValue('#levelInput'));
      assert.ok(Number.isInteger(chosen) && chosen >= 1 && chosen <= 1000, `random level ${chosen}`);
      const world = await worldAt(chosen);
      assert.equal(await readLine(page), `${world.name} • ${world.zone} | SEED 00C0FFEE`);
    });
  });
});

describe('probe', () => {
  test('refused queries answer null and change nothing; seeds wrap to what the menu shows', async () => {
    await withGame({}, async ({ page }) => {
      const seen = await page.evaluate(() => {
        const p = window.gameProbe;
        const set = p.setSeed(0x1234);
        const line = () => document.getElementById('levelInfo').textContent;
        const before = line();
        const refused = [
          p.setSeed(NaN), p.setSeed(Infinity), p.setSeed('5'), p.setSeed(undefined),
          p.levelWorld(1, -1), p.levelWorld(1, 1000), p.layoutDigest(1, 2.5, 0), p.benchSector(1, 0, 0),
          p.query('noSuchQuery'), p.query('state', 1),
        ];
        const unchanged = p.state().seed === 0x1234 && line() === before;
        return { set, refused, unchanged, wrapped: p.setSeed(-1.5), seed: p.state().seed, line: line() };
      });
      assert.equal(seen.set, 0x1234);
      assert.deepEqual(seen.refused, new Array(10).fill(null));
      assert.ok(seen.unchanged, 'a refused query changed the seed or the menu line');
      assert.equal(seen.wrapped, 0xffffffff);
      assert.equal(seen.seed, 0xffffffff);
      assert.match(seen.line, /\| SEED FFFFFFFF$/);
    });
  });
});

describe('self-containment', () => {
  test('the served page refers to nothing outside itself', async () => {
    const html = await (await fetch(open.url())).text();
    assert.deepEqual(findExternalReferences(html), []);
    // One inline script runs; the voice clips ride last as plain text, never run.
    const scripts = html.match(/<script\b[^>]*>/gi) || [];
    assert.deepEqual(scripts, ['<script>', '<script id="voiceClips" type="text/plain">']);
    assert.match(html, /<script id="voiceClips" type="text\/plain">[^<]*<\/script>\s*<\/body>/,
      'the clips are the last element of the page');
    assert.match(html, /<link rel="icon" href="data:,">/);
  });
});

describe('agreement with the native core', () => {
  const native = (...args) => execFileSync(CORECLI, args.map(String), { encoding: 'utf8' }).trim();
  const worlds = [[0, 0], [1, 7], [0xdeadbeef, 8], [0xdeadbeef, 16], [123456789, 421], [4294967295, 999]];
  const layouts = [[0, 0, 0], [0xdeadbeef, 3, 0], [77, 84, 0], [77, 84, 1], [4294967295, 999, 0]];

  test('levelWorld and the layout digest in the page equal the native results', async (t) => {
    assert.ok(fs.existsSync(CORECLI), `${path.relative(ROOT, CORECLI)} missing: build the native tools first`);
    await withGame({}, async ({ page }) => {
      for (const [seed, index] of worlds) {
        const inPage = await page.evaluate(([s, i]) => window.gameProbe.levelWorld(s, i), [seed, index]);
        assert.deepEqual(inPage, JSON.parse(native('level-world', seed, index)), `world ${seed}/${index}`);
      }
      for (const [seed, level, centauri] of layouts) {
        const inPage = await page.evaluate(([s, l, c]) => window.gameProbe.layoutDigest(s, l, c), [seed, level, centauri]);
        assert.equal(inPage, native('layout-digest', seed, level, centauri), `layout ${seed}/${level}/${centauri}`);
      }
      const mathInPage = await page.evaluate(() => window.gameProbe.mathTable());
      assert.deepEqual(mathInPage, JSON.parse(native('math-table')), 'math fingerprint');
      t.diagnostic(`${worlds.length} worlds, ${layouts.length} layouts and the math fingerprint compared`);
    });
  });
});

describe('demo picture', () => {
  test('the demo draws a visible scene on the combat canvas (screenshot kept as artefact)', async () => {
    await withGame({}, async ({ page }) => {
      await page.waitForFunction(() => window.gameProbe.state().frames > 30);
      fs.mkdirSync(ARTIFACTS, { recursive: true });
      await page.screenshot({ path: path.join(ARTIFACTS, 'demo.png') });
      // Share of pixels that differ from the canvas's most common colour.
      const coverage = await page.evaluate(() => {
        const c = document.getElementById('c');
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const counts = new Map();
        for (let k = 0; k < data.length; k += 4) {
          const key = (data[k] << 16) | (data[k + 1] << 8) | data[k + 2];
          counts.set(key, (counts.get(key) || 0) + 1);
        }
        const dominant = Math.max(...counts.values());
        return { drawn: 1 - dominant / (data.length / 4), colours: counts.size };
      });
      const state = await probeState(page);
      assert.ok(state.drawCommands > 0, 'the core recorded draw commands');
      assert.ok(coverage.drawn > 0.01, `only ${(coverage.drawn * 100).toFixed(2)} % of the canvas is drawn`);
      assert.ok(coverage.colours > 8, `${coverage.colours} colours on the canvas`);
    });
  });
});
