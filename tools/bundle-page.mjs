#!/usr/bin/env node
// Bundles the page into one self-contained file: page/index.html with its style
// sheet inlined and every script (the compiled core first, then the host)
// merged into one inline script. Writes build/game.html, the page players get
// (core build/wasm/core.js), and build/game-test.html, the same page and core
// with the probe's calls that change play linked in (build/wasm/core-test.js),
// which the browser tests drive.
//
// Usage (from the repository root): node tools/bundle-page.mjs
//   or, for one page: node tools/bundle-page.mjs [--core path/to/core.js] --out path
// The core's module (core.wasm beside core.js) rides along as base64 text in
// the script, ahead of the core, for the host to compile at once.
// The voice clips (page/audio/voices/*.wav) ride along as base64 lines in the
// plain-text element marked data-bundle="voice-clips", last in the page.
// Fails loudly when a referenced file is missing, when anything external would
// remain in the page, when the host's draw opcodes or audio commands disagree
// with the core's, when a clip is missing or not in the page's WAV format, or
// when the host calls of page/base/host_calls.h, the imports in
// page/host/core_imports.js and the host adapters disagree.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const PAGE_DIR = path.join(ROOT, 'page');

class BundleError extends Error {}

function readOrFail(file, what) {
  if (!fs.existsSync(file)) throw new BundleError(`${what} not found: ${path.relative(ROOT, file)}`);
  return fs.readFileSync(file, 'utf8');
}

// --- draw opcode agreement ----------------------------------------------------

