// The host's pieces outside the browser: draw-list replay, the core import glue,
// event details, and the bundler's own safety checks.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';
import { describe, test } from 'node:test';

import {
  checkDrawOps, checkHostCalls, coreWasmScript, findExternalReferences, readHostScripts,
} from '../../tools/bundle-page.mjs';
import { ROOT } from './server.mjs';

const read = (rel) => fs.readFileSync(path.join(ROOT, rel), 'utf8');

function loadHostScript(rel) {
  const sandbox = { TextDecoder, WebAssembly, atob };
  sandbox.globalThis = sandbox;
  vm.runInNewContext(read(rel), sandbox, { filename: rel });
  return sandbox.gameHost;
}

const { canvas } = loadHostScript('page/host/canvas.js');
const { dom } = loadHostScript('page/host/dom.js');
const { storage } = loadHostScript('page/host/storage.js');
const { platform } = loadHostScript('page/host/platform.js');
const { loop } = loadHostScript('page/host/loop.js');
const { wasm } = loadHostScript('page/host/wasm.js');
const { gamepad } = loadHostScript('page/host/gamepad.js');
const { fullscreen } = loadHostScript('page/host/fullscreen.js');

// A module whose one function, "answer", returns 42.
const ANSWER_MODULE = Uint8Array.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f,
  0x03, 0x02, 0x01, 0x00,
  0x07, 0x0a, 0x01, 0x06, ...Buffer.from('answer'), 0x00, 0x00,
  0x0a, 0x06, 0x01, 0x04, 0x00, 0x41, 0x2a, 0x0b,
]);

// Builds a word list from [name, ...args] commands and a string table.
function drawList(commands, strings) {
  const words = [];
  for (const [name, ...args] of commands) {
    const op = canvas.OPS.indexOf(name);
    assert.ok(op >= 0, `unknown op ${name}`);
    words.push(op, ...args);
  }
  const bytes = new TextEncoder().encode(strings.map((s) => `${s}\0`).join(''));
  return [new Float32Array(words), bytes];
}

// A context that records calls and property writes in order.
function recordingContext() {
  const log = [];
  const gradient = (kind, args) => {
    const g = { kind, args, stops: [], addColorStop(o, c) { if (o < 0 || o > 1) throw new RangeError('offset'); this.stops.push([o, c]); } };
    return g;
  };
  const target = {
    createLinearGradient: (...a) => gradient('linear', a),
    createRadialGradient: (...a) => gradient('radial', a),
  };
  return {
    log,
    ctx: new Proxy(target, {
      get: (t, prop) => t[prop] || ((...args) => { log.push([prop, ...args]); }),
      set: (t, prop, value) => { log.push([`${String(prop)}=`, value]); return true; },
    }),
  };
}

// A context that keeps its drawing state and brings it back on restore, as a
// canvas does, and notes the state each text is filled in.
function statefulContext() {
  let state = { fillStyle: '#000000', font: '10px sans-serif', textAlign: 'start' };
  const stack = [];
  const texts = [];
  const ctx = {
    save() { stack.push({ ...state }); },
    restore() { if (stack.length > 0) state = stack.pop(); },
    fillText(text) { texts.push([text, state.textAlign, state.font, state.fillStyle]); },
  };
  for (const key of Object.keys(state)) {
    Object.defineProperty(ctx, key, { get: () => state[key], set: (v) => { state[key] = v; } });
  }
  return { ctx, texts };
}

