// Formats graphic objects as `key=value` text or as one JSON object per line.
#include "dump/object_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "standalone/host.h"
#include "standalone/object_types.h"
#include "dump/text_decoding.h"

namespace emfsrc {

namespace {

// Writes the fields of one object; text and JSON differ only in how keys are framed.
class FieldWriter {
public:
    // The mode is fixed for the writer's life, and it decides the framing of every key.
    explicit FieldWriter(bool json) : json_(json) {}

    // Like the other field methods, this returns the writer so that calls chain; the order of the
    // calls is the order of the fields in the output. The wide parameter keeps large unsigned
    // values positive: 0xffffffff prints as 4294967295, not -1.
    FieldWriter& number(const char* name, long long value) {
        key(name);
        out_ += std::to_string(value);
        return *this;
    }
    // A code made of bit fields: a number in JSON, 0x and eight hex digits in text, where the
    // fields show.
    FieldWriter& code(const char* name, u32 value) {
        key(name);
        // JSON has no hexadecimal numbers: 0x00010200 is written as 66048 there.
        if (json_) {
            out_ += std::to_string(value);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%08x", value);
            out_ += buf;
        }
        return *this;
    }
    // The value is quoted and escaped in both modes, but bytes from 0x20 up pass through
    // unchanged, so its encoding is up to the caller.
    FieldWriter& text(const char* name, const std::string& value) {
        key(name);
        quoted(value);
        return *this;
    }
    // Text mode uses the same bracketed form as JSON, so a colour reads alike in both.
    FieldWriter& colour(const char* name, Rgb c) {
        key(name);
        char buf[32];
        std::snprintf(buf, sizeof buf, "[%u, %u, %u]", c.red, c.green, c.blue);
        out_ += buf;
        return *this;
    }
    FieldWriter& point(const char* name, Point p) {
        key(name);
        pair(p);
        return *this;
    }
    // Writes four fields at the current level, with no key around them. A caller that needs the
    // rectangle under a name of its own fills a second writer and passes it to nested, as
    // printClip does.
    FieldWriter& rect(const Rect& r) {
        return number("left", r.left).number("top", r.top).number("right", r.right).number("bottom", r.bottom);
    }
    // A missing list gives null and a list with no points gives empty brackets, so the two can be
    // told apart in the output.
    FieldWriter& points(const char* name, const PointList* list) {
        key(name);
        if (!list) {
            out_ += "null";
            return *this;
        }
        out_ += "[";
        const Point* p = pointsOf(list);
        for (u32 i = 0; i < list->count; ++i) {
            if (i) out_ += ", ";
            pair(p[i]);
        }
        out_ += "]";
        return *this;
    }
    // For arrays held inside an object: p is not checked for null, and count must not exceed the
    // array's length.
    FieldWriter& pointArray(const char* name, const Point* p, u32 count) {
        key(name);
        out_ += "[";
        for (u32 i = 0; i < count; ++i) {
            if (i) out_ += ", ";
            pair(p[i]);
        }
        out_ += "]";
        return *this;
    }
    // The list is tested before count is used, so a missing list gives null whatever count says.
    FieldWriter& segments(const char* name, const BezierList* list, u32 count) {
        key(name);
        if (!list) {
            out_ += "null";
            return *this;
        }
        out_ += "[";
        const BezierSegment* s = segmentsOf(list);
        for (u32 k = 0; k < count; ++k) {
            if (k) out_ += ", ";
            // Eight numbers of at most 11 characters, seven separators, two brackets and the
            // terminator come to 105 characters, so the longest segment fits.
            char buf[128];
            std::snprintf(buf, sizeof buf, "[%d, %d, %d, %d, %d, %d, %d, %d]", s[k].start.x, s[k].start.y,
                          s[k].control1.x, s[k].control1.y, s[k].control2.x, s[k].control2.y, s[k].end.x,
                          s[k].end.y);
            out_ += buf;
        }
        out_ += "]";
        return *this;
    }
    // [[[x, y], ...], ...]: each figure's points.
    FieldWriter& figures(const char* name, const ClipFigures* f) {
        key(name);
        if (!f) {
            out_ += "null";
            return *this;
        }
        const u32* starts = clipFigureStarts(f);
        const Point* p = clipFigurePoints(f);
        out_ += "[";
        for (u32 i = 0; i < f->figureCount; ++i) {
            out_ += i ? ", [" : "[";
            // A figure runs up to the start of the next one, and the last runs to the end of the
            // points. With starts 0 and 4 and 7 points, the first figure has points 0 to 3 and the
            // second 4 to 6. The loop's second test keeps a start or end beyond pointCount from
            // reading past the points.
            const u32 end = i + 1 < f->figureCount ? starts[i + 1] : f->pointCount;
            for (u32 k = starts[i]; k < end && k < f->pointCount; ++k) {
                if (k > starts[i]) out_ += ", ";
                pair(p[k]);
            }
            out_ += "]";
        }
        out_ += "]";
        return *this;
    }
    // The value goes in unescaped, so it must already be a complete JSON value: null, an array
    // built by the caller, or a string with its quotes, as hex32 returns.
    FieldWriter& raw(const char* name, const std::string& value) {
        key(name);
        out_ += value;
        return *this;
    }
    // A nested object: its fields are written by another writer in the same mode.
    FieldWriter& nested(const char* name, const FieldWriter& inner) {
        // The inner writer's text is copied as it stands, so an inner writer of the other mode
        // would mix the two key styles. Braces go around it in text mode too, which shows where
        // the inner fields end.
        key(name);
        out_ += '{';
        out_ += inner.out_;
        out_ += '}';
        return *this;
    }
    // Puts the type in front of the fields gathered so far, so the type need not be known while
    // they are written. One field radius of 5 and a type T give {"type": "T", "radius": 5} in JSON
    // and T radius=5 in text. With no fields the separator is dropped as well.
    std::string finish(const char* type) const {
        if (json_) return std::string("{\"type\": \"") + type + "\"" + (out_.empty() ? "" : ", ") + out_ + "}";
        return std::string(type) + (out_.empty() ? "" : " ") + out_;
    }
    bool json() const { return json_; }

private:
    void key(const char* name) {
        // Empty output means that this is the first field, so no separator is due. Every field
        // method must therefore write its key before its value. Key names are not escaped; the
        // printers pass plain literals.
        if (!out_.empty()) out_ += json_ ? ", " : " ";
        if (json_) {
            out_ += "\"";
            out_ += name;
            out_ += "\": ";
        } else {
            out_ += name;
            out_ += "=";
        }
    }
    void pair(Point p) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "[%d, %d]", p.x, p.y);
        out_ += buf;
    }
    void quoted(const std::string& s) {
        out_ += "\"";
        for (char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            } else {
                out_ += static_cast<char>(c);
            }
        }
        out_ += "\"";
    }

    bool json_;
    std::string out_;
};

