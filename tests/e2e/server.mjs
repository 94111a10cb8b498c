// The page server the browser tests talk to: the launcher's own server built
// with the test page (build/vorlixa-serve-test, carrying build/game-test.html,
// whose probe has the calls that change play), or the command in
// VORLIXA_PAGE_SERVER. The shipped one (build/vorlixa-serve, carrying
// build/game.html, the page players get) serves the test that it has none.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const PAGE_FILE = process.env.VORLIXA_PAGE_FILE || path.join(ROOT, 'build', 'game-test.html');
export const SHIPPED_PAGE_FILE = path.join(ROOT, 'build', 'game.html');
export const HOST = '127.0.0.1';
export const PORT = Number(process.env.E2E_PORT || 17646);

function answersOnPort() {
  return new Promise((resolve) => {
    const req = http.get({ host: HOST, port: PORT, path: '/', headers: { Host: `${HOST}:${PORT}` } }, (res) => {
      res.resume();
      resolve(res.statusCode === 200);
    });
    req.on('error', () => resolve(false));
    req.setTimeout(1000, () => { req.destroy(); resolve(false); });
  });
}

async function externalServer(command) {
  // Another server on the port would answer for ours and serve another build.
  if (await answersOnPort()) throw new Error(`${HOST}:${PORT} is taken by another server`);
  // No shell in between, so the signal on close reaches the server itself.
  const [program, ...args] = command.trim().split(/\s+/);
  const child = spawn(program, args, { stdio: ['ignore', 'inherit', 'inherit'] });
  let exited = false;
  child.on('exit', () => { exited = true; });
  for (let i = 0; i < 100 && !exited; i++) {
    if (await answersOnPort()) {
      return {
        close: () => new Promise((r) => {
          if (exited) return r();
          child.once('exit', r);
          child.kill('SIGTERM');
        }),
      };
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  child.kill('SIGKILL');
  throw new Error(`page server "${command}" did not answer on ${HOST}:${PORT}`);
}

// Starts the page server with the test page, or with the page players get when
// shipped; resolves to { url, close() }.
export async function startPageServer({ shipped = false } = {}) {
  const pageFile = shipped ? SHIPPED_PAGE_FILE : PAGE_FILE;
  if (!fs.existsSync(pageFile)) {
    throw new Error(`${path.relative(ROOT, pageFile)} is missing: build the page first`);
  }
  const name = shipped ? 'vorlixa-serve' : 'vorlixa-serve-test';
  const serveBinary = path.join(ROOT, 'build', name);
  const given = shipped ? '' : process.env.VORLIXA_PAGE_SERVER;
  const command = given || (fs.existsSync(serveBinary) ? `${serveBinary} ${PORT}` : '');
  if (!command) {
    throw new Error(`build/${name} is missing: the tests use the launcher's own page server (run ./build.sh)`);
  }
  const server = await externalServer(command);
  return { url: `http://${HOST}:${PORT}/`, close: server.close };
}

// Serves one page at the page's real origin; the page can be swapped.
export function servePage() {
  let html = '';
  const server = http.createServer((req, res) => {
    if (req.url !== '/') {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(html);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(PORT, HOST, () => resolve({
      set(page) { html = page; },
      close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
    }));
  });
}
