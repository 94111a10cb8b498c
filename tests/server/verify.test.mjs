// Scores proved by their run records: the real server replays records made by
// the native core (corecli record: a mission flown by the attract mode's
// pilot through key events) in the native build's replayer, and stores,
// refuses or queues the row by what the replay shows.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { CORECLI, REPLAYER, SERVER, call, startPostgres, startRankServer } from './rank-server.mjs';

const hex = (k) => k.toString(16).padStart(32, '0');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const tempDir = () => fs.mkdtempSync(path.join(os.tmpdir(), 'vorlixa-verify-'));

// The sanitized replayer reserves far more address space than any limit a
// real one gets, so the tests run it without one.
const VERIFY_ARGS = ['--replayer', REPLAYER, '--replay-memory', '0', '--rate-burst', '1000'];

let dir;
// A mission recorded natively that scores: its bytes and the row it earns.
// The pilot does not score in every sector it lands in (a target behind a
// rock holds it), so the play seeds are tried in turn.
function record(name, { seeds, seconds, start, callsign }) {
  const file = path.join(dir, `${name}.vxrr`);
  for (const seed of seeds) {
    const r = spawnSync(CORECLI, ['record', seed, seconds, file, start, callsign].map(String), { encoding: 'utf8' });
    const made = recorded(r, file);
    if (made.score === 0) continue;
    return { seed, ...made };
  }
  throw new Error(`the pilot scored with none of the seeds ${seeds}`);
}

// What corecli printed of the record it wrote, and its bytes.
function recorded(r, file) {
  if (r.status !== 0) throw new Error(`corecli failed: ${r.stderr}${r.stdout}`);
  const m = /score (\d+)\s+level (\d+) \(sector \d+\)\s+start sector (\d+)/.exec(r.stdout);
  const bytes = fs.readFileSync(file);
  return { bytes, run: bytes.toString('base64'), score: Number(m[1]), level: Number(m[2]) + 1, start: Number(m[3]) };
}

const records = {};
before(() => {
  for (const tool of [CORECLI, REPLAYER]) {
    if (!fs.existsSync(tool)) throw new Error(`${tool} is missing: build the native preset first`);
  }
  dir = tempDir();
  // Two different runs of one callsign, and one of another that starts further on.
  // Short missions (the landing and 25 s of play): the sanitized replayer is slow.
  // The seeds that scored with the last build come first.
  records.alpha = record('alpha', { seeds: [4, 12, 2, 6, 8, 10], seconds: 25, start: 0, callsign: 'ALPHA' });
  records.again = record('again', { seeds: [12, 4, 6, 8, 10, 14].filter((k) => k !== records.alpha.seed), seconds: 25, start: 0, callsign: 'ALPHA' });
  records.bravo = record('bravo', { seeds: [2, 3, 5, 7, 9, 11], seconds: 25, start: 3, callsign: 'BRAVO' });
  const endless = path.join(dir, 'endless.vxrr');
  assert.equal(spawnSync(CORECLI, ['endless-record', endless]).status, 0);
  records.endless = { run: fs.readFileSync(endless).toString('base64') };
  // A scoring mission made with the test probe's calls that change play: the
  // test build's replayer replays it and the server refuses it as probed; the
  // optimised replayer hosts run has none of those calls and stops at the first.
  const probed = path.join(dir, 'probed.vxrr');
  records.probed = recorded(spawnSync(CORECLI, ['probed-record', probed], { encoding: 'utf8' }), probed);
  assert.ok(records.probed.score > 0);
  assert.equal(spawnSync(CORECLI, ['replay', probed]).status, 0, 'corecli replays the probed record');
  const twoMissions = path.join(dir, 'two-missions.vxrr');
  assert.equal(spawnSync(CORECLI, ['two-mission-record', twoMissions]).status, 0);
  records.twoMissions = { run: fs.readFileSync(twoMissions).toString('base64') };
});
after(() => fs.rmSync(dir, { recursive: true, force: true }));

const rowOf = (k, rec, name, fields = {}) => ({
  id: hex(k), name, score: rec.score, start: rec.start, level: rec.level, run: rec.run, ...fields,
});

