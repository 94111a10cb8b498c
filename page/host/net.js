// Network adapter: one HTTP exchange at a time per request id, and the page's
// build settings. The answer (status and body text, or status 0 for any
// failure) goes back to the core through completions.deliver, always from a
// later task, never from inside the core's own call.
(function (root) {
  'use strict';

  const TIMED_OUT = {};

  // The body as text, or null when it grows past maxBytes.
  async function readLimited(response, maxBytes) {
    const declared = Number(response.headers.get('Content-Length'));
    if (Number.isFinite(declared) && declared > maxBytes) {
      try { await response.body?.cancel(); } catch (e) { /* already closed */ }
      return null;
    }
    if (!response.body || typeof response.body.getReader !== 'function') {
      const text = await response.text();
      return new TextEncoder().encode(text).length > maxBytes ? null : text;
    }
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let size = 0;
    let text = '';
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.byteLength;
      if (size > maxBytes) {
        try { await reader.cancel(); } catch (e) { /* already closed */ }
        return null;
      }
      text += decoder.decode(value, { stream: true });
    }
    return text + decoder.decode();
  }

  function createNetAdapter(win, settings, completions) {
    return {
      // A setting the bundler wrote into the page, or null.
      pageSetting(name) {
        const v = settings && Object.prototype.hasOwnProperty.call(settings, name) ? settings[name] : null;
        return typeof v === 'string' ? v : null;
      },
      fetchStart(id, method, url, body, timeoutMs, maxBytes) {
        const controller = typeof win.AbortController === 'function' ? new win.AbortController() : null;
        let timer = null;
        // One limit for the answer and its body: whichever comes last, the
        // timer wins the race and the exchange is aborted.
        const deadline = new Promise((resolve) => {
          timer = win.setTimeout(() => {
            if (controller) controller.abort();
            resolve(TIMED_OUT);
          }, timeoutMs);
        });
        const exchange = (async () => {
          const init = {
            method, cache: 'no-store', credentials: 'omit', redirect: 'error',
            referrerPolicy: 'no-referrer', mode: 'cors',
          };
          if (controller) init.signal = controller.signal;
          if (method === 'POST') {
            init.headers = { 'Content-Type': 'application/json' };
            init.body = body;
          }
          const response = await win.fetch(url, init);
          const text = await readLimited(response, maxBytes);
          return text === null ? [0, ''] : [response.status, text];
        })();
        Promise.race([exchange, deadline])
          .then((r) => (r === TIMED_OUT ? [0, ''] : r), () => [0, ''])
          .then(([status, text]) => {
            win.clearTimeout(timer);
            completions.deliver(id, status, text);
          });
      },
    };
  }

  const ns = root.gameHost || (root.gameHost = {});
  ns.net = { createNetAdapter };
})(typeof window !== 'undefined' ? window : globalThis);
