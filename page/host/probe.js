// window.gameProbe: a read-only view of the core for automated tests. It reads
// state and runs pure queries; the only setter is the campaign seed, set the
// same way the menu's NEW SYSTEM button would.
(function (root) {
  'use strict';

  function installProbe(win, core) {
    const state = core.cwrap('probe_state', 'number', []);
    const setSeed = core.cwrap('probe_set_seed', null, ['number']);
    const layoutDigest = core.cwrap('probe_layout_digest', 'number', ['number', 'number', 'number']);
    const levelWorld = core.cwrap('probe_level_world', 'number', ['number', 'number']);
    // The core returns pointers to text that lives until its next call: copy at once.
    const text = (ptr) => (ptr ? core.UTF8ToString(ptr) : '');
    const probe = {
      state: () => JSON.parse(text(state())),
      setSeed: (n) => { setSeed(Number(n)); },
      layoutDigest: (seed, level, centauri) =>
        text(layoutDigest(Number(seed), Number(level) | 0, centauri ? 1 : 0)),
      levelWorld: (seed, index) => JSON.parse(text(levelWorld(Number(seed), Number(index) | 0))),
    };
    Object.defineProperty(win, 'gameProbe', { value: Object.freeze(probe), configurable: false });
    return probe;
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.probe = { installProbe };
})(typeof window !== 'undefined' ? window : globalThis);
