// WATCH in the page: a global mission's row goes to the ranking service with
// its run record (and once more without it when the service refuses the
// record), the table marks verified rows and offers their runs, and a watched
// run, the player's own or a ranking row's, replays to the record's own end
// while the page's menu, scores and queue stay as they were.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { bundle, TEST_CORE } from '../../tools/bundle-page.mjs';
import { launchBrowser, openGame } from './browser.mjs';
import { ARTIFACTS, flyGlobalMission, state } from './harness.mjs';
import { HOST, PORT, servePage } from './server.mjs';

const PAGE_URL = `http://${HOST}:${PORT}/`;
const ORIGIN = `http://${HOST}:${PORT}`;

// A ranking service that keeps what it is sent: rows, and the records that
// came with them under keys of its own. refuseRuns: answer 422 to a row sent
// with a record, as a server would that cannot judge it.
function startStandIn() {
  const posts = [];
  const records = new Map();
  const board = [];
  const service = { posts, records, board, refuseRuns: 0 };
  const server = http.createServer((req, res) => {
    const headers = {
      'Content-Type': 'application/json', 'Cache-Control': 'no-store',
      'Access-Control-Allow-Origin': ORIGIN,
    };
    const reply = (status, body) => { res.writeHead(status, headers); res.end(JSON.stringify(body)); };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, { ...headers, 'Access-Control-Allow-Methods': 'GET, POST', 'Access-Control-Allow-Headers': 'Content-Type' });
      res.end();
      return;
    }
    const url = new URL(req.url, `http://${HOST}`);
    const action = url.searchParams.get('action');
    let text = '';
    req.on('data', (chunk) => { text += chunk; });
    req.on('end', () => {
      if (action === 'register') return reply(200, { ok: true, country: 'ZZ' });
      if (action === 'leaderboard') return reply(200, { ok: true, rows: board });
      if (action === 'run') {
        const run = records.get(url.searchParams.get('run'));
        return run ? reply(200, { ok: true, run }) : reply(404, { ok: false, error: 'no such run' });
      }
      if (action === 'score') {
        const body = JSON.parse(text);
        posts.push(body);
        if (body.run && service.refuseRuns > 0) {
          service.refuseRuns -= 1;
          return reply(422, { ok: false, error: 'unknown core build' });
        }
        return reply(200, { ok: true, verified: false });
      }
      return reply(400, { ok: false, error: 'unknown action' });
    });
  });
  return new Promise((resolve) => server.listen(0, HOST, () => resolve(Object.assign(service, {
    api: `http://${HOST}:${server.address().port}/vorlixa/api.php`,
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  }))));
}

const storageSnapshot = (page) => page.evaluate(() => Object.fromEntries(
  Object.keys(localStorage).sort().map((k) => [k, localStorage.getItem(k)])));
const watchState = (page) => page.evaluate(() => window.gameProbe.watch());
const until = (page, fn, what, arg, timeout = 30000) => page.waitForFunction(fn, arg, { timeout })
  .catch(async (err) => { throw new Error(`${what}: ${JSON.stringify(await watchState(page))} ${err.message}`); });

async function screenshotsWhileWatching(page, name) {
  for (const [width, height] of [[800, 600], [1280, 720], [1920, 1080]]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(250);
    const bar = await page.locator('#watchBar').boundingBox();
    assert.ok(bar.x >= 0 && bar.y >= 0 && bar.x + bar.width <= width && bar.y + bar.height <= height,
      `the bar fits at ${width}×${height}: ${JSON.stringify(bar)}`);
    await page.screenshot({ path: path.join(ARTIFACTS, `watch-${name}-${width}x${height}.png`) });
  }
  await page.setViewportSize({ width: 1280, height: 720 });
}

let browser;
let standIn;
let pageServer;
before(async () => {
  browser = await launchBrowser();
  standIn = await startStandIn();
  pageServer = await servePage();
  pageServer.set(bundle({ coreOverride: TEST_CORE, rankApi: standIn.api }));
});
after(async () => {
  await browser?.close();
  await standIn?.close();
  await pageServer?.close();
});

