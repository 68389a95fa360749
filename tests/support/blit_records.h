// Test-side builders of the bit-block transfer records and of the DIBs they carry.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/emf_writer.h"

namespace emfsrc::test {

// A DIB as a record carries it: the BITMAPINFO (header and colour table or masks), then the
// pixel bits, gap bytes after the BITMAPINFO; offBits says so.
struct Dib {
    std::vector<std::uint8_t> bmi;
    std::vector<std::uint8_t> bits;
    std::uint32_t gap = 0;
};

struct Rgb8 {
    std::uint8_t r, g, b;
};

// A 24-bit DIB from rows given top row first, each of width pixels; stored bottom-up unless
// topDown.
Dib dib24(std::int32_t width, const std::vector<std::vector<Rgb8>>& rowsTopFirst, bool topDown = false);
// A 32-bit DIB (BI_RGB) from rows of (r, g, b, a) given top row first, stored bottom-up; the
// fourth byte is stored as given.
struct Rgba8 {
    std::uint8_t r, g, b, a;
};
Dib dib32(std::int32_t width, const std::vector<std::vector<Rgba8>>& rowsTopFirst);
// An 8-bit DIB with a colour table, from rows of indices given top row first.
Dib dib8(std::int32_t width, const std::vector<Rgb8>& colours, const std::vector<std::vector<std::uint8_t>>& rowsTopFirst);
// A 1-bit DIB with a colour table, from rows of 0/1 given top row first.
Dib dib1(std::int32_t width, Rgb8 zero, Rgb8 one, const std::vector<std::vector<std::uint8_t>>& rowsTopFirst);
// An RLE8 DIB of width x height with a colour table and the given encoded bytes.
Dib dibRle8(std::int32_t width, std::int32_t height, const std::vector<Rgb8>& colours,
            const std::vector<std::uint8_t>& encoded);

// Bodies of the six records; a null dib gives offBmiSrc 0 (or offBmi, when given, with no
// bitmap). xform is the identity, masks absent.
Body bitBltBody(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint32_t rop,
                std::int32_t xSrc, std::int32_t ySrc, const Dib* dib, std::uint32_t usage = 0,
                std::uint32_t offBmi = 0);
Body stretchBltBody(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::uint32_t rop,
                    std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc, std::int32_t cySrc,
                    const Dib* dib, std::uint32_t usage = 0, std::uint32_t offBmi = 0);
Body maskBltBody(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::int32_t xSrc,
                 std::int32_t ySrc, const Dib* dib);
Body plgBltBody(const std::int32_t corners[6], std::int32_t xSrc, std::int32_t ySrc, std::int32_t cxSrc,
                std::int32_t cySrc, const Dib* dib);
Body setDIBitsToDeviceBody(std::int32_t x, std::int32_t y, std::int32_t xSrc, std::int32_t ySrc,
                           std::int32_t cxSrc, std::int32_t cySrc, std::uint32_t startScan,
                           std::uint32_t scans, const Dib* dib, std::uint32_t usage = 0);
Body stretchDIBitsBody(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy, std::int32_t xSrc,
                       std::int32_t ySrc, std::int32_t cxSrc, std::int32_t cySrc, const Dib* dib,
                       std::uint32_t usage = 0, std::uint32_t rop = 0x00CC0020);

}  // namespace emfsrc::test
