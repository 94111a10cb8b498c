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
    // Asking the browser for its pads costs a noticeable slice of every frame,
    // and a page sees a pad only after the browser announces it; so ask only
    // while one is announced, or when one was already visible at start-up.
    let announced = 0;
    let visibleAtStart = firstStandardPad() !== null;
    if (typeof win.addEventListener === 'function') {
      win.addEventListener('gamepadconnected', () => { announced++; });
      win.addEventListener('gamepaddisconnected', () => { announced = Math.max(0, announced - 1); });
    }
    return {
      // Fills values (a Float32Array) with four axes then seventeen button values;
      // returns how many were written, 0 without a pad or room.
      readGamepad(values) {
        if (announced === 0 && !visibleAtStart) return 0;
        const pad = firstStandardPad();
        if (!pad && announced === 0) visibleAtStart = false;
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
