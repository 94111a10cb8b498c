// Sound: the audio adapter and the bundler's clip checks outside the browser;
// then in headless Chromium, the first gesture opens one running context and
// decodes every voice clip, the menu loop plays behind the menu, the mute
// switch shows on both buttons and silences new sounds, and a shot in play
// builds its graph of echoes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { describe, test } from 'node:test';

import { checkAudioOps, clipLines, clipProblems } from '../../tools/bundle-page.mjs';
import { ROOT } from './server.mjs';
import { sharedGame, sleep } from './harness.mjs';

const read = (rel) => fs.readFileSync(path.join(ROOT, rel), 'utf8');

function loadAudioHost() {
  const sandbox = {};
  sandbox.globalThis = sandbox;
  vm.runInNewContext(read('page/host/audio.js'), sandbox, { filename: 'audio.js' });
  return sandbox.gameHost.audio;
}
const audioHost = loadAudioHost();

// A stand-in for the browser's audio: nodes that keep their connections,
// parameters that keep their automation, a context whose resume may refuse.
function fakeAudioWindow({ panner = true, resume = 'runs' } = {}) {
  const made = [];
  const param = () => ({
    value: 0,
    events: [],
    setValueAtTime(v, t) { this.events.push(['set', v, t]); },
    linearRampToValueAtTime(v, t) { this.events.push(['linear', v, t]); },
    exponentialRampToValueAtTime(v, t) {
      if (!(v > 0)) throw new RangeError('an exponential ramp needs a positive value');
      this.events.push(['exp', v, t]);
    },
    setTargetAtTime(v, t, c) { this.events.push(['target', v, t, c]); },
  });
  const node = (kind, params, extra = {}) => {
    const n = { kind, outputs: [], disconnected: false, ...extra };
    for (const p of params) n[p] = param();
    n.connect = (to) => { n.outputs.push(to); };
    n.disconnect = () => { n.outputs = []; n.disconnected = true; };
    made.push(n);
    return n;
  };
  const source = (kind, params) => node(kind, params, {
    start(...args) { this.started = args; },
    stop(t) { this.stopped = t; },
  });
  const plays = [];
  const win = {
    atob: (t) => Buffer.from(t, 'base64').toString('latin1'),
    Audio: function Audio(src) { this.src = src; this.volume = 1; this.play = () => { plays.push(this); return Promise.reject(new Error('refused')); }; },
    AudioContext: function AudioContext() {
      const ctx = {
        state: 'suspended', sampleRate: 44100, currentTime: 2.5, destination: { kind: 'destination' },
        resume() {
          if (resume === 'refuses') return Promise.reject(new Error('not allowed'));
          ctx.state = 'running';
          return Promise.resolve();
        },
        createOscillator: () => source('oscillator', ['frequency']),
        createGain: () => node('gain', ['gain']),
        createBiquadFilter: () => node('filter', ['frequency', 'Q']),
        createDynamicsCompressor: () => node('compressor', ['threshold', 'knee', 'ratio', 'attack', 'release']),
        createDelay: (max) => node('delay', ['delayTime'], { max }),
        createBufferSource: () => source('bufferSource', []),
        createBuffer: (channels, length, rate) => {
          const data = new Float32Array(length);
          return { channels, length, rate, getChannelData: () => data };
        },
        decodeAudioData: (bytes, ok, fail) => {
          const text = Buffer.from(bytes).toString('latin1');
          if (text.startsWith('RIFF')) ok({ decoded: text, getChannelData: () => new Float32Array(1) });
          else fail(new Error('not audio'));
        },
      };
      if (panner) ctx.createStereoPanner = () => node('panner', ['pan']);
      win.contexts.push(ctx);
      return ctx;
    },
    contexts: [],
  };
  return { win, made, plays };
}

// Words for the adapter from [name, ...numbers] commands.
function commands(list) {
  const words = [];
  for (const [name, ...args] of list) {
    const op = audioHost.OPS.findIndex(([n]) => n === name);
    assert.ok(op >= 0, `unknown command ${name}`);
    assert.equal(args.length, audioHost.OPS[op][1], `${name} takes ${audioHost.OPS[op][1]} numbers`);
    words.push(op, ...args);
  }
  return new Float64Array(words);
}

