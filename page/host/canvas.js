// Canvas adapter: replays the core's compact draw-command list on a 2D context.
// One call per canvas per frame carries the whole frame, so the per-command cost
// here is a table lookup and a context call, nothing more.
(function (root) {
  'use strict';

  // Opcode order must match the core's DrawOp enum; the bundler and the host
  // tests compare this list with the C++ header so the two cannot drift.
  const OPS = [
    'SetTransform', 'Save', 'Restore', 'Translate', 'Rotate', 'Scale',
    'StrokeStyle', 'FillStyle', 'LineWidth', 'GlobalAlpha', 'ShadowColor', 'ShadowBlur',
    'LineDash', 'LineCap', 'LineJoin', 'Font', 'TextAlign',
    'BeginPath', 'MoveTo', 'LineTo', 'QuadTo', 'BezierTo', 'Arc', 'Ellipse', 'Rect',
    'ClosePath', 'Stroke', 'Fill', 'Clip', 'FillRect', 'StrokeRect', 'ClearRect', 'FillText',
    'LinearGradient', 'RadialGradient', 'GradientStop', 'StrokeGradient', 'FillGradient',
    'Composite', 'DrawCanvas',
  ];

  const CAPS = ['butt', 'round', 'square'];
  const JOINS = ['miter', 'round', 'bevel'];
  const ALIGNS = ['left', 'center', 'right'];
  const rule = (v) => (v ? 'evenodd' : 'nonzero');

  // The context parses a colour or font on every assignment, even of the value it
  // already holds, and a frame's batches repeat a few colours hundreds of times.
  // The replay remembers what it last set and skips a repeat; a restore brings
  // back values it cannot see, so it forgets them.
  function forgetStyles(r) {
    r.strokeCss = undefined;
    r.fillCss = undefined;
    r.lineWidth = undefined;
    r.font = undefined;
  }

  // Each handler reads its arguments at w[i..] and returns how many words it used.
  // r is the replay record: the context, the string table, this frame's gradients.
  // With a stroke cap, a width in drawing units becomes at most cap device
  // pixels under the transform's scale, which the replay follows itself
  // (asking the context for its transform would make garbage every time).
  function capWidth(r, width) {
    return r.cap > 0 ? Math.min(width, r.cap / r.scale) : width;
  }
  function setScale(r, scale) {
    r.scale = scale > 0 ? scale : 1;
    if (r.cap > 0) {
      // The width the context holds was capped at the old scale, or not at all.
      r.ctx.lineWidth = capWidth(r, r.lineWidth !== undefined ? r.lineWidth : r.ctx.lineWidth);
    }
  }
  const areaScale = (a, b, c, d) => Math.sqrt(Math.abs(a * d - b * c));

  const HANDLERS = {
    SetTransform(r, w, i) {
      // A fitted list (a replay shown on a canvas of another size) sits under its base.
      const k = r.fit.k, x = r.fit.x, y = r.fit.y;
      r.ctx.setTransform(k * w[i], k * w[i + 1], k * w[i + 2], k * w[i + 3], k * w[i + 4] + x, k * w[i + 5] + y);
      setScale(r, k * areaScale(w[i], w[i + 1], w[i + 2], w[i + 3]));
      return 6;
    },
    Save(r) { r.ctx.save(); r.scales.push(r.scale); r.depth++; return 0; },
    Restore(r) {
      if (r.depth > 0) { r.ctx.restore(); r.depth--; r.scale = r.scales.pop(); forgetStyles(r); }
      return 0;
    },
    Translate(r, w, i) { r.ctx.translate(w[i], w[i + 1]); return 2; },
    Rotate(r, w, i) { r.ctx.rotate(w[i]); return 1; },
    Scale(r, w, i) {
      r.ctx.scale(w[i], w[i + 1]);
      setScale(r, r.scale * Math.sqrt(Math.abs(w[i] * w[i + 1])));
      return 2;
    },
    StrokeStyle(r, w, i) {
      const css = r.str(w[i]);
      if (css !== r.strokeCss) { r.ctx.strokeStyle = css; r.strokeCss = css; }
      return 1;
    },
    FillStyle(r, w, i) {
      const css = r.str(w[i]);
      if (css !== r.fillCss) { r.ctx.fillStyle = css; r.fillCss = css; }
      return 1;
    },
    LineWidth(r, w, i) {
      if (w[i] !== r.lineWidth) { r.ctx.lineWidth = capWidth(r, w[i]); r.lineWidth = w[i]; }
      return 1;
    },
    GlobalAlpha(r, w, i) { r.ctx.globalAlpha = w[i]; return 1; },
    ShadowColor(r, w, i) { r.ctx.shadowColor = r.str(w[i]); return 1; },
    ShadowBlur(r, w, i) { r.ctx.shadowBlur = w[i]; return 1; },
    LineDash(r, w, i) {
      const n = w[i] >>> 0;
      const dashes = new Array(n);
      for (let k = 0; k < n; k++) dashes[k] = w[i + 1 + k];
      r.ctx.setLineDash(dashes);
      return 1 + n;
    },
    LineCap(r, w, i) { r.ctx.lineCap = CAPS[w[i]] || 'butt'; return 1; },
    LineJoin(r, w, i) { r.ctx.lineJoin = JOINS[w[i]] || 'miter'; return 1; },
    Font(r, w, i) {
      const css = r.str(w[i]);
      if (css !== r.font) { r.ctx.font = css; r.font = css; }
      return 1;
    },
    TextAlign(r, w, i) { r.ctx.textAlign = ALIGNS[w[i]] || 'left'; return 1; },
    BeginPath(r) { r.ctx.beginPath(); return 0; },
    MoveTo(r, w, i) { r.ctx.moveTo(w[i], w[i + 1]); return 2; },
    LineTo(r, w, i) { r.ctx.lineTo(w[i], w[i + 1]); return 2; },
    QuadTo(r, w, i) { r.ctx.quadraticCurveTo(w[i], w[i + 1], w[i + 2], w[i + 3]); return 4; },
    BezierTo(r, w, i) { r.ctx.bezierCurveTo(w[i], w[i + 1], w[i + 2], w[i + 3], w[i + 4], w[i + 5]); return 6; },
    Arc(r, w, i) {
      // A negative radius throws in the browser; a shape that shrank past zero just vanishes.
      if (w[i + 2] >= 0) r.ctx.arc(w[i], w[i + 1], w[i + 2], w[i + 3], w[i + 4], w[i + 5] !== 0);
      return 6;
    },
    Ellipse(r, w, i) {
      if (w[i + 2] >= 0 && w[i + 3] >= 0) {
        r.ctx.ellipse(w[i], w[i + 1], w[i + 2], w[i + 3], w[i + 4], w[i + 5], w[i + 6], w[i + 7] !== 0);
      }
      return 8;
    },
    Rect(r, w, i) { r.ctx.rect(w[i], w[i + 1], w[i + 2], w[i + 3]); return 4; },
    ClosePath(r) { r.ctx.closePath(); return 0; },
    Stroke(r) { r.ctx.stroke(); return 0; },
    Fill(r, w, i) { r.ctx.fill(rule(w[i])); return 1; },
    Clip(r, w, i) { r.ctx.clip(rule(w[i])); return 1; },
    FillRect(r, w, i) { r.ctx.fillRect(w[i], w[i + 1], w[i + 2], w[i + 3]); return 4; },
    StrokeRect(r, w, i) { r.ctx.strokeRect(w[i], w[i + 1], w[i + 2], w[i + 3]); return 4; },
    ClearRect(r, w, i) { r.ctx.clearRect(w[i], w[i + 1], w[i + 2], w[i + 3]); return 4; },
    FillText(r, w, i) {
      const text = r.str(w[i]);
      if (Number.isNaN(w[i + 3])) r.ctx.fillText(text, w[i + 1], w[i + 2]);
      else r.ctx.fillText(text, w[i + 1], w[i + 2], w[i + 3]);
      return 4;
    },
    LinearGradient(r, w, i) {
      r.gradients[w[i]] = r.ctx.createLinearGradient(w[i + 1], w[i + 2], w[i + 3], w[i + 4]);
      return 5;
    },
    RadialGradient(r, w, i) {
      // Negative radii throw; clamp so a collapsing glow degrades to nothing.
      r.gradients[w[i]] = r.ctx.createRadialGradient(
        w[i + 1], w[i + 2], Math.max(0, w[i + 3]), w[i + 4], w[i + 5], Math.max(0, w[i + 6]));
      return 7;
    },
    GradientStop(r, w, i) {
      const g = r.gradients[w[i]];
      // An unparsable colour or an offset outside 0..1 throws; drop just that stop.
      if (g) { try { g.addColorStop(w[i + 1], r.str(w[i + 2])); } catch (e) { /* ignored */ } }
      return 3;
    },
    StrokeGradient(r, w, i) {
      const g = r.gradients[w[i]];
      if (g) { r.ctx.strokeStyle = g; r.strokeCss = undefined; }
      return 1;
    },
    FillGradient(r, w, i) {
      const g = r.gradients[w[i]];
      if (g) { r.ctx.fillStyle = g; r.fillCss = undefined; }
      return 1;
    },
    Composite(r, w, i) { r.ctx.globalCompositeOperation = r.str(w[i]); return 1; },
    DrawCanvas(r, w, i) {
      const src = r.canvas(r.str(w[i]));
      if (src && src.width > 0 && src.height > 0) r.ctx.drawImage(src, w[i + 1], w[i + 2], w[i + 3], w[i + 4]);
      return 5;
    },
  };

  // Indexed by opcode; a missing handler here is a programming error caught at load.
  const DISPATCH = OPS.map((name) => {
    const h = HANDLERS[name];
    if (!h) throw new Error('canvas adapter: no handler for ' + name);
    return h;
  });

  const utf8 = new TextDecoder('utf-8');

  // The string table arrives as NUL-ended UTF-8 strings; decode it once per call.
  function decodeStrings(bytes) {
    if (!bytes || bytes.length === 0) return [];
    const list = utf8.decode(bytes).split('\0');
    list.pop(); // the text after the last NUL is empty
    return list;
  }

  const NO_FIT = { k: 1, x: 0, y: 0 };

  // How a list drawn for a fromW × fromH backing store fits a w × h one:
  // scaled to fit whole, centred.
  function fitInto(fromW, fromH, w, h) {
    if (!(fromW > 0 && fromH > 0 && w > 0 && h > 0)) return NO_FIT;
    const k = Math.min(w / fromW, h / fromH);
    return { k, x: (w - fromW * k) / 2, y: (h - fromH * k) / 2 };
  }

  // Replays words (Float32Array) with the string table bytes (Uint8Array) on ctx.
  // Returns the number of commands run; stops at the first unknown opcode.
  // canvasById finds the source of a DrawCanvas command (null: none).
  // strokeCap: the widest stroke in device pixels (0: as the list says).
  function replay(ctx, words, stringBytes, canvasById = () => null, strokeCap = 0) {
    return replayDecoded(ctx, words, decodeStrings(stringBytes), canvasById, strokeCap);
  }

  // The same with the string table already decoded.
  // fit: the list's drawing scaled by k and moved by (x, y) on this canvas.
  function replayDecoded(ctx, words, strings, canvasById, strokeCap = 0, fit = NO_FIT) {
    const r = {
      ctx,
      fit,
      canvas: canvasById,
      depth: 0,
      cap: strokeCap > 0 ? strokeCap : 0,
      scale: 1,  // the transform's scale as the list set it (lists begin with SetTransform)
      scales: [],
      gradients: [],
      str: (k) => (strings[k] !== undefined ? strings[k] : ''),
      // Unknown at the start: the context keeps the last frame's values.
      strokeCss: undefined,
      fillCss: undefined,
      lineWidth: undefined,
      font: undefined,
    };
    let i = 0;
    let commands = 0;
    const n = words.length;
    try {
      while (i < n) {
        const handler = DISPATCH[words[i]];
        if (!handler) break;
        i += 1 + handler(r, words, i + 1);
        commands++;
      }
    } finally {
      // An unbalanced list must not leak its state into the next frame.
      while (r.depth > 0) { ctx.restore(); r.depth--; }
    }
    return commands;
  }

  // Each canvas's last string table, kept while its bytes stay the same: most
  // frames repeat their colours and labels, and decoding them anew each frame
  // only makes garbage for the collector to pause on.
  function createStringCache() {
    const last = new Map();  // canvas id → { bytes, strings }
    return (id, bytes) => {
      const seen = last.get(id);
      if (seen && seen.bytes.length === bytes.length) {
        let same = true;
        for (let k = 0; k < bytes.length && same; k++) same = seen.bytes[k] === bytes[k];
        if (same) return seen.strings;
      }
      const strings = decodeStrings(bytes);
      last.set(id, { bytes: Uint8Array.from(bytes), strings });
      return strings;
    };
  }

  function createCanvasAdapter(doc) {
    const contexts = new Map();
    const caps = new Map();  // canvas id → stroke cap in device pixels
    const stringsOf = createStringCache();
    const perf = doc.defaultView && doc.defaultView.performance;
    let replayMs = 0;  // canvas work since the last takeReplayMs, for measured runs
    function canvasById(id) {
      const el = doc.getElementById(id);
      return el && typeof el.getContext === 'function' ? el : null;
    }
    function contextFor(id) {
      let ctx = contexts.get(id);
      if (!ctx || ctx.canvas !== canvasById(id)) {
        const el = canvasById(id);
        ctx = el ? el.getContext('2d') : null;
        if (ctx) contexts.set(id, ctx);
      }
      return ctx;
    }
    return {
      drawCanvas(id, words, stringBytes) {
        const ctx = contextFor(id);
        if (!ctx) return 0;
        const began = perf ? perf.now() : 0;
        const drawn = replayDecoded(ctx, words, stringsOf(id, stringBytes || new Uint8Array(0)), canvasById,
          caps.get(id) || 0);
        if (perf) replayMs += perf.now() - began;
        return drawn;
      },
      // A list drawn for a backing store of fromW × fromH device pixels, shown
      // whole on this canvas: the bars beside it black, nothing drawn past it.
      drawCanvasFitted(id, words, stringBytes, fromW, fromH) {
        const ctx = contextFor(id);
        if (!ctx) return 0;
        const began = perf ? perf.now() : 0;
        const fit = fitInto(fromW, fromH, ctx.canvas.width, ctx.canvas.height);
        ctx.save();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.fillStyle = '#000';
        ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
        ctx.beginPath();
        ctx.rect(fit.x, fit.y, fromW * fit.k, fromH * fit.k);
        ctx.clip();
        ctx.setTransform(fit.k, 0, 0, fit.k, fit.x, fit.y);
        let drawn = 0;
        try {
          drawn = replayDecoded(ctx, words, stringsOf(id, stringBytes || new Uint8Array(0)), canvasById,
            caps.get(id) || 0, fit);
        } finally {
          ctx.restore();
        }
        if (perf) replayMs += perf.now() - began;
        return drawn;
      },
      setStrokeCap(id, devicePixels) {
        const px = Number(devicePixels);
        if (Number.isFinite(px) && px > 0) caps.set(id, px);
        else caps.delete(id);
      },
      takeReplayMs() {
        const ms = replayMs;
        replayMs = 0;
        return ms;
      },
      // Assigning a size clears the canvas and its state, so only do it on a change.
      setCanvasBacking(id, width, height) {
        const el = canvasById(id);
        if (!el) return;
        const w = Math.max(0, width | 0);
        const h = Math.max(0, height | 0);
        if (el.width !== w) el.width = w;
        if (el.height !== h) el.height = h;
      },
    };
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.canvas = { OPS, replay, decodeStrings, createStringCache, createCanvasAdapter, fitInto };
})(typeof window !== 'undefined' ? window : globalThis);
