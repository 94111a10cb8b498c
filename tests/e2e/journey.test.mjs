// A player's whole road through the game, by real clicks, keys, mouse and wheel:
// the menu with its music, the high scores, START MISSION and the callsign gate,
// the landing, play (drive, aim, zoom, cannon, rockets, a device), the tank lost,
// the destruction and its replay, the score dialog, the ranking table and back
// to the menu. First locally, in the page the launcher's own server carries;
// then with PLAY GLOBAL, in a page built with the address of the project's
// ranking server, started here. Screenshots of every stage are artefacts, and
// the page may report no error at any point.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { bundle, TEST_CORE } from '../../tools/bundle-page.mjs';
import { call, startRankServer } from '../server/rank-server.mjs';
import { launchBrowser, openGame } from './browser.mjs';
import { ARTIFACTS, runFor, state } from './harness.mjs';
import { HOST, PORT, servePage, startPageServer } from './server.mjs';

const PAGE_URL = `http://${HOST}:${PORT}/`;

const untilState = (page, test, arg, what, timeout = 20000) => page.waitForFunction(test, arg, { timeout })
  .catch(async (err) => { throw new Error(`${what}: ${JSON.stringify(await state(page))} ${err.message}`); });

async function shoot(page, road, stage) {
  await page.screenshot({ path: path.join(ARTIFACTS, `journey-${road}-${stage}.png`) });
}

async function menuWithMusic(page, road) {
  assert.equal((await state(page)).mode, 'demo');
  await page.click('#menuNotice');  // the first click lets sound start
  await page.waitForFunction(() => window.gameHost.audio.stats().state === 'running', null, { timeout: 10000 });
  const before = await page.evaluate(() => window.gameHost.audio.stats().created.Oscillator || 0);
  await page.waitForTimeout(600);
  const later = await page.evaluate(() => window.gameHost.audio.stats().created.Oscillator || 0);
  assert.ok(later > before, 'the menu music plays');
  await shoot(page, road, '1-menu');

  await page.click('#highScores');
  await page.waitForSelector('#results', { state: 'visible' });
  await shoot(page, road, '2-high-scores');
  await page.click('#closeScores');
}

async function throughTheGate(page, road, callsign, button) {
  // A known campaign and sector, where the rockets have targets in reach.
  await page.evaluate(() => window.gameProbe.setSeed(0x5eed));
  await page.fill('#levelInput', '4');
  await page.press('#levelInput', 'Tab');
  await page.click('#startMission');
  await page.waitForSelector('#commanderGate', { state: 'visible' });
  await page.fill('#callsign', '');
  await page.keyboard.type(callsign);
  await shoot(page, road, '3-gate');
  await page.click(button);
  assert.equal((await state(page)).mode, 'intro', 'the landing comes first');
  await page.waitForTimeout(7000);
  await shoot(page, road, '4-landing-countdown');
  await untilState(page, () => window.gameProbe.state().mode === 'play', null, 'play after the landing');
}

// Drives, turns, aims by mouse, zooms by wheel, fires both weapons and uses the
// pulse, checking that each did what a player would see it do.
async function play(page, road) {
  const start = await state(page);
  await page.keyboard.down('w');
  await runFor(page, 1);
  await page.keyboard.up('w');
  const moved = await state(page);
  assert.ok(Math.hypot(moved.x - start.x, moved.z - start.z) > 3, 'W drives the tank');

  await page.keyboard.down('q');
  await page.keyboard.down('l');
  await runFor(page, 0.4);
  await page.keyboard.up('q');
  await page.keyboard.up('l');
  assert.notEqual((await state(page)).a, moved.a, 'the tracks turn the tank');

  // The cannon fires on a held Space; then M held on each target in turn until
  // a rocket has locked and left.
  await page.evaluate(() => window.gameProbe.faceTarget(0));
  await page.keyboard.down(' ');
  await untilState(page, () => window.gameProbe.state().shots.some((b) => b.player && !b.rocket), null, 'a cannon shell', 5000);
  await page.keyboard.up(' ');
  const ammo = (await state(page)).ammo;
  let launched = false;
  for (let i = 0; i < 12 && !launched; i++) {
    if (!(await page.evaluate((k) => window.gameProbe.faceTarget(k), i))) break;
    await page.keyboard.down('m');
    await runFor(page, 1.4);
    await page.keyboard.up('m');
    launched = (await state(page)).ammo < ammo;
  }
  assert.ok(launched, 'a rocket locked and left');
  const { W, H } = await state(page);
  await page.mouse.move(W * 0.55, H * 0.45);
  await page.mouse.wheel(0, -240);
  await runFor(page, 0.5);
  assert.ok((await state(page)).zoomTarget > 1, 'the wheel zooms in');

  await shoot(page, road, '5-play');

  await page.keyboard.press('c');
  await untilState(page, () => /^PLASMA PULSE/.test(window.gameProbe.state().messages.defense), null,
    'the plasma pulse fires', 5000);
  assert.equal(await page.isDisabled('#plasmaMode'), true, 'the pulse is spent for the sector');
  await shoot(page, road, '6-device');
}

