// The sink for a replayed run shown in the page (WATCH). The core steps that
// run in a game of its own, whose calls must leave the page as they found it:
// while the core says so (replayOutput), the adapters that change the page are
// swapped for ones that drop the call, and the combat canvas's drawing is
// fitted into the real canvas instead of sizing it.
(function (root) {
  'use strict';

  const dropped = () => undefined;
  // What a refusing browser would answer, so the replay's game carries on.
  const SINK = {
    setStrokeCap: dropped, setText: dropped, setHidden: dropped, setInert: dropped,
    setClass: dropped, setValue: dropped, focus: dropped, blurFocus: dropped, setRows: dropped,
    selectText: dropped, setAria: dropped, setStyle: dropped, setDisabled: dropped,
    fetchStart: dropped, audioCommands: dropped, audioBuffer: dropped,
    requestFullscreen: () => false, lockEscapeKey: () => false, storageSet: () => false,
    audioOpen: () => 0,
  };

  // host: the assembled host object the core's imports call through;
  // canvas: its canvas adapter (for drawCanvasFitted).
  function createReplaySink(host, canvas) {
    const own = {};
    let mode = 0;
    let backing = [0, 0];  // the replay's own combat backing store
    const sink = Object.assign({}, SINK, {
      setCanvasBacking(id, width, height) {
        if (id === 'c') backing = [width, height];
      },
      drawCanvas(id, words, strings) {
        if (mode === 2 && id === 'c') canvas.drawCanvasFitted(id, words, strings, backing[0], backing[1]);
      },
    });
    return {
      replayOutput(next) {
        const m = next === 1 || next === 2 ? next : 0;
        if (m === mode) return;
        if (mode === 0) for (const k of Object.keys(sink)) own[k] = host[k];
        Object.assign(host, m === 0 ? own : sink);
        mode = m;
      },
    };
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.replay = { createReplaySink };
})(typeof window !== 'undefined' ? window : globalThis);