// The quotes are part of the result, because raw adds none: 0x1f gives "0000001f", with leading
// zeros kept.
std::string hex32(u32 v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\"%08x\"", v);
    return buf;
}

// FNV-1a over a byte range, continued from `hash`.
u32 fnv1a(u32 hash, const u8* data, std::size_t n) {
    // The product wraps modulo 2^32, which unsigned arithmetic defines and the hash relies on.
    // Passing one call's result to the next gives the same hash as one call over the joined bytes,
    // which is how bitmapRows hashes row by row.
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

void bitmapHeader(FieldWriter& w, const GoBitmapFields& b) {
    w.number("width", b.width).number("height", b.height).number("bitsPerPixel", b.bitsPerPixel);
    w.number("bytesPerRow", b.bytesPerRow).number("rowOrder", b.rowOrder).number("pixelKind", b.pixelKind);
}

// Pulls every row of a queued bitmap through its row function and hashes them.
void bitmapRows(FieldWriter& w, const GoBitmapFields& fields) {
    // The row function is handed the original fields through a non-const pointer and may change
    // them. The copy holds the height and row size steady, so the loop's limit and the buffer's
    // size stay as they were on entry.
    GoBitmapFields b = fields;
    // Nothing is pulled without a row function, with no rows, or with rows that are empty or over
    // 64 MB. The null checksum then differs from that of a bitmap whose first row failed, which
    // has 0 rows but still a hash.
    if (!b.rowFunction || b.height <= 0 || b.bytesPerRow == 0 || b.bytesPerRow > (64u << 20)) {
        w.number("rows", 0).raw("rowsChecksum", "null");
        return;
    }
    std::vector<u8> row(b.bytesPerRow);
    // The starting value of 32-bit FNV-1a, and so the checksum when no row arrives: 811c9dc5.
    u32 hash = 2166136261u;
    long long rows = 0;
    for (i32 i = 0; i < b.height; ++i) {
        // A negative result means that this call gave no row, so it is neither hashed nor counted;
        // 0 means that this row was the last, so it is counted before the loop stops. Results 2,
        // 1, 0 give 3 rows, and 2, -1 give 1. The height bounds the loop if 0 never comes.
        i32 left = b.rowFunction(const_cast<GoBitmapFields*>(&fields), row.data());
        if (left < 0) break;
        hash = fnv1a(hash, row.data(), row.size());
        ++rows;
        if (left == 0) break;
    }
    w.number("rows", rows).raw("rowsChecksum", hex32(hash));
}

// [[top, bottom, [[x1, x2], ...]], ...] of a region block, as the host keeps its spans.
std::string regionScans(const RegionBlock* block) {
    if (!block) return "null";
    std::string out = "[";
    const RegionScan* scans = scansOf(block);
    for (u32 i = 0; i < scanCount(block); ++i) {
        char buf[48];
        // Opens the scan and its list of spans; the two brackets after the inner loop close both.
        // A scan from 0 to 10 with spans 5 to 20 and 30 to 40 comes out as [0, 10, [[5, 20], [30,
        // 40]]].
        std::snprintf(buf, sizeof buf, "%s[%d, %d, [", i ? ", " : "", scans[i].top, scans[i].bottom);
        out += buf;
        bool first = true;
        for (auto [x1, x2] : regionSpans(&scans[i])) {
            std::snprintf(buf, sizeof buf, "%s[%d, %d]", first ? "" : ", ", x1, x2);
            out += buf;
            first = false;
        }
        out += "]]";
    }
    return out + "]";
}

// Returns a writer rather than text, so that printTextAttr can nest it under its own key. The font
// must not be null. The face name is measured with strnlen because a name that fills its array has
// no terminator.
FieldWriter fontFields(const FontDescription* f, bool json) {
    FieldWriter w(json);
    // The name's bytes are the low bytes of its UTF-16 units, read as the SVG writer reads them.
    std::string face = utf8FromWindows1252(reinterpret_cast<const unsigned char*>(f->faceName),
                                           strnlen(f->faceName, sizeof f->faceName));
    w.text("faceName", face).number("bold", f->bold).number("italic", f->italic);
    w.number("underline", f->underline).number("strikeOut", f->strikeOut);
    w.number("family", f->family).number("pitch", f->pitch).number("charsetClass", f->charsetClass);
    w.number("lfHeight", f->logFont.lfHeight).number("lfWidth", f->logFont.lfWidth);
    w.number("lfEscapement", f->logFont.lfEscapement).number("lfWeight", f->logFont.lfWeight);
    w.number("lfCharSet", f->logFont.lfCharSet);
    return w;
}

// A closed arc's closure: a number in JSON, like every other code there; a name in text.
FieldWriter& closure(FieldWriter& w, u32 code) {
    if (w.json()) return w.number("closure", code);
    // Every code other than kClosureChord reads as pie here; JSON keeps the number itself.
    return w.text("closure", code == kClosureChord ? "chord" : "pie");
}

// The printers, one per type; each writes the fields after "type".
using Printer = void (*)(FieldWriter& w, const GraphicObject* object);

// Fills the table place of a type without fields, so describeObject can call the entry without
// testing for null.
void printNothing(FieldWriter&, const GraphicObject*) {}

// As in the other printers, the payload type is named here and not checked against the object: the
// pairing in kPrinters is what makes the cast right.
void printPolyline(FieldWriter& w, const GraphicObject* object) {
    w.points("points", payloadAs<GoPolyline>(object)->points);
}

void printPolygon(FieldWriter& w, const GraphicObject* object) {
    w.points("points", payloadAs<GoPolygon>(object)->points);
}

void printBezier(FieldWriter& w, const GraphicObject* object) {
    const BezierList* list = payloadAs<GoBezier>(object)->segments;
    // The 0 for a missing list is never printed, since segments writes null in that case; the test
    // keeps segmentCount from being asked about a null list.
    w.segments("segments", list, list ? segmentCount(list) : 0);
}

void printCircleArc(FieldWriter& w, const GraphicObject* object) {
    const auto& a = payloadAs<GoCircleArc>(object)->arc;
    w.point("centre", a.centre).point("start", a.start).point("end", a.end).number("radius", a.radius);
}

void printEllipseArc(FieldWriter& w, const GraphicObject* object) {
    const auto& a = payloadAs<GoEllipseArc>(object)->arc;
    // The axes are given by their end points and not by lengths, so the output also keeps the
    // direction of each axis.
    w.point("centre", a.centre).point("horizontalAxisEnd", a.horizontalAxisEnd);
    w.point("verticalAxisEnd", a.verticalAxisEnd).point("start", a.start).point("end", a.end);
}

void printRect(FieldWriter& w, const GraphicObject* object) {
    w.rect(payloadAs<GoRect>(object)->rect);
}

void printRoundRect(FieldWriter& w, const GraphicObject* object) {
    const auto* r = payloadAs<GoRoundRect>(object);
    w.rect(r->rect).number("cornerWidth", r->cornerWidth).number("cornerHeight", r->cornerHeight);
}

void printCircle(FieldWriter& w, const GraphicObject* object) {
    const auto* c = payloadAs<GoCircle>(object);
    w.point("centre", c->centre).number("radius", c->radius);
}

void printEllipse(FieldWriter& w, const GraphicObject* object) {
    const auto* e = payloadAs<GoEllipse>(object);
    w.point("centre", e->centre).point("horizontalAxisEnd", e->horizontalAxisEnd);
    w.point("verticalAxisEnd", e->verticalAxisEnd);
}

void printCircleClosedArc(FieldWriter& w, const GraphicObject* object) {
    const auto* c = payloadAs<GoCircleClosedArc>(object);
    closure(w, c->closure).point("centre", c->centre);
    w.point("start", c->start).point("end", c->end).number("radius", c->radius);
}

void printEllipseClosedArc(FieldWriter& w, const GraphicObject* object) {
    const auto* e = payloadAs<GoEllipseClosedArc>(object);
    closure(w, e->closure).point("centre", e->centre);
    w.point("horizontalAxisEnd", e->horizontalAxisEnd).point("verticalAxisEnd", e->verticalAxisEnd);
    w.point("start", e->start).point("end", e->end);
}

void printRegion(FieldWriter& w, const GraphicObject* object) {
    const auto* r = payloadAs<GoRegion>(object);
    w.rect(Rect{r->left, r->top, r->right, r->bottom}).number("mode", r->mode);
    // The count is read from the object's header and not worked out from the scans, so it is
    // printed even when the scans are null.
    w.number("rectangleCount", r->header[5]).raw("scans", regionScans(r->scans));
}

void printText(FieldWriter& w, const GraphicObject* object) {
    const auto* t = payloadAs<GoText>(object);
    w.point("position", t->position).number("byteLength", t->byteLength);
    // An object without characters gives an empty string, never null. byteLength above is the
    // stored value, so it need not equal the length of the UTF-8 text printed here.
    w.number("charset", t->charset).text("text", t->characters ? utf8OfText(t) : std::string());
}

void printBitmap(FieldWriter& w, const GraphicObject* object) {
    const auto& b = payloadAs<GoBitmap>(object)->bitmap;
    w.rect(Rect{b.minX, b.minY, b.maxX, b.maxY});
    // The header goes out before the rows are pulled, because the row function gets these same
    // fields and could change them.
    bitmapHeader(w, b);
    bitmapRows(w, b);
}

void printPattern(FieldWriter& w, const GraphicObject* object) {
    const auto* p = payloadAs<GoPattern>(object);
    w.number("patternIndex", p->patternIndex);
    bitmapHeader(w, p->bitmap);
    // A pattern's pixels lie in memory as one block, so they are hashed in one call and no row
    // function is run. hostPixelBytes must be the block's full size.
    const u8* pixels = static_cast<const u8*>(p->bitmap.hostPixels);
    w.raw("pixelsChecksum", pixels ? hex32(fnv1a(2166136261u, pixels, p->bitmap.hostPixelBytes)) : std::string("null"));
}

void printClip(FieldWriter& w, const GraphicObject* object) {
    const auto* c = payloadAs<GoClip>(object);
    w.number("clipOn", c->clipOn);
    if (c->rect) {
        // rect writes bare fields, so a separate writer collects them to go under the key. Without
        // a rectangle the key stays, with null, and clipOn is printed either way.
        FieldWriter inner(w.json());
        inner.rect(c->rect->rect);
        w.nested("rect", inner);
    } else {
        w.raw("rect", "null");
    }
}

void printLineAttr(FieldWriter& w, const GraphicObject* object) {
    const auto* a = payloadAs<GoLineAttr>(object);
    w.number("style", a->style).number("width", a->width).colour("colour", a->colour);
    w.number("mixCode", a->mixCode);
    // A geometric pen's caps and joins when they are not the round default.
    if (a->penShape & (kPenEndCapMask | kPenJoinMask)) w.code("penShape", a->penShape);
}

void printFillAttr(FieldWriter& w, const GraphicObject* object) {
    const auto* a = payloadAs<GoFillAttr>(object);
    w.number("outlineStyle", a->outlineStyle).number("outlineWidth", a->outlineWidth);
    w.colour("outlineColour", a->outlineColour).number("outlined", a->outlined);
    w.number("fillCode", a->fillCode).colour("fillColour", a->fillColour);
    w.colour("backgroundColour", a->backgroundColour).number("backgroundFlag", a->backgroundFlag);
    // The index is printed for pattern fills alone, so a reader must not expect the key with other
    // fill codes.
    if (a->fillCode == kFillPattern) w.number("patternIndex", a->patternIndex);
    w.number("mixCode", a->mixCode);
    // WINDING only: ALTERNATE, the default, prints nothing.
    if (a->fillMode == kFillModeWinding) w.number("fillMode", a->fillMode);
}

void printTextAttr(FieldWriter& w, const GraphicObject* object) {
    const auto* a = payloadAs<GoTextAttr>(object);
    w.colour("colour", a->colour).number("height", a->height).number("width", a->width);
    w.number("horizontalAlign", a->horizontalAlign).number("verticalAlign", a->verticalAlign);
    w.number("escapement", a->escapement);
    if (a->font) {
        w.nested("font", fontFields(a->font, w.json()));
    } else {
        w.raw("font", "null");
    }
}

void printTextClip(FieldWriter& w, const GraphicObject* object) {
    const auto* c = payloadAs<GoTextClip>(object);
    if (c->rightTopLeftBottom) {
        // The array is ordered right, top, left, bottom, while Rect takes left, top, right,
        // bottom. The values 100, 10, 20, 50 therefore print as left 20, top 10, right 100, bottom
        // 50. With no array the object has no fields at all.
        const i32* v = c->rightTopLeftBottom;
        w.rect(Rect{v[2], v[1], v[0], v[3]});
    }
}

void printClipShape(FieldWriter& w, const GraphicObject* object) {
    const auto* c = payloadAs<GoClipShape>(object);
    w.number("clip", c->clip).number("parent", c->parent);
    if (w.json()) {
        w.number("combine", c->combine);
    } else {
        // The place in the array is the code: 2 prints as or. Codes 0 and 5 and those above 6
        // print as a question mark, the last through the range test, which also keeps the index
        // inside the array.
        static constexpr const char* kNames[] = {"?", "and", "or", "xor", "diff", "?", "offset"};
        w.text("combine", c->combine < std::size(kNames) ? kNames[c->combine] : "?");
    }
    // An offset carries a shift and the other operations carry figures, so the combine field tells
    // a reader which keys follow.
    if (c->combine == CLIP_OFFSET) {
        w.number("dx", c->dx).number("dy", c->dy);
    } else {
        w.number("fillMode", c->fillMode).figures("figures", c->figures);
    }
}

void printClipSelect(FieldWriter& w, const GraphicObject* object) {
    w.number("clip", payloadAs<GoClipSelect>(object)->clip);
}

// Gives colours held as ColourBytes the type that FieldWriter::colour takes.
Rgb rgbOf(ColourBytes c) {
    return Rgb{c.red, c.green, c.blue};
}

void printLinearGradient(FieldWriter& w, const GraphicObject* object) {
    const auto* g = payloadAs<GoLinearGradient>(object);
    w.point("from", g->from).point("to", g->to);
    w.colour("colour0", rgbOf(g->colour0)).colour("colour1", rgbOf(g->colour1));
    w.pointArray("corners", g->corners, 4);
}

void printTriangleGradient(FieldWriter& w, const GraphicObject* object) {
    const auto* g = payloadAs<GoTriangleGradient>(object);
    w.pointArray("points", g->points, 3);
    // All three colours go under one key, which colour cannot do as it writes a key for each, so
    // the array is built here and passed on raw.
    std::string list = "[";
    for (int k = 0; k < 3; ++k) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s[%u, %u, %u]", k ? ", " : "", g->colours[k].red, g->colours[k].green,
                      g->colours[k].blue);
        list += buf;
    }
    w.raw("colours", list + "]");
}