test('a global run goes with its record, and a watched run replays to its end leaving the page as it was', { timeout: 180000 }, async () => {
  const game = await openGame(browser, PAGE_URL);
  const { page } = game;
  try {
    assert.equal(await page.isVisible('#watchLast'), false, 'no run to watch yet');
    await page.click('#commanderBadge');
    await page.fill('#callsign', 'ALPHA');
    await page.click('#commanderConfirm');

    // A global mission: a kill, the tank destroyed, the score dialog, the menu.
    standIn.refuseRuns = 1;
    await flyGlobalMission(page);
    const run = await page.evaluate(() => window.gameProbe.lastRun());
    await page.waitForFunction(() => window.gameProbe.state().queued === 0 && !window.gameProbe.state().syncBusy,
      null, { timeout: 15000 });
    assert.equal(standIn.posts.length, 2, 'sent with the record, then once more without it');
    assert.equal(standIn.posts[0].run, run.record);
    assert.equal(standIn.posts[0].score, Math.floor(run.score));
    assert.equal('run' in standIn.posts[1], false);
    assert.equal(standIn.posts[1].id, standIn.posts[0].id);
    const left = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('vorlixa.run.')));
    assert.deepEqual(left, [], 'the record left storage with its row');

    // The board: the run kept by the server, a verified row whose record is gone, a plain row.
    standIn.records.set('mine', run.record);
    standIn.board.push(
      { name: 'ALPHA', score: Math.floor(run.score) + 500, start: 1, level: 1, country: 'ZZ', verified: true, run: 'mine' },
      { name: 'BRAVO', score: 300, start: 1, level: 1, country: 'ZZ', verified: true, run: 'gone' },
      { name: 'OLDIE', score: 100, start: 1, level: 1, country: 'ZZ' });
    await page.setViewportSize({ width: 800, height: 600 });
    await page.click('#highScores');
    await until(page, () => document.querySelectorAll('#scoreRows tr').length === 3, 'the global table');
    const cells = await page.$$eval('#scoreRows tr', (rows) => rows.map((r) => [r.cells[3].textContent, r.cells[6].textContent]));
    assert.deepEqual(cells.map((c) => c[0].endsWith(' ✓')), [true, true, false]);
    assert.deepEqual(cells.map((c) => c[1]), ['▶', '▶', '']);
    await page.screenshot({ path: path.join(ARTIFACTS, 'watch-table-800x600.png') });
    const table = await page.locator('#scoreTable').boundingBox();
    const results = await page.locator('#results').boundingBox();
    assert.ok(table.width <= results.width, `the table fits its box: ${table.width} > ${results.width}`);

    await page.click('#scoreRows-1');
    await until(page, () => document.getElementById('rankStatus').textContent.includes('RUN NOT AVAILABLE'), 'a missing run');
    assert.equal(await watchState(page), null);

    const before = await storageSnapshot(page);
    const pageState = await state(page);
    await page.click('#scoreRows-0');
    await until(page, () => window.gameProbe.watch() !== null, 'the row\'s run is watched');
    assert.equal(await page.isVisible('#watchBar'), true);
    assert.equal(await page.isVisible('#menu'), false);
    await page.waitForTimeout(1500);
    await page.click('#watchPause');
    assert.equal((await watchState(page)).paused, true);
    await screenshotsWhileWatching(page, 'row');
    await page.keyboard.press('p');
    await page.click('#watchSpeed16');
    await until(page, () => window.gameProbe.watch().over, 'the watched run ends', undefined, 60000);
    const watched = await watchState(page);
    assert.equal(watched.error, '');
    assert.equal(watched.digest, run.digest, 'the page\'s replay ends in the record\'s own state');
    assert.equal(watched.score, run.score);
    assert.equal(watched.level, run.level);
    assert.match(await page.textContent('#watchInfo'), /^END • ALPHA • \d+ PTS • LEVEL 1$/);
    await page.screenshot({ path: path.join(ARTIFACTS, 'watch-end-1280x720.png') });

    await page.keyboard.press('Escape');
    assert.equal(await watchState(page), null);
    assert.equal(await page.isVisible('#menu'), true);
    assert.equal(await page.isVisible('#results'), true, 'the table as it was');
    assert.equal(await page.isVisible('#watchBar'), false);
    assert.deepEqual(await storageSnapshot(page), before, 'storage as it was');
    const after = await state(page);
    assert.equal(after.mode, 'demo');
    assert.equal(after.queued, pageState.queued);

    // The player's own last run, from the menu; the bar's button leaves.
    await page.click('#closeScores');
    await page.click('#watchLast');
    await until(page, () => window.gameProbe.watch() !== null, 'the last run is watched');
    assert.equal((await watchState(page)).who, 'ALPHA');
    await page.click('#watchLeave');
    assert.equal(await watchState(page), null);
    assert.equal(await page.isVisible('#menu'), true);
    // The browser logs the refused record and the missing run as failed loads,
    // and a loaded machine may drop a request to the service (the page falls
    // back and asks again later); nothing else.
    const expected = (e) => /status of (422|404)/.test(e) || e.startsWith(`request failed: ${standIn.api}`);
    assert.deepEqual(game.errors.filter((e) => !expected(e)), []);
  } finally {
    await game.context.close();
  }
});