// The record with one byte changed at `at` (negative: from the end).
function edited(rec, at) {
  const bytes = Buffer.from(rec.bytes);
  const k = at < 0 ? bytes.length + at : at;
  bytes[k] ^= 0x5A;
  return bytes.toString('base64');
}
// Where the core build id sits: after the magic, the format and the version text.
const buildIdAt = (rec) => 4 + 1 + 1 + rec.bytes[5];
// A LEB128 varint at `at`: its value and where the next field begins.
function varintAt(bytes, at) {
  let value = 0;
  for (let scale = 1; ; scale *= 128) {
    const b = bytes[at++];
    value += (b & 0x7f) * scale;
    if ((b & 0x80) === 0) return [value, at];
  }
}
// The record with its header's callsign replaced by another of the same
// length (so nothing else moves). It follows the version text, the build id
// and seven varints: the checksum interval, the campaign seed, the four play
// words and the start.
function underCallsign(rec, callsign) {
  const bytes = Buffer.from(rec.bytes);
  let [length, at] = varintAt(bytes, 5);
  at += length + 8;
  for (let k = 0; k < 7; k++) at = varintAt(bytes, at)[1];
  [length, at] = varintAt(bytes, at);
  assert.equal(bytes.toString('latin1', at, at + length), 'ALPHA', 'the callsign found where the header keeps it');
  assert.equal(callsign.length, length);
  bytes.write(callsign, at, 'latin1');
  return bytes.toString('base64');
}

const STORES = [
  {
    name: 'SQLite',
    async open() {
      const d = tempDir();
      return { args: ['--db', path.join(d, 'rank.db')], close: () => fs.rmSync(d, { recursive: true, force: true }) };
    },
  },
  {
    name: 'PostgreSQL',
    async open() {
      const pg = await startPostgres();
      return { args: ['--postgres', pg.conninfo], close: () => pg.stop() };
    },
  },
];