void printFontDetail(FieldWriter& w, const GraphicObject* object) {
    const auto* d = payloadAs<GoFontDetail>(object);
    // A name that fills the array has no terminator, so the search stops at the array's size.
    const std::size_t length = strnlen(d->faceName, sizeof d->faceName);
    w.number("heightKind", d->heightKind).text("faceName", std::string(d->faceName, length));
}

void printTextDetail(FieldWriter& w, const GraphicObject* object) {
    const auto* d = payloadAs<GoTextDetail>(object);
    w.number("flags", d->flags).number("count", d->count).number("extent", d->extent);
    // The background is written only when the flags ask for opaque text, so the key's absence is
    // normal.
    if (d->flags & EMFSRC_TEXT_OPAQUE) w.colour("background", rgbOf(d->background));
    if (!d->offsets) {
        w.raw("offsets", "null");
        return;
    }
    std::string list = "[";
    // When present, offsets must hold count entries; a count of 0 gives empty brackets, not null.
    for (u32 k = 0; k < d->count; ++k) {
        if (k) list += ", ";
        list += std::to_string(d->offsets[k]);
    }
    w.raw("offsets", list + "]");
}

void printTurnedBitmap(FieldWriter& w, const GraphicObject* object) {
    const auto* t = payloadAs<GoTurnedBitmap>(object);
    const auto& b = t->bitmap;
    w.pointArray("corners", t->corners, 3);
    w.rect(Rect{b.minX, b.minY, b.maxX, b.maxY});
    // As in printBitmap, the header is written before the row function runs.
    bitmapHeader(w, b);
    bitmapRows(w, b);
}

