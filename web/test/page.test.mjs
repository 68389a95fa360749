// The page in headless Chromium: a file set through its own file input is converted in the
// worker and shown; the picture's pixels and the list of records not drawn are checked. The
// page is served from 127.0.0.1 and may load nothing from anywhere else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './png_pixels.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = join(root, 'build', 'web', 'site');
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const driverPath = join(root, 'build', 'web', 'node_modules', 'playwright-core');
const corpus = join(root, '..', 'shared', 'corpus');
const missing = !existsSync(driverPath) ? 'no playwright-core in build/web/node_modules (bash web/build.sh --test-tools)'
  : !existsSync(browserPath) ? `no ${browserPath}` : false;

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.svg': 'image/svg+xml' };

function serve(dir) {
  const server = createServer((request, response) => {
    const path = normalize(join(dir, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    const file = path.endsWith('/') ? join(path, 'index.html') : path;
    if (!file.startsWith(dir) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Points of examples/sample.emf's drawing in its SVG's viewBox (1000 x 700), deep inside a
// shape, and the colour there.
const probes = [
  { what: 'the ellipse', x: 140, y: 270, rgb: [0xfa, 0xd2, 0x00] },
  { what: 'the pie', x: 640, y: 260, rgb: [0x00, 0xa0, 0xc8] },
  { what: 'the clipped polygon', x: 800, y: 540, rgb: [0x1e, 0x1e, 0x1e] },
  { what: 'the paper between shapes', x: 520, y: 120, rgb: [0xff, 0xff, 0xff] },
];

const files = [
  { file: join(root, 'examples', 'sample.emf'), notDrawn: ['none: every record was drawn'], probe: true },
  { file: join(corpus, 'libemf2svg-libuemf', 'test_libuemf_ref.emf'), notDrawn: ['EMR_FRAMERGN: 1'], probe: false },
];

test('the page shows a picked file and lists what was not drawn', { skip: missing, timeout: 120000 }, async () => {
  const { chromium } = createRequire(import.meta.url)(driverPath);
  const server = await serve(site);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1200, height: 1000 }, deviceScaleFactor: 1 });
    const outside = [];
    await page.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith(origin) || url.startsWith('blob:') || url.startsWith('data:')) return route.continue();
      outside.push(url);
      return route.abort();
    });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('response', (response) => { if (response.status() >= 400) errors.push(`${response.status()} ${response.url()}`); });
    await page.goto(origin + '/');
    for (const c of files) {
      if (!existsSync(c.file)) continue;
      await page.evaluate(() => { document.body.dataset.state = ''; });
      await page.setInputFiles('#file', c.file);
      await page.waitForSelector('body[data-state="shown"]', { timeout: 60000 });
      assert.deepEqual(await page.locator('#notdrawn li').allTextContents(), c.notDrawn, c.file);
      const href = await page.getAttribute('#download', 'href');
      assert.ok(href.startsWith('blob:'), href);
      if (!c.probe) continue;
      const shot = decodePng(await page.locator('#picture').screenshot());
      for (const p of probes) {
        const x = Math.round((p.x / 1000) * shot.width), y = Math.round((p.y / 700) * shot.height);
        const got = shot.pixel(x, y);
        assert.ok(got.every((v, i) => Math.abs(v - p.rgb[i]) <= 8), `${p.what} at ${x},${y}: ${got} is not ${p.rgb}`);
      }
    }
    assert.deepEqual(errors, []);
    assert.deepEqual(outside, []);
  } finally {
    await browser.close();
    server.close();
  }
});