describe('draw list replay', () => {
  test('host opcodes match the core enum and argument counts, and a reordered enum is caught', () => {
    const header = read('page/base/draw_list.h');
    const source = read('page/base/draw_list.cpp');
    const canvasJs = read('page/host/canvas.js');
    assert.deepEqual(checkDrawOps(header, source, canvasJs), []);
    const swapped = header.replace('MoveTo,', 'TMP_,').replace('LineTo,', 'MoveTo,').replace('TMP_,', 'LineTo,');
    assert.notDeepEqual(checkDrawOps(swapped, source, canvasJs), []);
    const miscounted = source.replace(/case DrawOp::Rotate:\n/, '').replace(/(case DrawOp::Translate:)/, 'case DrawOp::Rotate:\n    $1');
    assert.notDeepEqual(checkDrawOps(header, miscounted, canvasJs), []);
  });

  test('strings, dashes, text widths, styles and gradients replay as recorded', () => {
    const [words, bytes] = drawList([
      ['LineDash', 3, 4, 2, 1],
      ['StrokeStyle', 1],
      ['LineDash', 0],
      ['FillText', 2, 10, 20, NaN],
      ['FillText', 0, 5, 6, 80],
      ['LineCap', 1], ['LineJoin', 2], ['TextAlign', 2],
      ['Fill', 1], ['Clip', 0],
      ['RadialGradient', 0, 1, 2, 3, 4, 5, 6],
      ['GradientStop', 0, 0.5, 1],
      ['GradientStop', 0, 1.5, 1],
      ['FillGradient', 0],
      ['Arc', 0, 0, -1, 0, 1, 0],
      ['Arc', 0, 0, 2, 0, 1, 1],
    ], ['#78ff91', 'rgba(6,43,19,.58)', 'SECTOR • ⛶ 7']);
    const { ctx, log } = recordingContext();
    assert.equal(canvas.replay(ctx, words, bytes), 16);
    const fillGradient = log.find((e) => e[0] === 'fillStyle=')[1];
    assert.deepEqual(fillGradient.stops, [[0.5, 'rgba(6,43,19,.58)']], 'out-of-range stop dropped');
    // Arrays made inside the sandbox have another realm's prototype: compare as data.
    assert.deepEqual(JSON.parse(JSON.stringify(log.filter((e) => e[0] !== 'fillStyle='))), [
      ['setLineDash', [4, 2, 1]],
      ['strokeStyle=', 'rgba(6,43,19,.58)'],
      ['setLineDash', []],
      ['fillText', 'SECTOR • ⛶ 7', 10, 20],
      ['fillText', '#78ff91', 5, 6, 80],
      ['lineCap=', 'round'], ['lineJoin=', 'bevel'], ['textAlign=', 'right'],
      ['fill', 'evenodd'], ['clip', 'nonzero'],
      ['arc', 0, 0, 2, 0, 1, true],
    ]);
  });

  test('a colour, width or font already in force is not set again; a restore, a gradient or a new frame sets it afresh', () => {
    const [words, bytes] = drawList([
      ['StrokeStyle', 0], ['LineWidth', 1.5], ['Font', 1], ['FillStyle', 0],
      ['StrokeStyle', 0], ['LineWidth', 1.5], ['Font', 1], ['FillStyle', 0],
      ['Save'], ['StrokeStyle', 0], ['FillStyle', 1], ['Restore'],
      ['StrokeStyle', 0], ['FillStyle', 1], ['LineWidth', 1.5], ['Font', 1],
      ['LinearGradient', 0, 0, 0, 1, 1], ['StrokeGradient', 0], ['StrokeStyle', 0],
      ['LineWidth', 2], ['StrokeStyle', 1],
    ], ['#78ff91', '12px monospace']);
    const { ctx, log } = recordingContext();
    canvas.replay(ctx, words, bytes);
    const sets = log.filter((e) => String(e[0]).endsWith('=')).map((e) => [e[0], typeof e[1] === 'string' || typeof e[1] === 'number' ? e[1] : 'gradient']);
    assert.deepEqual(sets, [
      ['strokeStyle=', '#78ff91'], ['lineWidth=', 1.5], ['font=', '12px monospace'], ['fillStyle=', '#78ff91'],
      ['fillStyle=', '12px monospace'],
      ['strokeStyle=', '#78ff91'], ['fillStyle=', '12px monospace'], ['lineWidth=', 1.5], ['font=', '12px monospace'],
      ['strokeStyle=', 'gradient'], ['strokeStyle=', '#78ff91'],
      ['lineWidth=', 2], ['strokeStyle=', '12px monospace'],
    ]);
    log.length = 0;
    canvas.replay(ctx, words.subarray(0, 2), bytes);
    assert.deepEqual(log, [['strokeStyle=', '#78ff91']], 'the next frame cannot know what a resize reset');
  });

  test('a stroke cap holds every width to that many device pixels under the transform in force', () => {
    const [words, bytes] = drawList([
      ['SetTransform', 2, 0, 0, 2, 0, 0],
      ['Stroke'],                      // the width the context held
      ['LineWidth', 1.5], ['Stroke'],
      ['LineWidth', 0.25], ['Stroke'],  // thinner already
      ['Save'], ['Scale', 2, 2], ['LineWidth', 1], ['Stroke'], ['Restore'],
      ['LineWidth', 3], ['Stroke'],
      ['SetTransform', 1, 0, 0, 1, 0, 0], ['Stroke'],
    ], []);
    // A context that keeps its line width through save and restore, as a canvas does.
    const strokeWidths = (cap) => {
      const seen = [];
      const saved = [];
      const ctx = {
        lineWidth: 1,
        setTransform() {}, scale() {},
        save() { saved.push(this.lineWidth); },
        restore() { this.lineWidth = saved.pop(); },
        stroke() { seen.push(this.lineWidth); },
      };
      canvas.replay(ctx, words, bytes, () => null, cap);
      return seen;
    };
    assert.deepEqual(strokeWidths(1), [0.5, 0.5, 0.25, 0.25, 0.5, 1]);
    assert.deepEqual(strokeWidths(0), [1, 1.5, 0.25, 1, 3, 3], 'no cap: as recorded');
  });

  test('each text is filled in the alignment, font and colour set for it, across saves and restores and frames', () => {
    // As the warp's title band records it: a glowing title inside a save, the
    // line under it after the restore, then a caption in the outer font again.
    const [words, bytes] = drawList([
      ['Font', 0], ['FillStyle', 2], ['TextAlign', 2], ['FillText', 5, 0, 0, NaN],
      ['Save'], ['Font', 1], ['FillStyle', 3], ['TextAlign', 1], ['FillText', 6, 0, 0, NaN], ['Restore'],
      ['Font', 1], ['FillStyle', 4], ['TextAlign', 1], ['FillText', 7, 0, 0, NaN],
      ['Save'], ['Font', 0], ['TextAlign', 0], ['Restore'],
      ['Font', 0], ['FillStyle', 2], ['TextAlign', 2], ['FillText', 5, 0, 0, NaN],
    ], ['11px monospace', 'bold 40px monospace', '#a1f9b4', '#bdfff0', '#84d7d1',
      'ALT 0.0 m', 'WARP TO NEPTUNE', 'SECTOR 12 / 1000   •   ARRIVAL']);
    const expected = [
      ['ALT 0.0 m', 'right', '11px monospace', '#a1f9b4'],
      ['WARP TO NEPTUNE', 'center', 'bold 40px monospace', '#bdfff0'],
      ['SECTOR 12 / 1000   •   ARRIVAL', 'center', 'bold 40px monospace', '#84d7d1'],
      ['ALT 0.0 m', 'right', '11px monospace', '#a1f9b4'],
    ];
    const { ctx, texts } = statefulContext();
    canvas.replay(ctx, words, bytes);
    canvas.replay(ctx, words, bytes);  // the next frame starts from what this one left
    assert.deepEqual(JSON.parse(JSON.stringify(texts)), [...expected, ...expected]);
  });

  test('a canvas keeps its decoded strings while their bytes stay the same, even when the buffer is reused', () => {
    const stringsOf = canvas.createStringCache();
    const bytes = new TextEncoder().encode('#112233\0A\0');
    const first = stringsOf('c', bytes);
    assert.deepEqual([...first], ['#112233', 'A']);
    assert.equal(stringsOf('c', bytes.slice()), first, 'the same bytes reuse the table');
    assert.notEqual(stringsOf('radar', bytes), first, 'each canvas keeps its own');
    bytes[8] = 'B'.charCodeAt(0);  // the core rewrites its buffer in place
    assert.deepEqual([...stringsOf('c', bytes)], ['#112233', 'B']);
  });

  test('replay stops at an unknown opcode and never leaves saved states behind', () => {
    const [head] = drawList([['Save'], ['Save'], ['Restore'], ['Translate', 1, 2]], []);
    const words = new Float32Array([...head, 250, canvas.OPS.indexOf('Save')]);
    const { ctx, log } = recordingContext();
    assert.equal(canvas.replay(ctx, words, new Uint8Array(0)), 4);
    assert.deepEqual(log.map((e) => e[0]), ['save', 'save', 'restore', 'translate', 'restore']);
  });
});

