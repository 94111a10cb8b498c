// Platform facts the core asks for: clocks, pixel density, motion preference,
// random bytes, the online state and region names.
(function (root) {
  'use strict';

  // getRandomValues refuses more than 65536 bytes per call.
  const CRYPTO_CHUNK = 65536;

  function createPlatformAdapter(win) {
    const perf = win.performance;
    let regionNames;  // made on first use; null when the browser has no such service
    function regionNameService() {
      if (regionNames === undefined) {
        try {
          const DisplayNames = win.Intl && win.Intl.DisplayNames;
          regionNames = typeof DisplayNames === 'function' ? new DisplayNames(['en'], { type: 'region' }) : null;
        } catch (e) {
          regionNames = null;
        }
      }
      return regionNames;
    }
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
      wallClockMs() { return Date.now(); },
      browserOnline() { return !(win.navigator && win.navigator.onLine === false); },
      // The English name of a region code, or null.
      regionName(code) {
        const service = regionNameService();
        if (!service) return null;
        try {
          const name = service.of(code);
          return typeof name === 'string' ? name : null;
        } catch (e) {
          return null;
        }
      },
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
