#!/usr/bin/env node
// What a hostile client and a crowd do to a server, measured on loopback (not
// part of ./test.sh; it takes a few minutes). Three ways to aim it:
//   node tools/server-load.mjs [--store sqlite|postgres] [--only a,b,...] [--per-address N]
//       starts build/vorlixa-rank itself (fresh database, rate limits raised so
//       a crowd from a few addresses may load it; --per-address sets its cap on
//       connections from one address) and aims at its API;
//   node tools/server-load.mjs --page-server [--port N] [--only ...]
//       starts build/vorlixa-serve itself on port N (default 17705; requests
//       name 127.0.0.1:N in their Host, as the server demands): the
//       normal request, and the crowd's, is GET / of the whole page;
//   node tools/server-load.mjs --url http://127.0.0.1:17646/ --host 127.0.0.1:17646 --pid PID [--only ...]
//       aims at a server already running: the normal request, and the crowd's,
//       is GET of that URL with that Host header; the slow bodies are POSTed to
//       it; --pid lets it read the server's memory (the flood needs it).
// Scenarios (all by default; sigterm only on a server it started, postgres only with that store):
//   slow-body    200 connections each declaring a 4000-byte body, sending a byte every 2 s
//   slow-header  200 connections each sending a header line every 2 s
//   flood        20 connections sending endless header lines for 5 s, twice (one the
//                server cuts off comes straight back); the server's memory throughout
//   slow-mix     200 slow-header + 200 slow-body connections (a byte a second) for 12 s
//                while the normal request runs every 250 ms from 127.0.0.2 and from
//                127.0.0.1, the crowd's own address; failures counted per address
//   slow-mix-reopened   the same, each slow connection reopened at once when closed
//   crowd        1000 clients at once for 10 s (leaderboard reads, or page reads; on the
//                ranking server one client in five writes scores instead, --write-fifths N
//                for N in five; --clients N, spread over --threads N, default 4)
//   sigterm      SIGTERM with 100 slow clients connected (from four addresses, so that a
//                per-address cap holds them all)
//   postgres     the database stopped for 5 s and started again under a write load
// Attacks come from 127.0.0.1; the normal request from 127.0.0.2, so that a
// per-address cap does not refuse it; the crowd spreads over 127.1.x.y.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';

import { startPostgres, startRankServer } from '../tests/server/rank-server.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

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

// The resident memory of a process, in MiB.
function rssMib(pid) {
  try {
    const m = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) / 1024 : NaN;
  } catch (e) {
    return NaN;
  }
}

// One request on a connection of its own; resolves to { status, ms } (status 0:
// failed, or the answer ended before its last byte).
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
      res.on('close', () => resolve({ status: res.complete ? res.statusCode : 0, ms: now() - began }));
    });
    req.on('timeout', () => req.destroy(new Error('no answer within the time-out')));
    // A request on a kept-alive connection the server has just closed fails
    // with a reset; a browser sends it again, this script counts it apart.
    req.on('error', (e) => resolve({ status: 0, error: `${e.code || e.message}${req.reusedSocket ? ' on a reused connection' : ''}`, ms: now() - began }));
    req.end(body);
  });
}

