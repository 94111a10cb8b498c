// Audio adapter: one Web Audio context and the nodes the core names by handle.
// The core composes every sound; this adapter only carries out its commands,
// one batch per frame, and knows nothing of what they play. Clips are the
// page's voice recordings (base64 WAV text), addressed by their index.
(function (root) {
  'use strict';

  // Command names and the numbers after each, in the core's AudioOp order; the
  // bundler and the host tests compare this list with the C++ header.
  const OPS = [
    ['Oscillator', 3], ['Gain', 2], ['Filter', 4], ['Compressor', 6], ['Delay', 3],
    ['Panner', 2], ['BufferSource', 3], ['Connect', 2], ['Release', 2],
    ['SetAt', 4], ['LinearTo', 4], ['ExponentialTo', 4], ['TargetAt', 5],
    ['Start', 2], ['StartFor', 3], ['Stop', 2], ['DecodeClip', 2], ['PlayClip', 2],
  ];
  const WAVES = ['sine', 'square', 'sawtooth', 'triangle'];
  const FILTERS = ['lowpass', 'bandpass'];
  const PARAMS = ['gain', 'frequency', 'Q', 'pan', 'delayTime'];

  // Host codes of the context's state.
  const NO_CONTEXT = 0;
  const NOT_RUNNING = 1;
  const RUNNING = 2;

  function base64Bytes(win, text) {
    const bin = win.atob(text);
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    return bytes;
  }

  // win: the window (its AudioContext, Audio and atob); loadClips: returns the
  // voice clips as base64 WAV text, by index. It is called once, when a clip is
  // first wanted, so the page's start never waits for the clips' text.
  function createAudioAdapter(win, loadClips = () => []) {
    let ctx = null;
    let clips = null;
    const clipText = (k) => {
      clips ??= loadClips() || [];
      return clips[k];
    };
    const objects = new Map();  // handle → node or buffer
    const stats = { contexts: 0, commands: 0, failed: 0, created: {}, decoded: 0, decodeFailed: 0, clipPlays: 0 };

    function made(h, node, kind) {
      objects.set(h, node);
      stats.created[kind] = (stats.created[kind] || 0) + 1;
      return node;
    }
    const param = (h, p) => {
      const node = objects.get(h);
      return node ? node[PARAMS[p]] : undefined;
    };
    function decode(h, clip) {
      const text = clipText(clip);
      if (typeof text !== 'string') return;
      // Older engines only take callbacks; newer ones also return a promise and
      // report a failure both ways, so each outcome counts once.
      let settled = false;
      const done = (buffer) => {
        if (settled) return;
        settled = true;
        objects.set(h, buffer);
        stats.decoded++;
      };
      const failed = () => {
        if (settled) return;
        settled = true;
        stats.decodeFailed++;
      };
      const p = ctx.decodeAudioData(base64Bytes(win, text).buffer, done, failed);
      if (p && typeof p.then === 'function') p.then(null, failed);
    }

    // Each handler reads its arguments at w[i..].
    const HANDLERS = {
      Oscillator(w, i) {
        const o = made(w[i], ctx.createOscillator(), 'Oscillator');
        o.type = WAVES[w[i + 1]] || 'sine';
        o.frequency.value = w[i + 2];
      },
      Gain(w, i) { made(w[i], ctx.createGain(), 'Gain').gain.value = w[i + 1]; },
      Filter(w, i) {
        const f = made(w[i], ctx.createBiquadFilter(), 'Filter');
        f.type = FILTERS[w[i + 1]] || 'lowpass';
        f.frequency.value = w[i + 2];
        f.Q.value = w[i + 3];
      },
      Compressor(w, i) {
        const c = made(w[i], ctx.createDynamicsCompressor(), 'Compressor');
        c.threshold.value = w[i + 1];
        c.knee.value = w[i + 2];
        c.ratio.value = w[i + 3];
        c.attack.value = w[i + 4];
        c.release.value = w[i + 5];
      },
      Delay(w, i) { made(w[i], ctx.createDelay(w[i + 1]), 'Delay').delayTime.value = w[i + 2]; },
      // Where the browser has no stereo panner the sound passes through centred.
      Panner(w, i) {
        if (typeof ctx.createStereoPanner === 'function') {
          made(w[i], ctx.createStereoPanner(), 'Panner').pan.value = w[i + 1];
        } else {
          made(w[i], ctx.createGain(), 'Panner');
        }
      },
      BufferSource(w, i) {
        const s = made(w[i], ctx.createBufferSource(), 'BufferSource');
        const buffer = objects.get(w[i + 1]);
        if (buffer) s.buffer = buffer;
        s.loop = w[i + 2] !== 0;
      },
      Connect(w, i) {
        const from = objects.get(w[i]);
        const to = w[i + 1] === 0 ? ctx.destination : objects.get(w[i + 1]);
        if (from && to) from.connect(to);
      },
      Release(w, i) {
        for (let h = w[i]; h <= w[i + 1]; h++) {
          const node = objects.get(h);
          if (node && typeof node.disconnect === 'function') {
            try { node.disconnect(); } catch (err) { /* already apart */ }
          }
          objects.delete(h);
        }
      },
      SetAt(w, i) { const p = param(w[i], w[i + 1]); if (p) p.setValueAtTime(w[i + 2], w[i + 3]); },
      LinearTo(w, i) { const p = param(w[i], w[i + 1]); if (p) p.linearRampToValueAtTime(w[i + 2], w[i + 3]); },
      ExponentialTo(w, i) { const p = param(w[i], w[i + 1]); if (p) p.exponentialRampToValueAtTime(w[i + 2], w[i + 3]); },
      TargetAt(w, i) { const p = param(w[i], w[i + 1]); if (p) p.setTargetAtTime(w[i + 2], w[i + 3], w[i + 4]); },
      Start(w, i) { const n = objects.get(w[i]); if (n) n.start(w[i + 1]); },
      StartFor(w, i) { const n = objects.get(w[i]); if (n) n.start(w[i + 1], 0, w[i + 2]); },
      Stop(w, i) { const n = objects.get(w[i]); if (n) n.stop(w[i + 1]); },
      DecodeClip(w, i) { decode(w[i], w[i + 1]); },
      // Outside the graph: for a clip that has not decoded (yet).
      PlayClip(w, i) {
        const text = clipText(w[i]);
        if (typeof text !== 'string' || typeof win.Audio !== 'function') return;
        const el = new win.Audio('data:audio/wav;base64,' + text);
        el.volume = Math.max(0, Math.min(1, w[i + 1]));
        stats.clipPlays++;
        const played = el.play();
        if (played && typeof played.catch === 'function') played.catch(() => {});
      },
    };
    const DISPATCH = OPS.map(([name, count]) => {
      const run = HANDLERS[name];
      if (!run) throw new Error('audio adapter: no handler for ' + name);
      return { run, count };
    });

    const adapter = {
      audioOpen() {
        try {
          if (!ctx) {
            const Context = win.AudioContext || win.webkitAudioContext;
            if (typeof Context !== 'function') return 0;
            ctx = new Context();
            stats.contexts++;
          }
          if (ctx.state !== 'running' && typeof ctx.resume === 'function') {
            const resumed = ctx.resume();
            if (resumed && typeof resumed.catch === 'function') resumed.catch(() => {});
          }
          return ctx.sampleRate || 0;
        } catch (err) {
          return 0;
        }
      },
      // [state, time]
      audioClock() {
        if (!ctx) return [NO_CONTEXT, 0];
        return [ctx.state === 'running' ? RUNNING : NOT_RUNNING, ctx.currentTime];
      },
      audioBuffer(h, samples) {
        if (!ctx) return;
        try {
          const buffer = ctx.createBuffer(1, Math.max(1, samples.length), ctx.sampleRate);
          buffer.getChannelData(0).set(samples);
          objects.set(h, buffer);
        } catch (err) { /* no buffer: the sounds that need it stay silent */ }
      },
      // Runs the commands in words (a Float64Array); returns how many ran.
      audioCommands(words) {
        if (!ctx) return 0;
        let i = 0;
        let ran = 0;
        while (i < words.length) {
          const op = DISPATCH[words[i]];
          if (!op) break;  // an unknown command: the rest cannot be read
          try {
            op.run(words, i + 1);
          } catch (err) {
            stats.failed++;  // one failing node never stops the others
          }
          i += 1 + op.count;
          ran++;
        }
        stats.commands += ran;
        return ran;
      },
      audioBufferReady(h) {
        const b = objects.get(h);
        return !!b && typeof b.getChannelData === 'function';
      },
      // For the browser tests: counts of what the adapter has done.
      audioStats() {
        return Object.assign({ live: objects.size, state: ctx ? ctx.state : 'none' }, stats,
          { created: Object.assign({}, stats.created) });
      },
    };
    // The page makes one adapter; its counts are what window.gameHost.audio.stats() reads.
    ns.audio.stats = adapter.audioStats;
    return adapter;
  }

  const ns = root.gameHost || (root.gameHost = {});
  // The clips the bundler put in the page's last element, one base64 line each.
  function clipsInPage(doc) {
    const el = doc.getElementById('voiceClips');
    return el ? el.textContent.split('\n').map((line) => line.trim()).filter(Boolean) : [];
  }

  ns.audio = { OPS, createAudioAdapter, clipsInPage, stats: () => null };
})(typeof window !== 'undefined' ? window : globalThis);
