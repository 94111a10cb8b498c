// The online ranking in the browser: the page at its real origin
// (http://127.0.0.1:17646) built with the address of a real ranking server,
// or of a stand-in that misbehaves on purpose; and the page as built by
// default, which must never call out.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { bundle, TEST_CORE } from '../../tools/bundle-page.mjs';
import { call, startRankServer } from '../server/rank-server.mjs';
import { launchBrowser, openGame } from './browser.mjs';
import { flyGlobalMission, state } from './harness.mjs';
import { HOST, PORT, servePage, startPageServer } from './server.mjs';

const QUEUE_KEY = 'vorlixa.pending.v1';
const PAGE_URL = `http://${HOST}:${PORT}/`;
const hex = (k) => k.toString(16).padStart(32, '0');
const queuedRow = (k, name, score) => ({ id: hex(k), name, score, start: 1, level: 2, date: 1.7e12 + k, country: 'ZZ' });

const cellNames = (page) => page.$$eval('#scoreRows tr', (rows) => rows.map((r) => r.cells[1]?.textContent));
const untilState = (page, test, what) => page.waitForFunction(test, null, { timeout: 15000 })
  .catch(async (err) => { throw new Error(`${what}: ${JSON.stringify(await state(page))} ${err.message}`); });

async function confirmGlobal(page, callsign) {
  await page.click('#commanderBadge');
  await page.waitForSelector('#commanderGate', { state: 'visible' });
  await page.fill('#callsign', callsign);
  await page.click('#commanderConfirm');
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('the page built without a ranking address never calls out', async () => {
  const server = await startPageServer();
  const game = await openGame(browser, PAGE_URL);
  try {
    const { page, context } = game;
    await confirmGlobal(page, 'ALPHA');
    await page.click('#highScores');
    await page.click('#refreshScores');
    await context.setOffline(true);
    await context.setOffline(false);
    await page.waitForTimeout(500);
    assert.equal(await page.textContent('#rankStatus'), 'OFFLINE');
    assert.deepEqual(game.requests, [PAGE_URL]);
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.close();
  }
});

describe('with a real ranking server', () => {
  let pageServer;
  let rank;
  let dir;
  let rankPort;
  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlixa-e2e-rank-'));
    rank = await startRankServer(['--db', path.join(dir, 'rank.db')]);
    rankPort = new URL(rank.url).port;
    pageServer = await servePage();
    pageServer.set(bundle({ coreOverride: TEST_CORE, rankApi: rank.api }));
  });
  after(async () => {
    await rank?.close();
    await pageServer?.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test('rows queued before PLAY GLOBAL drain to the server and the GLOBAL table shows them; offline and online switch', async () => {
    const stored = [queuedRow(1, 'OLDER', 300), queuedRow(2, 'ALPHA', 200)];
    const game = await openGame(browser, PAGE_URL, {}, (c) => c.addInitScript((rows) => {
      if (!sessionStorage.getItem('planted')) {
        sessionStorage.setItem('planted', '1');
        localStorage.setItem('vorlixa.pending.v1', JSON.stringify(rows));
      }
    }, stored));
    const { page, context } = game;
    try {
      await untilState(page, () => window.gameProbe.state().rankState === 'GLOBAL / ONLINE', 'start-up leaderboard');
      assert.equal((await state(page)).queued, 2, 'local play does not drain the queue');
      await confirmGlobal(page, 'ALPHA');
      await untilState(page, () => {
        const s = window.gameProbe.state();
        return s.queued === 0 && !s.syncBusy && s.rankState === 'GLOBAL / ONLINE';
      }, 'the queue drains');
      assert.deepEqual(JSON.parse(await page.evaluate((k) => localStorage.getItem(k), QUEUE_KEY)), []);
      assert.equal(await page.textContent('#commanderBadge'), 'CALLSIGN: ALPHA');
      const served = (await call(rank.api, 'leaderboard')).body.rows.map((r) => [r.name, r.score]);
      assert.deepEqual(served, [['OLDER', 300], ['ALPHA', 200]]);

      await page.click('#highScores');
      await page.waitForSelector('#results', { state: 'visible' });
      assert.equal(await page.textContent('#rankingTitle'), 'GLOBAL HIGH SCORES / TOP 100');
      assert.deepEqual(await cellNames(page), ['OLDER', 'ALPHA']);
      await untilState(page, () => !window.gameProbe.state().syncBusy, 'the table\'s own exchange ends');

      await context.setOffline(true);
      await untilState(page, () => window.gameProbe.state().rankState === 'OFFLINE', 'offline');
      assert.equal(await page.textContent('#rankingTitle'), 'LOCAL HIGH SCORES / TOP 100');
      await context.setOffline(false);
      await untilState(page, () => window.gameProbe.state().rankState === 'GLOBAL / ONLINE', 'online again');
      assert.equal(await page.textContent('#rankingTitle'), 'GLOBAL HIGH SCORES / TOP 100');
      // The exchanges' outcomes are checked above; Chromium may report a
      // finished exchange's connection as aborted, which the page never sees.
      assert.deepEqual(game.errors.filter((e) => !e.startsWith('request failed:')), []);
    } finally {
      await context.close();
    }
  });

  test('a global mission queued while the server is down survives a reload and drains when it is back', async () => {
    const game = await openGame(browser, PAGE_URL);
    const { page, context } = game;
    try {
      await confirmGlobal(page, 'BRAVO');
      await untilState(page, () => window.gameProbe.state().rankState === 'GLOBAL / ONLINE', 'first exchange');
      await rank.close();
      await flyGlobalMission(page);
      await untilState(page, () => {
        const s = window.gameProbe.state();
        return s.rankState === 'OFFLINE' && !s.syncBusy;
      }, 'the submission fails');
      const queued = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), QUEUE_KEY));
      assert.equal(queued.length, 1);
      assert.equal(queued[0].name, 'BRAVO');

      await page.reload();
      await page.waitForFunction(() => window.gameProbe !== undefined);
      await untilState(page, () => window.gameProbe.state().rankState === 'OFFLINE', 'still down after the reload');
      assert.equal((await state(page)).queued, 1);

      rank = await startRankServer(['--db', path.join(dir, 'rank.db'), '--port', rankPort]);
      await confirmGlobal(page, 'BRAVO');
      await untilState(page, () => window.gameProbe.state().queued === 0, 'the queue drains');
      const names = (await call(rank.api, 'leaderboard')).body.rows.map((r) => r.name);
      assert.ok(names.includes('BRAVO'), names.join(','));
      // The mission's run record (made with probe calls) is refused, 422 or an
      // older server's 413, and the row went again without it: the browser logs the refusal.
      const refused = (e) => e.includes(`:${rankPort}/`) || e.endsWith('net::ERR_CONNECTION_REFUSED')
        || /status of (422|413)/.test(e);
      assert.deepEqual(game.errors.filter((e) => !refused(e)), [], 'only the refused connections to the stopped server');
      assert.equal(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('vorlixa.run.')).length), 0);
    } finally {
      await context.close();
    }
  });
});

