#!/usr/bin/env python3
# Compares two folders of SVG documents: same text outside the embedded PNGs, same pixels inside.
# usage: bench/svg_pixels_compare.py OLD_DIR NEW_DIR
# For every .svg under OLD_DIR, the file of the same relative name under NEW_DIR must have every
# byte outside its data:image/png payloads identical, and every PNG must decode (zlib inflate
# and the five row filters) to the same IHDR, palette, other chunks and pixel rows. Prints the
# number of files and images compared and the change in total size; exit status 1 on a difference.
# Made for checking that a change of PNG encoder settings keeps every picture as it was.
import base64, os, re, struct, sys, zlib

URI = re.compile(rb'data:image/png;base64,([A-Za-z0-9+/=]*)')

def chunks(png):
    assert png[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
    pos = 8
    while pos < len(png):
        n, = struct.unpack('>I', png[pos:pos + 4])
        kind = png[pos + 4:pos + 8]
        data = png[pos + 8:pos + 8 + n]
        crc, = struct.unpack('>I', png[pos + 8 + n:pos + 12 + n])
        assert zlib.crc32(kind + data) == crc, 'crc'
        yield kind, data
        pos += 12 + n

def unfilter(raw, width, height, bitdepth, colortype):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colortype]
    bpp = max(1, channels * bitdepth // 8)
    stride = (width * channels * bitdepth + 7) // 8
    assert len(raw) == height * (stride + 1), 'raw length'
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        base = y * (stride + 1)
        f = raw[base]
        line = bytearray(raw[base + 1:base + 1 + stride])
        if f == 0:
            pass
        elif f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        else:
            raise AssertionError('filter %d' % f)
        rows.append(bytes(line))
        prev = line
    return rows

def decode(png):
    ihdr = plte = None
    idat = []
    others = []
    for kind, data in chunks(png):
        if kind == b'IHDR': ihdr = data
        elif kind == b'PLTE': plte = data
        elif kind == b'IDAT': idat.append(data)
        elif kind == b'IEND': pass
        else: others.append((kind, data))
    raw = zlib.decompress(b''.join(idat))
    return ihdr, plte, others, raw

def pixels(ihdr, raw):
    w, h, depth, ctype, comp, filt, interlace = struct.unpack('>IIBBBBB', ihdr)
    assert interlace == 0
    return unfilter(raw, w, h, depth, ctype)

def main():
    old_root, new_root = sys.argv[1], sys.argv[2]
    files = images = pixel_decoded = 0
    old_bytes = new_bytes = 0
    bad = 0
    for dirpath, _, names in os.walk(old_root):
        for name in sorted(names):
            if not name.endswith('.svg'): continue
            op = os.path.join(dirpath, name)
            np_ = os.path.join(new_root, os.path.relpath(op, old_root))
            if not os.path.exists(np_):
                print('MISSING', np_); bad += 1; continue
            old = open(op, 'rb').read(); new = open(np_, 'rb').read()
            files += 1; old_bytes += len(old); new_bytes += len(new)
            if URI.sub(b'PNG', old) != URI.sub(b'PNG', new):
                print('TEXT DIFFERS', op); bad += 1; continue
            ol = URI.findall(old); nl = URI.findall(new)
            assert len(ol) == len(nl)
            for k, (a, b) in enumerate(zip(ol, nl)):
                images += 1
                if a == b: continue
                try:
                    ia, pa, xa, ra = decode(base64.b64decode(a, validate=True))
                    ib, pb, xb, rb = decode(base64.b64decode(b, validate=True))
                except Exception as e:
                    # A payload the old writer cut short must be cut short the same way.
                    print('DECODE FAILED', op, k, e); bad += 1; continue
                if ia != ib or pa != pb or xa != xb:
                    print('HEADER DIFFERS', op, k); bad += 1; continue
                if ra == rb: continue
                pixel_decoded += 1
                if pixels(ia, ra) != pixels(ib, rb):
                    print('PIXELS DIFFER', op, k); bad += 1
    print('files %d, images %d (unfiltered and compared: %d), bad %d' % (files, images, pixel_decoded, bad))
    print('svg bytes old %d new %d (%+.2f%%)' % (old_bytes, new_bytes, 100.0 * (new_bytes - old_bytes) / max(1, old_bytes)))
    sys.exit(1 if bad else 0)

main()
