#!/usr/bin/env node
// Runs the host checks and the browser tests against build/game.html:
//   node tests/e2e/run.mjs            (from the repository root, after the build)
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

const files = [
  'host.test.mjs', 'page.test.mjs', 'controls.test.mjs', 'combat.test.mjs', 'hud.test.mjs', 'audio.test.mjs', 'menu.test.mjs', 'weapons.test.mjs', 'hazards.test.mjs', 'devices.test.mjs',
  'landing.test.mjs', 'sky.test.mjs', 'portals.test.mjs', 'ranking.test.mjs', 'destruction.test.mjs', 'journey.test.mjs',
  'layout.test.mjs', 'detail.test.mjs', 'runrecord.test.mjs',
].map((f) => path.join(here, f));
// One file at a time: the browser tests own the page server's port.
const result = spawnSync(process.execPath,
  ['--test', '--test-concurrency=1', ...process.argv.slice(2), ...files],
  { stdio: 'inherit' });
process.exit(result.status ?? 1);
