// The npm package converts as the native command does: the same SVG bytes, the same page and
// the same records not drawn, over the sample and a spread of corpus files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const command = process.env.EMFSRC_COMMAND || join(root, 'build', 'release', 'tools', 'emfsrc');
const corpus = join(root, '..', 'shared', 'corpus');
const { convert, version } = createRequire(import.meta.url)(join(root, 'build', 'web', 'npm', 'index.js'));

function native(args) {
  const run = spawnSync(command, args, { maxBuffer: 1 << 30 });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString() };
}

function emfFiles(dir) {
  return readdirSync(dir).sort().flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return emfFiles(path);
    return name.toLowerCase().endsWith('.emf') ? [path] : [];
  });
}

// Every 14th file of the corpus in name order: about 20 files from every source, the
// damaged ones included.
function corpusSample() {
  if (!existsSync(corpus)) return [];
  return emfFiles(corpus).filter((_, i) => i % 14 === 0);
}

async function checkSame(file, options, flags) {
  const bytes = readFileSync(file);
  const svg = native(['svg', ...flags, file, '-o', '-']);
  assert.ok(svg.status === 0 || svg.status === 3, `${file}: native status ${svg.status}: ${svg.stderr}`);
  const info = JSON.parse(native(['info', '--json', ...flags, file]).stdout.toString());
  const result = await convert(new Uint8Array(bytes), options);
  assert.ok(Buffer.from(result.svg, 'utf8').equals(svg.stdout), `${file}: the SVG differs from the native command's`);
  // As bytes, the same document, never a string.
  const asBytes = await convert(new Uint8Array(bytes), { ...options, bytes: true });
  assert.ok(asBytes.svg instanceof Uint8Array, `${file}: bytes: true gives no Uint8Array`);
  assert.ok(Buffer.from(asBytes.svg.buffer, asBytes.svg.byteOffset, asBytes.svg.byteLength).equals(svg.stdout),
            `${file}: the SVG's bytes differ from the native command's`);
  const f = info.pageFrame;
  assert.deepEqual(result.page.frame, [f.left, f.top, f.right, f.bottom]);
  assert.ok(Math.abs(result.page.widthMm - info.pageSize.widthMillimetres) < 1e-3);
  assert.ok(Math.abs(result.page.heightMm - info.pageSize.heightMillimetres) < 1e-3);
  assert.deepEqual(result.notDrawn, info.notDrawn);
  assert.equal(result.endedEarly, info.endedBeforeEof);
  assert.equal(Object.values(result.failed).reduce((a, b) => a + b, 0), info.failedRecords);
  assert.equal(svg.status === 3, result.endedEarly || Object.keys(result.failed).length > 0);
}

test('the package is the command version', async () => {
  const line = native(['--version']).stdout.toString().split('\n')[0];
  assert.ok(line.endsWith(' ' + (await version())), line);
});

const cases = [
  { file: join(root, 'examples', 'sample.emf'), options: undefined, flags: [] },
  ...corpusSample().map((file) => ({ file, options: {}, flags: [] })),
  { file: join(corpus, 'libemf2svg-libuemf', 'test_libuemf_p_ref.emf'), options: { emfplus: false }, flags: ['--emfplus=off'] },
  { file: join(corpus, 'libemf2svg-libuemf', 'test_libuemf_p_ref.emf'), options: { baseObjects: true }, flags: ['--base-objects'] },
  { file: join(corpus, 'libemf2svg-tests', 'emf', 'test-020.emf'), options: { baseObjects: true, emfplus: false }, flags: ['-B', '--emfplus=off'] },
];

for (const c of cases) {
  test(`same SVG as the command: ${c.file.slice(root.length - 4)} ${c.flags.join(' ')}`,
       { skip: !existsSync(c.file) && 'no such file here' }, () => checkSame(c.file, c.options, c.flags));
}

const refusals = [
  { name: 'no bytes', bytes: new Uint8Array(0), message: 'not an EMF file' },
  { name: 'a PNG signature', bytes: new Uint8Array([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10]), message: 'not an EMF file' },
];

for (const r of refusals) {
  test(`refuses ${r.name} with the converter's message`, async () => {
    await assert.rejects(convert(r.bytes), (error) => error instanceof Error && error.message === r.message);
  });
}

test('refuses what is not bytes', async () => {
  await assert.rejects(convert('picture.emf'), TypeError);
});

test('the ES module gives the same functions', async () => {
  const esm = await import(join(root, 'build', 'web', 'npm', 'index.mjs'));
  assert.equal(esm.convert, convert);
});
