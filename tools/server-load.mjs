#!/usr/bin/env node
// What a hostile client and a crowd do to a server, measured on loopback (not
// part of ./test.sh; it takes a few minutes):
//   node tools/server-load.mjs [--store sqlite|postgres] [--only a,b,...] [--per-address N]
//       starts build/vorlixa-rank itself (fresh database, rate limits raised so
//       a crowd from a few addresses may load it; --per-address sets its cap on
//       connections from one address) and aims at its API;
//   node tools/server-load.mjs --url http://127.0.0.1:17646/ --host 127.0.0.1:17646 --pid PID [--only ...]
//       aims at a server already running (the launcher's page server, say):
//       the "normal" request, and the crowd's, is GET of that URL with that
//       Host header; the slow bodies are POSTed to it; --pid lets it read the
//       server's memory (the flood needs it).
// Scenarios (all by default; sigterm and postgres only on a server it started):
//   slow-body    200 connections each declaring a 4000-byte body, sending a byte every 2 s
//   slow-header  200 connections each sending a header line every 2 s
//   flood        20 connections sending endless header lines for 5 s, twice (one the
//                server cuts off comes straight back)
//   crowd        1000 clients at once for 10 s (leaderboard reads; one client in five writes
//                scores instead, --write-fifths N for N in five; --clients N, spread over
//                --threads N, default 4)
//   sigterm      SIGTERM with 100 slow clients connected
//   postgres     the database stopped for 5 s and started again under a write load
// Attacks come from 127.0.0.1; the normal request from 127.0.0.2, so that a
// per-address cap does not refuse it; the crowd spreads over 127.1.x.y.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';

import { startPostgres, startRankServer } from '../tests/server/rank-server.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const storeKind = option('store', 'sqlite');
const only = option('only', '').split(',').filter(Boolean);
// How many of each five crowd clients write scores (the rest read the leaderboard).
const writeFifths = Number(option('write-fifths', 1));
const wanted = (name) => only.length === 0 || only.includes(name);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const now = () => performance.now();
const ms = (v) => `${Math.round(v)} ms`;

function quantile(sorted, q) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
}

// CPU seconds a process has used so far (user and system).
function cpuSeconds(pid) {
  try {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100;
  } catch (e) {
    return NaN;
  }
}

function rssMb(pid) {
  try {
    const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) / 1024 : NaN;
  } catch (e) {
    return NaN;
  }
}

// One request on a connection of its own; resolves to { status, ms } (status 0: failed).
function request(target, { method = 'GET', path: p = target.normalPath, body, localAddress = '127.0.0.2', agent = false, timeout = 30000 } = {}) {
  return new Promise((resolve) => {
    const began = now();
    const headers = { Host: target.host };
    if (body !== undefined) {
      headers['Content-Type'] = 'application/json';
      headers['Content-Length'] = Buffer.byteLength(body);
    }
    const req = http.request({ host: target.address, port: target.port, path: p, method, headers, localAddress, agent, timeout }, (res) => {
      res.resume();
      res.on('end', () => resolve({ status: res.statusCode, ms: now() - began }));
      res.on('error', () => resolve({ status: 0, ms: now() - began }));
    });
    req.on('timeout', () => req.destroy(new Error('no answer within the time-out')));
    // A request on a kept-alive connection the server has just closed fails
    // with a reset; a browser sends it again, this script counts it apart.
    req.on('error', (e) => resolve({ status: 0, error: `${e.code || e.message}${req.reusedSocket ? ' on a reused connection' : ''}`, ms: now() - began }));
    req.end(body);
  });
}

// Opens `count` connections from 127.0.0.1 that send `head` at once and then
// one byte of `drip` every `everyMs`; tracks when each is closed.
async function slowClients(target, count, head, drip, everyMs, from = () => '127.0.0.1') {
  const clients = [];
  for (let k = 0; k < count; k++) {
    const c = { opened: now(), closedAt: null, answered: false, sent: 0 };
    c.socket = net.connect({ host: target.address, port: target.port, localAddress: from(k) });
    c.socket.on('error', () => {});
    c.socket.on('data', () => { c.answered = true; });
    c.closed = new Promise((r) => c.socket.on('close', () => { c.closedAt = now(); r(); }));
    c.socket.on('connect', () => c.socket.write(head));
    clients.push(c);
  }
  const timer = setInterval(() => {
    for (const c of clients) {
      if (c.closedAt === null && c.socket.writable) c.socket.write(drip[c.sent++ % drip.length]);
    }
  }, everyMs);
  return {
    clients,
    stop() {
      clearInterval(timer);
      for (const c of clients) c.socket.destroy();
    },
  };
}