describe('core import glue', () => {
  // Runs each import of core_imports.js over a small fake heap, as the compiled
  // module would, with Module.host as given.
  function loadImports(host) {
    const library = {};
    vm.runInNewContext(read('page/host/core_imports.js'), {
      mergeInto: (lib, obj) => Object.assign(lib, obj),
      LibraryManager: { library },
    });
    const heap = new ArrayBuffer(4096);
    const env = {
      Module: { host },
      HEAPU8: new Uint8Array(heap),
      HEAPF32: new Float32Array(heap),
      HEAPF64: new Float64Array(heap),
      lengthBytesUTF8: (s) => Buffer.byteLength(s),
      stringToUTF8: (s, at, max) => {
        const b = Buffer.from(s).subarray(0, max - 1);
        env.HEAPU8.set(b, at);
        env.HEAPU8[at + b.length] = 0;
      },
      UTF8ToString: (at) => {
        let end = at;
        while (env.HEAPU8[end]) end++;
        return Buffer.from(env.HEAPU8.subarray(at, end)).toString('utf8');
      },
    };
    const ctx = vm.createContext(env);
    for (const [name, fn] of Object.entries(library)) {
      if (typeof fn === 'function') env[name.replace(/^\$/, '')] = vm.runInContext(`(${fn})`, ctx);
    }
    const put = (at, s) => { env.stringToUTF8(s, at, 1000); return at; };
    return { env, put };
  }

  test('stored strings come back with the length they need, written only when they fit', () => {
    const values = { name: 'ÉCHO', empty: '' };
    const { env, put } = loadImports({
      storageGet: (key) => { if (key === 'broken') throw new Error('denied'); return values[key] ?? null; },
    });
    const cases = [
      // [key, capacity, returned, text in buffer (null: untouched)]
      ['name', 6, 5, 'ÉCHO'],
      ['name', 5, 5, null],
      ['empty', 1, 0, ''],
      ['nothing', 64, -1, null],
      ['broken', 64, -1, null],
    ];
    for (const [key, cap, returned, text] of cases) {
      const buf = 512;
      env.HEAPU8.fill(0x7e, buf, buf + 64);
      const got = env.js_storageRead(put(16, key), buf, cap);
      assert.equal(got, returned, `storageRead(${key}, ${cap})`);
      if (text === null) assert.equal(env.HEAPU8[buf], 0x7e, `storageRead(${key}, ${cap}) wrote into a short buffer`);
      else assert.equal(env.UTF8ToString(buf), text);
    }
  });

  test('canvas calls pass views of exactly the words and string bytes given', () => {
    let seen;
    const { env, put } = loadImports({
      drawCanvas: (id, words, strings) => { seen = { id, words: [...words], strings: [...strings] }; },
      elementSize: () => [640.5, 360.25],
    });
    env.HEAPF32.set([1, 2.5, 3, 99], 256 / 4);
    env.HEAPU8.set([65, 0, 66, 0, 0xee], 1024);
    env.js_drawCanvas(put(16, 'logo'), 256, 3, 1024, 4);
    assert.deepEqual(seen, { id: 'logo', words: [1, 2.5, 3], strings: [65, 0, 66, 0] });
    env.js_elementSize(put(16, 'c'), 2048, 3072);
    assert.deepEqual([env.HEAPF64[256], env.HEAPF64[384]], [640.5, 360.25]);
  });
});

