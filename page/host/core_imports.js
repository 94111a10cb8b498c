// The core's imports: each forwards to Module.host, the adapter object passed to
// createCore({ host }). Memory growth replaces the heap views, so every call takes
// them afresh and hands the host views that are only valid during the call.
mergeInto(LibraryManager.library, {
  // Writes str as UTF-8 + NUL into buf when it fits in cap bytes; returns the
  // byte length without the NUL either way, so the caller can retry bigger.
  $hostWriteString: function (str, buf, cap) {
    var needed = lengthBytesUTF8(str);
    if (needed + 1 <= cap) stringToUTF8(str, buf, cap);
    return needed;
  },

  js_draw_canvas: function (id, words, count, strings, bytes) {
    var w = HEAPF32.subarray(words >> 2, (words >> 2) + count);
    var s = HEAPU8.subarray(strings, strings + bytes);
    Module.host.drawCanvas(UTF8ToString(id), w, s);
  },
  js_canvas_css_size: function (id, out2) {
    var size = Module.host.canvasCssSize(UTF8ToString(id));
    HEAPF64[out2 >> 3] = size[0];
    HEAPF64[(out2 >> 3) + 1] = size[1];
  },
  js_set_canvas_backing: function (id, w, h) {
    Module.host.setCanvasBacking(UTF8ToString(id), w, h);
  },

  js_set_text: function (id, text) {
    Module.host.setText(UTF8ToString(id), UTF8ToString(text));
  },
  js_set_hidden: function (id, hidden) {
    Module.host.setHidden(UTF8ToString(id), hidden !== 0);
  },
  js_set_inert: function (id, inert) {
    Module.host.setInert(UTF8ToString(id), inert !== 0);
  },
  js_set_class: function (id, cls, on) {
    Module.host.setClass(UTF8ToString(id), UTF8ToString(cls), on !== 0);
  },
  js_set_value: function (id, v) {
    Module.host.setValue(UTF8ToString(id), UTF8ToString(v));
  },
  js_get_value__deps: ['$hostWriteString'],
  js_get_value: function (id, buf, cap) {
    var v = Module.host.getValue(UTF8ToString(id));
    return v === null || v === undefined ? -1 : hostWriteString(String(v), buf, cap);
  },
  js_focus: function (id) {
    Module.host.focus(UTF8ToString(id));
  },
  js_is_hidden: function (id) {
    return Module.host.isHidden(UTF8ToString(id)) ? 1 : 0;
  },

  js_now_ms: function () {
    return Module.host.nowMs();
  },
  js_device_pixel_ratio: function () {
    return Module.host.devicePixelRatio();
  },
  js_prefers_reduced_motion: function () {
    return Module.host.prefersReducedMotion() ? 1 : 0;
  },
  js_crypto_random: function (buf, n) {
    Module.host.cryptoRandom(HEAPU8.subarray(buf, buf + n));
  },

  js_storage_get__deps: ['$hostWriteString'],
  js_storage_get: function (key, buf, cap) {
    var v;
    try {
      v = Module.host.storageGet(UTF8ToString(key));
    } catch (e) {
      return -1;
    }
    return typeof v === 'string' ? hostWriteString(v, buf, cap) : -1;
  },
  js_storage_set: function (key, value) {
    try {
      Module.host.storageSet(UTF8ToString(key), UTF8ToString(value));
    } catch (e) {
      // Storage is best-effort; the core keeps its data in memory regardless.
    }
  },
});
