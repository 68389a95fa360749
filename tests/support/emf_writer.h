// Test-side EMF writer: builds small metafiles record by record.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "module/record/record_types.h"

namespace emfsrc::test {

// Little-endian byte sink for one record body.
class Body {
public:
    Body& u8(std::uint8_t v);
    Body& u16(std::uint16_t v);
    Body& u32(std::uint32_t v);
    Body& i32(std::int32_t v);
    Body& i16(std::int16_t v);
    Body& f32(float v);
    Body& point(std::int32_t x, std::int32_t y) { return i32(x).i32(y); }
    Body& point16(std::int16_t x, std::int16_t y) { return i16(x).i16(y); }
    Body& rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        return i32(l).i32(t).i32(r).i32(b);
    }
    Body& colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return u8(r).u8(g).u8(b).u8(0); }
    Body& bytes(const std::vector<std::uint8_t>& v);
    Body& zeros(std::size_t n);
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::size_t size() const { return data_.size(); }

    // DIB headers: a BITMAPINFOHEADER (biSize 40, or longer with zeros after the 40 bytes) and
    // a BITMAPCOREHEADER.
    Body& dibInfoHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                        std::uint32_t compression = 0, std::uint32_t clrUsed = 0,
                        std::uint32_t biSize = 40);
    Body& dibCoreHeader(std::int16_t width, std::int16_t height, std::uint16_t bitCount);

private:
    std::vector<std::uint8_t> data_;
};

// The logical font of an EMR_EXTCREATEFONTINDIRECTW record.
struct FontFields {
    std::int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::u16string faceName;  // written as up to 32 UTF-16 units, zero-padded
};

struct HeaderFields {
    std::int32_t frameLeft = 0, frameTop = 0, frameRight = 21000, frameBottom = 29700;
    std::int32_t deviceCx = 1024, deviceCy = 768;
    std::int32_t millimetresCx = 320, millimetresCy = 240;
    std::int32_t boundsLeft = 0, boundsTop = 0, boundsRight = 671, boundsBottom = 949;
};

// Whole metafile: a header, then records; finish() appends EMR_EOF unless told not to.
class EmfWriter {
public:
    explicit EmfWriter(const HeaderFields& header = HeaderFields());

    EmfWriter& record(std::uint32_t type, const Body& body = Body());
    // A record whose nSize field says `size` whatever the body holds.
    EmfWriter& rawRecord(std::uint32_t type, std::uint32_t size, const Body& body = Body());
    EmfWriter& rawBytes(const std::vector<std::uint8_t>& bytes);

    // Common records.
    EmfWriter& eof();
    EmfWriter& comment(std::size_t bodyBytes);
    EmfWriter& saveDC();
    EmfWriter& restoreDC(std::int32_t relative = -1);
    EmfWriter& intersectClip(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    EmfWriter& setBkColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    EmfWriter& setTextColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    EmfWriter& setU32Record(std::uint32_t type, std::uint32_t value);
    EmfWriter& setMapMode(std::uint32_t mode) { return setU32Record(EMR_SETMAPMODE, mode); }
    EmfWriter& setWindowExt(std::int32_t cx, std::int32_t cy) { return pointRecord(EMR_SETWINDOWEXTEX, cx, cy); }
    EmfWriter& setWindowOrg(std::int32_t x, std::int32_t y) { return pointRecord(EMR_SETWINDOWORGEX, x, y); }
    EmfWriter& setViewportExt(std::int32_t cx, std::int32_t cy) { return pointRecord(EMR_SETVIEWPORTEXTEX, cx, cy); }
    EmfWriter& setViewportOrg(std::int32_t x, std::int32_t y) { return pointRecord(EMR_SETVIEWPORTORGEX, x, y); }
    EmfWriter& setWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy);
    EmfWriter& modifyWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy,
                                    std::uint32_t mode);
    EmfWriter& moveTo(std::int32_t x, std::int32_t y) { return pointRecord(EMR_MOVETOEX, x, y); }
    EmfWriter& lineTo(std::int32_t x, std::int32_t y) { return pointRecord(EMR_LINETO, x, y); }
    EmfWriter& pointRecord(std::uint32_t type, std::int32_t x, std::int32_t y);
    // EMR_POLYLINE16-style record: bounds, count, POINTS.
    EmfWriter& poly16(std::uint32_t type, std::initializer_list<std::pair<int, int>> points);
    // EMR_POLYLINE-style record: bounds, count, POINTL.
    EmfWriter& poly32(std::uint32_t type, std::initializer_list<std::pair<int, int>> points);
    // EMR_ARC-style record (EMR_ARC, EMR_ARCTO, EMR_CHORD, EMR_PIE): rclBox, ptlStart, ptlEnd.
    EmfWriter& arcRecord(std::uint32_t type, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                         std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey);
    // EMR_ELLIPSE or EMR_RECTANGLE: rclBox.
    EmfWriter& boxRecord(std::uint32_t type, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    EmfWriter& roundRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t cx,
                         std::int32_t cy);
    EmfWriter& angleArc(std::int32_t x, std::int32_t y, std::uint32_t radius, float start, float sweep);
    // EMR_POLYPOLYLINE-style record: bounds, nPolys, cptl, aPolyCounts, then every polygon's
    // points as POINTS (wide false) or POINTL (wide true).
    EmfWriter& polyPoly(std::uint32_t type, bool wide,
                        const std::vector<std::vector<std::pair<int, int>>>& polys);

    // Object records.
    EmfWriter& selectObject(std::uint32_t ih) { return setU32Record(EMR_SELECTOBJECT, ih); }
    EmfWriter& deleteObject(std::uint32_t ih) { return setU32Record(EMR_DELETEOBJECT, ih); }
    EmfWriter& createPen(std::uint32_t ih, std::uint32_t style, std::int32_t width, std::uint8_t r,
                         std::uint8_t g, std::uint8_t b);
    // EMR_EXTCREATEPEN without a brush bitmap or style entries.
    EmfWriter& extCreatePen(std::uint32_t ih, std::uint32_t style, std::uint32_t width, std::uint8_t r,
                            std::uint8_t g, std::uint8_t b);
    EmfWriter& createBrush(std::uint32_t ih, std::uint32_t style, std::uint8_t r, std::uint8_t g,
                           std::uint8_t b, std::uint32_t hatch = 0);
    // bodyBytes 322 holds the whole EXTLOGFONTW; 96 only its LOGFONTW, as the format allows.
    EmfWriter& createFont(std::uint32_t ih, const FontFields& font, std::uint32_t bodyBytes = 322);
    // EMR_CREATEMONOBRUSH or EMR_CREATEDIBPATTERNBRUSHPT: the fixed fields, then the
    // DIB (its BITMAPINFO is the first bmiBytes of dib), placed at record offset 32 + gap with
    // the pixels bitsGap bytes after the BITMAPINFO; offBmi and offBits say so.
    EmfWriter& createPatternBrush(std::uint32_t type, std::uint32_t ih, const Body& dib,
                                  std::uint32_t bmiBytes, std::uint32_t bitsGap = 0);

    // The finished file; EMR_EOF is appended first when withEof is set.
    std::vector<std::uint8_t> finish(bool withEof = true);

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t records_ = 0;
};

}  // namespace emfsrc::test
