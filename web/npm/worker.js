// A classic Web Worker that converts EMF files off the page's main thread. It loads
// emfsrc_wasm.js, emfsrc_wasm_gz.js and index.js from beside itself. It answers each message
// {id, bytes: Uint8Array, options} with {id, result} or {id, error: message}.
/* global importScripts, emfsrc */
importScripts('emfsrc_wasm.js', 'emfsrc_wasm_gz.js', 'index.js');

self.onmessage = function (event) {
  const request = event.data || {};
  emfsrc.convert(request.bytes, request.options).then(
    // A document of bytes moves to the page without a copy.
    (result) => self.postMessage({ id: request.id, result: result },
                                 result.svg instanceof Uint8Array ? [result.svg.buffer] : []),
    (error) => self.postMessage({ id: request.id, error: String(error && error.message ? error.message : error) }));
};
