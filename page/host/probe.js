// window.gameProbe: a view of the core for automated tests. It reads state and
// runs pure queries (scratch games, measured runs) through the core's one probe
// export, and chooses the detail setting as the menu's toggle does. The calls
// that change play (launch a mission, force a hit, open a portal, ...) exist
// only in the test page's core: the core names the ones it has and each gets
// a function of that name here, so the page players get has none of them.
(function (root) {
  'use strict';

  function installProbe(win, core, frameTimer, startup) {
    const probeQuery = core.cwrap('probe_query', 'number', ['string', 'string']);
    // The core returns a pointer to JSON text that lives until its next call:
    // parse it at once. Refused queries (unknown name, bad arguments) give null.
    const query = (name, ...args) => {
      const ptr = probeQuery(String(name), JSON.stringify(args));
      return ptr ? JSON.parse(core.UTF8ToString(ptr)) : null;
    };
    const probe = {
      query,
      state: () => query('state'),
      // A scratch attract-mode game at fixed 1/60 s steps, the page's own left as it was.
      simulate: (seed, playSeed, frames) => query('simulate', seed, playSeed, frames),
      layoutDigest: (seed, level, centauri) => query('layoutDigest', seed, level, !!centauri),
      levelWorld: (seed, index) => query('levelWorld', seed, index),
      // Measured runs: a scratch sector's build and frame, and the live loop's frame cost.
      benchSector: (seed, level, iterations) => query('benchSector', seed, level, iterations),
      heaviestSectors: (seed, count) => query('heaviestSectors', seed, count),
      mathTable: (all) => query('mathTable', !!all),
      memory: () => query('memory'),
      // The last finished mission's run record (base64) with its score, level and digest.
      lastRun: () => query('lastRun'),
      // The run being watched (WATCH): its replay's frames, score, level and digest; null when none.
      watch: () => query('watch'),
      // The detail level in force, the player's setting and the delivered rate it was judged on.
      detail: () => query('detail'),
      // Chooses "auto", "full", "hairline" or "lowres" as the menu's toggle would.
      setDetail: (setting) => query('setDetail', setting),
      frameStats: () => (frameTimer ? frameTimer.stats() : null),
      // Start-up marks in ms from navigation start: host, core ready, first frame.
      startup: () => (startup ? { ...startup } : null),
      // Forgets the frames timed so far, so the next stats cover only what follows.
      resetFrameStats: () => (frameTimer ? frameTimer.reset() : null),
    };
    // The calls that change play, as the core lists them (page/shell/probe_steering.cpp
    // documents each): launch(level, callsign?), damage(amount), openPortal(rare, distance), ...
    for (const name of query('steeringCalls') || []) {
      if (!(name in probe)) probe[name] = (...args) => query(name, ...args);
    }
    Object.defineProperty(win, 'gameProbe', { value: Object.freeze(probe), configurable: false });
    return probe;
  }

  const ns = root.gameHost || (root.gameHost = {});
  // Time spent inside each animation frame over the most recent frames: the
  // whole (core step, drawing and canvas replay), and its three parts; and the
  // interval the browser delivered frames at, which also holds its raster.
  const SLOWEST = 10;
  function createFrameTimer(capacity = 600) {
    const samples = [];
    const slowest = [];
    const summary = (values) => {
      const sorted = values.slice().sort((a, b) => a - b);
      return {
        meanMs: values.reduce((sum, v) => sum + v, 0) / values.length,
        p95Ms: sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))],
        maxMs: sorted[sorted.length - 1],
      };
    };
    return {
      // intervalMs: the time since the previous animation frame's time stamp,
      // what the browser delivers (NaN for the first frame).
      add(totalMs, stepMs = 0, replayMs = 0, atMs = 0, intervalMs = NaN) {
        const sample = { totalMs, stepMs, replayMs, atMs, intervalMs };
        samples.push(sample);
        if (samples.length > capacity) samples.shift();
        // The slowest frames since the last reset, each with its parts, to tell
        // the game's share of a rare long frame from the browser's.
        if (slowest.length < SLOWEST || totalMs > slowest[slowest.length - 1].totalMs) {
          slowest.push(sample);
          slowest.sort((a, b) => b.totalMs - a.totalMs);
          if (slowest.length > SLOWEST) slowest.pop();
        }
      },
      reset() {
        samples.length = 0;
        slowest.length = 0;
        return true;
      },
      stats() {
        if (!samples.length) return { frames: 0 };
        const intervals = samples.map((s) => s.intervalMs).filter((v) => Number.isFinite(v) && v > 0);
        const delivered = intervals.length
          ? { ...summary(intervals), fps: 1000 * intervals.length / intervals.reduce((sum, v) => sum + v, 0) }
          : null;
        return {
          frames: samples.length,
          ...summary(samples.map((s) => s.totalMs)),
          step: summary(samples.map((s) => s.stepMs)),
          drawList: summary(samples.map((s) => Math.max(0, s.totalMs - s.stepMs - s.replayMs))),
          replay: summary(samples.map((s) => s.replayMs)),
          // The interval between animation frames and the rate it makes.
          delivered,
          slowest: slowest.map((s) => ({ ...s })),
        };
      },
    };
  }

  ns.probe = { installProbe, createFrameTimer };
})(typeof window !== 'undefined' ? window : globalThis);