describe('with a misbehaving server', () => {
  let pageServer;
  let standIn;
  let mode = 'hang';
  let seen = 0;
  let arrivedAt = 0;  // real time of the last request; the page's installed clock runs at real speed
  const held = [];
  before(async () => {
    standIn = http.createServer((req, res) => {
      seen += 1;
      arrivedAt = Date.now();
      const headers = { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': `http://${HOST}:${PORT}` };
      if (mode === 'hang') {
        held.push(res);
      } else if (mode === 'stall') {
        res.writeHead(200, headers);
        res.write('{"ok":true,"rows":[');
        held.push(res);
      } else {
        res.writeHead(200, headers);
        res.end(JSON.stringify({ ok: true, rows: [], pad: 'x'.repeat(300 * 1024) }));
      }
    });
    await new Promise((r) => standIn.listen(0, HOST, r));
    pageServer = await servePage();
    pageServer.set(bundle({ coreOverride: TEST_CORE, rankApi: `http://${HOST}:${standIn.address().port}/vorlixa/api.php` }));
  });
  after(async () => {
    for (const res of held) res.destroy();
    standIn.closeAllConnections();
    await new Promise((r) => standIn.close(r));
    await pageServer?.close();
  });

  for (const [what, kind] of [['no answer at all', 'hang'], ['a body that stalls', 'stall']]) {
    test(`${what} is cut off after 40 s and counts as offline`, async () => {
      mode = kind;
      seen = 0;
      const game = await openGame(browser, PAGE_URL, {}, (c) => c.clock.install());
      const { page, context } = game;
      try {
        await page.waitForFunction(() => window.gameProbe.state().syncBusy);
        assert.equal(seen, 1);
        // The page's time since the request went out is the real time since it
        // arrived plus the jump: stop 3 s short of the limit whatever the page
        // took to get here, then jump past it.
        await page.clock.fastForward(Math.max(0, 37000 - (Date.now() - arrivedAt)));
        assert.equal((await state(page)).syncBusy, true, 'still waiting before the limit');
        await page.clock.fastForward(4000);
        await untilState(page, () => {
          const s = window.gameProbe.state();
          return !s.syncBusy && s.rankState === 'OFFLINE';
        }, 'cut off');
        await page.click('#highScores');
        await page.waitForFunction(() => window.gameProbe.state().syncBusy);
        assert.equal(seen, 2, 'the next trigger sends again');
      } finally {
        await context.close();
      }
    });
  }

  test('an answer over 256 KiB is a failure', async () => {
    mode = 'huge';
    const game = await openGame(browser, PAGE_URL);
    const { page, context } = game;
    try {
      await untilState(page, () => {
        const s = window.gameProbe.state();
        return !s.syncBusy && s.rankState === 'OFFLINE';
      }, 'refused');
      assert.deepEqual(game.errors, []);
    } finally {
      await context.close();
    }
  });
});
