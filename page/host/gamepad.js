// Gamepad adapter: the first connected pad with the standard button layout,
// read when the core asks (once per frame), as plain numbers.
(function (root) {
  'use strict';

  const AXES = 4;
  const BUTTONS = 17;

  function createGamepadAdapter(win) {
    const nav = win.navigator;
    function firstStandardPad() {
      if (!nav || typeof nav.getGamepads !== 'function') return null;
      let pads;
      try { pads = nav.getGamepads(); } catch (err) { return null; }
      for (const pad of pads || []) {
        if (pad && pad.connected && pad.mapping === 'standard') return pad;
      }
      return null;
    }
    return {
      // Fills values (a Float32Array) with four axes then seventeen button values;
      // returns how many were written, 0 without a pad or room.
      readGamepad(values) {
        const pad = firstStandardPad();
        if (!pad || values.length < AXES + BUTTONS) return 0;
        for (let i = 0; i < AXES; i++) {
          const v = Number(pad.axes[i]);
          values[i] = Number.isFinite(v) ? Math.max(-1, Math.min(1, v)) : 0;
        }
        for (let i = 0; i < BUTTONS; i++) {
          const b = pad.buttons[i];
          const v = b ? Number(b.value) : 0;
          values[AXES + i] = b && b.pressed && !(v > 0) ? 1 : Number.isFinite(v) ? Math.max(0, Math.min(1, v)) : 0;
        }
        return AXES + BUTTONS;
      },
    };
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.gamepad = { createGamepadAdapter, AXES, BUTTONS };
})(typeof window !== 'undefined' ? window : globalThis);
