// The animation-frame loop. The next frame is always requested first, so a
// failing frame never stops the game; the failure is reported once, not sixty
// times a second, and a later recovery is reported too.
(function (root) {
  'use strict';

  // request: requestAnimationFrame; runFrame(t): one frame's work;
  // report(message, err): where failures go (the console in the page).
  function createFrameLoop(request, runFrame, report) {
    let failing = false;
    let failures = 0;
    function frame(t) {
      request(frame);
      try {
        runFrame(t);
        if (failing) {
          failing = false;
          report(`the game's frames run again after ${failures} failed`);
        }
      } catch (err) {
        failures++;
        if (!failing) report('a frame failed; the game keeps running', err);
        failing = true;
      }
    }
    return {
      start() { request(frame); },
      failures: () => failures,
    };
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.loop = { createFrameLoop };
})(typeof window !== 'undefined' ? window : globalThis);
