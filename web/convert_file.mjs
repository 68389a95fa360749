// Converts one EMF file to SVG with the npm package built in build/web, as `emfsrc svg FILE -o OUT`
// does, to compare the two. usage: node web/convert_file.mjs FILE OUT
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const { convert } = createRequire(import.meta.url)(join(here, '..', 'build', 'web', 'npm', 'index.js'));
const [file, out] = process.argv.slice(2);
if (!file || !out) {
  console.error('usage: node web/convert_file.mjs FILE OUT');
  process.exit(2);
}
// The document's bytes go to the file as they are: a string would be encoded again.
const result = await convert(readFileSync(file), { bytes: true });
writeFileSync(out, result.svg);