describe('host call agreement', () => {
  const header = read('page/base/host_calls.h');
  const imports = read('page/host/core_imports.js');
  const scripts = readHostScripts();
  // Replaces text in one host script, insisting it was there.
  const plantInScript = (name, from, to) => scripts.map((s) => {
    if (s.name !== name) return s;
    assert.ok(s.text.includes(from), `${name} holds ${from}`);
    return { name, text: s.text.replace(from, to) };
  });
  const plant = (text, from, to) => {
    assert.ok(text.includes(from), `planted text ${from} found`);
    return text.replace(from, to);
  };

  test('the C++ list, the import table and the adapters agree', () => {
    assert.deepEqual(checkHostCalls(header, imports, scripts), []);
  });

  test('each kind of drift is reported by name', () => {
    const cases = [
      // [what drifted, header, imports, scripts, a problem matching]
      ['a call the imports lack', header + '\nHOST_CALL(vibrate, void, (int ms), (ms))\n', imports, scripts,
        /no js_vibrate/],
      ['a parameter count', plant(header, '(const char* id, const char* className, bool on), (id, className, on)',
        '(const char* id, const char* className), (id, className)'), imports, scripts, /js_setClass takes 3 .* declares 2/],
      ['an import the list lacks', header, plant(imports, 'js_focus:', 'js_focusElement:'), scripts,
        /js_focusElement is not in host_calls\.h/],
      ['an adapter method the imports call', header, plant(imports, 'Module.host.setText(', 'Module.host.setTextContent('),
        scripts, /Module\.host\.setTextContent/],
      ['an adapter that lost a method', header, imports,
        plantInScript('host/dom.js', 'focus(id) {', 'focusElement(id) {'), /Module\.host\.focus\b/],
      ['an adapter main.js no longer assembles', header, imports,
        plantInScript('host/main.js', 'ns.storage.createStorageAdapter(root),', ''), /Module\.host\.storageGet/],
    ];
    for (const [what, h, i, s, problem] of cases) {
      const problems = checkHostCalls(h, i, s);
      assert.ok(problems.some((p) => problem.test(p)), `${what}: ${JSON.stringify(problems)}`);
    }
  });
});

