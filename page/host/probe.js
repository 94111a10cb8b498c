// window.gameProbe: a read-only view of the core for automated tests. It reads
// state and runs pure queries through the core's one probe export. A few queries
// change the game, each the way the page itself would: the campaign seed (as the
// menu's NEW SYSTEM does), launching a mission at a sector (as the callsign gate
// does), restarting the attract mode on given seeds (as start-up does), and in
// a mission destroying the nearest vehicle, damaging or destroying the player's
// tank (as a hit would), letting meteors strike around the tank (as a long
// sector would), bringing every enemy in at once (as the busiest moment
// would), opening a portal when its time would have come, passing a warp
// and the landing after it at once, and choosing the detail setting (as the
// menu's toggle does).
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
      setSeed: (seed) => query('setSeed', seed),
      // Under the given callsign, else the current one, else "PROBE".
      launch: (level, callsign) => (callsign === undefined ? query('launch', level) : query('launch', level, callsign)),
      creditKill: () => query('creditKill'),
      clearSector: () => query('clearSector'),
      destroyPlayer: () => query('destroyPlayer'),
      // A hit of this many armour points with no known source.
      damage: (amount) => query('damage', amount),
      // Armour back by this many points (1..100), never past full.
      repair: (amount) => query('repair', amount),
      interceptAhead: (distance) => query('interceptAhead', distance),
      faceTarget: (index) => query('faceTarget', index),
      openPortal: (rare, distance) => query('openPortal', !!rare, distance),
      passSequences: () => query('passSequences'),
      // The mission plays on this many seconds within the call (1..60).
      fastForward: (seconds) => query('fastForward', seconds),
      // A scratch attract-mode game at fixed 1/60 s steps, the page's own left as it was.
      restartDemo: (seed, playSeed) => query('restartDemo', seed, playSeed),
      simulate: (seed, playSeed, frames) => query('simulate', seed, playSeed, frames),
      layoutDigest: (seed, level, centauri) => query('layoutDigest', seed, level, !!centauri),
      levelWorld: (seed, index) => query('levelWorld', seed, index),
      // Measured runs: a scratch sector's build and frame, and the live loop's frame cost.
      benchSector: (seed, level, iterations) => query('benchSector', seed, level, iterations),
      heaviestSectors: (seed, count) => query('heaviestSectors', seed, count),
      strikeMeteors: (count) => query('strikeMeteors', count),
      crowd: () => query('crowd'),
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
