// The front door in headless Chromium: the menu and its level field, the logo,
// the callsign gate, a mission's score in local storage, the score dialog and
// the ranking table, with records planted in the browser's storage beforehand.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, sharedGame, state } from './harness.mjs';


const SCORE_KEY = 'vorlixa.scores.v2';
const CALL_KEY = 'vorlixa.commander.v1';

const open = sharedGame();

// Opens the page with these storage records in place before any script runs,
// runs fn, then insists the page logged no error on the way.
async function withGame({ stored = {}, context = {} } = {}, fn) {
  // Planted once per page: a reload keeps what the game wrote since.
  const plant = (c) => c.addInitScript((records) => {
    if (sessionStorage.getItem('planted')) return;
    sessionStorage.setItem('planted', '1');
    for (const [key, value] of Object.entries(records)) localStorage.setItem(key, value);
  }, stored);
  const game = await open(context, plant);
  try {
    await fn(game.page);
    assert.deepEqual(game.errors, [], 'the page reported errors');
  } finally {
    await game.context.close();
  }
}

const storedJson = (page, key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), key);
const cellTexts = (page) => page.$$eval('#scoreRows tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));

// Waits for a vehicle on the field, then destroys it as a player's hit would.
async function scoreAKill(page) {
  await page.waitForFunction(() => window.gameProbe.state().foes.length > 0, null, { timeout: 20000 });
  const after = await page.evaluate(() => window.gameProbe.creditKill());
  assert.ok(after.score > 0, `a kill scores: ${after.score}`);
  return after.score;
}

describe('a mission through the front door', () => {
  test('START MISSION, the gate, Enter for PLAY LOCAL, a kill, Escape and Y: one row in storage', async () => {
    await withGame({}, async (page) => {
      await page.fill('#levelInput', '12');
      await page.press('#levelInput', 'Tab');
      await page.click('#startMission');
      await page.waitForSelector('#commanderGate', { state: 'visible' });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'callsign');
      const disabled = () => page.$$eval('#commanderLocal, #commanderConfirm', (b) => b.map((x) => x.disabled));
      assert.deepEqual(await disabled(), [true, true]);
      await page.keyboard.type('ab-c d');
      assert.equal(await page.inputValue('#callsign'), 'ABCD');
      assert.deepEqual(await disabled(), [true, true], 'four letters are not enough');
      await page.keyboard.type('e');
      assert.equal(await page.inputValue('#callsign'), 'ABCDE');
      assert.deepEqual(await disabled(), [false, false]);
      const startedAt = Date.now();
      await page.keyboard.press('Enter');

      assert.equal((await state(page)).mode, 'intro', 'the landing comes first');
      await page.waitForFunction(() => window.gameProbe.state().mode === 'play', null, { timeout: 15000 });
      const launched = await state(page);
      assert.equal(launched.level, 11);
      assert.equal(launched.rankOnline, false, 'Enter chose PLAY LOCAL');
      assert.equal(await page.isVisible('#commanderGate'), false);
      assert.equal(await page.isVisible('#menu'), false);
      const score = await scoreAKill(page);

      await page.keyboard.press('Escape');
      await page.waitForSelector('#quitMission', { state: 'visible' });
      await page.keyboard.press('y');
      assert.equal((await state(page)).mode, 'demo');
      assert.equal(await page.isVisible('#menu'), true);
      assert.equal(await page.isVisible('#scoreEntry'), false, 'leaving records without the dialog');
      assert.equal(await page.inputValue('#levelInput'), '12');

      const rows = await storedJson(page, SCORE_KEY);
      assert.equal(rows.length, 1);
      const [row] = rows;
      assert.match(row.id, /^[0-9a-f]{32}$/);
      assert.ok(row.date >= startedAt && row.date <= Date.now(), `date ${row.date}`);
      assert.deepEqual({ ...row, id: undefined, date: undefined },
        { id: undefined, date: undefined, name: 'ABCDE', score: Math.floor(score), start: 12, level: 12, country: 'ZZ' });
      assert.deepEqual(await storedJson(page, CALL_KEY), { name: 'ABCDE' });
      assert.equal(await page.textContent('#commanderBadge'), 'CALLSIGN: ABCDE');
      assert.equal(await page.evaluate(() => localStorage.getItem('vorlixa.pending.v1')), null);
    });
  });

  test('a destroyed tank ends in the score dialog and RANKING opens the table', async () => {
    await withGame({}, async (page) => {
      await page.evaluate(() => window.gameProbe.launch(0, 'BRAVO'));
      const score = await scoreAKill(page);
      await page.evaluate(() => window.gameProbe.destroyPlayer());
      // The destruction sequence and its replay play out first.
      await page.waitForSelector('#scoreEntry', { state: 'visible', timeout: 40000 });
      assert.equal(await page.textContent('#finalCallsign'), 'BRAVO');
      assert.equal(await page.textContent('#entryPoints'), `${Math.floor(score)} PTS • LEVEL 1`);
      assert.equal(await page.textContent('#entryRankStatus'), 'only local ranking');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'submitEntry');
      await page.keyboard.press('Enter');
      await page.waitForSelector('#results', { state: 'visible' });
      assert.equal((await state(page)).mode, 'demo');
      assert.equal(await page.isVisible('#scoreEntry'), false);
      assert.equal(await page.textContent('#rankingTitle'), 'LOCAL HIGH SCORES / TOP 100');
      assert.deepEqual(await cellTexts(page), [['1', 'BRAVO', 'Unknown', String(Math.floor(score)), '1', '1', '']]);
      await page.click('#closeScores');
      assert.equal(await page.isVisible('#results'), false);
    });
  });
});