describe('event details', () => {
  test('key names are lower case with one name for the space bar', () => {
    const cases = [
      [{ key: 'ArrowUp', code: 'ArrowUp' }, 'arrowup'],
      [{ key: 'Q', code: 'KeyQ' }, 'q'],
      [{ key: ' ', code: 'Space' }, ' '],
      [{ key: 'Spacebar', code: '' }, ' '],
      [{ key: 'Escape', code: 'Escape' }, 'escape'],
    ];
    for (const [event, name] of cases) assert.equal(dom.keyName(event), name, JSON.stringify(event));
  });

  test('input and change events carry their target\'s value, other events none', () => {
    const cases = [
      [{ target: { value: '250' } }, 'input', '250'],
      [{ target: { value: 'MARS' } }, 'change', 'MARS'],
      [{ target: { value: 42 } }, 'input', '42'],
      [{ target: { value: null } }, 'input', ''],
      [{ target: { textContent: 'x' } }, 'input', ''],
      [{ target: null }, 'change', ''],
      [{ target: { value: '250' } }, 'keydown', ''],
      [{ target: { value: '250' } }, 'click', ''],
      [{ target: { value: 'é'.repeat(5000) } }, 'input', 'é'.repeat(1024)],
    ];
    for (const [event, type, value] of cases) {
      assert.equal(dom.eventValue(event, type), value, `${type} ${JSON.stringify(event).slice(0, 60)}`);
    }
  });

  test('flags carry modifiers, repeat, page visibility and pointer details in their bits', () => {
    const visible = { hidden: false };
    const cases = [
      [{ repeat: true, shiftKey: true }, visible, 1 | 2],
      [{ ctrlKey: true, altKey: true, metaKey: true }, { hidden: true }, 4 | 8 | 16 | 32],
      [{ pointerId: 1, pointerType: 'mouse', button: 2 }, visible, (0 << 7) | (3 << 9) | (1 << 13)],
      [{ pointerId: 7, pointerType: 'touch', button: 0 }, visible, (2 << 7) | (1 << 9) | (7 << 13)],
      [{ pointerId: 3, pointerType: 'pen', button: -1 }, visible, (1 << 7) | (3 << 13)],
      [{ target: { tagName: 'INPUT' } }, visible, 64],
      [{ target: { tagName: 'BUTTON' }, repeat: true }, visible, 1],
    ];
    for (const [event, doc, flags] of cases) assert.equal(dom.eventFlags(event, doc), flags, JSON.stringify(event));
  });
});

