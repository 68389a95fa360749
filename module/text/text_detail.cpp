// Text in detail, for hosts granted EMFSRC_EXT_TEXT_DETAIL: the font's whole face name and kind
// of height after each GO_TEXT_ATTR, and after each GO_TEXT where its characters go, whether
// its cells are opaque and whether it ends its item.
#include <cmath>
#include <cstdint>

#include "module/host/extensions.h"
#include "module/record/host_owned.h"
#include "module/state/numeric.h"
#include "module/text/text.h"

namespace emfsrc {

namespace {

constexpr u32 kHeightOfCharacters = 1;
constexpr u32 kHeightOfCell = 2;
constexpr u32 kBkModeOpaque = 2;

// Appends code point c as UTF-8 when it fits before `end`; false when it does not.
bool putUtf8(char*& out, const char* end, char32_t c) {
    char bytes[4];
    int n = 0;
    if (c < 0x80) {
        bytes[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
        bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    if (end - out < n) return false;
    for (int k = 0; k < n; ++k) *out++ = bytes[k];
    return true;
}

// The UTF-16 name, up to its first 0, as UTF-8 in `name` (0-terminated); its length.
u32 faceNameUtf8(const u16 (&wide)[32], char (&name)[100]) {
    char* out = name;
    const char* end = name + sizeof name - 1;
    for (u32 k = 0; k < 32 && wide[k] != 0; ++k) {
        char32_t c = wide[k];
        if (c >= 0xD800 && c <= 0xDBFF && k + 1 < 32 && wide[k + 1] >= 0xDC00 && wide[k + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[k + 1] - 0xDC00);
            ++k;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (!putUtf8(out, end, c)) break;
    }
    *out = '\0';
    return static_cast<u32>(out - name);
}

// How long, in output units, one logical unit along the text's baseline comes out.
double baselineScale(const EmfSource* source) {
    const double* m = source->state.saved.mappingMatrix.element;
    const i32 escapement = source->state.saved.logFont.lfEscapement % kFullTurn;
    const double radians = escapement * kPi / (kFullTurn / 2);
    // Counter-clockwise on the y-down logical page, through the mapping's linear part.
    const double dx = std::cos(radians), dy = -std::sin(radians);
    return std::hypot(dx * m[0] + dy * m[3], dx * m[1] + dy * m[4]);
}

i32 toOutput(double logical, double scale) {
    return roundHalfAwayFromZero(logical * scale);
}

}  // namespace

bool textDetailGranted(const EmfSource* source) {
    return (source->extensions & EMFSRC_EXT_TEXT_DETAIL) != 0;
}

u32 emitFontDetail(EmfSource* source) {
    OwnedObject object(source, GO_FONT_DETAIL);
    if (!object) return 0;
    auto* detail = object.as<GoFontDetail>();
    const SavedAttributes& s = source->state.saved;
    detail->heightKind = s.logFont.lfHeight > 0 ? kHeightOfCell : kHeightOfCharacters;
    detail->faceLength = faceNameUtf8(s.wideFaceName, detail->faceName);
    return appendToQueue(source, object);
}

u32 emitTextDetail(EmfSource* source, const TextItem& item, u32 first, u32 count, bool last) {
    HostServices* host = hostOf(source);
    OwnedObject object(source, GO_TEXT_DETAIL);
    if (!object) return 0;
    auto* detail = object.as<GoTextDetail>();
    const SavedAttributes& s = source->state.saved;
    detail->count = count;
    detail->flags = last ? EMFSRC_TEXT_ENDS_ITEM : 0;
    if (s.bkMode == kBkModeOpaque) {
        detail->flags |= EMFSRC_TEXT_OPAQUE;
        detail->background = ColourBytes{s.bkColor.red, s.bkColor.green, s.bkColor.blue, 0};
    }
    if (item.dx && count > 0) {
        auto* offsets = static_cast<i32*>(host->allocate(host, 4 * count));
        if (!offsets) return 0;
        detail->offsets = offsets;  // the object owns them now
        detail->flags |= EMFSRC_TEXT_OFFSETS;
        const double scale = baselineScale(source);
        std::int64_t along = 0;  // logical units from the run's first character
        for (u32 k = 0; k < count; ++k) {
            offsets[k] = toOutput(static_cast<double>(along), scale);
            along += static_cast<i32>(readU32(item.dx + 4 * (std::size_t{first} + k)));
        }
        detail->extent = toOutput(static_cast<double>(along), scale);
    }
    return appendToQueue(source, object);
}

}  // namespace emfsrc