// Opens `count` connections (from 127.0.0.1 unless `from(k)` says otherwise)
// that send `head` at once and then one byte of `drip` every `everyMs`; tracks
// when each is closed. With `reopen`, one the server closes is opened again at
// once. `lifetimes` holds how long each closed one lived.
function slowClients(target, count, head, drip, everyMs, { from = () => '127.0.0.1', reopen = false } = {}) {
  const clients = [];
  const lifetimes = [];
  let opened = 0;
  let stopped = false;
  const open = (k) => {
    const c = { opened: now(), closedAt: null, answered: false, sent: 0 };
    opened += 1;
    c.socket = net.connect({ host: target.address, port: target.port, localAddress: from(k) });
    c.socket.on('error', () => {});
    c.socket.on('data', () => { c.answered = true; });
    c.closed = new Promise((r) => c.socket.on('close', () => {
      c.closedAt = now();
      if (!stopped) lifetimes.push(c.closedAt - c.opened);
      if (reopen && !stopped) clients[k] = open(k);
      r();
    }));
    c.socket.on('connect', () => c.socket.write(head));
    return c;
  };
  for (let k = 0; k < count; k++) clients.push(open(k));
  const timer = setInterval(() => {
    for (const c of clients) {
      if (c.closedAt === null && c.socket.writable) c.socket.write(drip[c.sent++ % drip.length]);
    }
  }, everyMs);
  return {
    clients,
    lifetimes,
    opened: () => opened,
    stop() {
      stopped = true;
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
  const s = slowClients(target, 200, head, drip, 2000);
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
    + `of 200: ${refusedAtOnce} closed within 0.5 s, ${held.length} cut after ${ms(quantile(held, 0))}–${ms(quantile(held, 1))}, ${open} still open after 60 s`);
}

const slowBodyHead = (target) => `POST ${target.writePath} HTTP/1.1\r\nHost: ${target.host}\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n`;

// The slow half of the mixed scenario, on a thread of its own so that its
// sockets (tens of thousands when reopened) don't delay the timed requests:
// runs until the main thread says stop, then reports what became of them.
async function slowMixPart({ target, reopen }) {
  const crowds = [
    slowClients(target, 200, `GET ${target.normalPath} HTTP/1.1\r\nHost: ${target.host}\r\nX-Slow: `, 'a', 1000, { reopen }),
    slowClients(target, 200, slowBodyHead(target), 'x', 1000, { reopen }),
  ];
  await new Promise((r) => parentPort.once('message', r));
  const lifetimes = crowds.flatMap((c) => c.lifetimes).sort((a, b) => a - b);
  const opened = crowds.reduce((n, c) => n + c.opened(), 0);
  for (const c of crowds) c.stop();
  return { lifetimes, opened };
}

async function slowMix(target, reopen) {
  const worker = new Worker(new URL(import.meta.url), { workerData: { role: 'slow-mix', target, reopen } });
  const report = new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  await sleep(1500);
  const addresses = ['127.0.0.2', '127.0.0.1'];
  const waits = Object.fromEntries(addresses.map((a) => [a, []]));
  const failed = Object.fromEntries(addresses.map((a) => [a, 0]));
  const until = now() + 12000;
  while (now() < until) {
    for (const address of addresses) {
      const r = await request(target, { localAddress: address });
      if (r.status !== 200) failed[address] += 1;
      waits[address].push(r.ms);
    }
    await sleep(250);
  }
  worker.postMessage('stop');
  const { lifetimes, opened } = await report;
  await worker.terminate();
  console.log(`slow-mix${reopen ? '-reopened' : ''}: 200 slow-header + 200 slow-body from 127.0.0.1, ${reopen ? 'each reopened at once when closed' : 'not reopened'}, 12 s: `
    + `${opened} slow connections opened, ${lifetimes.length ? `the closed ones lived p50 ${ms(quantile(lifetimes, 0.5))}, max ${ms(quantile(lifetimes, 1))}` : 'none closed'}`);
  for (const address of addresses) {
    const sorted = waits[address].sort((a, b) => a - b);
    console.log(`  normal request from ${address}: ${sorted.length} requests, p50 ${ms(quantile(sorted, 0.5))}, max ${ms(quantile(sorted, 1))}, ${failed[address]} failed`);
  }
}

async function flood(target, pid) {
  const before = rssMib(pid);
  const peaks = [];
  const connections = [];
  for (let round = 0; round < 2; round++) {
    let peak = rssMib(pid);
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
      peak = Math.max(peak, rssMib(pid));
      await sleep(100);
    }
    running = false;
    for (const s of sockets) s.destroy();
    peaks.push(peak);
    connections.push(opened);
    await sleep(2000);
  }
  const after = rssMib(pid);
  const normal = await request(target);
  console.log(`flood: RSS ${before.toFixed(1)} MiB before, peaks ${peaks.map((p) => p.toFixed(1)).join(' / ')} MiB during two 5-s rounds `
    + `(${connections.join(' / ')} flooding connections, 20 at a time), ${after.toFixed(1)} MiB 2 s after; `
    + `the normal request afterwards ${normal.status === 200 ? 'answered' : `NOT answered (${normal.status || 'no answer'})`}`);
}

let rowCounter = Math.floor(Math.random() * 1e9) * 1000;
const newRow = () => {
  rowCounter += 1;
  return { id: rowCounter.toString(16).padStart(32, '0'), name: 'LOADER', score: 1 + (rowCounter * 7919) % 100000, start: 1, level: 1 + (rowCounter % 1000) };
};

