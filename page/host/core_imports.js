// The core's imports: one js_<name> per call of page/base/host_calls.h, with the
// same parameters, each forwarding to Module.host, the adapter object passed to
// createCore({ host }). tools/bundle-page.mjs checks this table against that list
// and against the adapters. Memory growth replaces the heap views, so every call
// takes them afresh and hands the host views that are only valid during the call.
mergeInto(LibraryManager.library, {
  // Writes str as UTF-8 + NUL into buf when it fits in cap bytes; returns the
  // byte length without the NUL either way, so the caller can retry bigger.
  $hostWriteString: function (str, buf, cap) {
    var needed = lengthBytesUTF8(str);
    if (needed + 1 <= cap) stringToUTF8(str, buf, cap);
    return needed;
  },

  js_drawCanvas: function (id, words, count, strings, bytes) {
    var w = HEAPF32.subarray(words >> 2, (words >> 2) + count);
    var s = HEAPU8.subarray(strings, strings + bytes);
    Module.host.drawCanvas(UTF8ToString(id), w, s);
  },
  js_setCanvasBacking: function (id, w, h) {
    Module.host.setCanvasBacking(UTF8ToString(id), w, h);
  },

  js_setStrokeCap: function (id, px) {
    Module.host.setStrokeCap(UTF8ToString(id), px);
  },
  js_drawCanvasFitted: function (id, words, count, strings, bytes, fromW, fromH) {
    var w = HEAPF32.subarray(words >> 2, (words >> 2) + count);
    var s = HEAPU8.subarray(strings, strings + bytes);
    Module.host.drawCanvasFitted(UTF8ToString(id), w, s, fromW, fromH);
  },

  js_setText: function (id, text) {
    Module.host.setText(UTF8ToString(id), UTF8ToString(text));
  },
  js_setHidden: function (id, hidden) {
    Module.host.setHidden(UTF8ToString(id), hidden !== 0);
  },
  js_setInert: function (id, inert) {
    Module.host.setInert(UTF8ToString(id), inert !== 0);
  },
  js_setClass: function (id, cls, on) {
    Module.host.setClass(UTF8ToString(id), UTF8ToString(cls), on !== 0);
  },
  js_setValue: function (id, v) {
    Module.host.setValue(UTF8ToString(id), UTF8ToString(v));
  },
  js_focus: function (id) {
    Module.host.focus(UTF8ToString(id));
  },
  js_blurFocus: function () {
    Module.host.blurFocus();
  },
  js_elementSize: function (id, width, height) {
    var size = Module.host.elementSize(UTF8ToString(id));
    HEAPF64[width >> 3] = size[0];
    HEAPF64[height >> 3] = size[1];
  },
  js_elementBox: function (id, relativeTo, x, y, width, height) {
    var box = Module.host.elementBox(UTF8ToString(id), UTF8ToString(relativeTo));
    HEAPF64[x >> 3] = box[0];
    HEAPF64[y >> 3] = box[1];
    HEAPF64[width >> 3] = box[2];
    HEAPF64[height >> 3] = box[3];
  },
  js_setRows: function (id, cells, bytes, columns) {
    Module.host.setRows(UTF8ToString(id), HEAPU8.subarray(cells, cells + bytes), columns);
  },
  js_selectText: function (id) {
    Module.host.selectText(UTF8ToString(id));
  },
  js_setAria: function (id, name, value) {
    Module.host.setAria(UTF8ToString(id), UTF8ToString(name), UTF8ToString(value));
  },
  js_setStyle: function (id, property, value) {
    Module.host.setStyle(UTF8ToString(id), UTF8ToString(property), UTF8ToString(value));
  },
  js_setDisabled: function (id, disabled) {
    Module.host.setDisabled(UTF8ToString(id), disabled !== 0);
  },

  js_fullscreenActive: function () {
    return Module.host.fullscreenActive() ? 1 : 0;
  },
  js_requestFullscreen: function (id, enter) {
    return Module.host.requestFullscreen(UTF8ToString(id), enter !== 0) ? 1 : 0;
  },
  js_lockEscapeKey: function (lock) {
    return Module.host.lockEscapeKey(lock !== 0) ? 1 : 0;
  },

  js_readGamepad: function (values, capacity) {
    return Module.host.readGamepad(HEAPF32.subarray(values >> 2, (values >> 2) + capacity));
  },

  js_nowMs: function () {
    return Module.host.nowMs();
  },
  js_devicePixelRatio: function () {
    return Module.host.devicePixelRatio();
  },
  js_prefersReducedMotion: function () {
    return Module.host.prefersReducedMotion() ? 1 : 0;
  },
  js_cryptoRandom: function (buf, n) {
    Module.host.cryptoRandom(HEAPU8.subarray(buf, buf + n));
  },

  js_wallClockMs: function () {
    return Module.host.wallClockMs();
  },
  js_browserOnline: function () {
    return Module.host.browserOnline() ? 1 : 0;
  },
  js_regionName__deps: ['$hostWriteString'],
  js_regionName: function (code, buf, cap) {
    var v;
    try {
      v = Module.host.regionName(UTF8ToString(code));
    } catch (e) {
      return -1;
    }
    return typeof v === 'string' ? hostWriteString(v, buf, cap) : -1;
  },

  js_pageSetting__deps: ['$hostWriteString'],
  js_pageSetting: function (name, buf, cap) {
    var v = Module.host.pageSetting(UTF8ToString(name));
    return typeof v === 'string' ? hostWriteString(v, buf, cap) : -1;
  },
  // Never throws: every failure, a missing fetch included, arrives later as a
  // "fetchdone" page event with status 0.
  js_fetchStart: function (id, method, url, body, timeoutMs, maxBytes) {
    Module.host.fetchStart(id, UTF8ToString(method), UTF8ToString(url), UTF8ToString(body),
      timeoutMs, maxBytes);
  },

  js_storageRead__deps: ['$hostWriteString'],
  js_storageRead: function (key, buf, cap) {
    var v;
    try {
      v = Module.host.storageGet(UTF8ToString(key));
    } catch (e) {
      return -1;
    }
    return typeof v === 'string' ? hostWriteString(v, buf, cap) : -1;
  },
  js_storageSet: function (key, value) {
    try {
      return Module.host.storageSet(UTF8ToString(key), UTF8ToString(value)) ? 1 : 0;
    } catch (e) {
      // Storage is best-effort; the core keeps its data in memory regardless.
      return 0;
    }
  },

  // Sound is best-effort too: a browser that refuses leaves the game silent.
  js_audioOpen: function () {
    try {
      return Module.host.audioOpen();
    } catch (e) {
      return 0;
    }
  },
  js_audioClock: function (time) {
    var r = Module.host.audioClock();
    HEAPF64[time >> 3] = r[1];
    return r[0];
  },
  js_audioBuffer: function (buffer, samples, count) {
    Module.host.audioBuffer(buffer, HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
  },
  js_audioCommands: function (words, count) {
    Module.host.audioCommands(HEAPF64.subarray(words >> 3, (words >> 3) + count));
  },
  js_audioBufferReady: function (buffer) {
    return Module.host.audioBufferReady(buffer) ? 1 : 0;
  },
});