// Enum names of DrawOp in declaration order, from the C++ header.
export function parseDrawOps(headerText) {
  const m = /enum\s+class\s+DrawOp\b[^{]*\{([\s\S]*?)\};/.exec(headerText);
  if (!m) throw new BundleError('DrawOp enum not found in draw_list.h');
  const body = m[1].replace(/\/\/[^\n]*/g, '').replace(/\/\*[\s\S]*?\*\//g, '');
  const names = body.split(',').map((s) => s.trim()).filter(Boolean);
  if (names.some((n) => n.includes('='))) throw new BundleError('DrawOp values must follow declaration order');
  if (names[names.length - 1] === 'Count') names.pop();
  return names;
}

// Argument counts per opcode name from argCount's switch in draw_list.cpp.
export function parseArgCounts(sourceText) {
  const m = /int\s+argCount\s*\(\s*DrawOp\s+\w+\s*\)\s*\{([\s\S]*?)\n\}/.exec(sourceText);
  if (!m) throw new BundleError('argCount not found in draw_list.cpp');
  const counts = {};
  let pending = [];
  for (const token of m[1].matchAll(/case\s+DrawOp::(\w+)\s*:|return\s+(\d+)\s*;|break\s*;/g)) {
    if (token[1]) pending.push(token[1]);
    else if (token[2] !== undefined) {
      for (const name of pending) counts[name] = Number(token[2]);
      pending = [];
    } else pending = [];
  }
  return counts;
}

// The host's opcode list and the words each handler consumes, read by running
// canvas.js against a context that records nothing.
export function hostDrawOps(canvasJsText) {
  const sandbox = { TextDecoder, console };
  sandbox.globalThis = sandbox;
  vm.runInNewContext(canvasJsText, sandbox, { filename: 'canvas.js' });
  return sandbox.gameHost.canvas;
}

export function checkDrawOps(headerText, sourceText, canvasJsText) {
  const cppNames = parseDrawOps(headerText);
  const cppArgs = parseArgCounts(sourceText);
  const host = hostDrawOps(canvasJsText);
  const problems = [];
  const jsNames = Array.from(host.OPS);
  if (jsNames.join(',') !== cppNames.join(',')) {
    problems.push(`opcode lists differ:\n  core: ${cppNames.join(' ')}\n  host: ${jsNames.join(' ')}`);
    return problems;
  }
  // Replay each opcode with arguments that are themselves invalid opcodes, then a
  // Save: only a handler that steps over exactly the core's argument count lands
  // on the Save and runs two commands.
  const ctx = new Proxy({}, {
    get: (_, prop) => (prop === 'createLinearGradient' || prop === 'createRadialGradient'
      ? () => ({ addColorStop() {} }) : () => {}),
    set: () => true,
  });
  const INVALID = 250;
  const save = cppNames.indexOf('Save');
  cppNames.forEach((name, op) => {
    const n = cppArgs[name];
    if (n === undefined) { problems.push(`argCount has no case for ${name}`); return; }
    // LineDash's one fixed word is its dash count; give it one (invalid) dash.
    const args = name === 'LineDash' ? [1, INVALID] : new Array(n).fill(INVALID);
    const words = new Float32Array([op, ...args, save, INVALID]);
    const ran = host.replay(ctx, words, new Uint8Array(0));
    if (ran !== 2) problems.push(`host reads ${name} with a different argument count than the core's ${n}`);
  });
  return problems;
}

// --- audio command agreement ---------------------------------------------------

// AudioOp names in declaration order and the count audioArgCount gives each.
export function parseAudioOps(typesText, graphText) {
  const m = /enum\s+class\s+AudioOp\b[^{]*\{([\s\S]*?)\};/.exec(typesText);
  if (!m) throw new BundleError('AudioOp enum not found in audio_types.h');
  const body = m[1].replace(/\/\/[^\n]*/g, '').replace(/\/\*[\s\S]*?\*\//g, '');
  const names = body.split(',').map((x) => x.trim()).filter(Boolean);
  if (names.some((n) => n.includes('='))) throw new BundleError('AudioOp values must follow declaration order');
  if (names[names.length - 1] === 'Count') names.pop();
  const f = /int\s+audioArgCount\s*\(\s*AudioOp\s+\w+\s*\)\s*\{([\s\S]*?)\n\}/.exec(graphText);
  if (!f) throw new BundleError('audioArgCount not found in audio/graph.cpp');
  const counts = {};
  let pending = [];
  for (const token of f[1].matchAll(/case\s+AudioOp::(\w+)\s*:|return\s+(\d+)\s*;|break\s*;/g)) {
    if (token[1]) pending.push(token[1]);
    else if (token[2] !== undefined) {
      for (const name of pending) counts[name] = Number(token[2]);
      pending = [];
    } else pending = [];
  }
  return names.map((name) => [name, counts[name]]);
}

// The audio adapter's command table, read by running audio.js on its own.
export function hostAudioOps(audioJsText) {
  const sandbox = { console };
  sandbox.globalThis = sandbox;
  vm.runInNewContext(audioJsText, sandbox, { filename: 'audio.js' });
  return Array.from(sandbox.gameHost.audio.OPS, ([name, count]) => [name, count]);
}

export function checkAudioOps(typesText, graphText, audioJsText) {
  const core = parseAudioOps(typesText, graphText);
  const host = hostAudioOps(audioJsText);
  const text = (ops) => ops.map(([name, count]) => `${name}/${count}`).join(' ');
  const problems = [];
  for (const [name, count] of core) {
    if (count === undefined) problems.push(`audioArgCount has no case for ${name}`);
  }
  if (text(core) !== text(host)) problems.push(`audio commands differ:\n  core: ${text(core)}\n  host: ${text(host)}`);
  return problems;
}

// --- voice clips -----------------------------------------------------------------

const CLIP_DIR = path.join(PAGE_DIR, 'audio', 'voices');
// The element that holds the clips; the bundler writes its text.
const CLIP_MARK = /\bdata-bundle\s*=\s*["']voice-clips["']/i;

// The number of clips the core's catalogue holds.
export function clipCount(typesText) {
  const m = /VOICE_CLIP_COUNT\s*=\s*(\d+)/.exec(typesText);
  if (!m) throw new BundleError('VOICE_CLIP_COUNT not found in audio_types.h');
  return Number(m[1]);
}

// Problems (empty when none) with one clip: mono 16-bit PCM at 22050 Hz
// behind the plain 44-byte header.
export function clipProblems(name, bytes) {
  const b = Buffer.from(bytes);
  const problems = [];
  const expect = (ok, what) => { if (!ok) problems.push(`${name}: ${what}`); };
  if (b.length < 44) return [`${name}: shorter than a WAV header`];
  expect(b.toString('latin1', 0, 4) === 'RIFF' && b.toString('latin1', 8, 16) === 'WAVEfmt ', 'not a RIFF/WAVE file');
  expect(b.readUInt32LE(4) === b.length - 8, 'RIFF size does not match the file');
  expect(b.readUInt32LE(16) === 16 && b.readUInt16LE(20) === 1, 'not a plain PCM format chunk');
  expect(b.readUInt16LE(22) === 1, 'not mono');
  expect(b.readUInt32LE(24) === 22050 && b.readUInt32LE(28) === 44100, 'not 22050 samples per second');
  expect(b.readUInt16LE(32) === 2 && b.readUInt16LE(34) === 16, 'not 16 bits per sample');
  expect(b.toString('latin1', 36, 40) === 'data' && b.readUInt32LE(40) === b.length - 44,
    'the data chunk does not follow the 44-byte header to the end');
  return problems;
}

// The clips' text: the WAV files of CLIP_DIR in name order (each name starts
// with its two-digit catalogue index), one base64 line each.
export function clipLines(expectedCount) {
  if (!fs.existsSync(CLIP_DIR)) throw new BundleError(`voice clips not found: ${path.relative(ROOT, CLIP_DIR)}`);
  const names = fs.readdirSync(CLIP_DIR).filter((n) => n.endsWith('.wav')).sort();
  const problems = [];
  if (names.length !== expectedCount) problems.push(`${names.length} clips, the catalogue has ${expectedCount}`);
  const texts = names.map((name, i) => {
    if (Number.parseInt(name.slice(0, 2), 10) !== i) problems.push(`${name} is not clip ${i}`);
    const bytes = fs.readFileSync(path.join(CLIP_DIR, name));
    problems.push(...clipProblems(name, bytes));
    return bytes.toString('base64');
  });
  if (problems.length) throw new BundleError(`voice clips:\n  ${problems.join('\n  ')}`);
  return `${texts.join('\n')}\n`;
}

// --- host call agreement -------------------------------------------------------

const stripComments = (text) => text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\/\/[^\n]*/g, '');
const splitList = (list) => list.split(',').map((s) => s.trim()).filter(Boolean);

// The calls of page/base/host_calls.h in order: { name, params: [...], args: [...] }.
export function parseHostCalls(headerText) {
  const calls = [];
  const entry = /HOST_CALL\s*\(\s*(\w+)\s*,\s*([^,()]+?)\s*,\s*\(([^()]*)\)\s*,\s*\(([^()]*)\)\s*\)/g;
  for (const m of stripComments(headerText).matchAll(entry)) {
    calls.push({ name: m[1], result: m[2], params: splitList(m[3]), args: splitList(m[4]) });
  }
  if (calls.length === 0) throw new BundleError('no HOST_CALL entries found in host_calls.h');
  return calls;
}

// The import table of core_imports.js, as Emscripten's library merge would see it.
function importTable(coreImportsText) {
  const library = {};
  vm.runInNewContext(coreImportsText, {
    mergeInto: (lib, obj) => Object.assign(lib, obj),
    LibraryManager: { library },
  }, { filename: 'core_imports.js' });
  return library;
}

// The object main.js hands to createCore as Module.host, built by running the
// host scripts (in page order) against a window that has no page behind it.
function assembledHost(hostScripts) {
  const sandbox = {
    TextDecoder,
    console,
    document: { getElementById: () => null, addEventListener() {} },
    performance: { now: () => 0 },
    addEventListener() {},
    requestAnimationFrame() {},
  };
  let host;
  sandbox.createCore = (options) => {
    host = options && options.host;
    return { then() {} };  // the core never starts here
  };
  sandbox.window = sandbox;
  sandbox.globalThis = sandbox;
  const context = vm.createContext(sandbox);
  for (const { name, text } of hostScripts) vm.runInContext(text, context, { filename: name });
  return host;
}

// Problems (empty when none) between the C++ list of host calls, the import
// table that implements them and the adapters the imports forward to.
// hostScripts: [{ name, text }] of page/host/*.js in the order the page loads them.
export function checkHostCalls(headerText, coreImportsText, hostScripts) {
  const problems = [];
  const calls = parseHostCalls(headerText);
  for (const c of calls) {
    if (c.params.length !== c.args.length) {
      problems.push(`host_calls.h: ${c.name} has ${c.params.length} parameters but forwards ${c.args.length} arguments`);
    }
  }
  const listed = new Map(calls.map((c) => [`js_${c.name}`, c]));

  const imports = importTable(coreImportsText);
  for (const [jsName, c] of listed) {
    const fn = imports[jsName];
    if (typeof fn !== 'function') problems.push(`core_imports.js has no ${jsName} for host call ${c.name}`);
    else if (fn.length !== c.params.length) {
      problems.push(`core_imports.js: ${jsName} takes ${fn.length} parameters, host_calls.h declares ${c.params.length}`);
    }
  }
  for (const key of Object.keys(imports)) {
    if (key.startsWith('js_') && !key.includes('__') && !listed.has(key)) {
      problems.push(`core_imports.js: ${key} is not in host_calls.h`);
    }
  }

  let host;
  try {
    host = assembledHost(hostScripts);
  } catch (err) {
    problems.push(`the host scripts failed to load outside the page: ${err.message}`);
    return problems;
  }
  if (!host || typeof host !== 'object') {
    problems.push('main.js did not create the core with a host object');
    return problems;
  }
  const used = new Set(Array.from(stripComments(coreImportsText).matchAll(/Module\.host\.(\w+)/g), (m) => m[1]));
  for (const name of used) {
    if (typeof host[name] !== 'function') problems.push(`core_imports.js calls Module.host.${name}, which no adapter provides`);
  }
  return problems;
}

// The page's host scripts, in the order page/index.html loads them.
export function readHostScripts() {
  const html = readOrFail(path.join(PAGE_DIR, 'index.html'), 'page markup');
  return Array.from(html.matchAll(/<script\b[^>]*\bsrc\s*=\s*["']([^"']+)["']/gi), (m) => m[1])
    .filter((src) => /^(\.\/)?host\//.test(src))
    .map((src) => ({ name: src, text: readOrFail(path.join(PAGE_DIR, src), 'host script') }));
}

// --- the page's build settings ---------------------------------------------------

const SETTINGS_SCRIPT = path.join(PAGE_DIR, 'host', 'settings.js');

// The ranking service's address as the build was given it (VORLIXA_RANK_API):
// "" for none; else an https: URL, or http: to a loopback host, ending in
// "/vorlixa/api.php", with no user, query or fragment.
export function checkRankApi(value) {
  if (value === undefined || value === '') return '';
  const fail = (why) => { throw new BundleError(`VORLIXA_RANK_API ${JSON.stringify(value)} ${why}`); };
  if (/[\s\\?#@]/.test(value) || /[\u0000-\u001f\u007f]/.test(value)) fail('has characters a plain address has not');
  let url;
  try { url = new URL(value); } catch (e) { fail('is not a URL'); }
  const loopback = url.hostname === 'localhost' || url.hostname === '[::1]' ||
    /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(url.hostname);
  if (url.protocol !== 'https:' && !(url.protocol === 'http:' && loopback)) {
    fail('must be an https: URL (http: only to a loopback address)');
  }
  if (!url.pathname.endsWith('/vorlixa/api.php')) fail('must end in "/vorlixa/api.php"');
  if (url.href !== value) fail(`is not written as the browser writes it (${url.href})`);
  return value;
}

function settingsScript(rankApi) {
  const settings = JSON.stringify({ rankApi }).replace(/</g, '\\u003c');
  return `(function (root) {\n  'use strict';\n  const ns = root.gameHost || (root.gameHost = {});\n` +
    `  ns.settings = Object.freeze(${settings});\n})(window);\n`;
}

// --- the core's WebAssembly ------------------------------------------------------

// The core's module (core.wasm beside core.js) as base64 text for the host to
// compile at once (page/host/wasm.js), ahead of the core's own script.
export function coreWasmScript(coreJsFile) {
  const wasmFile = coreJsFile.replace(/\.js$/, '.wasm');
  if (!fs.existsSync(wasmFile)) throw new BundleError(`core module not found: ${path.relative(ROOT, wasmFile)}`);
  const bytes = fs.readFileSync(wasmFile);
  if (bytes.length < 8 || bytes.readUInt32LE(0) !== 0x6d736100) {
    throw new BundleError(`${path.relative(ROOT, wasmFile)} is not a WebAssembly module`);
  }
  return `(function (root) {\n  'use strict';\n  const ns = root.gameHost || (root.gameHost = {});\n` +
    `  ns.coreWasmBase64 = '${bytes.toString('base64')}';\n})(window);\n;\n`;
}

// --- external references ---------------------------------------------------------

const isData = (url) => /^\s*data:/i.test(url);

// Markup outside script and style elements, and the style sheets themselves, must
// refer to nothing but data: URLs. Returns a list of offending snippets.
export function findExternalReferences(html) {
  const found = [];
  const styles = [];
  const markup = html
    .replace(/<script\b[^>]*>[\s\S]*?<\/script\s*>/gi, (tag) => {
      const open = /^<script\b[^>]*>/i.exec(tag)[0];
      return open; // keep the opening tag so a src= is still seen
    })
    .replace(/<style\b[^>]*>([\s\S]*?)<\/style\s*>/gi, (_, css) => { styles.push(css); return '<style>'; });
  for (const m of markup.matchAll(/\s(src|href|srcset|poster|data|action|formaction|background)\s*=\s*("([^"]*)"|'([^']*)'|([^\s>]+))/gi)) {
    const value = m[3] ?? m[4] ?? m[5] ?? '';
    if (!isData(value)) found.push(m[0].trim());
  }
  for (const m of markup.matchAll(/\sstyle\s*=\s*("([^"]*)"|'([^']*)')/gi)) styles.push(m[2] ?? m[3] ?? '');
  for (const css of styles) {
    for (const m of css.matchAll(/url\(\s*(['"]?)([^'")]*)\1\s*\)/gi)) {
      if (!isData(m[2])) found.push(m[0]);
    }
    for (const m of css.matchAll(/@import\b[^;]*;?/gi)) found.push(m[0]);
  }
  return found;
}

// --- inlining ------------------------------------------------------------------------

// Keeps inlined text from closing its element early.
function safeScript(js) {
  return js.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
}

// The compiled cores: the page players get, and the test page's.
export const SHIPPED_CORE = path.join(ROOT, 'build', 'wasm', 'core.js');
export const TEST_CORE = path.join(ROOT, 'build', 'wasm', 'core-test.js');

const isCoreReference = (file) => path.basename(file) === 'core.js' && file.includes(`${path.sep}build${path.sep}`);

function resolveAsset(ref, coreOverride) {
  if (isData(ref) || /^[a-z][a-z0-9+.-]*:|^\/\//i.test(ref)) {
    throw new BundleError(`external reference in the page source: ${ref}`);
  }
  const file = path.resolve(PAGE_DIR, ref);
  if (coreOverride && isCoreReference(file)) return coreOverride;
  return file;
}

// The page as one HTML text. coreOverride: the compiled core to take in place
// of the one page/index.html names (build/wasm/core.js), e.g. TEST_CORE.
export function bundle({ coreOverride, rankApi = '' } = {}) {
  const source = readOrFail(path.join(PAGE_DIR, 'index.html'), 'page markup');

  let html = source.replace(/<link\b[^>]*\brel\s*=\s*["']?stylesheet["']?[^>]*>/gi, (tag) => {
    const href = /\bhref\s*=\s*["']([^"']+)["']/i.exec(tag);
    if (!href) throw new BundleError(`style sheet link without href: ${tag}`);
    const css = readOrFail(resolveAsset(href[1], coreOverride), 'style sheet');
    if (/<\/style/i.test(css)) throw new BundleError(`${href[1]} contains "</style"`);
    return `<style>\n${css}</style>`;
  });

  // All script elements with a src become one inline script where the first stood.
  const scripts = [];
  let first = true;
  html = html.replace(/(?:<!--(?:(?!-->)[\s\S])*-->\s*)?<script\b([^>]*)>\s*<\/script\s*>\s*/gi, (tag, attrs) => {
    if (CLIP_MARK.test(attrs)) {
      const lines = clipLines(clipCount(readOrFail(path.join(PAGE_DIR, 'game', 'audio_types.h'), 'audio types')));
      return `<script id="voiceClips" type="text/plain">\n${lines}</script>\n`;
    }
    const src = /\bsrc\s*=\s*["']([^"']+)["']/i.exec(attrs);
    if (!src) throw new BundleError(`inline script in the page source; put it in page/host: ${tag.trim()}`);
    const file = resolveAsset(src[1], coreOverride);
    const isCore = isCoreReference(path.resolve(PAGE_DIR, src[1]));
    let text;
    if (file === SETTINGS_SCRIPT) {
      text = settingsScript(checkRankApi(rankApi));
    } else if (isCore) {
      text = coreWasmScript(file) + readOrFail(file, 'script');
    } else {
      text = readOrFail(file, 'script');
    }
    scripts.push(text.replace(/\s*$/, '\n;\n'));
    if (!first) return '';
    first = false;
    return '\u0000SCRIPT\u0000\n';
  });
  if (scripts.length === 0) throw new BundleError('the page source has no scripts');
  const js = safeScript(scripts.join(''));
  html = html.replace('\u0000SCRIPT\u0000', () => `<script>\n${js}</script>`);

  const external = findExternalReferences(html);
  if (external.length) throw new BundleError(`external references remain:\n  ${external.join('\n  ')}`);

  const problems = checkDrawOps(
    readOrFail(path.join(PAGE_DIR, 'base', 'draw_list.h'), 'draw list header'),
    readOrFail(path.join(PAGE_DIR, 'base', 'draw_list.cpp'), 'draw list source'),
    readOrFail(path.join(PAGE_DIR, 'host', 'canvas.js'), 'canvas adapter'));
  if (problems.length) throw new BundleError(`draw opcodes out of step:\n  ${problems.join('\n  ')}`);

  const audioProblems = checkAudioOps(
    readOrFail(path.join(PAGE_DIR, 'game', 'audio_types.h'), 'audio types'),
    readOrFail(path.join(PAGE_DIR, 'audio', 'graph.cpp'), 'audio graph source'),
    readOrFail(path.join(PAGE_DIR, 'host', 'audio.js'), 'audio adapter'));
  if (audioProblems.length) throw new BundleError(`audio commands out of step:\n  ${audioProblems.join('\n  ')}`);

  const hostProblems = checkHostCalls(
    readOrFail(path.join(PAGE_DIR, 'base', 'host_calls.h'), 'host call list'),
    readOrFail(path.join(PAGE_DIR, 'host', 'core_imports.js'), 'core imports'),
    readHostScripts());
  if (hostProblems.length) throw new BundleError(`host calls out of step:\n  ${hostProblems.join('\n  ')}`);
  return html;
}

function main(argv) {
  const opt = (name) => {
    const k = argv.indexOf(name);
    return k >= 0 ? argv[k + 1] : undefined;
  };
  const core = opt('--core');
  const out = opt('--out');
  if (core && !out) {
    console.error('bundle-page: --core needs --out (build/game.html is the page players get)');
    process.exit(2);
  }
  const pages = out
    ? [{ core: core ? path.resolve(core) : SHIPPED_CORE, out: path.resolve(out) }]
    : [{ core: SHIPPED_CORE, out: path.join(ROOT, 'build', 'game.html') },
      { core: TEST_CORE, out: path.join(ROOT, 'build', 'game-test.html') }];
  try {
    for (const page of pages) {
      const html = bundle({ coreOverride: page.core, rankApi: process.env.VORLIXA_RANK_API || '' });
      fs.mkdirSync(path.dirname(page.out), { recursive: true });
      fs.writeFileSync(page.out, html);
      console.log(`bundle-page: wrote ${path.relative(process.cwd(), page.out)} (${Buffer.byteLength(html)} bytes)`);
    }
  } catch (err) {
    if (!(err instanceof BundleError)) throw err;
    console.error(`bundle-page: ${err.message}`);
    process.exit(1);
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) main(process.argv.slice(2));
