// Fullscreen adapter: the standard functions where the browser has them, the
// prefixed ones where it only has those. A refusal comes back to the core as a
// "fullscreenrefused" event on the document, always after the request returned.
(function (root) {
  'use strict';

  function createFullscreenAdapter(doc, nav) {
    const refused = () => doc.dispatchEvent(new root.Event('fullscreenrefused'));
    // Runs a request function; a promise it returns may reject later, a throw
    // counts as a refusal too. Either way the core hears of it asynchronously.
    function attempt(fn, self, arg) {
      try {
        const result = arg === undefined ? fn.call(self) : fn.call(self, arg);
        if (result && typeof result.then === 'function') result.then(null, refused);
      } catch (err) {
        Promise.resolve().then(refused);
      }
    }
    return {
      fullscreenActive() {
        return !!(doc.fullscreenElement || doc.webkitFullscreenElement);
      },
      requestFullscreen(id, enter) {
        if (!enter) {
          const exit = doc.exitFullscreen || doc.webkitExitFullscreen;
          if (typeof exit !== 'function') return false;
          attempt(exit, doc);
          return true;
        }
        const el = doc.getElementById(id);
        const request = el && (el.requestFullscreen || el.webkitRequestFullscreen);
        if (typeof request !== 'function') return false;
        attempt(request, el, { navigationUI: 'hide' });
        return true;
      },
      // The keyboard lock lives on the navigator; a browser without it keeps
      // Escape for leaving fullscreen. Its promise rejects outside fullscreen
      // or when refused, which changes nothing for the game.
      lockEscapeKey(lock) {
        const keyboard = nav && nav.keyboard;
        if (!keyboard || typeof keyboard.lock !== 'function') return false;
        try {
          if (lock) {
            const result = keyboard.lock(['Escape']);
            if (result && typeof result.then === 'function') result.then(null, () => {});
          } else if (typeof keyboard.unlock === 'function') {
            keyboard.unlock();
          }
        } catch (err) {
          return false;
        }
        return true;
      },
    };
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.fullscreen = { createFullscreenAdapter };
})(typeof window !== 'undefined' ? window : globalThis);
