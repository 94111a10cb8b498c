// Start-up: assemble the host from its adapters, create the core with it, wire
// events, the size observer and the animation-frame loop.
(function (root) {
  'use strict';

  const ns = root.gameHost;
  const doc = root.document;

  // Network answers reach the core as page events once it runs.
  const completions = { deliver() {} };

  function createHost(canvasAdapter) {
    return Object.assign(
      {},
      canvasAdapter,
      ns.dom.createDomAdapter(doc),
      ns.platform.createPlatformAdapter(root),
      ns.storage.createStorageAdapter(root),
      ns.net.createNetAdapter(root, ns.settings, completions),
      ns.fullscreen.createFullscreenAdapter(doc, root.navigator),
      ns.gamepad.createGamepadAdapter(root),
      ns.audio.createAudioAdapter(root, () => ns.audio.clipsInPage(doc)),
    );
  }

  // Milliseconds from navigation start (the page's time origin) to the host
  // starting, the core ready, and the start and end of the first frame.
  const startup = { hostMs: root.performance.now(), coreReadyMs: null, firstFrameStartMs: null, firstFrameMs: null };

  function run(core, canvasAdapter) {
    startup.coreReadyMs = root.performance.now();
    const gameEvent = core.cwrap('game_event', 'number',
      ['string', 'string', 'string', 'number', 'number', 'number', 'string']);
    ns.dom.forwardEvents(root, doc, (type, id, key, x, y, flags, value) =>
      gameEvent(type, id, key, x, y, flags, value) === 1);
    completions.deliver = (id, status, body) => {
      gameEvent('fetchdone', '', '', id, status, 0, body);
    };

    core._game_start();
    const frameTimer = ns.probe.createFrameTimer();
    ns.probe.installProbe(root, core, frameTimer, startup);

    // The first observation arrives right after observe(); the core has already
    // measured once in game_start, so that extra call only confirms the size.
    const canvas = doc.getElementById('c');
    if (canvas && typeof root.ResizeObserver === 'function') {
      const observer = new root.ResizeObserver(() => core._game_resize());
      // The instruments' slots move with the console's layout, not only with the
      // canvas; the logo's slot moves with the menu card (a table opening).
      for (const id of ['c', 'radarSlot', 'scannerSlot', 'logo', 'logoSpace', 'menuCard']) {
        const el = doc.getElementById(id);
        if (el) observer.observe(el);
      }
    }

    // Each frame's time splits into the simulation step, the canvas replay and
    // the rest (building the draw lists, the DOM and sound), for measured runs.
    const now = () => root.performance.now();
    canvasAdapter.takeReplayMs();
    let lastStamp = NaN;  // the previous frame's time stamp
    const loop = ns.loop.createFrameLoop((f) => root.requestAnimationFrame(f), (t) => {
      const began = now();
      core._game_frame(t);
      const ended = now();
      frameTimer.add(ended - began, core._game_step_ms(), canvasAdapter.takeReplayMs(), began, t - lastStamp);
      lastStamp = t;
      startup.firstFrameStartMs ??= began;
      startup.firstFrameMs ??= ended;
    }, (message, err) => (err === undefined ? console.warn(message) : console.error(`${message}:`, err)));
    loop.start();
  }

  const failed = (err) => console.error('The game core failed to start:', err);
  const canvasAdapter = ns.canvas.createCanvasAdapter(doc);
  const host = createHost(canvasAdapter);
  root.createCore({
    host,
    instantiateWasm: ns.wasm.inlineInstantiator(ns.coreWasmBase64, failed),
  }).then((core) => run(core, canvasAdapter), failed);
})(window);
