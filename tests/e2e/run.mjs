#!/usr/bin/env node
// Runs the host checks and the browser tests against build/game-test.html (the
// test page, which the test page server build/vorlixa-serve-test carries), and
// checks that build/game.html, the page players get, has none of its probe's
// calls that change play:
//   node tests/e2e/run.mjs            (from the repository root, after the build)
//   node tests/e2e/run.mjs --native=skip|only   without / only the files that need build/native
// Extra arguments go to node's test runner (e.g. --test-name-pattern=sizing).
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import fs from 'node:fs';
import { fileURLToPath } from 'node:url';

import { PAGE_FILE, ROOT } from './server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

if (!fs.existsSync(PAGE_FILE)) {
  console.error(`e2e: ${path.relative(ROOT, PAGE_FILE)} is missing; build the page first (node tools/bundle-page.mjs)`);
  process.exit(1);
}
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error('e2e: playwright-core is not installed; run tests/e2e/setup.sh');
  process.exit(1);
}

// These compare the page with the native core's tools (build/native), which
// ./test.sh builds beside the first group: --native=skip runs the others,
// --native=only these.
const NEEDS_NATIVE = new Set(['page.test.mjs', 'combat.test.mjs', 'runrecord.test.mjs']);
const ALL = [
  'host.test.mjs', 'page.test.mjs', 'controls.test.mjs', 'combat.test.mjs', 'hud.test.mjs', 'audio.test.mjs', 'menu.test.mjs', 'weapons.test.mjs', 'hazards.test.mjs', 'devices.test.mjs',
  'landing.test.mjs', 'sky.test.mjs', 'portals.test.mjs', 'ranking.test.mjs', 'watch.test.mjs', 'destruction.test.mjs', 'journey.test.mjs',
  'layout.test.mjs', 'detail.test.mjs', 'runrecord.test.mjs', 'shipped.test.mjs',
];
const args = process.argv.slice(2);
const choice = args.find((a) => a.startsWith('--native='))?.slice('--native='.length);
if (choice !== undefined && choice !== 'skip' && choice !== 'only') {
  console.error('e2e: --native= takes skip or only');
  process.exit(2);
}
const files = ALL.filter((f) => choice === undefined || (choice === 'only') === NEEDS_NATIVE.has(f))
  .map((f) => path.join(here, f));
// One file at a time: the browser tests own the page server's port.
const result = spawnSync(process.execPath,
  ['--test', '--test-concurrency=1', ...args.filter((a) => !a.startsWith('--native=')), ...files],
  { stdio: 'inherit' });
process.exit(result.status ?? 1);