async function normalDuring(target, times) {
  const waits = [];
  for (let k = 0; k < times; k++) {
    const r = await request(target);
    waits.push(r.status ? r.ms : Infinity);
    await sleep(300);
  }
  return waits;
}

async function slowScenario(target, name, head, drip) {
  const s = await slowClients(target, 200, head, drip, 2000);
  await sleep(1000);
  const waits = await normalDuring(target, 10);
  // Wait for the server to cut them (up to 60 s).
  await Promise.race([Promise.all(s.clients.map((c) => c.closed)), sleep(60000)]);
  const lives = s.clients.filter((c) => c.closedAt !== null).map((c) => c.closedAt - c.opened).sort((a, b) => a - b);
  const refusedAtOnce = lives.filter((t) => t < 500).length;
  const held = lives.filter((t) => t >= 500);
  const open = s.clients.filter((c) => c.closedAt === null).length;
  s.stop();
  console.log(`${name}: normal request ${waits.map((w) => (Number.isFinite(w) ? Math.round(w) : 'none')).join('/')} ms (max ${ms(Math.max(...waits))}); `
    + `of 200: ${refusedAtOnce} refused at once, ${held.length} cut after ${ms(quantile(held, 0))}–${ms(quantile(held, 1))}, ${open} still open after 60 s`);
}

async function flood(target, pid) {
  const before = rssMb(pid);
  const peaks = [];
  const connections = [];
  for (let round = 0; round < 2; round++) {
    let peak = rssMb(pid);
    const sockets = new Set();
    let running = true;
    let opened = 0;
    // A flooder the server cuts off comes straight back.
    const flooder = () => {
      if (!running) return;
      opened += 1;
      const socket = net.connect({ host: target.address, port: target.port, localAddress: '127.0.0.1' });
      sockets.add(socket);
      socket.on('error', () => {});
      socket.on('close', () => { sockets.delete(socket); setTimeout(flooder, 10); });
      const line = Buffer.from('a:b\r\n'.repeat(2000));
      const pump = () => { while (running && socket.writable && socket.write(line)); };
      socket.on('connect', () => { socket.write(`GET ${target.normalPath} HTTP/1.1\r\nHost: ${target.host}\r\n`); pump(); });
      socket.on('drain', pump);
    };
    for (let k = 0; k < 20; k++) flooder();
    const until = now() + 5000;
    while (now() < until) {
      peak = Math.max(peak, rssMb(pid));
      await sleep(100);
    }
    running = false;
    for (const s of sockets) s.destroy();
    peaks.push(peak);
    connections.push(opened);
    await sleep(2000);
  }
  const after = rssMb(pid);
  console.log(`flood: RSS ${before.toFixed(1)} MB before, peaks ${peaks.map((p) => p.toFixed(1)).join(' / ')} MB during two 5-s rounds `
    + `(${connections.join(' / ')} flooding connections, 20 at a time), ${after.toFixed(1)} MB 2 s after`);
}

let rowCounter = Math.floor(Math.random() * 1e9) * 1000;
const newRow = () => {
  rowCounter += 1;
  return { id: rowCounter.toString(16).padStart(32, '0'), name: 'LOADER', score: 1 + (rowCounter * 7919) % 100000, start: 1, level: 1 + (rowCounter % 1000) };
};

// A kept-alive connection spoken to by hand: Node's own HTTP client costs
// several times the server's work per request, and the crowd would mostly
// measure it. Answers are read by their Content-Length (the servers send one).
function keptConnection(target, localAddress) {
  let socket = null;
  let buffer = Buffer.alloc(0);
  let pending = null;
  const settle = (result) => {
    const p = pending;
    pending = null;
    p?.(result);
  };
  const parse = () => {
    const end = buffer.indexOf('\r\n\r\n');
    if (!pending || end < 0) return;
    const head = buffer.subarray(0, end).toString('latin1');
    const m = /\r\ncontent-length:\s*(\d+)/i.exec(head);
    const length = m ? Number(m[1]) : 0;
    if (buffer.length < end + 4 + length) return;
    buffer = buffer.subarray(end + 4 + length);
    if (/\r\nconnection:\s*close/i.test(head)) socket?.destroy();
    settle({ status: Number(head.slice(9, 12)) });
  };
  const open = () => {
    const s = net.connect({ host: target.address, port: target.port, localAddress });
    s.setNoDelay(true);
    s.on('data', (d) => { buffer = buffer.length ? Buffer.concat([buffer, d]) : d; parse(); });
    s.on('error', () => {});
    s.on('close', () => {
      if (socket === s) { socket = null; buffer = Buffer.alloc(0); }
      settle({ status: 0, error: 'connection closed' });
    });
    return s;
  };
  return {
    send(text, timeout = 30000) {
      return new Promise((resolve) => {
        const began = now();
        const reused = socket !== null;
        const timer = setTimeout(() => socket?.destroy(), timeout);
        pending = (r) => {
          clearTimeout(timer);
          resolve({ ...r, ms: now() - began, error: r.error && `${r.error}${reused ? ' (a reused connection)' : ''}` });
        };
        if (!socket) socket = open();
        socket.write(text);
      });
    },
    close: () => socket?.destroy(),
  };
}