describe('audio adapter', () => {
  test('its commands match the core\'s, and a drifted list is caught', () => {
    const types = read('page/game/audio_types.h');
    const graph = read('page/audio/graph.cpp');
    const host = read('page/host/audio.js');
    assert.deepEqual(checkAudioOps(types, graph, host), []);
    const swapped = types.replace('  Start,', '  Stop_,').replace('  Stop,', '  Start,').replace('  Stop_,', '  Stop,');
    assert.notDeepEqual(checkAudioOps(swapped, graph, host), []);
    assert.notDeepEqual(checkAudioOps(types, graph.replace('case AudioOp::TargetAt:\n      return 5;',
      'case AudioOp::TargetAt:\n      return 4;'), host), []);
  });

  test('opens one context, resumes it, and reports its clock; a refused resume is ignored', () => {
    for (const resume of ['runs', 'refuses']) {
      const { win } = fakeAudioWindow({ resume });
      const a = audioHost.createAudioAdapter(win);
      assert.deepEqual([...a.audioClock()], [0, 0]);
      assert.equal(a.audioOpen(), 44100);
      assert.equal(a.audioOpen(), 44100);
      assert.equal(win.contexts.length, 1);
      assert.deepEqual([...a.audioClock()], [resume === 'runs' ? 2 : 1, 2.5]);
    }
    const none = audioHost.createAudioAdapter({});
    assert.equal(none.audioOpen(), 0);
    assert.equal(none.audioCommands(commands([['Gain', 1, 0.5]])), 0);
  });

  test('builds nodes under their handles, wires and automates them, and lets them go', () => {
    const { win, made } = fakeAudioWindow();
    const a = audioHost.createAudioAdapter(win);
    a.audioOpen();
    a.audioBuffer(9, new Float32Array([0.5, -0.5, 0.25]));
    const ran = a.audioCommands(commands([
      ['Oscillator', 1, 2, 440], ['Gain', 2, 0.3], ['Filter', 3, 1, 900, 0.7], ['Delay', 4, 2.5, 0.29],
      ['Panner', 5, -0.72], ['BufferSource', 6, 9, 1], ['Compressor', 7, -16, 20, 5, 0.003, 0.22],
      ['Connect', 1, 2], ['Connect', 2, 3], ['Connect', 3, 4], ['Connect', 4, 5], ['Connect', 5, 0],
      ['SetAt', 2, 0, 0.0001, 3], ['ExponentialTo', 2, 0, 0.5, 3.006], ['TargetAt', 3, 1, 300, 3, 0.13],
      ['LinearTo', 5, 3, 0.2, 4], ['Start', 1, 3], ['Stop', 1, 3.4], ['StartFor', 6, 3, 0.12],
    ]));
    assert.equal(ran, 19);
    const [osc, gain, filter, delay, pan, src, comp] = made;
    assert.equal(osc.type, 'sawtooth');
    assert.equal(osc.frequency.value, 440);
    assert.equal(filter.type, 'bandpass');
    assert.deepEqual([filter.frequency.value, filter.Q.value], [900, 0.7]);
    assert.deepEqual([delay.max, delay.delayTime.value], [2.5, 0.29]);
    assert.equal(pan.pan.value, -0.72);
    assert.equal(src.loop, true);
    assert.deepEqual(Array.from(src.buffer.getChannelData(0)), [0.5, -0.5, 0.25]);
    assert.deepEqual([comp.threshold.value, comp.knee.value, comp.ratio.value], [-16, 20, 5]);
    assert.deepEqual(osc.outputs, [gain]);
    assert.equal(pan.outputs[0].kind, 'destination');
    assert.deepEqual(gain.gain.events, [['set', 0.0001, 3], ['exp', 0.5, 3.006]]);
    assert.deepEqual(filter.frequency.events, [['target', 300, 3, 0.13]]);
    assert.deepEqual(pan.pan.events, [['linear', 0.2, 4]]);
    assert.deepEqual([osc.started, osc.stopped], [[3], 3.4]);
    assert.deepEqual(src.started, [3, 0, 0.12]);

    a.audioCommands(commands([['Release', 1, 5]]));
    assert.ok([osc, gain, filter, delay, pan].every((n) => n.disconnected));
    assert.equal(comp.disconnected, false);
    assert.equal(a.audioStats().live, 3);  // the buffer, the source and the compressor
    // A released handle is gone: commands naming it do nothing.
    a.audioCommands(commands([['Start', 1, 9], ['Connect', 2, 7]]));
    assert.deepEqual(osc.started, [3]);
  });

  test('a failing command is skipped and the rest still run; no panner means a plain pass-through', () => {
    const { win, made } = fakeAudioWindow({ panner: false });
    const a = audioHost.createAudioAdapter(win);
    a.audioOpen();
    const ran = a.audioCommands(commands([
      ['Gain', 1, 1], ['ExponentialTo', 1, 0, 0, 3], ['Panner', 2, 0.5], ['Connect', 1, 2], ['Gain', 3, 0.2],
    ]));
    assert.equal(ran, 5);
    assert.equal(a.audioStats().failed, 1);
    assert.equal(made[1].kind, 'gain');
    assert.deepEqual(made[0].outputs, [made[1]]);
    assert.equal(made[2].gain.value, 0.2);
  });

  test('clips decode into their buffers; an undecoded clip plays through a media element', () => {
    const wav = Buffer.from('RIFF....WAVE').toString('base64');
    const notAudio = Buffer.from('nothing').toString('base64');
    const { win, plays } = fakeAudioWindow();
    const a = audioHost.createAudioAdapter(win, () => [wav, notAudio]);
    a.audioOpen();
    a.audioCommands(commands([['DecodeClip', 20, 0], ['DecodeClip', 21, 1], ['DecodeClip', 22, 7]]));
    assert.equal(a.audioBufferReady(20), true);
    assert.equal(a.audioBufferReady(21), false);
    assert.equal(a.audioBufferReady(22), false);
    assert.deepEqual([a.audioStats().decoded, a.audioStats().decodeFailed], [1, 1]);
    a.audioCommands(commands([['PlayClip', 1, 0.7], ['PlayClip', 40, 0.7]]));
    assert.equal(plays.length, 1);  // no clip 40 in this page
    assert.equal(plays[0].src, `data:audio/wav;base64,${notAudio}`);
    assert.equal(plays[0].volume, 0.7);
  });
});