describe('frame loop', () => {
  test('a failing frame still requests the next one and is reported once until frames run again', () => {
    const queue = [];
    const reports = [];
    let failNow = false;
    let ran = 0;
    const l = loop.createFrameLoop((f) => queue.push(f), () => {
      ran++;
      if (failNow) throw new Error('boom');
    }, (message, err) => reports.push([message, err && err.message]));
    const step = () => queue.shift()(0);

    l.start();
    step();
    failNow = true;
    step(); step(); step();
    assert.equal(reports.length, 1);
    assert.deepEqual(reports[0], ['a frame failed; the game keeps running', 'boom']);
    failNow = false;
    step();
    assert.equal(reports.length, 2);
    assert.match(reports[1][0], /run again after 3 failed/);
    assert.equal(reports[1][1], undefined);
    assert.equal(ran, 5);
    assert.equal(queue.length, 1, 'exactly one frame is always pending');
    assert.equal(l.failures(), 3);
  });
});

describe('gamepad adapter', () => {
  // A window whose pad list the test fills, counting how often it is read.
  function padWindow(pads = []) {
    const listeners = {};
    const win = {
      asked: 0,
      pads,
      navigator: { getGamepads: () => { win.asked++; return win.pads; } },
      addEventListener: (type, fn) => { listeners[type] = fn; },
      fire: (type) => listeners[type](),
    };
    return win;
  }
  const pad = { connected: true, mapping: 'standard', axes: [0.5, -2, 0, 0], buttons: [{ pressed: true, value: 0 }] };
  const values = () => new Float32Array(gamepad.AXES + gamepad.BUTTONS);

  test('the pads are asked for only while the browser has announced one', () => {
    const win = padWindow();
    const adapter = gamepad.createGamepadAdapter(win);
    const asked = win.asked;
    assert.equal(adapter.readGamepad(values()), 0);
    assert.equal(win.asked, asked, 'no pad announced: the frame does not ask');
    win.pads = [null, pad];
    win.fire('gamepadconnected');
    const read = values();
    assert.equal(adapter.readGamepad(read), gamepad.AXES + gamepad.BUTTONS);
    assert.deepEqual([...read.slice(0, 5)], [0.5, -1, 0, 0, 1]);
    win.pads = [];
    win.fire('gamepaddisconnected');
    const before = win.asked;
    assert.equal(adapter.readGamepad(values()), 0);
    assert.equal(win.asked, before);
  });

  test('a pad already visible when the page starts is read without an announcement', () => {
    const win = padWindow([pad]);
    const adapter = gamepad.createGamepadAdapter(win);
    assert.equal(adapter.readGamepad(values()), gamepad.AXES + gamepad.BUTTONS);
    win.pads = [];
    assert.equal(adapter.readGamepad(values()), 0);
    const after = win.asked;
    adapter.readGamepad(values());
    assert.equal(win.asked, after, 'once it is gone, frames stop asking');
  });
});

