// The layer check catches what it exists for: an include pointing up the order,
// an include of something outside the core, and maths that bypasses base/math.h.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { checkTree, layerOf } from '../../tools/check-layers.mjs';

function tree(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'layers-'));
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.join(dir, path.dirname(name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  return dir;
}

test('files take their layer from their folder', () => {
  assert.equal(layerOf('base/numeric.h'), 'base');
  assert.equal(layerOf('game/world_types.h'), 'game');
  assert.equal(layerOf('render/lines.cpp'), 'render');
  assert.equal(layerOf('host/canvas.js'), null);
});

test('a tree whose includes point down passes', () => {
  const dir = tree({
    'base/math.h': 'inline double sin(double x) { return std::sin(x); }\n',
    'game/game.h': '#include "base/math.h"\n#include "game/world_types.h"\n',
    'world/types.h': '#include "base/math.h"\n',
    'world/terrain.cpp': '#include "game/game.h"\n// std::sin(x) in a comment\ndouble y = math::sin(1) + math::atan2(1, 2);\nconst char* s = "log(";\n',
    'shell/loop.cpp': '#include "world/terrain.h"\n#include <cmath>\n',
  });
  assert.deepEqual(checkTree(dir), []);
});

test('an upward include, an outside include and direct maths are each reported', () => {
  const dir = tree({
    'world/terrain.cpp': '#include "render/lines.h"\n',
    'game/game.h': '#include "world/worlds.h"\n',
    'combat/drive.cpp': '#include "fake_host.h"\n',
    'render/lines.cpp': 'double a = std::sin(x) + cos(y) + std::hypot(1, 2) + powf(2, 3);\n',
  });
  const problems = checkTree(dir);
  const has = (pattern) => problems.some((p) => pattern.test(p));
  assert.ok(has(/world\/terrain\.cpp:1: includes "render\/lines\.h" \(render\) from the lower layer world/), problems.join('\n'));
  assert.ok(has(/game\/game\.h:1: includes "world\/worlds\.h" \(world\) from the lower layer game/));
  assert.ok(has(/combat\/drive\.cpp:1: includes "fake_host\.h", which is not in a layer/));
  for (const fn of ['std::sin', 'cos', 'std::hypot', 'powf']) {
    assert.ok(problems.some((p) => p.includes(`calls ${fn} directly`)), `${fn}: ${problems.join('\n')}`);
  }
});

test('a higher layer named by a forward declaration, and play calling the host, are reported', () => {
  const dir = tree({
    'shell/run_record.h': 'struct ReplayStepper {\n  int frames;\n};\n',
    'game/watch_types.h': 'struct ReplayStepper;  // held by pointer\nstruct Game;\n',
    'game/game.h': 'struct Game {\n  int x;\n};\n',
    'world/weather.cpp': 'double t = host::nowMs();\n// host::nowMs() in a comment\n',
    'game/run_tape.cpp': 'double v = host::nowMs();\n',
    'render/logo.cpp': 'struct Game;\nvoid f() { host::drawCanvas("logo"); }\n',
  });
  const problems = checkTree(dir);
  assert.deepEqual(problems, [
    'game/watch_types.h:1: declares ReplayStepper of the higher layer shell (shell/run_record.h)',
    'world/weather.cpp:1: calls host::nowMs from world, where play lives; read the page through game/run_tape.cpp',
  ]);
});
