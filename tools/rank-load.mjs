#!/usr/bin/env node
// A bounded load run against the ranking server on loopback, with SQLite:
//   node tools/rank-load.mjs [seconds per action, default 5] [connections, default 16]
// Starts build/vorlixa-rank on a free port with a fresh database (rate limits
// raised so one address may load it), fills the table with 200 rows, then for
// "leaderboard" and for "score" (each request a new row) keeps the given
// number of keep-alive connections busy for the given time, and prints
// requests per second and the 50th and 99th percentile latency. It stops by
// itself and removes its database.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import { startRankServer } from '../tests/server/rank-server.mjs';

const seconds = Math.min(60, Math.max(1, Number(process.argv[2]) || 5));
const connections = Math.min(64, Math.max(1, Number(process.argv[3]) || 16));

let next = 1;
const newRow = () => JSON.stringify({
  id: (next++).toString(16).padStart(32, '0'), name: 'LOADER', score: 1 + (next * 7919) % 100000, start: 1, level: 1 + next % 1000,
});

function request(agent, url, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, {
      agent, method: body ? 'POST' : 'GET', headers: body ? { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) } : {},
    }, (res) => {
      res.resume();
      res.on('end', () => resolve(res.statusCode));
    });
    req.on('error', reject);
    req.end(body);
  });
}

async function run(api, action) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: connections });
  const url = `${api}?action=${action}`;
  const latencies = [];
  let failures = 0;
  const until = performance.now() + seconds * 1000;
  const worker = async () => {
    while (performance.now() < until) {
      const began = performance.now();
      const status = await request(agent, url, action === 'score' ? newRow() : undefined);
      latencies.push(performance.now() - began);
      if (status !== 200) failures += 1;
    }
  };
  const began = performance.now();
  await Promise.all(Array.from({ length: connections }, worker));
  const elapsed = (performance.now() - began) / 1000;
  agent.destroy();
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  console.log(`${action.padEnd(11)} ${String(latencies.length).padStart(7)} requests in ${elapsed.toFixed(1)} s: ` +
    `${(latencies.length / elapsed).toFixed(0)} req/s, p50 ${at(0.5).toFixed(2)} ms, p99 ${at(0.99).toFixed(2)} ms` +
    `${failures ? `, ${failures} not 200` : ''}`);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlixa-rank-load-'));
const server = await startRankServer(['--db', path.join(dir, 'rank.db'), '--rate-burst', '1000000', '--rate-per-second', '1000000']);
try {
  console.log(`vorlixa-rank on ${server.url}, SQLite, ${connections} connections, ${seconds} s per action, ${os.cpus().length} cores`);
  const agent = new http.Agent({ keepAlive: true });
  for (let k = 0; k < 200; k++) await request(agent, `${server.api}?action=score`, newRow());
  agent.destroy();
  await run(server.api, 'leaderboard');
  await run(server.api, 'score');
} finally {
  await server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