describe('dom, storage and platform adapters', () => {
  // A document of plain objects: enough for building table rows, with no way
  // to parse markup at all, so only text can end up in a cell.
  function tinyDocument() {
    const make = (tagName) => ({
      tagName, children: [], textContent: '', colSpan: 1,
      appendChild(child) { this.children.push(child); },
      replaceChildren(...kids) { this.children = kids; },
    });
    const body = make('TBODY');
    return { body, doc: { getElementById: (id) => (id === 'rows' ? body : null), createElement: make } };
  }
  const cells = (list) => new TextEncoder().encode(list.map((c) => `${c}\0`).join(''));

  test('table rows are made of text cells, and a short last row spans the rest', () => {
    const { body, doc } = tinyDocument();
    const adapter = dom.createDomAdapter(doc);
    adapter.setRows('rows', cells(['1', '<img src=x onerror=alert(1)>', 'Unknown', '2', 'ZULU']), 3);
    const seen = body.children.map((tr) => tr.children.map((td) => [td.textContent, td.colSpan]));
    assert.deepEqual(seen, [
      [['1', 1], ['<img src=x onerror=alert(1)>', 1], ['Unknown', 1]],
      [['2', 1], ['ZULU', 2]],
    ]);
    adapter.setRows('rows', cells(['No saved scores']), 6);
    assert.deepEqual(body.children.map((tr) => tr.children.map((td) => [td.textContent, td.colSpan])),
      [[['No saved scores', 6]]]);
    adapter.setRows('rows', cells([]), 6);
    assert.equal(body.children.length, 0);
    adapter.setRows('missing', cells(['x']), 1);  // an absent element is a no-op
  });

  test('a cell marked as a button becomes a button named by the body and its row', () => {
    const { body, doc } = tinyDocument();
    dom.createDomAdapter(doc).setRows('rows', cells(['1', '', '2', '\u0001▶']), 2);
    const second = body.children[1].children[1];
    assert.equal(body.children[0].children[1].children.length, 0);
    assert.equal(second.textContent, '');
    assert.equal(second.children.length, 1);
    const button = second.children[0];
    assert.deepEqual([button.tagName, button.id, button.type, button.textContent], ['button', 'rows-1', 'button', '▶']);
  });

  test('an empty storage write removes the key', () => {
    const kept = { a: '1' };
    const adapter = storage.createStorageAdapter({ localStorage: {
      setItem: (k, v) => { kept[k] = v; }, removeItem: (k) => { delete kept[k]; } } });
    assert.equal(adapter.storageSet('a', ''), true);
    assert.deepEqual(kept, {});
  });

  test('a storage write answers whether it was kept', () => {
    const kept = {};
    const working = storage.createStorageAdapter({ localStorage: { setItem: (k, v) => { kept[k] = v; } } });
    assert.equal(working.storageSet('a', '1'), true);
    assert.deepEqual(kept, { a: '1' });
    const full = storage.createStorageAdapter({ localStorage: { setItem() { throw new Error('QuotaExceededError'); } } });
    assert.equal(full.storageSet('a', '1'), false);
    const denied = storage.createStorageAdapter({ get localStorage() { throw new Error('SecurityError'); } });
    assert.equal(denied.storageSet('a', '1'), false);
  });

  test('region names come from the display-name service and fall back to none', () => {
    class DisplayNames {
      of(code) { if (code === 'XX') throw new RangeError('bad'); return code === 'DE' ? 'Germany' : code; }
    }
    const withService = platform.createPlatformAdapter({ Intl: { DisplayNames }, navigator: { onLine: false } });
    assert.equal(withService.regionName('DE'), 'Germany');
    assert.equal(withService.regionName('XX'), null);
    assert.equal(withService.browserOnline(), false);
    const without = platform.createPlatformAdapter({ Intl: {}, navigator: {} });
    assert.equal(without.regionName('DE'), null);
    assert.equal(without.browserOnline(), true, 'a browser that does not say counts as online');
  });
});

describe('fullscreen adapter', () => {
  test('Escape is locked and released through the keyboard lock, where the browser has one', async () => {
    const calls = [];
    let refuse = false;
    const keyboard = {
      lock(keys) { calls.push(['lock', keys]); return refuse ? Promise.reject(new Error('NotAllowed')) : Promise.resolve(); },
      unlock() { calls.push(['unlock']); },
    };
    const adapter = fullscreen.createFullscreenAdapter({}, { keyboard });
    assert.equal(adapter.lockEscapeKey(true), true);
    assert.equal(adapter.lockEscapeKey(false), true);
    // (The key list is made inside the script's own realm: compare it as text.)
    assert.equal(JSON.stringify(calls), JSON.stringify([['lock', ['Escape']], ['unlock']]));
    // A refusal (outside fullscreen, or by policy) is swallowed, not left unhandled.
    refuse = true;
    assert.equal(adapter.lockEscapeKey(true), true);
    await new Promise((r) => setImmediate(r));
    const throwing = fullscreen.createFullscreenAdapter({}, { keyboard: { lock() { throw new Error('SecurityError'); } } });
    assert.equal(throwing.lockEscapeKey(true), false);
    for (const nav of [{}, undefined, { keyboard: {} }])
      assert.equal(fullscreen.createFullscreenAdapter({}, nav).lockEscapeKey(true), false);
  });
});