void printEncodedImage(FieldWriter& w, const GraphicObject* object) {
    const auto* e = payloadAs<GoEncodedImage>(object);
    w.pointArray("corners", e->corners, 3);
    w.number("format", e->format).number("width", e->width).number("height", e->height);
    w.raw("source", "[" + std::to_string(e->source[0]) + ", " + std::to_string(e->source[1]) + ", " +
                        std::to_string(e->source[2]) + ", " + std::to_string(e->source[3]) + "]");
    w.number("byteCount", e->byteCount);
    // The encoded bytes are hashed as stored, without decoding, so the same picture encoded
    // differently has another checksum. Without bytes the checksum is null, while byteCount still
    // shows the stored number.
    w.raw("bytesChecksum", e->bytes ? hex32(fnv1a(2166136261u, e->bytes, e->byteCount)) : std::string("null"));
}

void printOpacity(FieldWriter& w, const GraphicObject* object) {
    const auto* o = payloadAs<GoOpacity>(object);
    w.number("fillAlpha", o->fillAlpha).number("lineAlpha", o->lineAlpha);
}

void printOutlineShape(FieldWriter& w, const GraphicObject* object) {
    // Written whatever its value, unlike the penShape of printLineAttr, which is left out for the
    // round default.
    w.code("penShape", payloadAs<GoOutlineShape>(object)->penShape);
}

