// Storage adapter: strings in localStorage. Storage may be missing, disabled,
// full or throw on access (private modes, file pages); every failure reads as
// "absent" and writes as a no-op.
(function (root) {
  'use strict';

  function createStorageAdapter(win) {
    function store() {
      try { return win.localStorage || null; } catch (e) { return null; }
    }
    return {
      storageGet(key) {
        try {
          const s = store();
          const v = s ? s.getItem(key) : null;
          return typeof v === 'string' ? v : null;
        } catch (e) {
          return null;
        }
      },
      // True once stored; false when storage is missing, full or refuses.
      // An empty value removes the key.
      storageSet(key, value) {
        try {
          const s = store();
          if (!s) return false;
          if (value === '') s.removeItem(key);
          else s.setItem(key, value);
          return true;
        } catch (e) {
          return false; // quota or access refused: the core keeps going with memory only
        }
      },
    };
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.storage = { createStorageAdapter };
})(typeof window !== 'undefined' ? window : globalThis);