for (const store of STORES) {
  describe(`verification with the ${store.name} store`, () => {
    let db;
    let server;
    before(async () => {
      db = await store.open();
      server = await startRankServer([...db.args, ...VERIFY_ARGS]);
    });
    after(async () => {
      await server?.close();
      db?.close();
    });

    test('a genuine record is stored verified, its record served by the key the board gives', async () => {
      const row = rowOf(1, records.alpha, 'ALPHA');
      const a = await call(server.api, 'score', { body: row });
      assert.equal(a.status, 200, a.text);
      assert.deepEqual(a.body, { ok: true, verified: true });
      const again = await call(server.api, 'score', { body: row });
      assert.deepEqual(again.body, { ok: true, verified: true }, 'the same row sent again');

      const plain = await call(server.api, 'score', { body: { ...rowOf(2, records.bravo, 'BRAVO'), run: undefined, score: 5 } });
      assert.deepEqual(plain.body, { ok: true, verified: false }, 'a row without a record, as before');

      const { rows } = (await call(server.api, 'leaderboard')).body;
      const verified = rows.find((r) => r.name === 'ALPHA');
      assert.equal(verified.verified, true);
      assert.match(verified.run, /^[0-9a-f]{16}$/);
      assert.notEqual(verified.run, row.id);
      const unverified = rows.find((r) => r.name === 'BRAVO');
      assert.equal(unverified.verified, false);
      assert.equal('run' in unverified, false);

      const served = await call(server.api, `run&run=${verified.run}`);
      assert.equal(served.status, 200);
      assert.deepEqual(served.body, { ok: true, run: records.alpha.run });
      for (const key of ['0000000000000000', 'nothex', '']) {
        const missing = await call(server.api, `run&run=${key}`);
        assert.equal(missing.status, 404, key);
        assert.deepEqual(missing.body, { ok: false, error: 'no such run' });
      }
    });

    test('records that do not prove their row are refused with the reason, and nothing is stored', async () => {
      const alpha = records.alpha;
      const otherBuild = Buffer.from(alpha.bytes);
      otherBuild[buildIdAt(alpha)] ^= 1;
      const formatOne = Buffer.from(alpha.bytes);
      formatOne[4] = 1;
      const cases = [
        ['an edited score', rowOf(10, alpha, 'ALPHA', { score: alpha.score + 100 }), /replays to score/],
        ['an edited level', rowOf(11, alpha, 'ALPHA', { level: alpha.level + 1 }), /replays to score .* at sector/],
        ['an edited record', rowOf(12, alpha, 'ALPHA', { run: edited(alpha, -40) }), /does not replay/],
        ['an unknown core build', rowOf(13, alpha, 'ALPHA', { run: otherBuild.toString('base64') }), /^unknown core build$/],
        ['another callsign', rowOf(14, alpha, 'OTHER'), /another callsign/],
        ['another start', rowOf(15, alpha, 'ALPHA', { start: 2, level: Math.max(2, alpha.level) }), /another sector/],
        ['not base64', rowOf(16, alpha, 'ALPHA', { run: 'VlhSUg=!' }), /not base64/],
        ['not a record', rowOf(17, alpha, 'ALPHA', { run: Buffer.from('hello world').toString('base64') }), /not a run record/],
        ['a large body that is no record', rowOf(21, alpha, 'ALPHA', { run: 'A'.repeat(800000) }), /not a run record/],
        ['over the cap', rowOf(18, alpha, 'ALPHA', { run: 'A'.repeat(1398108) }), /over the cap/],
        ['the same run under another row id', rowOf(19, alpha, 'ALPHA'), /on the board already/],
        ['a record holding test probe calls', rowOf(22, records.probed, 'PROBER'),
          /the record holds test probe calls|probe call \w+ is not one a record may hold/],
        ['the same run copied under another callsign', rowOf(20, alpha, 'OMEGA', { run: underCallsign(alpha, 'OMEGA') }),
          /^this run is on the board already$/],
        ['two missions spliced into one record', { id: hex(24), name: 'PILOT', score: 100, start: 1, level: 1, run: records.twoMissions.run },
          /^the record does not replay: the record goes on after its mission ended$/],
        ['a record of the old format 1', rowOf(23, alpha, 'ALPHA', { run: formatOne.toString('base64') }),
          /^record format 1 is not supported$/],
      ];
      // The run that the repeated runs copy is on the board first (as the first test left it).
      assert.equal((await call(server.api, 'score', { body: rowOf(1, alpha, 'ALPHA') })).body.verified, true);
      for (const [what, row, error] of cases) {
        const a = await call(server.api, 'score', { body: row });
        assert.equal(a.status, 422, `${what}: ${a.text}`);
        assert.equal(a.body.ok, false, what);
        assert.match(a.body.error, error, what);
      }
      const stored = (await call(server.api, 'leaderboard')).body.rows.filter((r) => r.name !== 'BRAVO');
      assert.deepEqual(stored.map((r) => r.name), ['ALPHA'], 'only the genuine row');
    });
  });
}

test('a record crafted to run forever is cut off at its limit while other requests are answered', async () => {
  const d = tempDir();
  const server = await startRankServer(['--db', path.join(d, 'rank.db'), ...VERIFY_ARGS, '--replay-seconds', '3']);
  try {
    let settled = false;
    const pending = call(server.api, 'score', {
      body: { id: hex(30), name: 'PILOT', score: 100, start: 1, level: 1, run: records.endless.run },
    }).then((a) => { settled = true; return a; });
    await sleep(300);
    for (let k = 0; k < 5; k++) {
      const board = await call(server.api, 'leaderboard');
      assert.equal(board.status, 200);
      const other = await call(server.api, 'score', { body: { id: hex(31 + k), name: 'CROWD', score: 1 + k, start: 1, level: 1 } });
      assert.equal(other.status, 200);
      await sleep(100);
    }
    assert.equal(settled, false, 'the endless record was still being replayed');
    const a = await pending;
    assert.equal(a.status, 422, a.text);
    assert.match(a.body.error, /limit/);
    assert.ok(!(await call(server.api, 'leaderboard')).body.rows.some((r) => r.name === 'PILOT'));
  } finally {
    await server.close();
    fs.rmSync(d, { recursive: true, force: true });
  }
});