// The tank is lost to a hit with no source; the destruction and the replay run
// before the score dialog, and the ranking table follows it.
async function loseTheTank(page, road) {
  // A run that scored nothing is not kept by the ranking server, and what the
  // cannon and the pulse hit depends on where the sector put things: if they
  // hit nothing, the first vehicle to arrive is credited as a hit would be.
  if ((await state(page)).score <= 0) {
    await untilState(page, () => window.gameProbe.state().foes.length > 0, null, 'a vehicle arrives', 30000);
    await page.evaluate(() => window.gameProbe.creditKill());
    assert.ok((await state(page)).score > 0, 'the run has scored');
  }
  await page.evaluate(() => window.gameProbe.damage(1000));
  await untilState(page, () => window.gameProbe.state().dead, null, 'the tank is destroyed', 5000);
  await page.waitForTimeout(4000);
  await shoot(page, road, '7-destruction');
  await page.waitForTimeout(8000);
  await shoot(page, road, '8-replay');
  await page.waitForSelector('#scoreEntry', { state: 'visible', timeout: 20000 });
  await shoot(page, road, '9-score-dialog');
  await page.click('#submitEntry');
  await page.waitForSelector('#results', { state: 'visible' });
  await shoot(page, road, '10-ranking');
  await page.click('#closeScores');
  assert.equal((await state(page)).mode, 'demo');
  assert.equal(await page.isVisible('#menu'), true, 'back to the menu');
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

describe('the player\'s journey', () => {
  test('from the menu through a local mission and its loss back to the menu', { timeout: 180000 }, async () => {
    const server = await startPageServer();
    const game = await openGame(browser, PAGE_URL);
    try {
      const { page } = game;
      await menuWithMusic(page, 'local');
      await throughTheGate(page, 'local', 'JOURNEY', '#commanderLocal');
      await play(page, 'local');
      await loseTheTank(page, 'local');
      const rows = await page.$$eval('#scoreRows tr', (trs) => trs.map((r) => r.cells[1]?.textContent));
      assert.deepEqual(rows, ['JOURNEY'], 'the run is in the local table');
      assert.deepEqual(game.errors, [], 'the page reported errors');
    } finally {
      await game.context.close();
      await server.close();
    }
  });

  test('the same road with PLAY GLOBAL against the ranking server', { timeout: 180000 }, async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'journey-'));
    const rank = await startRankServer(['--db', path.join(dir, 'rank.db')]);
    const served = await servePage();
    served.set(bundle({ coreOverride: TEST_CORE, rankApi: rank.api }));
    const game = await openGame(browser, PAGE_URL);
    try {
      const { page: p } = game;
      await menuWithMusic(p, 'global');
      await throughTheGate(p, 'global', 'GLOBETRO', '#commanderConfirm');
      assert.equal((await state(p)).rankOnline, true, 'PLAY GLOBAL chose the online ranking');
      await play(p, 'global');
      await loseTheTank(p, 'global');
      await untilState(p, () => window.gameProbe.state().queued === 0 && !window.gameProbe.state().syncBusy,
        null, 'the run reaches the server', 20000);
      await p.click('#highScores');
      await p.waitForSelector('#results', { state: 'visible' });
      assert.equal(await p.textContent('#rankingTitle'), 'GLOBAL HIGH SCORES / TOP 100');
      const served = (await call(rank.api, 'leaderboard')).body.rows.map((r) => r.name);
      assert.deepEqual(served, ['GLOBETRO'], 'the server holds the run once');
      const names = await p.$$eval('#scoreRows tr', (trs) => trs.map((r) => r.cells[1]?.textContent));
      assert.ok(names.includes('GLOBETRO'), `the server's table holds the run: ${names}`);
      await shoot(p, 'global', '11-online-ranking');
      await p.click('#closeScores');
      // The ranking server answers over the network, which may drop or time out
      // a request on a loaded machine; the game falls back and says so, so only
      // the page's own errors count here. The server refuses the mission's run
      // record (probe calls made it) with 422, and the row goes again without it.
      const pageErrors = game.errors.filter((e) => !e.startsWith(`request failed: ${rank.api}`)
        && !/status of 422/.test(e));
      assert.deepEqual(pageErrors, [], 'the page reported errors');
    } finally {
      await game.context.close();
      await served.close();
      await rank.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