describe('voice clips in the bundle', () => {
  test('the page carries every clip, and a clip in another format is refused by name', () => {
    const lines = clipLines(41).split('\n').filter(Boolean);
    assert.equal(lines.length, 41);
    const first = Buffer.from(lines[0], 'base64');
    assert.deepEqual(clipProblems('00', first), []);
    assert.throws(() => clipLines(42), /41 clips, the catalogue has 42/);

    const variant = (edit) => { const b = Buffer.from(first); edit(b); return clipProblems('clip', b); };
    assert.match(variant((b) => b.writeUInt16LE(2, 22)).join(), /not mono/);
    assert.match(variant((b) => b.writeUInt32LE(44100, 24)).join(), /not 22050/);
    assert.match(variant((b) => b.writeUInt16LE(8, 34)).join(), /not 16 bits/);
    assert.match(variant((b) => b.write('LIST', 36, 'latin1')).join(), /data chunk/);
    assert.match(clipProblems('clip', first.subarray(0, first.length - 2)).join(), /RIFF size/);
  });
});

const open = sharedGame();

// The game with every audio context the page makes counted, and its errors recorded.
function openWithContexts() {
  return open({}, (context) =>
    context.addInitScript(() => {
      const Real = window.AudioContext;
      window.audioContexts = [];
      window.AudioContext = class extends Real {
        constructor(...args) {
          super(...args);
          window.audioContexts.push(this);
        }
      };
    }),
  );
}

const stats = (page) => page.evaluate(() => window.gameHost.audio.stats());
const created = (s, kind) => s.created[kind] || 0;
const sources = (s) => created(s, 'Oscillator') + created(s, 'BufferSource');

async function withGame(fn) {
  const game = await openWithContexts();
  try {
    await fn(game.page);
    assert.equal((await stats(game.page)).failed, 0, 'no audio command failed');
    assert.deepEqual(game.errors, [], 'the page reported errors');
  } finally {
    await game.context.close();
  }
}

// A trusted click on the menu card, away from its buttons.
const clickMenu = (page) => page.click('#menuNotice');

async function labels(page) {
  return {
    toggle: await page.textContent('#audioToggle'),
    pressed: await page.getAttribute('#audioToggle', 'aria-pressed'),
    menu: await page.textContent('#menuAudio'),
  };
}