test('a server told to stop answers a score still being replayed with 503 and exits', async () => {
  const d = tempDir();
  const server = await startRankServer(['--db', path.join(d, 'rank.db'), ...VERIFY_ARGS]);
  try {
    const pending = call(server.api, 'score', {
      body: { id: hex(35), name: 'PILOT', score: 100, start: 1, level: 1, run: records.endless.run },
    });
    await sleep(500);
    const exited = server.close();
    const a = await pending;
    assert.equal(a.status, 503, a.text);
    assert.deepEqual(a.body, { ok: false, error: 'server stopping' });
    assert.equal(await exited, 0);
  } finally {
    await server.close();
    fs.rmSync(d, { recursive: true, force: true });
  }
});

test('a replayer that crashes or prints nonsense costs a refusal with the reason, never the server', async () => {
  const d = tempDir();
  const build = spawnSync(REPLAYER, ['--build-id'], { encoding: 'utf8' }).stdout.trim();
  // Stand-ins for the replayer of the records' core build.
  const fake = (name, body) => {
    const file = path.join(d, name);
    fs.writeFileSync(file, `#!/bin/sh\nif [ "$1" = --build-id ]; then echo ${build}; exit 0; fi\ncat >/dev/null\n${body}\n`);
    fs.chmodSync(file, 0o755);
    return file;
  };
  const cases = [
    ['crashes', fake('crashes', 'kill -SEGV $$'), /the replay failed \(signal 11\)/],
    ['prints nonsense', fake('nonsense', 'echo "not json"'), /^the replay failed$/],
  ];
  for (const [what, replayer, error] of cases) {
    const server = await startRankServer(['--db', path.join(d, `${what}.db`), '--replayer', replayer, '--rate-burst', '1000']);
    try {
      const a = await call(server.api, 'score', { body: rowOf(45, records.alpha, 'ALPHA') });
      assert.equal(a.status, 422, `${what}: ${a.text}`);
      assert.match(a.body.error, error, what);
      assert.equal((await call(server.api, 'leaderboard')).status, 200, what);
    } finally {
      await server.close();
    }
  }
  fs.rmSync(d, { recursive: true, force: true });
});

test('a verdict that takes longer than the wait is answered queued, and stored or dropped when it comes', async () => {
  const d = tempDir();
  const server = await startRankServer(['--db', path.join(d, 'rank.db'), ...VERIFY_ARGS,
    '--verify-wait', '0', '--verify-workers', '1']);
  try {
    const edited = rowOf(40, records.bravo, 'BRAVO', { score: records.bravo.score + 1 });
    const genuine = rowOf(41, records.again, 'ALPHA');
    const answers = await Promise.all([edited, genuine].map((body) => call(server.api, 'score', { body })));
    for (const a of answers) assert.deepEqual(a.body, { ok: true, verified: false, queued: true }, a.text);
    let rows = [];
    for (let k = 0; k < 300 && !rows.some((r) => r.name === 'ALPHA'); k++) {
      await sleep(200);
      rows = (await call(server.api, 'leaderboard')).body.rows;
    }
    assert.deepEqual(rows.map((r) => [r.name, r.verified]), [['ALPHA', true]], 'the genuine row, verified; the edited one dropped');
  } finally {
    await server.close();
    fs.rmSync(d, { recursive: true, force: true });
  }
});

test('with --require-verified a row without a record is refused with 403', async () => {
  const d = tempDir();
  const server = await startRankServer(['--db', path.join(d, 'rank.db'), ...VERIFY_ARGS, '--require-verified']);
  try {
    const bare = await call(server.api, 'score', { body: { ...rowOf(50, records.bravo, 'BRAVO'), run: undefined } });
    assert.equal(bare.status, 403);
    assert.deepEqual(bare.body, { ok: false, error: 'verification required' });
    const proved = await call(server.api, 'score', { body: rowOf(51, records.bravo, 'BRAVO') });
    assert.deepEqual(proved.body, { ok: true, verified: true }, proved.text);
  } finally {
    await server.close();
    fs.rmSync(d, { recursive: true, force: true });
  }
});