// A kept-alive connection spoken to by hand: Node's own HTTP client costs
// several times the server's work per request, and the crowd would mostly
// measure it. Answers are read by their Content-Length (the servers send one);
// only the head is kept, the body is counted off, since a page is large.
function keptConnection(target, localAddress) {
  let socket = null;
  let head = Buffer.alloc(0);
  let bodyLeft = -1; // bytes of the body still to come; -1 while the head is read
  let answer = null;
  let pending = null;
  const settle = (result) => {
    const p = pending;
    pending = null;
    p?.(result);
  };
  const receive = (chunk) => {
    let data = chunk;
    if (bodyLeft < 0) {
      head = head.length ? Buffer.concat([head, data]) : data;
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) return;
      const text = head.subarray(0, end).toString('latin1');
      const m = /\r\ncontent-length:\s*(\d+)/i.exec(text);
      bodyLeft = m ? Number(m[1]) : 0;
      answer = { status: Number(text.slice(9, 12)), close: /\r\nconnection:\s*close/i.test(text) };
      data = head.subarray(end + 4);
      head = Buffer.alloc(0);
    }
    bodyLeft -= Math.min(bodyLeft, data.length);
    if (bodyLeft > 0) return;
    bodyLeft = -1;
    if (answer.close) socket?.destroy();
    settle({ status: answer.status });
  };
  const open = () => {
    const s = net.connect({ host: target.address, port: target.port, localAddress });
    s.setNoDelay(true);
    s.on('data', receive);
    s.on('error', () => {});
    s.on('close', () => {
      if (socket === s) {
        socket = null;
        head = Buffer.alloc(0);
        bodyLeft = -1;
      }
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
      workerData: { role: 'crowd', target, first: t * per, count: Math.min(per, clients - t * per), until, fifths: writeFifths, rowBase: rowCounter + (t + 1) * 1e7 },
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
  // From four addresses, so that a per-address cap (32 on the page server) lets all of them in.
  const s = slowClients(target, 100, slowBodyHead(target), 'x', 2000, { from: (k) => `127.3.0.${(k % 4) + 1}` });
  await sleep(1500);
  const connected = s.clients.filter((c) => c.closedAt === null).length;
  const began = now();
  const status = await Promise.race([server.close(), sleep(30000).then(() => undefined)]);
  if (status !== undefined) {
    console.log(`sigterm: with ${connected} slow clients connected the process ended ${ms(now() - began)} after SIGTERM, with status ${status}`);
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

// The launcher's page server on a port of its own; it answers only requests
// that name that address in their Host.
const pageTarget = (port) => ({
  address: '127.0.0.1', port, host: `127.0.0.1:${port}`, normalPath: '/', writePath: '/', api: false, pid: 0,
});

// Starts build/vorlixa-serve; resolves to { pid, close() } (close: SIGTERM, then
// the exit status) once it serves the page.
async function startPageServer(target) {
  const binary = path.join(ROOT, 'build', 'vorlixa-serve');
  if (!fs.existsSync(binary)) throw new Error(`${binary} is missing: run launcher/scripts/build.sh`);
  // Another server on the port would answer in its place.
  if ((await request(target, { timeout: 1000 })).status !== 0) throw new Error(`port ${target.port} is taken by another server`);
  const child = spawn(binary, [String(target.port)], { stdio: ['ignore', 'inherit', 'inherit'] });
  const exited = new Promise((r) => child.once('exit', (code, signal) => r(code ?? signal)));
  for (let k = 0; k < 100 && child.exitCode === null; k++) {
    if ((await request(target, { timeout: 1000 })).status === 200) {
      return {
        pid: child.pid,
        close: () => {
          if (child.exitCode === null) child.kill('SIGTERM');
          return exited;
        },
      };
    }
    await sleep(100);
  }
  child.kill('SIGKILL');
  throw new Error(`vorlixa-serve did not serve the page on port ${target.port}`);
}

async function main() {
  let server = null;
  let pg = null;
  let dir = null;
  let target;
  let psql = null;
  const url = option('url', null);
  const pagePort = Number(option('port', 17705));
  let label = url;
  if (args.includes('--page-server')) {
    target = pageTarget(pagePort);
    server = await startPageServer(target);
    target.pid = server.pid;
    label = `vorlixa-serve on port ${pagePort}`;
  } else if (url) {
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
    label = `vorlixa-rank (${storeKind})`;
  }
  console.log(`${label} on ${os.cpus().length} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}, ${new Date().toISOString()}`);
  try {
    if (wanted('slow-body')) await slowScenario(target, 'slow-body', slowBodyHead(target), 'x');
    if (wanted('slow-header')) {
      await slowScenario(target, 'slow-header', `GET ${target.normalPath} HTTP/1.1\r\nHost: ${target.host}\r\n`, ['X-Slow: 1\r\n']);
    }
    if (wanted('flood') && target.pid) await flood(target, target.pid);
    if (wanted('slow-mix')) await slowMix(target, false);
    if (wanted('slow-mix-reopened')) await slowMix(target, true);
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
else parentPort.postMessage(await (workerData.role === 'crowd' ? crowdPart : slowMixPart)(workerData));
