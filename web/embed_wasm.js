// Writes the WebAssembly binary gzip-compressed and in base64 as a script: module.exports in
// CommonJS, the global emfsrcWasmGzip in a worker. usage: node web/embed_wasm.js IN.wasm OUT.js
'use strict';
const { readFileSync, writeFileSync } = require('node:fs');
const { gzipSync } = require('node:zlib');

const [input, output] = process.argv.slice(2);
const data = gzipSync(readFileSync(input), { level: 9 }).toString('base64');
writeFileSync(output, `// The emfsrc converter's WebAssembly, gzip-compressed, in base64 (made by web/embed_wasm.js).
(function (root, data) {
  if (typeof module === 'object' && module.exports) module.exports = data;
  else root.emfsrcWasmGzip = data;
})(typeof self !== 'undefined' ? self : this, '${data}');
`);
