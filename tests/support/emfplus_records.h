// Test-side writer of EMF+ records: EMR_GDICOMMENT records holding them, and the objects the
// drawing records use.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/emf_writer.h"

namespace emfsrc::test {

struct PlusRecord {
    std::uint16_t type;
    std::uint16_t flags;
    Body data;
};

// One EMR_GDICOMMENT of the records, each with its size and data size.
EmfWriter& plusComment(EmfWriter& w, const std::vector<PlusRecord>& records);

// EmfPlusHeader (the dual flag set, as writers set it) at `dpi`, and EmfPlusEndOfFile.
PlusRecord plusHeader(std::uint32_t dpi = 96);
PlusRecord plusEndOfFile();
// EmfPlusObject of `type` (1 brush, 2 pen, 3 path) in slot `id`; `continued` writes the piece
// of an object of `total` bytes.
PlusRecord plusObject(std::uint8_t id, std::uint8_t type, const Body& data, bool continued = false,
                      std::uint32_t total = 0);
// Object data: a solid brush, a pen of the width (in `unit`, 0 world) with a solid brush, and a
// path of float points with their point types (0 start, 1 line, 3 Bézier; 0x80 closes).
Body plusSolidBrush(std::uint32_t argb);
Body plusPen(float width, std::uint32_t argb, std::uint32_t unit = 0);
Body plusPath(const std::vector<std::pair<float, float>>& points, const std::vector<std::uint8_t>& types);

// A font object: em size in `unit` (2 pixels), style bits (1 bold, 2 italic), family name.
Body plusFont(float emSize, std::uint32_t style, const std::u16string& family, std::uint32_t unit = 2);
// A string format object: StringAlignment and LineAlign (0 near, 1 centre, 2 far).
Body plusStringFormat(std::uint32_t alignment, std::uint32_t lineAlignment);
// DrawString in the font object `font`, in the colour, in the layout rectangle at (x, y) of the
// size, with the string format object `format` (none stored there: near, near).
PlusRecord plusDrawString(std::uint8_t font, std::uint32_t argb, float x, float y, const std::u16string& text,
                          std::uint32_t format = 0, float width = 500, float height = 100);

// An image object of a compressed bitmap holding `file` (a PNG, JPEG or GIF file; its stated
// size left 0, as writers leave it), and the start of a PNG file: its signature and header
// chunk for a picture of width x height, then zeros up to `size` bytes (what the reader reads
// of one; it does not decode it).
Body plusCompressedImage(const std::vector<std::uint8_t>& file);
// An image object of a metafile holding `file`, of EmfPlusMetafile type `type` (3 EMF, 4 EMF+
// only, 5 dual; 1 and 2 are WMF).
Body plusMetafileImage(const std::vector<std::uint8_t>& file, std::uint32_t type = 3);
std::vector<std::uint8_t> pngHeaderOnly(std::uint32_t width, std::uint32_t height, std::size_t size = 64);
// DrawImagePoints of the source rectangle (x, y, width, height in pixels) onto the corners
// top-left, top-right, bottom-left; DrawImage onto a rectangle.
PlusRecord plusDrawImagePoints(std::uint8_t image, const std::vector<float>& source,
                               const std::vector<std::pair<float, float>>& corners);
PlusRecord plusDrawImage(std::uint8_t image, const std::vector<float>& source, const std::vector<float>& rect);

// Drawing and transform records. A rectangle is x, y, width, height in floats.
PlusRecord plusFillRects(std::uint32_t argb, const std::vector<std::vector<float>>& rects);
PlusRecord plusDrawLines(std::uint8_t pen, const std::vector<std::pair<float, float>>& points, bool closed = false);
PlusRecord plusFillPath(std::uint8_t path, std::uint32_t argb);
PlusRecord plusDrawPath(std::uint8_t path, std::uint8_t pen);
PlusRecord plusFillEllipse(std::uint32_t argb, float x, float y, float w, float h);
PlusRecord plusTranslate(float dx, float dy, bool append = true);
PlusRecord plusRotate(float degrees, bool append = true);
PlusRecord plusPageTransform(std::uint8_t unit, float scale);

}  // namespace emfsrc::test
