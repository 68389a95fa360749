// The page's side of worker.js: createWorkerConverter(url) starts the worker and gives a
// convert(bytes, options) that answers with a promise, as emfsrc.convert does.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) module.exports = factory();
  else root.emfsrcWorker = factory();
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  function createWorkerConverter(url) {
    const worker = new Worker(url || 'worker.js');
    const waiting = new Map();
    let nextId = 1;
    worker.onmessage = function (event) {
      const answer = event.data;
      const pending = waiting.get(answer.id);
      if (!pending) return;
      waiting.delete(answer.id);
      if (answer.error !== undefined) pending.reject(new Error(answer.error));
      else pending.resolve(answer.result);
    };
    worker.onerror = function (event) {
      const error = new Error(event.message || 'the conversion worker failed');
      for (const pending of waiting.values()) pending.reject(error);
      waiting.clear();
    };
    return {
      // The bytes are copied to the worker; the caller's array stays usable.
      convert: function (bytes, options) {
        const id = nextId++;
        return new Promise(function (resolve, reject) {
          waiting.set(id, { resolve: resolve, reject: reject });
          worker.postMessage({ id: id, bytes: bytes, options: options || {} });
        });
      },
      terminate: function () {
        worker.terminate();
        const error = new Error('the conversion worker was stopped');
        for (const pending of waiting.values()) pending.reject(error);
        waiting.clear();
      },
    };
  }

  return { createWorkerConverter: createWorkerConverter };
});
