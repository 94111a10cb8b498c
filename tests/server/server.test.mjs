// The ranking server as a client meets it: the real process on a free
// loopback port, its protocol, validation, limits and CORS, and its two
// stores (SQLite, and PostgreSQL in a cluster started for the test).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { call, startPostgres, startRankServer } from './rank-server.mjs';

const PAGE_ORIGIN = 'http://127.0.0.1:17646';
const hex = (k) => k.toString(16).padStart(32, '0');
const score = (k, fields = {}) => ({ id: hex(k), name: 'ALPHA', score: 100, start: 1, level: 1, ...fields });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'vorlixa-rank-'));
}

describe('the protocol', () => {
  let server;
  let dir;
  before(async () => {
    dir = tempDir();
    server = await startRankServer(['--db', path.join(dir, 'rank.db'), '--rate-burst', '1000']);
  });
  after(async () => {
    await server?.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test('every answer is JSON with ok and is not cached', async () => {
    const answers = [
      await call(server.api, 'leaderboard'),
      await call(server.api, 'register', { body: { name: 'ALPHA', version: '4.7.35' } }),
      await call(server.api, 'score', { body: score(1) }),
      await call(server.api, 'nothing'),
    ];
    for (const a of answers) {
      assert.match(a.headers.get('content-type'), /^application\/json/);
      assert.equal(a.headers.get('cache-control'), 'no-store');
      assert.equal(typeof a.body.ok, 'boolean');
    }
    assert.deepEqual(answers.map((a) => a.body.ok), [true, true, true, false]);
    assert.equal(answers[1].body.country, 'ZZ', 'no country database: ZZ');
  });

  test('fields are validated', async () => {
    const cases = [
      ['register', { name: 'ALPHA', version: '4.7.35' }, 200],
      ['register', { name: 'ALPHABETA', version: '4.7.35' }, 400],
      ['register', { name: 'ALPH', version: '4.7.35' }, 400],
      ['register', { name: 'alpha', version: '4.7.35' }, 400],
      ['register', { name: 'ALPHA' }, 400],
      ['register', { name: 'ALPHA', version: '<script>' }, 400],
      ['score', score(10), 200],
      ['score', score(11, { name: 'ALPHÄ' }), 400],
      ['score', score(12, { id: 'ABCDEF0123456789ABCDEF0123456789' }), 400],
      ['score', score(13, { id: hex(13).slice(1) }), 400],
      ['score', score(14, { score: 0 }), 400],
      ['score', score(15, { score: 1.5 }), 400],
      ['score', score(16, { score: '100' }), 400],
      ['score', score(17, { start: 0 }), 400],
      ['score', score(18, { start: 5, level: 4 }), 400],
      ['score', score(19, { start: 1000, level: 1000 }), 200],
      ['score', score(20, { level: 1001 }), 400],
      ['score', score(21, { level: -1 }), 400],
      ['score', { name: 'ALPHA', score: 1, start: 1, level: 1 }, 400],
      ['score', [score(22)], 400],
    ];
    for (const [action, body, status] of cases) {
      const a = await call(server.api, action, { body });
      assert.equal(a.status, status, `${action} ${JSON.stringify(body)}: ${a.text}`);
      assert.equal(a.body.ok, status === 200);
    }
  });

  test('wrong requests get clear 4xx answers', async () => {
    const wrong = (k) => score(k, { name: 'WRONG' });
    const big = JSON.stringify({ ...wrong(30), pad: 'x'.repeat(5000) });
    const cases = [
      ['malformed JSON', 'score', { raw: '{"id":', headers: { 'Content-Type': 'application/json' } }, 400],
      ['GET of an action that posts', 'score', { method: 'GET' }, 405],
      ['POST to the leaderboard', 'leaderboard', { body: {} }, 405],
      ['PUT', 'score', { method: 'PUT', body: wrong(31) }, 405],
      ['text body', 'score', { raw: JSON.stringify(wrong(32)), headers: { 'Content-Type': 'text/plain' } }, 415],
      ['form body', 'register', { raw: 'name=ALPHA', headers: { 'Content-Type': 'application/x-www-form-urlencoded' } }, 415],
      ['unknown action', 'delete', {}, 400],
      ['no action', null, {}, 400],
      ['oversized body', 'register', { raw: big, headers: { 'Content-Type': 'application/json' } }, 413],
    ];
    for (const [what, action, options, status] of cases) {
      const a = await call(server.api, action, options);
      assert.equal(a.status, status, `${what}: ${a.text}`);
      assert.equal(a.body?.ok, false, `${what}: ${a.text}`);
      assert.ok(a.body.error, what);
    }
    const elsewhere = await call(`${server.url}/other.php`, 'leaderboard');
    assert.equal(elsewhere.status, 404);
    const board = await call(server.api, 'leaderboard');
    assert.ok(!board.body.rows.some((r) => r.name === 'WRONG'), 'nothing of a refused request is stored');
  });

  test('CORS answers the page origin and its JSON preflight, and refuses others', async () => {
    const preflight = (origin, headers = 'content-type', method = 'POST') => call(server.api, 'score', {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': method, 'Access-Control-Request-Headers': headers },
    });
    const ok = await preflight(PAGE_ORIGIN);
    assert.equal(ok.status, 204);
    assert.equal(ok.headers.get('access-control-allow-origin'), PAGE_ORIGIN);
    assert.match(ok.headers.get('access-control-allow-methods'), /POST/);
    assert.match(ok.headers.get('access-control-allow-headers'), /Content-Type/i);
    assert.equal(ok.headers.get('access-control-allow-credentials'), null);

    for (const [what, a] of [
      ['foreign origin', await preflight('https://elsewhere.example')],
      ['an origin that only starts like the page', await preflight(`${PAGE_ORIGIN}.elsewhere.example`)],
      ['another header', await preflight(PAGE_ORIGIN, 'content-type, authorization')],
      ['another method', await preflight(PAGE_ORIGIN, 'content-type', 'DELETE')],
    ]) {
      assert.equal(a.status, 403, what);
      assert.equal(a.headers.get('access-control-allow-origin'), null, what);
    }

    const get = await call(server.api, 'leaderboard', { headers: { Origin: PAGE_ORIGIN } });
    assert.equal(get.status, 200);
    assert.equal(get.headers.get('access-control-allow-origin'), PAGE_ORIGIN);
    const foreign = await call(server.api, 'score', {
      body: score(40, { name: 'FOREIGN' }), headers: { Origin: 'https://elsewhere.example' },
    });
    assert.equal(foreign.status, 403);
    const rows = (await call(server.api, 'leaderboard')).body.rows;
    assert.ok(!rows.some((r) => r.name === 'FOREIGN'), 'a foreign page stores nothing');
  });
});

test('a client that trickles its headers is cut off before it finishes them', async () => {
  const dir = tempDir();
  const server = await startRankServer(['--db', path.join(dir, 'rank.db')]);
  try {
    const { hostname, port } = new URL(server.url);
    const socket = net.connect(Number(port), hostname);
    let closed = false;
    let answer = '';
    socket.on('data', (d) => { answer += d; });
    const ended = new Promise((r) => socket.on('close', () => { closed = true; r(); }));
    socket.write('GET /vorlixa/api.php?action=leaderboard HTTP/1.1\r\nHost: x\r\n');
    let sent = 0;
    // Each line well within the per-read limit, twelve of them well past the whole-header limit.
    for (; sent < 12 && !closed; sent++) {
      await sleep(1000);
      if (!closed) socket.write(`X-Slow-${sent}: 1\r\n`);
    }
    if (!closed) socket.end('\r\n');
    await ended;
    assert.ok(sent < 12, 'the server closed the connection while headers were still coming');
    assert.doesNotMatch(answer, /^HTTP\/1\.1 2/, 'and served nothing');
  } finally {
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a client past its burst is told to wait with 429 and Retry-After', async () => {
  const dir = tempDir();
  const server = await startRankServer(['--db', path.join(dir, 'rank.db'), '--rate-burst', '3', '--rate-per-second', '1']);
  try {
    const statuses = [];
    for (let k = 0; k < 4; k++) statuses.push((await call(server.api, 'leaderboard')).status);
    assert.deepEqual(statuses, [200, 200, 200, 429]);
    const refused = await call(server.api, 'leaderboard');
    assert.equal(refused.status, 429);
    assert.ok(Number(refused.headers.get('retry-after')) >= 1);
    assert.equal(refused.body.ok, false);
  } finally {
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the default burst takes a full queue sent back to back', async () => {
  const dir = tempDir();
  const server = await startRankServer(['--db', path.join(dir, 'rank.db')]);
  try {
    await call(server.api, 'register', { body: { name: 'ALPHA', version: '4.7.35' } });
    for (let k = 0; k < 100; k++) {
      const a = await call(server.api, 'score', { body: score(1000 + k, { score: k + 1 }) });
      assert.equal(a.status, 200, `row ${k}`);
    }
    assert.equal((await call(server.api, 'leaderboard')).status, 200);
  } finally {
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The same cases against each store.
const STORES = [
  {
    name: 'SQLite',
    async open() {
      const dir = tempDir();
      const db = path.join(dir, 'rank.db');
      return {
        args: ['--db', db],
        sql: (statement) => {
          const r = spawnSync('sqlite3', [db, statement], { encoding: 'utf8' });
          if (r.status !== 0) throw new Error(r.stderr);
          return r.stdout.trim();
        },
        close: () => fs.rmSync(dir, { recursive: true, force: true }),
      };
    },
  },
  {
    name: 'PostgreSQL',
    async open() {
      const pg = await startPostgres();
      const socketDir = /host=(\S+)/.exec(pg.conninfo)[1];
      return {
        args: ['--postgres', pg.conninfo],
        sql: (statement) => {
          const r = spawnSync('psql', ['-h', socketDir, '-U', 'postgres', '-d', 'postgres', '-tAc', statement], { encoding: 'utf8' });
          if (r.status !== 0) throw new Error(r.stderr);
          return r.stdout.trim();
        },
        close: () => pg.stop(),
      };
    },
  },
];

for (const store of STORES) {
  describe(`the ${store.name} store`, () => {
    let db;
    let server;
    const start = async () => { server = await startRankServer([...db.args, '--rate-burst', '1000']); };
    before(async () => {
      db = await store.open();
      await start();
    });
    after(async () => {
      await server?.close();
      db?.close();
    });

    test('a repeated id answers ok and stores one row', async () => {
      const row = score(500, { name: 'REPEAT', score: 777 });
      for (let k = 0; k < 3; k++) assert.equal((await call(server.api, 'score', { body: row })).body.ok, true);
      const changed = { ...row, score: 999 };
      assert.equal((await call(server.api, 'score', { body: changed })).body.ok, true);
      const rows = (await call(server.api, 'leaderboard')).body.rows.filter((r) => r.name === 'REPEAT');
      assert.deepEqual(rows.map((r) => r.score), [777]);
    });

    test('the leaderboard is the best 100 by score, level and earlier date', async () => {
      const order = Array.from({ length: 101 }, (_, k) => k + 1).sort((a, b) => ((a * 37) % 101) - ((b * 37) % 101));
      for (const k of order) {
        const a = await call(server.api, 'score', { body: score(2000 + k, { name: 'ORDER', score: 10000 + k * 10, level: 3 }) });
        assert.equal(a.status, 200);
      }
      // Ties: the higher level first, then the earlier row, whatever the ids say.
      const ties = [
        score(3003, { name: 'TIEAA', score: 20000, level: 5 }),
        score(3002, { name: 'TIEBB', score: 20000, level: 5 }),
        score(3001, { name: 'TIECC', score: 20000, level: 6, start: 2 }),
      ];
      for (const row of ties) {
        assert.equal((await call(server.api, 'score', { body: row })).status, 200);
        await sleep(5);
      }
      const { rows } = (await call(server.api, 'leaderboard')).body;
      assert.equal(rows.length, 100);
      assert.deepEqual(rows.slice(0, 3).map((r) => r.name), ['TIECC', 'TIEAA', 'TIEBB']);
      assert.deepEqual(Object.keys(rows[0]).sort(), ['country', 'date', 'level', 'name', 'score', 'start', 'verified']);
      assert.deepEqual(rows[0], { ...rows[0], score: 20000, start: 2, level: 6, country: 'ZZ' });
      const ordered = rows.slice(3).map((r) => r.score);
      assert.deepEqual(ordered, Array.from({ length: 97 }, (_, k) => 10000 + (101 - k) * 10));
    });

    test('data survives a restart', async () => {
      const before = (await call(server.api, 'leaderboard')).body.rows;
      assert.ok(before.length > 0);
      await server.close();
      await start();
      assert.deepEqual((await call(server.api, 'leaderboard')).body.rows, before);
    });

    test('registrations older than the retention period are purged as new ones are written', async () => {
      const now = Date.now();
      const day = 24 * 3600 * 1000;
      db.sql(`INSERT INTO registrations (name, version, address, country, date_ms) VALUES ('OLDEST', '4.7.35', '192.0.2.1', 'ZZ', ${now - 91 * day})`);
      db.sql(`INSERT INTO registrations (name, version, address, country, date_ms) VALUES ('RECENT', '4.7.35', '192.0.2.2', 'ZZ', ${now - 89 * day})`);
      assert.equal((await call(server.api, 'register', { body: { name: 'FRESH', version: '4.7.35' } })).status, 200);
      const names = db.sql('SELECT name FROM registrations ORDER BY date_ms').split('\n');
      assert.ok(!names.includes('OLDEST'), names.join(','));
      assert.ok(names.includes('RECENT') && names.includes('FRESH'), names.join(','));
    });
  });
}

// Opens a raw connection and resolves once it is connected; `answer()` is what
// the server sent so far, `closed` settles when the server ends it.
function rawClient(url, localAddress) {
  const { hostname, port } = new URL(url);
  const socket = net.connect({ port: Number(port), host: hostname, localAddress });
  const state = { socket, text: '', isClosed: false };
  socket.on('data', (d) => { state.text += d; });
  socket.on('error', () => {});
  state.closed = new Promise((r) => socket.on('close', () => { state.isClosed = true; r(); }));
  return new Promise((r) => socket.on('connect', () => r(state)));
}

test('bodies trickled a byte at a time are cut at the request deadline while other clients are answered', async () => {
  const dir = tempDir();
  const server = await startRankServer(['--db', path.join(dir, 'rank.db'), '--rate-burst', '1000']);
  const slow = [];
  try {
    const body = JSON.stringify(score(900, { name: 'TRICKLE' })).padEnd(4000, ' ');
    for (let k = 0; k < 20; k++) {
      const c = await rawClient(server.url);
      c.socket.write(`POST /vorlixa/api.php?action=score HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: ${body.length}\r\n\r\n`);
      c.sent = 0;
      slow.push(c);
    }
    const trickle = setInterval(() => {
      for (const c of slow) if (!c.isClosed) c.socket.write(body[c.sent++]);
    }, 250);
    try {
      // From another loopback address, as another player would come.
      const normal = await new Promise((resolve, reject) => {
        const req = http.get(`${server.api}?action=leaderboard`, { localAddress: '127.0.0.2' }, (res) => {
          let text = '';
          res.on('data', (d) => { text += d; });
          res.on('end', () => resolve({ status: res.statusCode, text }));
        });
        req.on('error', reject);
      });
      assert.equal(normal.status, 200, normal.text);
      assert.ok(slow.every((c) => !c.isClosed), 'answered while every slow body was still open');
      await Promise.all(slow.map((c) => c.closed));
    } finally {
      clearInterval(trickle);
    }
    for (const c of slow) {
      assert.ok(c.sent < body.length, 'cut before the body was finished');
      assert.doesNotMatch(c.text, /^HTTP\/1\.1 2/, 'and nothing was accepted');
    }
    const rows = (await call(server.api, 'leaderboard')).body.rows;
    assert.ok(!rows.some((r) => r.name === 'TRICKLE'));
  } finally {
    for (const c of slow) c.socket.destroy();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a body declared over the cap is refused with 413 before any of it is sent', async () => {
  const dir = tempDir();
  const server = await startRankServer(['--db', path.join(dir, 'rank.db')]);
  try {
    const c = await rawClient(server.url);
    c.socket.write('POST /vorlixa/api.php?action=score HTTP/1.1\r\nHost: x\r\nOrigin: http://127.0.0.1:17646\r\n'
      + 'Content-Type: application/json\r\nContent-Length: 100000000\r\n\r\n');
    await c.closed;
    assert.match(c.text, /^HTTP\/1\.1 413 /);
    assert.match(c.text, /access-control-allow-origin: http:\/\/127\.0\.0\.1:17646/i);
    assert.match(c.text, /\{"error":"body too large","ok":false\}$/);
  } finally {
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('PostgreSQL going away and coming back: 503 meanwhile, logged once, then served again with every acknowledged row', async () => {
  const pg = await startPostgres();
  let server;
  try {
    server = await startRankServer(['--postgres', pg.conninfo, '--rate-burst', '1000']);
    // Several connections in the pool, all of which the restart breaks.
    const before = await Promise.all(Array.from({ length: 8 }, (_, k) => call(server.api, 'score', { body: score(7000 + k, { name: 'KEEPS' }) })));
    assert.ok(before.every((a) => a.status === 200));
    pg.halt();
    for (let k = 0; k < 5; k++) {
      const away = await call(server.api, 'leaderboard');
      assert.equal(away.status, 503);
      assert.deepEqual(away.body, { ok: false, error: 'storage unavailable' });
      await sleep(100);
    }
    pg.resume();
    let back;
    for (let k = 0; k < 50 && back?.status !== 200; k++) {
      back = await call(server.api, 'leaderboard');
      if (back.status !== 200) await sleep(200);
    }
    assert.equal(back.status, 200, 'answers again without a restart of its own');
    assert.equal(back.body.rows.filter((r) => r.name === 'KEEPS').length, 8);
    assert.equal((await call(server.api, 'score', { body: score(7100, { name: 'AFTER' }) })).status, 200);
    const log = server.stderr();
    assert.equal(log.match(/cannot be reached/g)?.length, 1, log);
    assert.match(log, /answers again/);
  } finally {
    await server?.close();
    pg.stop();
  }
});

test('the client address comes from X-Real-IP only behind a proxy', async () => {
  for (const [args, stored] of [[[], '127.0.0.1'], [['--behind-proxy'], '203.0.113.9']]) {
    const dir = tempDir();
    const db = path.join(dir, 'rank.db');
    const server = await startRankServer(['--db', db, ...args]);
    try {
      const a = await call(server.api, 'register', { body: { name: 'PROXY', version: '4.7.35' }, headers: { 'X-Real-IP': '203.0.113.9' } });
      assert.equal(a.status, 200);
      const r = spawnSync('sqlite3', [db, 'SELECT address FROM registrations'], { encoding: 'utf8' });
      assert.equal(r.stdout.trim(), stored, args.join(' ') || 'no proxy');
    } finally {
      await server.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
});