// One thread's share of the crowd: clients first..first+count-1.
async function crowdPart({ target, first, count, until, fifths, rowBase }) {
  rowCounter = rowBase;
  const latencies = [];
  const statuses = {};
  let writes = 0;
  const read = `GET ${target.normalPath} HTTP/1.1\r\nHost: ${target.host}\r\n\r\n`;
  const client = async (k) => {
    const connection = keptConnection(target, `127.1.${Math.floor(k / 20)}.${(k % 20) + 1}`);
    while (Date.now() < until) {
      const write = target.api && k % 5 < fifths;
      let text = read;
      if (write) {
        const body = JSON.stringify(newRow());
        text = `POST ${target.writePath} HTTP/1.1\r\nHost: ${target.host}\r\nContent-Type: application/json\r\n`
          + `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
      }
      const r = await connection.send(text);
      latencies.push(r.ms);
      const key = r.status || r.error;
      statuses[key] = (statuses[key] || 0) + 1;
      if (write) writes += 1;
    }
    connection.close();
  };
  await Promise.all(Array.from({ length: count }, (_, j) => client(first + j)));
  return { latencies, statuses, writes };
}

// The clients run on several threads, so that the load is not limited by one
// thread's share of a busy machine.
async function crowd(target, seconds = 10, clients = Number(option("clients", 1000)), threads = Number(option("threads", 4))) {
  const began = now();
  const until = Date.now() + seconds * 1000;
  const serverCpu = cpuSeconds(target.pid);
  const ownCpu = process.cpuUsage();
  const per = Math.ceil(clients / threads);
  const parts = await Promise.all(Array.from({ length: threads }, (_, t) => new Promise((resolve, reject) => {
    const worker = new Worker(new URL(import.meta.url), {
      workerData: { target, first: t * per, count: Math.min(per, clients - t * per), until, fifths: writeFifths, rowBase: rowCounter + (t + 1) * 1e7 },
    });
    worker.once('message', resolve);
    worker.once('error', reject);
  })));
  const elapsed = (now() - began) / 1000;
  const used = process.cpuUsage(ownCpu);
  const latencies = parts.flatMap((p) => p.latencies).sort((a, b) => a - b);
  const statuses = {};
  for (const p of parts) for (const [k, v] of Object.entries(p.statuses)) statuses[k] = (statuses[k] || 0) + v;
  const writes = parts.reduce((n, p) => n + p.writes, 0);
  const cpu = `CPU: server ${(cpuSeconds(target.pid) - serverCpu).toFixed(1)} s, this script ${((used.user + used.system) / 1e6).toFixed(1)} s`;
  console.log(`crowd: ${clients} clients, ${latencies.length} requests (${writes} writes) in ${elapsed.toFixed(1)} s: `
    + `${(latencies.length / elapsed).toFixed(0)} req/s, p50 ${ms(quantile(latencies, 0.5))}, p99 ${ms(quantile(latencies, 0.99))}, `
    + `max ${ms(latencies[latencies.length - 1])}; statuses ${Object.entries(statuses).map(([k, v]) => `${k}:${v}`).join(' ')}; ${cpu}`);
}

async function sigterm(target, server) {
  const head = `POST ${target.writePath} HTTP/1.1\r\nHost: ${target.host}\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n`;
  // From two addresses, so that a per-address cap lets all of them in.
  const s = await slowClients(target, 100, head, 'x', 2000, (k) => `127.3.0.${(k % 2) + 1}`);
  await sleep(1500);
  const connected = s.clients.filter((c) => c.closedAt === null).length;
  const began = now();
  const ended = await Promise.race([server.close().then(() => true), sleep(30000).then(() => false)]);
  if (ended) {
    console.log(`sigterm: with ${connected} slow clients connected the process ended ${ms(now() - began)} after SIGTERM`);
  } else {
    console.log(`sigterm: with ${connected} slow clients connected the process was still running 30 s after SIGTERM (killed)`);
    process.kill(server.pid, 'SIGKILL');
  }
  s.stop();
}

async function postgresRestart(target, pg, psql) {
  const acknowledged = [];
  let running = true;
  let back = null;
  let resumedAt = null;
  const statuses = new Map();
  const writer = async (k) => {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
    while (running) {
      const row = newRow();
      const r = await request(target, { method: 'POST', path: target.writePath, body: JSON.stringify(row), localAddress: `127.2.0.${k + 1}`, agent });
      statuses.set(r.status, (statuses.get(r.status) || 0) + 1);
      if (r.status === 200) {
        acknowledged.push(row.id);
        if (resumedAt !== null && back === null) back = now() - resumedAt;
      }
      if (r.status !== 200) await sleep(20);
    }
    agent.destroy();
  };
  const writers = Array.from({ length: 20 }, (_, k) => writer(k));
  await sleep(3000);
  pg.halt();
  await sleep(5000);
  pg.resume();
  resumedAt = now();
  await sleep(8000);
  running = false;
  await Promise.all(writers);
  const ids = new Set(psql('SELECT id FROM scores').split('\n'));
  const lost = acknowledged.filter((id) => !ids.has(id)).length;
  console.log(`postgres: stopped 5 s under 20 writers; answered again ${back === null ? 'never' : ms(back)} after it was back; `
    + `${acknowledged.length} writes acknowledged, ${lost} of them missing; statuses ${[...statuses].map(([k, v]) => `${k}:${v}`).join(' ')}`);
}

async function main() {
  let server = null;
  let pg = null;
  let dir = null;
  let target;
  let psql = null;
  const url = option('url', null);
  if (url) {
    const u = new URL(url);
    target = {
      address: u.hostname, port: Number(u.port || 80), host: option('host', u.host), normalPath: u.pathname + u.search,
      writePath: u.pathname + u.search, api: false, pid: Number(option('pid', 0)),
    };
  } else {
    const raised = ['--rate-burst', '1000000', '--rate-per-second', '1000000'];
    // --per-address N: the server's cap on connections from one address (0: none).
    if (option('per-address', null) !== null) raised.push('--connections-per-address', option('per-address'));
    if (storeKind === 'postgres') {
      pg = await startPostgres();
      const socketDir = /host=(\S+)/.exec(pg.conninfo)[1];
      psql = (sql) => spawnSync('psql', ['-h', socketDir, '-U', 'postgres', '-d', 'postgres', '-tAc', sql], { encoding: 'utf8', maxBuffer: 1 << 28 }).stdout.trim();
      server = await startRankServer(['--postgres', pg.conninfo, ...raised]);
    } else {
      dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlixa-rank-load-'));
      server = await startRankServer(['--db', path.join(dir, 'rank.db'), ...raised]);
    }
    const u = new URL(server.url);
    target = {
      address: u.hostname, port: Number(u.port), host: u.host, normalPath: '/vorlixa/api.php?action=leaderboard',
      writePath: '/vorlixa/api.php?action=score', api: true, pid: server.pid,
    };
    for (let k = 0; k < 200; k++) {
      await request(target, { method: 'POST', path: target.writePath, body: JSON.stringify(newRow()) });
    }
  }
  console.log(`${url ? url : `vorlixa-rank (${storeKind})`} on ${os.cpus().length} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}, ${new Date().toISOString()}`);
  try {
    if (wanted('slow-body')) {
      await slowScenario(target, 'slow-body', `POST ${target.writePath} HTTP/1.1\r\nHost: ${target.host}\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n`, 'x');
    }
    if (wanted('slow-header')) {
      await slowScenario(target, 'slow-header', `GET ${target.normalPath} HTTP/1.1\r\nHost: ${target.host}\r\n`, ['X-Slow: 1\r\n']);
    }
    if (wanted('flood') && target.pid) await flood(target, target.pid);
    if (wanted('crowd')) await crowd(target);
    if (wanted('postgres') && pg) await postgresRestart(target, pg, psql);
    if (wanted('sigterm') && server) {
      await sigterm(target, server);
      server = null;
    }
  } finally {
    await server?.close();
    pg?.stop();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
}

if (isMainThread) await main();
else parentPort.postMessage(await crowdPart(workerData));