test('a server without a replayer refuses a record as of an unknown core build and ranks the row sent again bare', async () => {
  const d = tempDir();
  const server = await startRankServer(['--db', path.join(d, 'rank.db')]);
  try {
    const row = rowOf(60, records.alpha, 'ALPHA');
    const a = await call(server.api, 'score', { body: row });
    assert.equal(a.status, 422);
    assert.deepEqual(a.body, { ok: false, error: 'unknown core build' });
    const bare = await call(server.api, 'score', { body: { ...row, run: undefined } });
    assert.deepEqual(bare.body, { ok: true, verified: false });
  } finally {
    await server.close();
    fs.rmSync(d, { recursive: true, force: true });
  }
});

test('records are kept for the rows on the board only', async () => {
  const d = tempDir();
  const server = await startRankServer(['--db', path.join(d, 'rank.db'), ...VERIFY_ARGS]);
  try {
    assert.equal((await call(server.api, 'score', { body: rowOf(70, records.alpha, 'ALPHA') })).body.verified, true);
    const key = (await call(server.api, 'leaderboard')).body.rows[0].run;
    for (let k = 0; k < 99; k++) {
      await call(server.api, 'score', { body: { id: hex(100 + k), name: 'ABOVE', score: records.alpha.score + 1 + k, start: 1, level: 1 } });
    }
    assert.equal((await call(server.api, `run&run=${key}`)).status, 200, 'the hundredth row keeps its record');
    await call(server.api, 'score', { body: { id: hex(300), name: 'ABOVE', score: records.alpha.score + 500, start: 1, level: 1 } });
    assert.equal((await call(server.api, `run&run=${key}`)).status, 404, 'pushed off the board, its record is dropped');
  } finally {
    await server.close();
    fs.rmSync(d, { recursive: true, force: true });
  }
});

test('a database from before verification keeps its rows, now unverified', async () => {
  const tables = [
    'CREATE TABLE scores (id TEXT PRIMARY KEY, name TEXT NOT NULL, score BIGINT NOT NULL, start BIGINT NOT NULL,'
      + ' level BIGINT NOT NULL, country TEXT NOT NULL, date_ms BIGINT NOT NULL);',
    'CREATE INDEX scores_rank ON scores (score DESC, level DESC, date_ms ASC, id ASC);',
    'CREATE TABLE registrations (name TEXT NOT NULL, version TEXT NOT NULL, address TEXT NOT NULL,'
      + ' country TEXT NOT NULL, date_ms BIGINT NOT NULL);',
    'CREATE INDEX registrations_date ON registrations (date_ms);',
    `INSERT INTO scores VALUES ('${hex(80)}', 'OLDER', 4321, 1, 2, 'ZZ', 1700000000000);`,
  ].join('\n');
  // Each store as the server before verification left it: its first schema version.
  const stores = [
    async () => {
      const d = tempDir();
      const db = path.join(d, 'rank.db');
      assert.equal(spawnSync('sqlite3', [db, `${tables}\nPRAGMA user_version = 1;`]).status, 0);
      return { args: ['--db', db], close: () => fs.rmSync(d, { recursive: true, force: true }) };
    },
    async () => {
      const pg = await startPostgres();
      const socketDir = /host=(\S+)/.exec(pg.conninfo)[1];
      const sql = `${tables}\nCREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO schema_version VALUES (1);`;
      assert.equal(spawnSync('psql', ['-h', socketDir, '-U', 'postgres', '-d', 'postgres', '-qc', sql]).status, 0);
      return { args: ['--postgres', pg.conninfo], close: () => pg.stop() };
    },
  ];
  for (const open of stores) {
    const db = await open();
    const server = await startRankServer([...db.args, ...VERIFY_ARGS]);
    try {
      const { rows } = (await call(server.api, 'leaderboard')).body;
      assert.deepEqual(rows, [{ name: 'OLDER', score: 4321, start: 1, level: 2, country: 'ZZ', date: 1700000000000, verified: false }], db.args[0]);
      assert.equal((await call(server.api, 'score', { body: rowOf(81, records.alpha, 'ALPHA') })).body.verified, true, db.args[0]);
    } finally {
      await server.close();
      db.close();
    }
  }
});