// The type is there for the compile-time check of the table; describeObject finds a printer by its
// place and does not read it.
struct PrinterEntry {
    u32 type;
    Printer print;
};

// A new object type needs its row at the same place here as in kObjectTypeRows.
constexpr PrinterEntry kPrinters[] = {
    {GO_END, printNothing},
    {GO_POLYLINE, printPolyline},
    {GO_CIRCLE_ARC, printCircleArc},
    {GO_ELLIPSE_ARC, printEllipseArc},
    {GO_BEZIER, printBezier},
    {GO_POLYGON, printPolygon},
    {GO_RECT, printRect},
    {GO_ROUNDRECT, printRoundRect},
    {GO_CIRCLE, printCircle},
    {GO_ELLIPSE, printEllipse},
    {GO_CIRCLE_CLOSED_ARC, printCircleClosedArc},
    {GO_ELLIPSE_CLOSED_ARC, printEllipseClosedArc},
    {GO_REGION, printRegion},
    {GO_TEXT, printText},
    {GO_BITMAP, printBitmap},
    {GO_PATTERN, printPattern},
    {GO_CLIP, printClip},
    {GO_LINE_ATTR, printLineAttr},
    {GO_FILL_ATTR, printFillAttr},
    {GO_TEXT_ATTR, printTextAttr},
    {GO_TEXT_CLIP, printTextClip},
    {GO_CLIP_SHAPE, printClipShape},
    {GO_CLIP_SELECT, printClipSelect},
    {GO_LINEAR_GRADIENT, printLinearGradient},
    {GO_TRIANGLE_GRADIENT, printTriangleGradient},
    {GO_FONT_DETAIL, printFontDetail},
    {GO_TEXT_DETAIL, printTextDetail},
    {GO_TURNED_BITMAP, printTurnedBitmap},
    {GO_OUTLINE_SHAPE, printOutlineShape},
    {GO_OPACITY, printOpacity},
    {GO_ENCODED_IMAGE, printEncodedImage},
};
// describeObject uses a catalogue row's index in this table, so a swapped or absent entry would
// hand a payload to a printer that reads it as another type. This stops the build instead.
static_assert(coversObjectTypes(kPrinters), "one printer per object type, in the catalogue's order");

}  // namespace

// A type outside the catalogue gets a fixed name, so finish still has one to print.
const char* objectTypeName(u32 type) {
    const ObjectTypeRow* row = objectTypeRow(type);
    return row ? row->name : "GO_UNKNOWN";
}

// Picks the printer, lets it fill a writer and frames the result with the type's name. A type
// outside the catalogue gives its fixed name and no fields. The text has no line break at its end.
// Describing a bitmap runs its row function, so the call can have effects on the object despite
// the const pointer.
std::string describeObject(const GraphicObject* object, bool json) {
    const u32 type = objectType(object);
    FieldWriter w(json);
    // The printers lie in the catalogue's order: a row's place is its printer's.
    if (const ObjectTypeRow* row = objectTypeRow(type)) kPrinters[row - kObjectTypeRows].print(w, object);
    return w.finish(objectTypeName(type));
}

}  // namespace emfsrc
