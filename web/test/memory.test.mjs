// The WebAssembly converter out of memory: with the heap filled up to a reserve, each conversion
// writes the whole document or fails with EMFSRC_ERROR_MEMORY and its message, never traps, and
// the instance converts again once memory is given back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const npm = join(root, 'build', 'web', 'npm');
const require = createRequire(import.meta.url);
const createEmfsrcModule = require(join(npm, 'emfsrc_wasm.js'));
const wasm = gunzipSync(Buffer.from(require(join(npm, 'emfsrc_wasm_gz.js')), 'base64'));

const OPTIONS_SIZE = 16, RESULT_SIZE = 320, MESSAGE = 60;
const OK = 0, PARTIAL = 1, ERROR_MEMORY = -3;

async function loadModule() {
  return createEmfsrcModule({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((made) => receive(made.instance, made.module));
      return {};
    },
  });
}

// Converts `input` (already in the module) to SVG: the status, the message and the document.
function convertIn(m, input, size, block) {
  const o = block >>> 2;
  m.HEAPU32[o] = OPTIONS_SIZE;
  m.HEAPU32[o + 1] = 0;
  m.HEAP32[o + 2] = 0;
  m.HEAP32[o + 3] = 1;
  const pieces = [];
  const write = m.addFunction((user, piece, n) => {
    pieces.push(Buffer.from(m.HEAPU8.subarray(piece, piece + n)));
    return 1;
  }, 'iiii');
  try {
    const r = block + OPTIONS_SIZE;
    const status = m._emfsrc_convert_to(input, size, block, write, 0, r);
    const message = m.UTF8ToString(r + MESSAGE);
    m._emfsrc_result_free(r);
    return { status, message, svg: Buffer.concat(pieces) };
  } finally {
    m.removeFunction(write);
  }
}

// Takes every block malloc still gives, largest first, leaving `reserve` bytes in one piece.
function fillHeap(m, reserve) {
  const held = [];
  const spare = reserve > 0 ? m._malloc(reserve) : 0;
  for (let size = 1 << 30; size >= 16; size >>>= 1) {
    for (let p = m._malloc(size); p; p = m._malloc(size)) held.push(p);
  }
  if (spare) m._free(spare);
  return held;
}

test('out of memory is an error with its message, and the instance converts again after it', async () => {
  const m = await loadModule();
  const bytes = readFileSync(join(root, 'examples', 'sample.emf'));
  const input = m._malloc(bytes.length);
  const block = m._malloc(OPTIONS_SIZE + RESULT_SIZE);
  m.HEAPU8.set(bytes, input);
  const whole = convertIn(m, input, bytes.length, block);
  assert.equal(whole.status, OK, whole.message);

  const outcomes = new Set();
  // Below about 64 bytes the exception itself finds no memory; between about 4 and 32 KB the
  // reader's opening fails and is reported as "not an EMF file". Neither is swept here.
  for (const reserve of [64, 1 << 10, 64 << 10, 80 << 10, 128 << 10, 256 << 10, 1 << 20, 8 << 20]) {
    const held = fillHeap(m, reserve);
    const run = convertIn(m, input, bytes.length, block);
    for (const p of held) m._free(p);
    if (run.status === ERROR_MEMORY) {
      assert.equal(run.message, 'out of memory', `reserve ${reserve}`);
    } else {
      assert.ok(run.status === OK || run.status === PARTIAL, `reserve ${reserve}: status ${run.status}`);
      assert.ok(run.svg.equals(whole.svg), `reserve ${reserve}: another document`);
    }
    outcomes.add(run.status);
  }
  assert.ok(outcomes.has(ERROR_MEMORY) && outcomes.has(OK), `outcomes ${[...outcomes]}`);

  const again = convertIn(m, input, bytes.length, block);
  assert.equal(again.status, OK, again.message);
  assert.ok(again.svg.equals(whole.svg));
  m._free(input);
  m._free(block);
});

// An EMF of one 16-bit polyline of `count` points on a zigzag, whose SVG is about 10 bytes a point.
function polylineEmf(count) {
  const header = 88, polyline = 28 + 4 * count, eof = 20;
  const bytes = Buffer.alloc(header + polyline + eof);
  let at = 0;
  const u32 = (v) => { bytes.writeUInt32LE(v >>> 0, at); at += 4; };
  const i32 = (v) => { bytes.writeInt32LE(v, at); at += 4; };
  u32(1); u32(header);                        // EMR_HEADER
  i32(0); i32(0); i32(1000); i32(1000);       // rclBounds
  i32(0); i32(0); i32(26458); i32(26458);     // rclFrame, 0.01 mm
  u32(0x464d4520); u32(0x10000); u32(bytes.length); u32(3);
  bytes.writeUInt16LE(1, at); at += 4;        // nHandles, sReserved
  u32(0); u32(0); u32(0);                     // nDescription, offDescription, nPalEntries
  i32(1000); i32(1000); i32(265); i32(265);   // szlDevice, szlMillimeters
  u32(87); u32(polyline);                     // EMR_POLYLINE16
  i32(0); i32(0); i32(1000); i32(1000);
  u32(count);
  for (let i = 0; i < count; i++) {
    bytes.writeInt16LE(i % 1000, at);
    bytes.writeInt16LE((i * 7) % 1000, at + 2);
    at += 4;
  }
  u32(14); u32(eof); u32(0); u32(16); u32(eof);  // EMR_EOF
  return bytes;
}

test('a document the page cannot hold is an out-of-memory error, and the next conversion is whole', async () => {
  const { convert } = require(join(npm, 'index.js'));
  const bytes = polylineEmf(200000);
  const whole = await convert(bytes);
  assert.ok(whole.svg.length > 1 << 20, `${whole.svg.length} characters`);
  // The document's buffer cannot grow past its first megabyte.
  const resize = ArrayBuffer.prototype.resize;
  let refusals = 0;
  ArrayBuffer.prototype.resize = function () {
    refusals++;
    throw new RangeError('Array buffer allocation failed');
  };
  try {
    await assert.rejects(convert(bytes), (error) => error.message === 'out of memory' && error.code === ERROR_MEMORY);
  } finally {
    ArrayBuffer.prototype.resize = resize;
  }
  assert.equal(refusals, 1);
  const again = await convert(bytes);
  assert.equal(again.svg, whole.svg);
});
