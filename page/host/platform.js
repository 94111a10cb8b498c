// Platform facts the core asks for: clocks, pixel density, motion preference and
// random bytes for seeding its play-time generator.
(function (root) {
  'use strict';

  // getRandomValues refuses more than 65536 bytes per call.
  const CRYPTO_CHUNK = 65536;

  function createPlatformAdapter(win) {
    const perf = win.performance;
    const motionQuery = typeof win.matchMedia === 'function'
      ? win.matchMedia('(prefers-reduced-motion: reduce)') : null;
    return {
      nowMs() { return perf && perf.now ? perf.now() : Date.now(); },
      // 0 when the browser does not report one; the core substitutes 1.
      devicePixelRatio() {
        const r = Number(win.devicePixelRatio);
        return Number.isFinite(r) && r > 0 ? r : 0;
      },
      prefersReducedMotion() { return !!(motionQuery && motionQuery.matches); },
      // Fills the byte view in place.
      cryptoRandom(bytes) {
        const c = win.crypto;
        if (c && typeof c.getRandomValues === 'function') {
          for (let at = 0; at < bytes.length; at += CRYPTO_CHUNK) {
            c.getRandomValues(bytes.subarray(at, Math.min(bytes.length, at + CRYPTO_CHUNK)));
          }
          return;
        }
        // Without a crypto source the seed is merely unpredictable enough for play.
        for (let k = 0; k < bytes.length; k++) bytes[k] = (Math.random() * 256) | 0;
      },
    };
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.platform = { createPlatformAdapter };
})(typeof window !== 'undefined' ? window : globalThis);