describe('sound', () => {
  test('the first click creates one running audio context and every voice clip decodes', async () => {
    await withGame(async (page) => {
      await sleep(200);
      assert.equal(await page.evaluate(() => window.audioContexts.length), 0, 'no sound before a gesture');
      await clickMenu(page);
      await page.waitForFunction(() => window.audioContexts.length === 1 &&
        window.audioContexts[0].state === 'running', null, { timeout: 5000 });
      await page.keyboard.press('Shift');
      await clickMenu(page);
      assert.equal(await page.evaluate(() => window.audioContexts.length), 1, 'later presses reuse it');
      await page.waitForFunction(() => window.gameHost.audio.stats().decoded === 41, null, { timeout: 15000 });
      assert.equal((await stats(page)).decodeFailed, 0);
    });
  });

  test('the menu music plays while the menu shows, and its notes are let go', async () => {
    await withGame(async (page) => {
      await clickMenu(page);
      await page.waitForFunction(() => window.gameHost.audio.stats().state === 'running');
      const before = await stats(page);
      await sleep(1000);
      const after = await stats(page);
      // Three voices every 0.16 s: about nineteen notes a second.
      const notes = created(after, 'Oscillator') - created(before, 'Oscillator');
      assert.ok(notes >= 15 && notes <= 30, `${notes} notes in a second`);
      await sleep(2000);
      const later = await stats(page);
      assert.ok(later.live < 250, `${later.live} nodes held after three seconds of music`);
      // The menu's own switch silences it.
      await page.click('#menuAudio');
      assert.deepEqual(await labels(page), { toggle: '♪ OFF [V]', pressed: 'false', menu: '♪ AUDIO OFF' });
      await sleep(300);
      const muted = await stats(page);
      await sleep(700);
      assert.equal(sources(await stats(page)), sources(muted), 'no notes while muted');
    });
  });

  test('a hit on the tank is heard as an impact, an intercepted missile as an explosion', async () => {
    await withGame(async (page) => {
      await clickMenu(page);
      await page.waitForFunction(() => window.gameHost.audio.stats().state === 'running');
      // A known campaign: the ground ahead of the tank is the same on every run.
      await page.evaluate(() => window.gameProbe.setSeed(0x5eed));
      assert.equal((await page.evaluate(() => window.gameProbe.launch(0))).mode, 'play');
      // No one else fights: only the sounds asked for below are made.
      await page.evaluate(() => window.gameProbe.clearSector());
      await sleep(300);
      const growth = (before, after, kind) => created(after, kind) - created(before, kind);

      // The intercept comes first: its missile keeps the sector from counting as
      // clear, which after a few seconds of play would take the tank to the next one.
      // A rocket launched at a missile 80 m ahead meets it within two seconds.
      const start = await page.evaluate(() => window.gameProbe.interceptAhead(80));
      assert.ok(start, 'the rocket left');
      await sleep(150);  // the launch's own sound has gone out
      const beforeBurst = await stats(page);
      await page.waitForFunction((score) => window.gameProbe.state().score >= score + 250,
        start.score, { timeout: 4000 });
      await sleep(300);
      const afterBurst = await stats(page);
      // "boom": two noises and a sub, four echoes off its bus.
      assert.ok(growth(beforeBurst, afterBurst, 'Delay') >= 4, 'the burst\'s echoes');
      assert.ok(growth(beforeBurst, afterBurst, 'BufferSource') >= 2, 'its two noises');

      // "impact": a noise and a falling triangle, four echoes off its bus.
      const beforeHit = await stats(page);
      assert.ok(await page.evaluate(() => window.gameProbe.damage(3)));
      await sleep(300);
      const afterHit = await stats(page);
      assert.equal(growth(beforeHit, afterHit, 'Delay'), 4, 'the impact\'s four echoes');
      assert.ok(growth(beforeHit, afterHit, 'BufferSource') >= 1, 'its noise');
      assert.ok(growth(beforeHit, afterHit, 'Oscillator') >= 1, 'its thump');
    });
  });

  test('muting shows on both buttons and starts no new sound; a shot in play builds its echoes', async () => {
    await withGame(async (page) => {
      await clickMenu(page);
      await page.waitForFunction(() => window.gameHost.audio.stats().state === 'running');
      assert.equal((await page.evaluate(() => window.gameProbe.launch(0))).mode, 'play');

      await page.click('#audioToggle');
      assert.deepEqual(await labels(page), { toggle: '♪ OFF [V]', pressed: 'false', menu: '♪ AUDIO OFF' });
      const muted = await stats(page);
      await page.keyboard.press(' ');
      await page.waitForFunction(() => window.gameProbe.state().shots.some((s) => s.player));
      await sleep(300);
      assert.equal(sources(await stats(page)), sources(muted), 'the muted shot made no sound');

      await page.keyboard.press('v');
      assert.deepEqual(await labels(page), { toggle: '♪ ON [V]', pressed: 'true', menu: '♪ AUDIO ON' });
      await page.evaluate(() => window.gameProbe.launch(0));  // a fresh tank, loaded
      const before = await stats(page);
      await page.keyboard.press(' ');
      await sleep(300);
      const after = await stats(page);
      const grew = (kind) => created(after, kind) - created(before, kind);
      // Six echoes and two early reflections, each on its own delay and panner.
      assert.ok(grew('Delay') >= 8, `${grew('Delay')} delay lines`);
      assert.ok(grew('Panner') >= 9, `${grew('Panner')} panners`);
      assert.ok(grew('Oscillator') >= 2 && grew('BufferSource') >= 2, 'its tone and noise voices');
    });
  });
});