describe('bundle safety', () => {
  test('the external-reference scan accepts data URLs and rejects anything else', () => {
    const cases = [
      ['<link rel="icon" href="data:,">', 0],
      ['<img src="data:image/png;base64,AAAA">', 0],
      ['<script>var s = "<a href=\'http://x\'>";</script>', 0],
      ['<link rel="stylesheet" href="style.css">', 1],
      ['<script src="host/main.js"></script>', 1],
      ['<img src=//cdn.example/x.png>', 1],
      ['<style>body { background: url(bg.png) }</style>', 1],
      ['<style>@import "more.css"; b { background: url("data:image/png;base64,A") }</style>', 1],
      ['<div style="background:url(\'x.svg\')"></div>', 1],
    ];
    for (const [html, problems] of cases) {
      assert.equal(findExternalReferences(html).length, problems, html);
    }
  });
  test('the core module rides in the script as base64 of the very bytes, and only a module does', () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'core-wasm-'));
    const core = path.join(dir, 'core.js');
    assert.throws(() => coreWasmScript(core), /core module not found/);
    fs.writeFileSync(path.join(dir, 'core.wasm'), 'not a module');
    assert.throws(() => coreWasmScript(core), /is not a WebAssembly module/);
    fs.writeFileSync(path.join(dir, 'core.wasm'), ANSWER_MODULE);
    const sandbox = { window: {} };
    vm.runInNewContext(coreWasmScript(core), sandbox);
    assert.deepEqual(Buffer.from(sandbox.window.gameHost.coreWasmBase64, 'base64'), Buffer.from(ANSWER_MODULE));
    fs.rmSync(dir, { recursive: true });
  });
});

describe('core module start', () => {
  test('the inline module is running before the hook returns; without one the core loads its own', () => {
    assert.equal(wasm.inlineInstantiator(undefined, () => {}), undefined);
    assert.equal(wasm.inlineInstantiator('', () => {}), undefined);
    const received = [];
    const hook = wasm.inlineInstantiator(Buffer.from(ANSWER_MODULE).toString('base64'), assert.fail);
    const exports = hook({}, (instance, module) => received.push({ instance, module }));
    assert.equal(received.length, 1);
    assert.equal(received[0].instance.exports.answer(), 42);
    assert.equal(exports, received[0].instance.exports);
  });

  test('a module that does not compile is reported, not thrown, and never received', { timeout: 10000 }, async () => {
    const broken = Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x02, 0x00, 0x00, 0x00]).toString('base64');
    const failures = [];
    const received = [];
    let reported;
    const failed = new Promise((resolve) => { reported = resolve; });
    const hook = wasm.inlineInstantiator(broken, (err) => { failures.push(err); reported(); });
    assert.deepEqual(Object.keys(hook({}, () => received.push(1))), []);  // nothing to export yet
    // The asynchronous compile's rejection arrives when the engine gets to it.
    await failed;
    await new Promise((resolve) => setTimeout(resolve, 20));
    assert.equal(failures.length, 1);
    assert.ok(failures[0] instanceof WebAssembly.CompileError);
    assert.equal(received.length, 0);
  });
});

describe('a watched run\'s view', () => {
  test('a list drawn for another size is scaled to fit and centred', () => {
    assert.deepEqual({ ...canvas.fitInto(1280, 720, 800, 600) }, { k: 0.625, x: 0, y: 75 });
    assert.deepEqual({ ...canvas.fitInto(800, 600, 1920, 1080) }, { k: 1.8, x: 240, y: 0 });
    assert.deepEqual({ ...canvas.fitInto(0, 600, 800, 600) }, { k: 1, x: 0, y: 0 });
  });
});