// `vorlixa-rank --verify-worker`: resolves once it works; `jobs` lists the
// "job ID ..." lines it printed, each after its job was committed.
function startVerifyWorker(conninfo, more = []) {
  const child = spawn(SERVER, ['--verify-worker', '--postgres', conninfo, '--replayer', REPLAYER,
    '--replay-memory', '0', '--verify-workers', '1', ...more], { stdio: ['ignore', 'pipe', 'pipe'] });
  const worker = { child, pid: child.pid, jobs: [], out: '' };
  child.stderr.on('data', (d) => { worker.out += d; });
  return new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`verify worker exited with ${code}: ${worker.out}`)));
    child.stdout.on('data', (d) => {
      worker.out += d;
      worker.jobs = [...worker.out.matchAll(/^job (\d+) (verified|refused: .*)$/gm)].map((m) => [Number(m[1]), m[2]]);
      if (/verifying jobs as/.test(worker.out)) resolve(worker);
    });
  });
}

test('two verify workers on one PostgreSQL database do every job once, also when one is killed mid-job', async () => {
  const pg = await startPostgres();
  const socketDir = /host=(\S+)/.exec(pg.conninfo)[1];
  const sql = (statement) => {
    const r = spawnSync('psql', ['-h', socketDir, '-U', 'postgres', '-d', 'postgres', '-tAc', statement], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(r.stderr);
    return r.stdout.trim();
  };
  const workers = [];
  // Verification is left to the workers; every answer says queued.
  const server = await startRankServer(['--postgres', pg.conninfo, ...VERIFY_ARGS, '--verify-workers', '0', '--verify-wait', '0']);
  try {
    // The oldest job is the endless record: the first worker holds it for as
    // long as its replay runs, however fast the replayer is, and is killed
    // holding it; the second takes it back and refuses it at its own limit.
    const queue = [
      { id: hex(91), name: 'PILOT', score: 100, start: 1, level: 1, run: records.endless.run },
      rowOf(92, records.alpha, 'ALPHA'), rowOf(93, records.again, 'ALPHA'), rowOf(94, records.bravo, 'BRAVO'),
      rowOf(95, records.alpha, 'ALPHA', { score: records.alpha.score + 1 }),
    ];
    for (const body of queue) {
      assert.deepEqual((await call(server.api, 'score', { body })).body, { ok: true, verified: false, queued: true });
    }
    workers.push(await startVerifyWorker(pg.conninfo));
    const [doomed] = workers;
    // Killed while it holds a job: its transaction is open, the replay running.
    const holding = () => Number(sql(`SELECT count(*) FROM pg_stat_activity WHERE application_name = 'vorlixa-rank ${doomed.pid}' AND state = 'idle in transaction'`));
    for (let k = 0; k < 100 && holding() === 0; k++) await sleep(50);
    assert.equal(holding(), 1, 'the worker to be killed holds a job');
    workers.push(await startVerifyWorker(pg.conninfo, ['--replay-seconds', '3']));
    doomed.child.removeAllListeners('exit');
    doomed.child.kill('SIGKILL');
    const done = () => workers.flatMap((w) => w.jobs);
    for (let k = 0; k < 600 && done().length < queue.length; k++) await sleep(100);

    const ids = done().map(([id]) => id);
    assert.equal(new Set(ids).size, ids.length, `no job done twice: ${JSON.stringify(done())}`);
    assert.equal(ids.length, queue.length, `no job lost: ${JSON.stringify(done())}`);
    assert.equal(sql('SELECT count(*) FROM verify_jobs WHERE done_ms IS NULL'), '0');
    assert.deepEqual(done().map(([, verdict]) => verdict.replace(/:.*/, '')).sort(),
      ['refused', 'refused', 'verified', 'verified', 'verified'], JSON.stringify(done()));
    assert.equal(sql('SELECT string_agg(id || verified::text, \',\' ORDER BY id) FROM scores'),
      [92, 93, 94].map((k) => `${hex(k)}true`).join(','), 'the three genuine rows, each once, verified');
  } finally {
    for (const w of workers) {
      w.child.removeAllListeners('exit');
      w.child.kill('SIGTERM');
    }
    await server.close();
    pg.stop();
  }
});