describe('stored records', () => {
  test('a lower-case callsign is ignored and a row named with markup is dropped, creating no element', async () => {
    const stored = {
      [CALL_KEY]: JSON.stringify({ name: 'ghost' }),
      [SCORE_KEY]: JSON.stringify([
        { name: '<img src=x onerror="window.planted=1">', score: 9999, start: 1, level: 1 },
        { name: 'CHARLIE', score: 40, start: 2, level: 3, date: 1, country: 'DE' },
      ]),
    };
    await withGame({ stored }, async (page) => {
      assert.equal(await page.textContent('#commanderBadge'), 'CALLSIGN: --------');
      await page.click('#highScores');
      await page.waitForSelector('#results', { state: 'visible' });
      assert.deepEqual(await cellTexts(page), [['1', 'CHARLIE', '🇩🇪 DE · Germany', '40', '2', '3', '']]);
      assert.equal(await page.locator('#menu img').count(), 0);
      assert.equal(await page.evaluate(() => window.planted), undefined);
      await page.click('#startMission');
      assert.equal(await page.inputValue('#callsign'), '');
    });
  });
});

describe('the menu', () => {
  test('the level field commits 0, -5, 2500, 12.7 and nothing to 1, 1, 1000, 12 and 1', async () => {
    await withGame({}, async (page) => {
      const { seed } = await state(page);
      for (const [typed, level] of [['0', 1], ['-5', 1], ['2500', 1000], ['12.7', 12], ['', 1]]) {
        await page.fill('#levelInput', '77');
        await page.press('#levelInput', 'Tab');
        await page.fill('#levelInput', typed);
        await page.press('#levelInput', 'Tab');
        assert.equal(await page.inputValue('#levelInput'), String(level), `typed "${typed}"`);
        const world = await page.evaluate(([s, i]) => window.gameProbe.levelWorld(s, i), [seed, level - 1]);
        const hex = seed.toString(16).toUpperCase().padStart(8, '0');
        assert.equal(await page.textContent('#levelInfo'), `${world.name} • ${world.zone} | SEED ${hex}`);
      }
    });
  });

  test('with reduced motion the logo stands still from its first frame', async () => {
    await withGame({ context: { reducedMotion: 'reduce' } }, async (page) => {
      const first = await page.evaluate(() => ({
        logo: window.gameProbe.state().logo,
        pixels: document.getElementById('logo').toDataURL(),
      }));
      assert.equal(first.logo.done, true);
      assert.ok(first.logo.draws >= 1);
      const frames = (await state(page)).frames;
      await page.waitForFunction((n) => window.gameProbe.state().frames >= n + 30, frames);
      const later = await page.evaluate(() => ({
        logo: window.gameProbe.state().logo,
        pixels: document.getElementById('logo').toDataURL(),
      }));
      assert.equal(later.logo.draws, first.logo.draws, 'not drawn again');
      assert.equal(later.pixels, first.pixels);
    });
  });

  test('the logo flies in, then rests until the layout changes', async () => {
    await withGame({}, async (page) => {
      assert.equal((await state(page)).logo.done, false);
      await page.waitForFunction(() => window.gameProbe.state().logo.done, null, { timeout: 15000 });
      const rest = (await state(page)).logo.draws;
      const frames = (await state(page)).frames;
      await page.waitForFunction((n) => window.gameProbe.state().frames >= n + 20, frames);
      assert.equal((await state(page)).logo.draws, rest, 'a logo at rest is not drawn again');
      // Its pixels sit over the slot the card keeps for it.
      const lit = await page.evaluate(() => {
        const canvas = document.getElementById('logo');
        const slot = document.getElementById('logoSpace').getBoundingClientRect();
        const box = canvas.getBoundingClientRect();
        const k = canvas.width / box.width;
        const data = canvas.getContext('2d').getImageData((slot.left - box.left) * k, (slot.top - box.top) * k,
          slot.width * k, slot.height * k).data;
        let n = 0;
        for (let i = 3; i < data.length; i += 4) if (data[i] > 0) n++;
        return n / (data.length / 4);
      });
      assert.ok(lit > 0.1, `share of the slot the logo covers: ${lit}`);
      await page.click('#highScores');  // the card grows and the slot moves
      await page.waitForFunction((n) => window.gameProbe.state().logo.draws > n, rest);
    });
  });

  test('the card reads as designed, tightens on short screens (screenshots kept as artefacts)', async () => {
    await withGame({}, async (page) => {
      assert.equal(await page.textContent('#menuVersion'), 'VECTOR COMBAT SYSTEM · 4.7.35');
      assert.equal(await page.textContent('#menuTag'), '● ATTRACT MODE / LIVE DEMO');
      assert.equal(await page.textContent('#menuNote'),
        '1000 procedural sectors · arrows / Q A O L · Mouse: aim · LMB / Space: cannon · RMB / M: rocket · '
        + 'X: premium laser · B: weapon · Z / wheel: zoom · G: ghost decoy · C: plasma pulse · F: fullscreen · '
        + 'V: audio · Esc: quit mission. Audio starts after the first click.');
      assert.deepEqual(await page.$$eval('#menuButtons button', (b) => b.map((x) => x.textContent)),
        ['START MISSION', 'NEW GAME', 'HIGH SCORES', 'CALLSIGN: --------', 'NEW SYSTEM', '♪ AUDIO ON', 'DETAIL: AUTO',
          'WATCH LAST RUN']);
      await page.waitForFunction(() => window.gameProbe.state().logo.done, null, { timeout: 15000 });
      fs.mkdirSync(ARTIFACTS, { recursive: true });
      await page.screenshot({ path: path.join(ARTIFACTS, 'menu.png') });

      await page.setViewportSize({ width: 800, height: 460 });
      await page.waitForFunction(() => getComputedStyle(document.getElementById('menuNote')).display === 'none');
      const tight = await page.evaluate(() => ({
        gap: getComputedStyle(document.getElementById('menuCard')).rowGap,
        button: document.getElementById('newGame').getBoundingClientRect().height,
        slot: document.getElementById('logoSpace').getBoundingClientRect().height,
      }));
      assert.equal(tight.gap, '5px');
      assert.equal(tight.button, 32);
      // Layout rounds boxes to 1/64 px.
      const slot = Math.max(65, Math.min(460 * 0.27, 800 * 0.22));
      assert.ok(Math.abs(tight.slot - slot) < 0.05, `logo slot ${tight.slot} px, expected ${slot}`);
      await page.screenshot({ path: path.join(ARTIFACTS, 'menu-short.png') });
    });
  });
});
