#!/usr/bin/env node
// Keeps the core's include graph pointing down one layer order, and every
// transcendental function behind base/math.h (so native runs compute exactly
// what the page computes). It also sees what an include cannot show: a type of
// a higher layer named by a forward declaration, and a call into the browser
// host from the layers play lives in. Exits 1 and lists each offence.
//
//   node tools/check-layers.mjs [page folder]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// Bottom to top. A file may include files of its own layer or of a lower one.
export const LAYERS = [
  'base',       // numeric helpers, math, random streams, colours, meshes, draw list, host calls
  'game',       // the plain records of every subsystem and the game record that composes them
  'world',      // worlds, terrain, placement, ground models, sector layout
  'combat',     // vehicle classes and models, collision, driving, arrivals
  'weapons',
  'hazards',
  'render',
  'audio',
  'frontend',
  'ranking',
  'shell',      // the loop, sector building, events, exports, probe
];

// The layer of a path relative to the page folder ("world/terrain.h"): its
// folder; null for files outside the core.
export function layerOf(relative) {
  const parts = relative.split(/[\\/]/);
  if (parts.length !== 2) return null;
  return LAYERS.includes(parts[0]) ? parts[0] : null;
}

// Play (these layers) never calls the host: what it reads from the page comes
// through the run tape, which records it, and what it shows is taken from its
// state by the layers above.
const PLAY_LAYERS = ['game', 'world', 'combat', 'weapons', 'hazards'];
const PLAY_READS_SEAM = 'game/run_tape.cpp';
const HOST_CALL = /(?<![\w:])host::(\w+)\s*\(/g;
const DEFINITION = /^\s*(?:struct|class|enum\s+class|enum\s+struct)\s+(\w+)(?:\s+final)?\s*(?::[^;]*)?\{/;
const FORWARD = /^\s*(?:struct|class)\s+(\w+)\s*;/;

const MATH = /(?<![\w.])(?:std::)?(sin|cos|tan|asin|acos|atan2?|exp|log|pow|hypot)f?\s*\(/g;
const MATH_HOME = 'base/math.h';

function stripComments(text) {
  return text.replace(/\/\*[\s\S]*?\*\//g, (c) => c.replace(/[^\n]/g, ' '))
    .replace(/\/\/[^\n]*/g, '')
    .replace(/"(?:[^"\\\n]|\\.)*"/g, '""');
}

export function checkTree(pageDir) {
  const problems = [];
  const files = [];
  for (const folder of fs.readdirSync(pageDir)) {
    const dir = path.join(pageDir, folder);
    if (!fs.statSync(dir).isDirectory()) continue;
    for (const file of fs.readdirSync(dir)) {
      if (/\.(h|cpp)$/.test(file)) files.push(`${folder}/${file}`);
    }
  }
  // Where each type is defined, by layer, for the forward declarations.
  const definedIn = new Map();
  for (const file of files) {
    const layer = layerOf(file);
    if (!layer) continue;
    for (const line of stripComments(fs.readFileSync(path.join(pageDir, file), 'utf8')).split('\n')) {
      const m = DEFINITION.exec(line);
      if (m && !definedIn.has(m[1])) definedIn.set(m[1], { layer, file });
    }
  }
  for (const file of files.sort()) {
    const layer = layerOf(file);
    if (!layer) continue;
    const text = fs.readFileSync(path.join(pageDir, file), 'utf8');
    stripComments(text).split('\n').forEach((line, k) => {
      const forward = FORWARD.exec(line);
      const home = forward && definedIn.get(forward[1]);
      if (home && LAYERS.indexOf(home.layer) > LAYERS.indexOf(layer)) {
        problems.push(`${file}:${k + 1}: declares ${forward[1]} of the higher layer ${home.layer} (${home.file})`);
      }
      if (PLAY_LAYERS.includes(layer) && file !== PLAY_READS_SEAM) {
        for (const m of line.matchAll(HOST_CALL)) {
          problems.push(`${file}:${k + 1}: calls host::${m[1]} from ${layer}, where play lives; read the page through ${PLAY_READS_SEAM}`);
        }
      }
    });
    const lines = text.split('\n');
    lines.forEach((line, k) => {
      const m = /^\s*#\s*include\s+"([^"]+)"/.exec(line);
      if (!m) return;
      const target = layerOf(m[1]);
      if (!target) {
        problems.push(`${file}:${k + 1}: includes "${m[1]}", which is not in a layer of the core`);
      } else if (LAYERS.indexOf(target) > LAYERS.indexOf(layer)) {
        problems.push(`${file}:${k + 1}: includes "${m[1]}" (${target}) from the lower layer ${layer}`);
      }
    });
    if (file === MATH_HOME) continue;
    const code = stripComments(text).split('\n');
    code.forEach((line, k) => {
      for (const m of line.matchAll(MATH)) {
        const before = line.slice(0, m.index);
        if (/math::\s*$/.test(before)) continue;
        problems.push(`${file}:${k + 1}: calls ${m[0].replace(/\s*\($/, '')} directly; use math::${m[1]} from ${MATH_HOME}`);
      }
    });
  }
  return problems;
}

function main(argv) {
  const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
  const pageDir = path.resolve(argv[0] || path.join(root, 'page'));
  const problems = checkTree(pageDir);
  if (problems.length) {
    console.error(`check-layers: ${problems.length} problem(s); the order is ${LAYERS.join(' < ')}`);
    for (const p of problems) console.error(`  ${p}`);
    process.exit(1);
  }
  console.log(`check-layers: includes follow ${LAYERS.join(' < ')}; math goes through ${MATH_HOME}`);
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) main(process.argv.slice(2));
