// window.gameProbe: a read-only view of the core for automated tests. It reads
// state and runs pure queries; the only setter is the campaign seed, set the
// same way the menu's NEW SYSTEM button would.
(function (root) {
  'use strict';

  function installProbe(win, core, frameTimer) {
    const state = core.cwrap('probe_state', 'number', []);
    const setSeed = core.cwrap('probe_set_seed', null, ['number']);
    const layoutDigest = core.cwrap('probe_layout_digest', 'number', ['number', 'number', 'number']);
    const levelWorld = core.cwrap('probe_level_world', 'number', ['number', 'number']);
    const benchSector = core.cwrap('probe_bench_sector', 'number', ['number', 'number', 'number']);
    // The core returns pointers to text that lives until its next call: copy at once.
    const text = (ptr) => (ptr ? core.UTF8ToString(ptr) : '');
    const probe = {
      state: () => JSON.parse(text(state())),
      setSeed: (n) => { setSeed(Number(n)); },
      layoutDigest: (seed, level, centauri) =>
        text(layoutDigest(Number(seed), Number(level) | 0, centauri ? 1 : 0)),
      levelWorld: (seed, index) => JSON.parse(text(levelWorld(Number(seed), Number(index) | 0))),
      // Measured runs: a scratch sector's build and frame, and the live loop's frame cost.
      benchSector: (seed, level, iterations) =>
        JSON.parse(text(benchSector(Number(seed), Number(level) | 0, Number(iterations) | 0))),
      frameStats: () => (frameTimer ? frameTimer.stats() : null),
    };
    Object.defineProperty(win, 'gameProbe', { value: Object.freeze(probe), configurable: false });
    return probe;
  }

  const ns = root.gameHost || (root.gameHost = {});
  // Time spent inside each animation frame (core step, drawing and canvas
  // replay), over the most recent frames.
  function createFrameTimer(capacity = 600) {
    const samples = [];
    return {
      add(ms) {
        samples.push(ms);
        if (samples.length > capacity) samples.shift();
      },
      stats() {
        if (!samples.length) return { frames: 0 };
        const sorted = samples.slice().sort((a, b) => a - b);
        const mean = samples.reduce((sum, v) => sum + v, 0) / samples.length;
        return {
          frames: samples.length,
          meanMs: mean,
          p95Ms: sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))],
          maxMs: sorted[sorted.length - 1],
        };
      },
    };
  }

  ns.probe = { installProbe, createFrameTimer };
})(typeof window !== 'undefined' ? window : globalThis);
