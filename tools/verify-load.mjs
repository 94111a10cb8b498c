// Verifications per second: the ranking server with the optimised replayer
// (build/vorlixa-replay, from ./build.sh server) verifies one genuine record again and
// again, each under a new row id (the first is stored, the others refused as
// the same run after their whole replay: each costs one replay).
//   node tools/verify-load.mjs [--seconds S] [--count N] [--workers W] [--seed K]
// The record is a mission flown by corecli's pilot: the landing and S seconds
// of play (default 60). Prints its size, one replay's time and the rate.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { CORECLI, ROOT, call, startRankServer } from '../tests/server/rank-server.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const seconds = option('seconds', 60);
const count = option('count', 20);
const workers = option('workers', 1);
const seed = option('seed', 2);
const replayer = path.join(ROOT, 'build', 'vorlixa-replay');
if (!fs.existsSync(replayer)) throw new Error(`${replayer} is missing: run ./build.sh server`);

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlixa-verify-load-'));
const file = path.join(dir, 'run.vxrr');
const made = spawnSync(CORECLI, ['record', String(seed), String(seconds), file, '0', 'ALPHA'], { encoding: 'utf8' });
if (made.status !== 0) throw new Error(made.stderr);
const [, score, level] = /score (\d+)\s+level (\d+)/.exec(made.stdout).map(Number);
const frames = Number(/frames (\d+)/.exec(made.stdout)[1]);
const bytes = fs.readFileSync(file);
if (score === 0) throw new Error(`the pilot did not score with seed ${seed}: try another --seed`);

const one = spawnSync(replayer, [], { input: bytes, encoding: 'utf8' });
const line = JSON.parse(one.stdout);
console.log(`record: ${bytes.length} bytes, ${frames} frames (${(frames / 3600).toFixed(2)} min at 60 Hz), score ${score}`);
console.log(`one replay in the optimised replayer: ${line.seconds.toFixed(3)} s (${Math.round(line.frames / line.seconds)} frames/s)`);

const server = await startRankServer(['--db', path.join(dir, 'rank.db'), '--replayer', replayer,
  '--verify-workers', String(workers), '--verify-queue', String(count + 1), '--verify-wait', '600', '--rate-burst', '100000']);
try {
  const row = (k) => ({ id: k.toString(16).padStart(32, '0'), name: 'ALPHA', score, start: 1, level: level + 1, run: bytes.toString('base64') });
  const began = performance.now();
  const answers = await Promise.all(Array.from({ length: count }, (_, k) => call(server.api, 'score', { body: row(k + 1) })));
  const wall = (performance.now() - began) / 1000;
  const statuses = answers.map((a) => a.status).join(' ');
  if (answers[0].body?.queued || answers.some((a) => a.body?.queued)) console.log('(some answers were queued)');
  console.log(`${count} verifications on ${workers} worker(s): ${wall.toFixed(2)} s, ${(count / wall).toFixed(2)} per second, ${(count / wall / workers).toFixed(2)} per second per worker`);
  console.log(`statuses: ${statuses}`);
} finally {
  await server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
