#!/usr/bin/env node
// Hostile load on the page server, measured from outside: starts build/vorlixa-serve on a port
// of its own and prints what it saw.
//   node launcher/scripts/page-server-load.mjs [port]      (default 17705)
// 1. 200 slow-header and 200 slow-body connections from 127.0.0.1 (left alone, then reopened
//    at once whenever closed) while a normal page request from 127.0.0.2 (and one from 127.0.0.1)
//    runs every 250 ms:
//    how long those took, and how long the slow ones lived.
// 2. Header floods on 20 connections for 5 s: the server's resident memory during and after.
// 3. SIGTERM with 100 slow clients connected: how long until the process is gone.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const PORT = Number(process.argv[2] || 17705);
const SERVE = path.join(ROOT, 'build', 'vorlixa-serve');
const PAGE_SIZE = fs.statSync(path.join(ROOT, 'build', 'game.html')).size;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function startServer() {
  const child = spawn(SERVE, [String(PORT)], { stdio: ['ignore', 'inherit', 'inherit'] });
  for (let i = 0; i < 100; i++) {
    if (await pageRequest('127.0.0.1').then((r) => r.ok)) return child;
    await sleep(100);
  }
  child.kill('SIGKILL');
  throw new Error('vorlixa-serve did not answer');
}

function rssMiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

// A whole page request; resolves to { ok, ms }.
function pageRequest(localAddress) {
  return new Promise((resolve) => {
    const start = performance.now();
    let bytes = 0;
    let head = '';
    const socket = net.connect({ host: '127.0.0.1', port: PORT, localAddress });
    socket.setTimeout(30000, () => socket.destroy());
    socket.on('connect', () => socket.write('GET / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nConnection: close\r\n\r\n'));
    socket.on('data', (chunk) => {
      if (head.length < 12) head += chunk.toString('latin1', 0, 12);
      bytes += chunk.length;
    });
    socket.on('error', () => {});
    socket.on('close', () => resolve({ ok: head.startsWith('HTTP/1.1 200') && bytes > PAGE_SIZE, ms: performance.now() - start }));
  });
}

// A client that sends `start`, then one byte a second until the server closes; reopened by the
// caller. Resolves to how long it lived, in ms.
function slowClient(start, live) {
  return new Promise((resolve) => {
    const opened = performance.now();
    const socket = net.connect({ host: '127.0.0.1', port: PORT });
    let timer;
    socket.on('connect', () => {
      socket.write(start);
      timer = setInterval(() => socket.write('a'), 1000);
    });
    socket.on('data', () => {});
    socket.on('error', () => {});
    socket.on('close', () => {
      clearInterval(timer);
      live.delete(socket);
      resolve(performance.now() - opened);
    });
    live.add(socket);
  });
}

const SLOW_HEADERS = 'GET / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nX-Slow: ';
const SLOW_BODY = 'POST / HTTP/1.1\r\nHost: 127.0.0.1:17646\r\nContent-Length: 4000\r\n\r\n';

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

// The crowd runs in a process of its own, so that its sockets don't slow the measuring requests.
async function runCrowd(reconnect) {
  const live = new Set();
  const lifetimes = [];
  const keepOpen = async (start) => {
    do lifetimes.push(await slowClient(start, live)); while (reconnect);
  };
  process.on('SIGTERM', () => {
    console.log(`  slow connections opened: ${lifetimes.length + live.size}, ended ones lived p50 ${(percentile(lifetimes, 50) / 1000).toFixed(2)} s, max ${(Math.max(...lifetimes) / 1000).toFixed(2)} s`);
    process.exit(0);
  });
  const all = [];
  for (let i = 0; i < 200; i++) all.push(keepOpen(SLOW_HEADERS), keepOpen(SLOW_BODY));
  await Promise.all(all);
  process.emit('SIGTERM');
}

