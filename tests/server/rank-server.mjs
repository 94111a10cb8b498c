// The ranking server as the tests meet it: the real build/vorlixa-rank on a
// free loopback port, and a throw-away PostgreSQL cluster for its other store.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const SERVER = process.env.VORLIXA_RANK_SERVER || path.join(ROOT, 'build', 'vorlixa-rank');
// The native build's tools: the replayer the server runs, and corecli, which
// records scripted missions (both made by `cmake --build --preset native`).
export const REPLAYER = process.env.VORLIXA_REPLAYER || path.join(ROOT, 'build', 'native', 'tools', 'vorlixa-replay');
export const CORECLI = path.join(ROOT, 'build', 'native', 'tools', 'corecli');

// Starts the server with these arguments (--port 0 added); resolves to
// { url, api, close() } once it prints the address it listens on.
export function startRankServer(args = []) {
  if (!fs.existsSync(SERVER)) throw new Error(`${SERVER} is missing: run server/scripts/build.sh`);
  const child = spawn(SERVER, ['--port', '0', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`vorlixa-rank did not start: ${stderr}`));
    }, 10000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`vorlixa-rank exited with ${code}: ${stderr}`));
    });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (http:\/\/\S+)/.exec(out);
      if (!m) return;
      clearTimeout(timer);
      child.removeAllListeners('exit');
      const url = m[1];
      resolve({
        url,
        pid: child.pid,
        api: `${url}/vorlixa/api.php`,
        stderr: () => stderr,
        close: () => new Promise((r) => {
          if (child.exitCode !== null) return r(child.exitCode);
          child.once('exit', (code) => r(code));
          child.kill('SIGTERM');
        }),
      });
    });
  });
}

// One request; resolves to { status, headers, body (parsed JSON or null), text }.
export async function call(api, action, { method, body, headers = {}, raw } = {}) {
  const url = action === null ? api : `${api}?action=${action}`;
  const init = { method: method || (body === undefined && raw === undefined ? 'GET' : 'POST'), headers: { ...headers } };
  if (body !== undefined) {
    init.body = JSON.stringify(body);
    if (!('Content-Type' in init.headers)) init.headers['Content-Type'] = 'application/json';
  }
  if (raw !== undefined) init.body = raw;
  const res = await fetch(url, init);
  const text = await res.text();
  let parsed = null;
  try { parsed = JSON.parse(text); } catch (e) { /* not JSON */ }
  return { status: res.status, headers: res.headers, body: parsed, text };
}

// A PostgreSQL cluster in a temporary folder, listening on a unix socket only,
// run as the unprivileged postgres user when the tests run as root.
export async function startPostgres() {
  const versions = fs.existsSync('/usr/lib/postgresql') ? fs.readdirSync('/usr/lib/postgresql').sort() : [];
  if (versions.length === 0) throw new Error('PostgreSQL is not installed (Debian package postgresql)');
  const bin = path.join('/usr/lib/postgresql', versions[versions.length - 1], 'bin');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlixa-pg-'));
  const asRoot = process.getuid && process.getuid() === 0;
  const run = (program, args) => {
    const cmd = asRoot ? ['runuser', ['-u', 'postgres', '--', path.join(bin, program), ...args]]
      : [path.join(bin, program), args];
    const r = spawnSync(cmd[0], cmd[1], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`${program} failed: ${r.stderr || r.stdout}`);
  };
  if (asRoot) spawnSync('chown', ['postgres:postgres', dir]);
  const data = path.join(dir, 'data');
  run('initdb', ['-D', data, '-U', 'postgres', '--auth=trust', '--no-sync', '-E', 'UTF8']);
  run('pg_ctl', ['-D', data, '-l', path.join(dir, 'log'), '-w', '-o',
    `-k ${dir} -c listen_addresses='' -c fsync=off`, 'start']);
  const pgCtl = (mode) => run('pg_ctl', mode === 'start'
    ? ['-D', data, '-l', path.join(dir, 'log'), '-w', '-o', `-k ${dir} -c listen_addresses='' -c fsync=off`, 'start']
    : ['-D', data, '-m', 'fast', '-w', 'stop']);
  return {
    conninfo: `host=${dir} user=postgres dbname=postgres`,
    // The database goes away and comes back with its data, as in a restart.
    halt: () => pgCtl('stop'),
    resume: () => pgCtl('start'),
    stop() {
      try { run('pg_ctl', ['-D', data, '-m', 'fast', '-w', 'stop']); } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    },
  };
}
