// emfsrc in JavaScript: convert(bytes, options) turns an EMF file's bytes into SVG with the
// converter compiled to WebAssembly. CommonJS for Node and bundlers; in a classic worker or a
// page, load emfsrc_wasm.js and emfsrc_wasm_gz.js first and this file sets the global `emfsrc`.
(function (root, factory) {
  if (typeof module === 'object' && module.exports) {
    // zlib is Node's; package.json's "browser" field leaves bundles an empty object for it.
    module.exports = factory(require('./emfsrc_wasm.js'), require('./emfsrc_wasm_gz.js'), require('zlib'));
  } else {
    root.emfsrc = factory(root.createEmfsrcModule, root.emfsrcWasmGzip, null);
  }
})(typeof self !== 'undefined' ? self : this, function (createEmfsrcModule, wasmGzipBase64, zlib) {
  'use strict';

  // The C structures of include/emfsrc/convert.h as wasm32 lays them out.
  const OPTIONS_SIZE = 16;  // struct_size, format, base_objects, emfplus
  const RESULT_SIZE = 320;
  const RESULT = {
    data: 0, size: 4, frame: 8, widthMm: 24, heightMm: 32, notDrawn: 40, notDrawnCount: 44,
    failed: 48, failedCount: 52, endedEarly: 56, message: 60,
  };
  const RECORD_COUNT_SIZE = 16;  // const char* name, then a uint64_t count at 8
  const FORMAT_SVG = 0;
  const ERROR_MEMORY = -3;  // EMFSRC_ERROR_MEMORY
  // The longest string the engines make (V8's limit, 2^29 - 24 characters); a longer document
  // cannot be handed back as one.
  const MAX_DOCUMENT = 536870888;

  let modulePromise = null;

  // The binary, decompressed by Node's zlib, or by the streams that browsers have (in Node
  // those took 50 ms for this binary, zlib 4).
  function wasmBinary() {
    if (zlib && typeof zlib.gunzipSync === 'function' && typeof Buffer === 'function') {
      return zlib.gunzipSync(Buffer.from(wasmGzipBase64, 'base64'));
    }
    const text = atob(wasmGzipBase64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer();
  }

  function loadModule() {
    if (!modulePromise) {
      modulePromise = new Promise(function (resolve, reject) {
        const instantiateWasm = function (imports, receive) {
          Promise.resolve()
            .then(wasmBinary)
            .then((binary) => WebAssembly.instantiate(binary, imports))
            .then((made) => receive(made.instance, made.module), reject);
          return {};
        };
        createEmfsrcModule({ instantiateWasm: instantiateWasm }).then(resolve, reject);
      });
      modulePromise.catch(() => { modulePromise = null; });
    }
    return modulePromise;
  }

  // The document's bytes as the module writes them, kept in one buffer so that they are decoded
  // once at the end: decoding a 145 MB document a piece at a time (with `stream`) took three
  // times as long as decoding it whole, and joining the strings copied it again. The buffer
  // grows in place where the engine can resize one, by doubling elsewhere.
  function documentBytes() {
    let buffer;
    try {
      buffer = new ArrayBuffer(1 << 20, { maxByteLength: MAX_DOCUMENT });
    } catch (error) {
      buffer = new ArrayBuffer(1 << 20);  // no room to reserve
    }
    // An engine without resizable buffers passes over the option.
    const resizable = buffer.resizable === true;
    let bytes = new Uint8Array(buffer);
    let length = 0;
    return {
      add(piece) {
        const needed = length + piece.length;
        if (needed > MAX_DOCUMENT) throw new Error('the SVG document is longer than a JavaScript string can be');
        if (needed > buffer.byteLength) {
          let capacity = buffer.byteLength;
          while (capacity < needed) capacity *= 2;
          capacity = Math.min(capacity, MAX_DOCUMENT);
          if (resizable) {
            buffer.resize(capacity);
          } else {
            const grown = new Uint8Array(capacity);
            grown.set(bytes.subarray(0, length));
            buffer = grown.buffer;
            bytes = grown;
          }
        }
        bytes.set(piece, length);
        length = needed;
      },
      // The bytes, in a buffer of their own length where the engine can move them there.
      bytes() {
        if (resizable && typeof buffer.transferToFixedLength === 'function') buffer = buffer.transferToFixedLength(length);
        return new Uint8Array(buffer, 0, length);
      },
      text() {
        // Browsers decode no view of a resizable buffer: the bytes move to a fixed one first
        // (without a copy), or are copied where the engine cannot move them.
        const view = this.bytes();
        try {
          return new TextDecoder().decode(view);
        } catch (error) {
          if (!(error instanceof TypeError) || !resizable) throw error;
          return new TextDecoder().decode(view.slice());
        }
      },
    };
  }

  function readCounts(m, pointer, count) {
    const counts = {};
    for (let i = 0; i < count; i++) {
      const entry = pointer + i * RECORD_COUNT_SIZE;
      const name = m.UTF8ToString(m.HEAPU32[entry >>> 2]);
      const low = m.HEAPU32[(entry + 8) >>> 2], high = m.HEAPU32[(entry + 12) >>> 2];
      counts[name] = high * 4294967296 + low;
    }
    return counts;
  }

  function convertWith(m, bytes, options) {
    const input = m._malloc(Math.max(bytes.length, 1));
    const block = m._malloc(OPTIONS_SIZE + RESULT_SIZE);
    if (!input || !block) {
      m._free(input);
      m._free(block);
      throw new Error('out of memory');
    }
    try {
      m.HEAPU8.set(bytes, input);
      const o = block >>> 2;
      m.HEAPU32[o] = OPTIONS_SIZE;
      m.HEAPU32[o + 1] = FORMAT_SVG;
      m.HEAP32[o + 2] = options.baseObjects ? 1 : 0;
      m.HEAP32[o + 3] = options.emfplus === false ? 0 : 1;
      const r = block + OPTIONS_SIZE;
      // The SVG comes out in pieces as it is written, each copied out at once, so that the
      // module's memory never holds the whole document. A piece that cannot be kept stops the
      // conversion as a failed write does; the reason is thrown once the module has cleaned up.
      const svg = documentBytes();
      let refused = null;
      const write = m.addFunction(function (user, piece, size) {
        try {
          svg.add(m.HEAPU8.subarray(piece, piece + size));
          return 1;
        } catch (error) {
          refused = error;
          return 0;
        }
      }, 'iiii');
      let status;
      try {
        status = m._emfsrc_convert_to(input, bytes.length, block, write, 0, r);
      } finally {
        m.removeFunction(write);
      }
      try {
        if (refused) {
          if (!(refused instanceof RangeError)) throw refused;
          // The engine could not grow the buffer.
          const failure = new Error('out of memory');
          failure.code = ERROR_MEMORY;
          throw failure;
        }
        if (status < 0) {
          const error = new Error(m.UTF8ToString(r + RESULT.message) || 'the conversion failed');
          error.code = status;
          throw error;
        }
        const frame = [0, 1, 2, 3].map((i) => m.HEAP32[((r + RESULT.frame) >>> 2) + i]);
        return {
          // With `bytes`, the document's UTF-8 bytes, never turned into a string.
          svg: options.bytes ? svg.bytes() : svg.text(),
          page: {
            frame: frame,
            widthMm: m.HEAPF64[(r + RESULT.widthMm) >>> 3],
            heightMm: m.HEAPF64[(r + RESULT.heightMm) >>> 3],
          },
          notDrawn: readCounts(m, m.HEAPU32[(r + RESULT.notDrawn) >>> 2], m.HEAPU32[(r + RESULT.notDrawnCount) >>> 2]),
          failed: readCounts(m, m.HEAPU32[(r + RESULT.failed) >>> 2], m.HEAPU32[(r + RESULT.failedCount) >>> 2]),
          endedEarly: m.HEAP32[(r + RESULT.endedEarly) >>> 2] !== 0,
          message: m.UTF8ToString(r + RESULT.message),
        };
      } finally {
        m._emfsrc_result_free(r);
      }
    } finally {
      m._free(input);
      m._free(block);
    }
  }

  // Converts the bytes of an EMF file to SVG. Rejects with the converter's message when the
  // bytes are not an EMF file; a picture with records it could not read still resolves, with
  // `failed` and `endedEarly` saying what is missing.
  async function convert(bytes, options) {
    if (bytes instanceof ArrayBuffer) bytes = new Uint8Array(bytes);
    if (!(bytes instanceof Uint8Array)) throw new TypeError('convert expects a Uint8Array or an ArrayBuffer');
    const m = await loadModule();
    try {
      return convertWith(m, bytes, options || {});
    } catch (error) {
      // A trap leaves the instance's memory and stack as they were when it struck, and running
      // out of memory leaves what the frames between the allocation and the C interface held
      // (they run no destructors) in a memory that never shrinks: the next conversion starts a
      // new instance.
      if (error instanceof WebAssembly.RuntimeError || error.code === ERROR_MEMORY) modulePromise = null;
      // A C++ exception reaches JavaScript as a number only when there was no memory left to
      // catch it with.
      if (typeof error === 'number') {
        modulePromise = null;
        const failure = new Error('out of memory');
        failure.code = ERROR_MEMORY;
        throw failure;
      }
      throw error;
    }
  }

  // The converter's version, "MAJOR.MINOR.PATCH".
  async function version() {
    const m = await loadModule();
    return m.UTF8ToString(m._emfsrc_version());
  }

  const api = { convert: convert, version: version };
  api.default = api;  // what index.d.ts declares as the default export, in CommonJS as well
  return api;
});
