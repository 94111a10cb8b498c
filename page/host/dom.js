// DOM adapter: element state by id for the core, and one generic event path
// from the page to the core. It knows element ids only as opaque strings.
(function (root) {
  'use strict';

  const utf8 = new TextDecoder('utf-8');

  // NUL-ended UTF-8 strings, as the core sends table cells.
  function decodeCells(bytes) {
    if (!bytes || bytes.length === 0) return [];
    const list = utf8.decode(bytes).split('\0');
    list.pop(); // the text after the last NUL is empty
    return list;
  }

  function createDomAdapter(doc) {
    const byId = (id) => doc.getElementById(id);
    return {
      // Always text: nothing the core hands over is ever parsed as markup.
      setText(id, text) { const el = byId(id); if (el) el.textContent = text; },
      setHidden(id, hidden) { const el = byId(id); if (el) el.hidden = !!hidden; },
      setInert(id, inert) { const el = byId(id); if (el) el.inert = !!inert; },
      setClass(id, cls, on) { const el = byId(id); if (el && cls) el.classList.toggle(cls, !!on); },
      setValue(id, value) { const el = byId(id); if (el && 'value' in el) el.value = value; },
      focus(id) { const el = byId(id); if (el && el.focus) el.focus({ preventScroll: true }); },
      blurFocus() {
        const el = doc.activeElement;
        if (el && el !== doc.body && el.blur) el.blur();
      },
      // The layout box in CSS pixels, fractions kept; [0, 0] when the element is absent.
      elementSize(id) {
        const el = byId(id);
        if (!el || !el.getBoundingClientRect) return [0, 0];
        const box = el.getBoundingClientRect();
        return [box.width, box.height];
      },
      // [x, y, width, height] of the element's box from the other's top left corner.
      // The viewport is the origin when relativeTo is empty.
      elementBox(id, relativeTo) {
        const el = byId(id);
        if (!el || !el.getBoundingClientRect) return [0, 0, 0, 0];
        const box = el.getBoundingClientRect();
        if (!relativeTo) return [box.left, box.top, box.width, box.height];
        const origin = byId(relativeTo);
        if (!origin || !origin.getBoundingClientRect) return [0, 0, 0, 0];
        const from = origin.getBoundingClientRect();
        return [box.left - from.left, box.top - from.top, box.width, box.height];
      },
      // Table rows made of text cells only: whatever a cell holds (stored or
      // server text among it) becomes text content, never markup.
      setRows(id, cellBytes, columns) {
        const body = byId(id);
        const n = Math.max(1, columns | 0);
        if (!body) return;
        const cells = decodeCells(cellBytes);
        const rows = [];
        for (let at = 0; at < cells.length; at += n) {
          const tr = doc.createElement('tr');
          const line = cells.slice(at, at + n);
          const row = at / n;
          line.forEach((text, k) => {
            const td = doc.createElement('td');
            // A cell starting with U+0001 holds a button, named by the body and the row.
            if (text.charCodeAt(0) === 1) {
              const button = doc.createElement('button');
              button.type = 'button';
              button.id = `${id}-${row}`;
              button.textContent = text.slice(1);
              td.appendChild(button);
            } else {
              td.textContent = text;
            }
            if (k === line.length - 1 && line.length < n) td.colSpan = n - k;
            tr.appendChild(td);
          });
          rows.push(tr);
        }
        body.replaceChildren(...rows);
      },
      selectText(id) {
        const el = byId(id);
        if (!el) return;
        if (el.focus) el.focus({ preventScroll: true });
        if (el.select) el.select();
      },
      // ARIA state only: an attribute that could run script or load something is never set.
      setAria(id, name, value) {
        const el = byId(id);
        if (el && /^aria-[a-z]+$/.test(name)) el.setAttribute(name, value);
      },
      setStyle(id, property, value) {
        const el = byId(id);
        if (el && el.style) el.style.setProperty(property, value);
      },
      setDisabled(id, disabled) { const el = byId(id); if (el && 'disabled' in el) el.disabled = !!disabled; },
    };
  }

  // Event flags as the core reads them.
  const FLAG_REPEAT = 1;
  const FLAG_SHIFT = 2;
  const FLAG_CTRL = 4;
  const FLAG_ALT = 8;
  const FLAG_META = 16;
  const FLAG_DOC_HIDDEN = 32;
  const FLAG_EDITABLE = 64;  // the target is a text field: keys there are typing
  // Pointer details ride in the higher bits: pointer type (bits 7-8: 0 mouse,
  // 1 pen, 2 touch), button + 1 (bits 9-12, 0 when none) and pointer id (bits 13 up).
  const POINTER_TYPES = { mouse: 0, pen: 1, touch: 2 };

  function eventFlags(e, doc) {
    let f = 0;
    if (e.repeat) f |= FLAG_REPEAT;
    if (e.shiftKey) f |= FLAG_SHIFT;
    if (e.ctrlKey) f |= FLAG_CTRL;
    if (e.altKey) f |= FLAG_ALT;
    if (e.metaKey) f |= FLAG_META;
    if (doc.hidden) f |= FLAG_DOC_HIDDEN;
    const t = e.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.isContentEditable)) f |= FLAG_EDITABLE;
    if (typeof e.pointerId === 'number') {
      const type = POINTER_TYPES[e.pointerType];
      f |= (type === undefined ? 0 : type) << 7;
      if (typeof e.button === 'number' && e.button >= 0) f |= ((e.button + 1) & 15) << 9;
      f |= (e.pointerId & 0x3ffff) << 13;
    }
    return f;
  }

  // The nearest element with an id at or above the event's target ("" for none,
  // and for window and document events).
  function idElement(target) {
    let el = target && target.nodeType === 1 ? target : target && target.parentElement;
    while (el && !el.id) el = el.parentElement;
    return el || null;
  }

  // Keys go to the core as the lower-cased key value; the space bar is " " on
  // every browser (some older ones report "Spacebar").
  function keyName(e) {
    if (e.code === 'Space' || e.key === 'Spacebar') return ' ';
    return typeof e.key === 'string' ? e.key.toLowerCase() : '';
  }

  function eventPosition(e, el) {
    if (e.type === 'wheel') {
      // deltaY in x; y carries deltaMode (0 pixels, 1 lines, 2 pages) so the core can scale it.
      return [e.deltaY, e.deltaMode];
    }
    if (typeof e.clientX !== 'number') return [0, 0];
    if (!el || !el.getBoundingClientRect) return [e.clientX, e.clientY];
    const box = el.getBoundingClientRect();
    return [e.clientX - box.left, e.clientY - box.top];
  }

  // What the player typed or picked travels with input and change events, so the
  // core never has to read a field back: the target's value, "" when it has none.
  // The page's fields are short; the cut only bounds what a paste could put on
  // the core's stack on the way in.
  const MAX_VALUE_LENGTH = 1024;
  function eventValue(e, type) {
    if (type !== 'input' && type !== 'change') return '';
    const el = e.target;
    if (!el || typeof el !== 'object' || !('value' in el) || el.value == null) return '';
    return String(el.value).slice(0, MAX_VALUE_LENGTH);
  }

  // Element events, caught once on the document. Focus events do not bubble, so
  // the document listens in the capture phase for all of them.
  const DOCUMENT_EVENTS = [
    'click', 'input', 'change', 'submit', 'keydown', 'keyup',
    'pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'lostpointercapture', 'pointerleave',
    'wheel', 'contextmenu', 'focus', 'blur',
  ];
  const WINDOW_EVENTS = ['focus', 'blur', 'online', 'offline', 'resize'];

  // send(type, targetId, key, x, y, flags, value) → truthy when the core handled the event.
  function forwardEvents(win, doc, send) {
    function forward(e, type, global) {
      const el = global ? null : idElement(e.target);
      const key = type === 'keydown' || type === 'keyup' ? keyName(e) : '';
      const [x, y] = eventPosition(e, el);
      const handled = send(type, el ? el.id : '', key, x, y, eventFlags(e, doc), eventValue(e, type));
      if (handled && e.cancelable) {
        e.preventDefault();
        if (type === 'pointerdown' && el && el.setPointerCapture) {
          try { el.setPointerCapture(e.pointerId); } catch (err) { /* pointer already gone */ }
        }
      }
      // The page never navigates: an unhandled form submission would reload the game.
      if (type === 'submit') e.preventDefault();
    }

    for (const type of DOCUMENT_EVENTS) {
      doc.addEventListener(type, (e) => {
        // Window focus changes are reported by the window listener below.
        if (e.target === win || e.target === doc) return;
        forward(e, type, false);
      }, { capture: true, passive: false });
    }
    for (const type of WINDOW_EVENTS) {
      win.addEventListener(type, (e) => { if (e.target === win) forward(e, type, true); });
    }
    doc.addEventListener('visibilitychange', (e) => forward(e, 'visibilitychange', true));
    const fullscreenChange = (e) => forward(e, 'fullscreenchange', true);
    doc.addEventListener('fullscreenchange', fullscreenChange);
    doc.addEventListener('webkitfullscreenchange', fullscreenChange);
    // Sent by the fullscreen adapter when the browser refuses a request.
    doc.addEventListener('fullscreenrefused', (e) => forward(e, 'fullscreenrefused', true));
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.dom = { createDomAdapter, forwardEvents, keyName, eventFlags, eventValue, decodeCells };
})(typeof window !== 'undefined' ? window : globalThis);
