#!/usr/bin/env bash
# Builds the converter for WebAssembly with emcc into build/web (zlib and libpng from Debian's
# source packages, the versions the native command links), the npm package into
# build/web/npm and its tarball into build/npm, and the page with everything it loads into
# build/web/site. usage: bash web/build.sh [--test-tools]
# --test-tools also installs the browser driver the page's test uses into build/web/node_modules.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/web
jobs=${JOBS:-6}
version=$(sed -n 's/^project(emfsrc VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
# Debian's emcc finds acorn and its other JavaScript modules here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$out/src" "$out/obj" "$out/include/emfsrc"

# zlib and libpng: the deflate output must be the native build's for the SVG bytes to match.
zlib_dir=$out/src/zlib-1.2.13.dfsg
png_dir=$out/src/libpng1.6-1.6.39
if [ ! -d "$zlib_dir" ] || [ ! -d "$png_dir" ]; then
  (cd "$out/src" && apt-get source --download-only zlib=1:1.2.13.dfsg-1 libpng1.6 >/dev/null)
  (cd "$out/src" && rm -rf "$zlib_dir" "$png_dir" &&
     dpkg-source -x zlib_1.2.13.dfsg-1.dsc "$zlib_dir" >/dev/null &&
     dpkg-source -x "$(ls libpng1.6_1.6.39-*.dsc | sort -V | tail -1)" "$png_dir" >/dev/null)
fi
cp "$png_dir/scripts/pnglibconf.h.prebuilt" "$out/include/pnglibconf.h"
sed "s/@PROJECT_VERSION_MAJOR@/${version%%.*}/; s/@PROJECT_VERSION_MINOR@/$(echo "$version" | cut -d. -f2)/;
     s/@PROJECT_VERSION_PATCH@/${version##*.}/; s/@PROJECT_VERSION@/$version/" \
  "$root/cmake/version.h.in" > "$out/include/emfsrc/version.h.tmp"
cmp -s "$out/include/emfsrc/version.h.tmp" "$out/include/emfsrc/version.h" ||
  mv "$out/include/emfsrc/version.h.tmp" "$out/include/emfsrc/version.h"
rm -f "$out/include/emfsrc/version.h.tmp"

# One make rule a source: objects are rebuilt when their source or any header is newer.
# Debian's emscripten carries the libraries for its JavaScript-based exceptions only, where every
# call that may throw past a destructor or a catch goes out to JavaScript and back. So only the
# files that catch are built with exceptions: the C interface (std::bad_alloc becomes
# EMFSRC_ERROR_MEMORY), the host's table of live blocks (a table that cannot grow fails the
# allocation) and the two-thread SVG writer (not called here). Elsewhere a std::bad_alloc passes
# through without running destructors: what those frames held stays allocated (the host's
# destructor still frees every block it handed out), and index.js drops the instance after an
# out-of-memory result.
#
# The engines the package runs on (Node 18, current browsers) all take bulk memory operations,
# float-to-integer conversions that do not trap and sign extension: memcpy and memset in the
# project's code become single instructions, and a double's conversion to an integer loses its
# range checks. All objects but the catching ones are optimised again together at the link
# (-flto), which makes a conversion about a tenth faster; with the catching ones in it too, some
# failed allocations left the module as an exception instead of EMFSRC_ERROR_MEMORY. The link
# then warns of mismatched signatures of basic_streambuf's seekoff and seekpos, between two of
# the C++ library's own LTO objects; the converter seeks no stream, so neither is called.
common="-O3 -mbulk-memory -mnontrapping-fptoint -msign-ext"
lto=-flto
catching="convert/c_api.cpp standalone/live_blocks.cpp svg/overlapped_svg.cpp"
warnings="-Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Werror"
# Any header of the project rebuilds all of its objects; zlib's and libpng's depend on their source.
headers=$(ls "$root"/module/*.h "$root"/module/*/*.h "$root"/standalone/*.h "$root"/dump/*.h \
              "$root"/paint/*.h "$root"/canvas/canvas.h "$root"/svg/*.h "$root"/convert/*.h "$root"/include/emfsrc/*.h | tr '\n' ' ')
cxx="-std=c++20 $warnings -I$root -I$root/include -I$out/include -I$zlib_dir -I$png_dir"
# The objects depend on the flags too, through a file that changes when they do.
flags_stamp=$out/obj/flags
mkdir -p "$out/obj"
echo "$common $lto | $catching" > "$flags_stamp.tmp"
cmp -s "$flags_stamp.tmp" "$flags_stamp" || mv "$flags_stamp.tmp" "$flags_stamp"
rm -f "$flags_stamp.tmp"
{
  deps="$flags_stamp"
  echo "all:"
  emit() {  # emit OBJECT SOURCE FLAGS...
    local obj=$1 src=$2; shift 2
    echo "all: $obj"
    echo "$obj: $src $deps"
    echo "	@mkdir -p \$(dir \$@) && $* -c \$< -o \$@"
  }
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emit "$out/obj/zlib/$f.o" "$zlib_dir/$f.c" emcc $common $lto -I$zlib_dir
  done
  for f in png pngerror pngget pngmem pngread pngrio pngrtran pngrutil pngset pngtrans pngwio \
           pngwrite pngwtran pngwutil; do
    emit "$out/obj/png/$f.o" "$png_dir/$f.c" emcc $common $lto -I$out/include -I$zlib_dir -I$png_dir
  done
  deps="$flags_stamp $headers $out/include/emfsrc/version.h"
  for src in "$root"/module/*/*.cpp; do
    rel=${src#$root/}
    emit "$out/obj/${rel%.cpp}.o" "$src" em++ $common $lto $cxx -fno-exceptions -fno-rtti \
      -DEMFSRC_BUILDING_MODULE -fvisibility=hidden
  done
  for src in "$root"/standalone/*.cpp "$root"/dump/*.cpp "$root"/paint/*.cpp "$root"/svg/*.cpp "$root"/convert/*.cpp; do
    rel=${src#$root/}
    case " $catching " in *" $rel "*) exceptions=-fexceptions ;; *) exceptions="-fno-exceptions $lto" ;; esac
    emit "$out/obj/${rel%.cpp}.o" "$src" em++ $common $cxx $exceptions
  done
} > "$out/objects.mk"
make -s -f "$out/objects.mk" -j"$jobs" all

# The module: a CommonJS factory (a global in a worker) in emfsrc_wasm.js, and the WebAssembly
# beside it gzip-compressed in emfsrc_wasm_gz.js, so that there is no file to fetch in Node or a
# page, at about the size of the compressed binary.
objects=$(sed -n 's|^\(/[^:]*\.o\):.*|\1|p' "$out/objects.mk" | tr '\n' ' ')
mkdir -p "$out/npm" "$out/link"
em++ $common $lto -fexceptions -o "$out/link/emfsrc_wasm.js" $objects \
  -sMODULARIZE=1 -sEXPORT_NAME=createEmfsrcModule -sENVIRONMENT=web,worker,node \
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB -sABORTING_MALLOC=0 -sFILESYSTEM=0 -sALLOW_TABLE_GROWTH=1 \
  -sEXPORTED_FUNCTIONS=_emfsrc_convert,_emfsrc_convert_to,_emfsrc_result_free,_emfsrc_version,_malloc,_free \
  -sEXPORTED_RUNTIME_METHODS=HEAPU8,HEAP32,HEAPU32,HEAPF64,UTF8ToString,addFunction,removeFunction
cp "$out/link/emfsrc_wasm.js" "$out/npm/emfsrc_wasm.js"
node "$root/web/embed_wasm.js" "$out/link/emfsrc_wasm.wasm" "$out/npm/emfsrc_wasm_gz.js"

# The package: its JavaScript, the built module, and a tarball of it in build/npm.
cp "$root"/web/npm/index.js "$root"/web/npm/index.mjs "$root"/web/npm/index.d.ts "$root"/web/npm/worker.js \
   "$root"/web/npm/worker_client.js "$root"/web/npm/README.md "$root/LICENSE" "$out/npm/"
sed "s/\"version\": \"[^\"]*\"/\"version\": \"$version\"/" "$root/web/npm/package.json" > "$out/npm/package.json"
mkdir -p "$root/build/npm"
rm -f "$root/build/npm"/emfsrc-*.tgz
(cd "$out/npm" && npm pack --silent --pack-destination "$root/build/npm" >/dev/null)
[ -f "$root/build/npm/emfsrc-$version.tgz" ] || { echo "npm pack made no emfsrc-$version.tgz" >&2; exit 1; }

# The page: static files only, loadable from any server and offline.
rm -rf "$out/site" && mkdir -p "$out/site"
cp "$root/web/index.html" "$root/web/page.js" "$out/site/"
cp "$out/npm/emfsrc_wasm.js" "$out/npm/emfsrc_wasm_gz.js" "$out/npm/index.js" "$out/npm/worker.js" "$out/npm/worker_client.js" "$out/site/"
echo "built $out/npm/emfsrc_wasm.js, build/npm/emfsrc-$version.tgz and $out/site"
if [ "${1:-}" = --test-tools ] && [ ! -d "$out/node_modules/playwright-core" ]; then
  npm install --prefix "$out" --no-save --no-audit --no-fund playwright-core@1.66.1 >/dev/null
  echo "installed playwright-core into $out/node_modules"
fi
