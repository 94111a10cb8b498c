// The core's WebAssembly as the built page carries it: base64 text that the
// bundler writes into gameHost.coreWasmBase64. Compiling and instantiating it
// at once, inside the start-up script, makes the core ready before the parser
// moves on to the rest of the page (the voice clips' megabytes of text); the
// core's own loader would fetch a data URL and wait on two promises, each
// queued behind that parsing.
(function (root) {
  'use strict';
  const ns = root.gameHost || (root.gameHost = {});

  function bytesOf(base64) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(base64);
    const text = root.atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The core's instantiateWasm hook for the page's inline module, or undefined
  // when the page carries none (the unbundled page, where the core fetches its
  // core.wasm). A browser that refuses to compile a module of this size on the
  // page's thread gets the asynchronous compile; onFail hears a module that
  // does not compile or link at all.
  function inlineInstantiator(base64, onFail) {
    if (typeof base64 !== 'string' || base64 === '') return undefined;
    return (imports, receive) => {
      const bytes = bytesOf(base64);
      let instance = null;
      let module = null;
      try {
        module = new root.WebAssembly.Module(bytes);
        instance = new root.WebAssembly.Instance(module, imports);
      } catch (err) {
        root.WebAssembly.instantiate(bytes, imports)
          .then((r) => receive(r.instance, r.module), onFail);
        return {};
      }
      receive(instance, module);
      return instance.exports;
    };
  }

  ns.wasm = { bytesOf, inlineInstantiator };
})(typeof window !== 'undefined' ? window : globalThis);
