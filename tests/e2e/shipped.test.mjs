// The page players get (build/game.html, served by the launcher's own page
// server) has no probe call that changes play: no gameProbe function and no
// query answers for one, at the menu or in a mission, and the game is left as
// it was. The test page (build/game-test.html) has every one of them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openGame } from './browser.mjs';
import { startPageServer } from './server.mjs';

// Each call that changes play, with arguments the test page would take.
const STEERING = [
  ['launch', 0], ['restartDemo', 1, 7], ['setSeed', 7], ['passSequences'], ['fastForward', 1],
  ['clearSector'], ['creditKill'], ['faceTarget', 0], ['openPortal', true, 6], ['destroyPlayer'],
  ['damage', 5], ['repair', 5], ['interceptAhead', 80], ['strikeMeteors', 3], ['crowd'],
];
const NAMES = STEERING.map(([name]) => name);

// Makes every call by query, within one turn of the page so no frame runs
// between: the answers, and whether the game's state came out as it went in.
const tryAll = (page) => page.evaluate((calls) => {
  const p = window.gameProbe;
  const before = JSON.stringify(p.state());
  const answers = calls.map(([name, ...args]) => p.query(name, ...args));
  return { answers, unchanged: JSON.stringify(p.state()) === before };
}, STEERING);

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('the shipped page has none of the probe calls that change play; the test page has them all', { timeout: 120000 }, async () => {
  const shipped = await startPageServer({ shipped: true });
  try {
    const { page, errors, context } = await openGame(browser, shipped.url);
    const listed = await page.evaluate((names) => ({
      core: window.gameProbe.query('steeringCalls'),
      functions: names.filter((n) => n in window.gameProbe),
    }), NAMES);
    assert.deepEqual(listed, { core: [], functions: [] });
    const atMenu = await tryAll(page);
    assert.deepEqual(atMenu, { answers: NAMES.map(() => null), unchanged: true }, 'at the menu');

    // Into a mission the way a player goes: the gate, then the landing.
    await page.click('#startMission');
    await page.waitForSelector('#commanderGate', { state: 'visible' });
    await page.fill('#callsign', '');
    await page.keyboard.type('SHIPPED');
    await page.click('#commanderLocal');
    await page.waitForFunction(() => window.gameProbe.state().mode === 'play', null, { timeout: 30000 });
    const inPlay = await tryAll(page);
    assert.deepEqual(inPlay, { answers: NAMES.map(() => null), unchanged: true }, 'in a mission');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await shipped.close();
  }

  const testPage = await startPageServer();
  try {
    const { page, errors, context } = await openGame(browser, testPage.url);
    const seen = await page.evaluate((names) => {
      const p = window.gameProbe;
      const listed = p.query('steeringCalls').slice().sort();
      const functions = names.filter((n) => typeof p[n] === 'function').sort();
      const launched = p.launch(0);
      const hit = p.damage(5);
      return { listed, functions, mode: launched?.mode, hp: [launched?.hp, hit?.hp] };
    }, NAMES);
    const sorted = NAMES.slice().sort();
    assert.deepEqual(seen.listed, sorted, 'the core lists exactly these calls');
    assert.deepEqual(seen.functions, sorted);
    assert.equal(seen.mode, 'play');
    assert.equal(seen.hp[1], seen.hp[0] - 5, 'damage(5) takes five armour points');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await testPage.close();
  }
});