async function slowCrowd(reconnect) {
  const server = await startServer();
  const crowd = spawn(process.execPath, [fileURLToPath(import.meta.url), String(PORT), 'crowd', reconnect ? '1' : '0'], { stdio: ['ignore', 'inherit', 'inherit'] });
  const crowdEnded = new Promise((r) => crowd.once('exit', r));
  await sleep(1500);
  const normal = { '127.0.0.2': [], '127.0.0.1': [] };
  const failed = { '127.0.0.2': 0, '127.0.0.1': 0 };
  const until = performance.now() + 12000;
  while (performance.now() < until) {
    for (const address of Object.keys(normal)) {
      const r = await pageRequest(address);
      if (!r.ok) failed[address]++;
      normal[address].push(r.ms);
    }
    await sleep(250);
  }
  console.log(`slow crowd (200 slow-header + 200 slow-body from 127.0.0.1, ${reconnect ? 'each reopened at once when closed' : 'not reopened'}, 12 s):`);
  for (const [address, times] of Object.entries(normal)) {
    console.log(`  page from ${address}: ${times.length} requests, p50 ${percentile(times, 50).toFixed(0)} ms, max ${Math.max(...times).toFixed(0)} ms, ${failed[address]} failed`);
  }
  crowd.kill('SIGTERM');
  await crowdEnded;
  server.kill('SIGTERM');
  await new Promise((r) => server.once('exit', r));
}

async function headerFlood() {
  const server = await startServer();
  await sleep(500);
  const before = rssMiB(server.pid);
  let running = true;
  const flooder = async () => {
    while (running) {
      await new Promise((resolve) => {
        const socket = net.connect({ host: '127.0.0.1', port: PORT });
        const lines = 'a:b\r\n'.repeat(4096);
        const pump = () => { while (running && socket.write(lines)); };
        socket.on('connect', () => { socket.write('GET / HTTP/1.1\r\n'); pump(); });
        socket.on('drain', pump);
        socket.on('error', () => {});
        socket.on('close', resolve);
        const stop = setInterval(() => { if (!running) { clearInterval(stop); socket.destroy(); } }, 50);
        socket.on('close', () => clearInterval(stop));
      });
    }
  };
  const flooders = Array.from({ length: 20 }, flooder);
  let peak = before;
  const end = performance.now() + 5000;
  while (performance.now() < end) {
    peak = Math.max(peak, rssMiB(server.pid));
    await sleep(100);
  }
  running = false;
  await Promise.all(flooders);
  await sleep(2000);
  const after = rssMiB(server.pid);
  const page = await pageRequest('127.0.0.2');
  server.kill('SIGTERM');
  console.log('header floods (20 connections, 5 s):');
  console.log(`  RSS before ${before.toFixed(1)} MiB, peak ${peak.toFixed(1)} MiB, 2 s after ${after.toFixed(1)} MiB; page afterwards ${page.ok ? 'served' : 'NOT served'}`);
}

async function terminateWithSlowClients() {
  const server = await startServer();
  const live = new Set();
  const clients = [];
  for (let i = 0; i < 50; i++) clients.push(slowClient(SLOW_HEADERS, live), slowClient(SLOW_BODY, live));
  await sleep(1500);
  const start = performance.now();
  const exited = new Promise((r) => server.once('exit', (code, signal) => r({ code, signal })));
  server.kill('SIGTERM');
  const result = await exited;
  const ms = performance.now() - start;
  for (const s of live) s.destroy();
  await Promise.all(clients);
  console.log('SIGTERM with 100 slow clients connected:');
  console.log(`  exited after ${ms.toFixed(0)} ms with status ${result.code}${result.signal ? ` (signal ${result.signal})` : ''}`);
}

if (process.argv[3] === 'crowd') {
  await runCrowd(process.argv[4] === '1');
} else {
  await slowCrowd(false);
  await slowCrowd(true);
  await headerFlood();
  await terminateWithSlowClients();
}
