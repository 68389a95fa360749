// EMR_SELECTOBJECT: stored pens, brushes and fonts into the drawing state; pattern brushes into GO_PATTERNs.
#include <cstring>

#include "module/bitmaps/bitmaps.h"
#include "module/record/record.h"
#include "module/record/host_owned.h"
#include "module/objects/objects.h"

namespace emfsrc {

namespace {

// Fixed bytes each stored body needs before its interpreter reads it.
constexpr u32 kPenBody = 20;         // ihPen, LOGPEN
constexpr u32 kExtPenBody = 44;      // ihPen, offBmi, cbBmi, offBits, cbBits, EXTLOGPEN to elpNumEntries
constexpr u32 kBrushBody = 16;       // ihBrush, LOGBRUSH
// ihFont, LOGFONTW: the fields of EXTLOGFONTW after it (the full name, the style, the script)
// are not read, and the format allows a record of the LOGFONTW alone.
constexpr u32 kFontBody = 96;
constexpr u32 kPatternBrushBody = 24;  // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits

constexpr u8 DEFAULT_CHARSET = 1;
// The record header in front of a body: record offsets are body offsets plus this.
constexpr u32 kRecordHeaderSize = 8;

Rgb colourAt(const u8* p) {
    return Rgb{p[0], p[1], p[2]};
}

void takePen(EmfSource* source, u32 style, i32 width, const u8* colour) {
    DrawState& s = source->state;
    s.saved.pen.style = style;
    // A zero or negative width draws one unit wide, except for a null pen.
    s.saved.pen.width = style != PS_NULL && width <= 0 ? 1 : width;
    s.saved.pen.colour = colourAt(colour);
    s.lineAttrDirty = 1;
    s.fillAttrDirty = 1;
}

// Moves a derived bitmap's fields into a pattern, which owns its pixels and colour table from
// then on. The derived bitmap is left without colour table and descriptor, the host's sign
// that its pixels were taken, so that destroying it releases nothing the pattern holds.
void takeBitmapFields(GoBitmapFields* to, GoBitmapFields* from) {
    *to = *from;
    from->colours = nullptr;
    from->descriptor = nullptr;
}

// Runs an interpreter with the entry's stored body presented as the current record.
u32 interpretBody(EmfSource* source, const ObjectEntry* entry, u32 (*interpret)(EmfSource*)) {
    StoredBodyScope stored(source, entry->createType, entry->body, entry->bodySize);
    return interpret(source);
}

}  // namespace

u32 selectPen(EmfSource* source) {
    const u8* p = requireBody(source, kPenBody);
    if (!p) return 0;
    takePen(source, readU32(p + 4), readI32(p + 8), p + 16);
    return 1;
}

// The extended pen's brush, hatch, style entries and bitmap are not read; the whole style
// word (type, end cap and join included) is kept.
u32 selectExtPen(EmfSource* source) {
    const u8* p = requireBody(source, kExtPenBody);
    if (!p) return 0;
    takePen(source, readU32(p + 20), readI32(p + 24), p + 32);
    return 1;
}

u32 selectBrush(EmfSource* source) {
    const u8* p = requireBody(source, kBrushBody);
    if (!p) return 0;
    DrawState& s = source->state;
    s.saved.brush.style = readU32(p + 4);
    s.saved.brush.colour = colourAt(p + 8);
    s.saved.brush.hatch = readU32(p + 12);
    s.fillAttrDirty = 1;
    return 1;
}

u32 selectFont(EmfSource* source) {
    const u8* p = requireBody(source, kFontBody);
    if (!p) return 0;
    DrawState& s = source->state;
    LogFontA& f = s.saved.logFont;
    s.textAttrDirty = 1;
    f.lfHeight = readI32(p + 4);
    f.lfWidth = readI32(p + 8);
    f.lfEscapement = readI32(p + 12);
    f.lfOrientation = readI32(p + 16);
    f.lfWeight = readI32(p + 20);
    f.lfItalic = p[24];
    f.lfUnderline = p[25];
    f.lfStrikeOut = p[26];
    f.lfCharSet = p[27];
    f.lfOutPrecision = p[28];
    f.lfClipPrecision = p[29];
    f.lfQuality = p[30];
    f.lfPitchAndFamily = p[31];
    // The narrow name keeps the low byte of the first 31 UTF-16 units.
    for (u32 k = 0; k < 31; ++k) f.lfFaceName[k] = static_cast<char>(p[32 + 2 * k]);
    f.lfFaceName[31] = '\0';
    for (u32 k = 0; k < 32; ++k) s.saved.wideFaceName[k] = static_cast<u16>(readU16(p + 32 + 2 * k));
    s.saved.wideFaceName[31] = 0;
    SystemServices* system = source->head.system;
    if (f.lfCharSet == DEFAULT_CHARSET && system && system->defaultFont) {
        LogFontA systemFont{};
        system->defaultFont(system, &systemFont);
        f.lfCharSet = systemFont.lfCharSet;
    }
    return 1;
}

u32 createPatternBrush(EmfSource* source) {
    const u8* p = requireBody(source, kPatternBrushBody);
    if (!p) return 0;
    const u32 ih = readU32(p);
    const u32 usage = readU32(p + 4);
    const u32 offBmi = readU32(p + 8);
    const u32 offBits = readU32(p + 16);
    // The BITMAPINFO starts offBmi bytes after the start of the record; it can neither
    // overlap the fixed fields nor lie beyond the stored body.
    if (offBmi < kRecordHeaderSize + kPatternBrushBody) return 0;
    consumeBody(source, kPatternBrushBody);
    const u32 skip = offBmi - kRecordHeaderSize - kPatternBrushBody;
    if (skip > bufferedBodyBytes(source)) return 0;
    consumeBody(source, skip);

    OwnedObject bitmap(source, GO_BITMAP);
    if (!bitmap) return 0;
    if (!reservePatternEntry(source)) return 0;
    DibDescriptor descriptor{};
    GoBitmapFields* fields = &bitmap.as<GoBitmap>()->bitmap;
    if (!readDib(source, fields, &descriptor, dibBitsOffset(offBmi, offBits), usage)) return 0;

    // The host pulls every row through the row function during the derive call.
    HostServices* host = hostOf(source);
    OwnedObject derived(host, host->deriveBitmap(host, bitmap.get()));
    if (!derived) return 0;
    OwnedObject pattern(source, GO_PATTERN);
    if (!pattern) return 0;
    takeBitmapFields(&pattern.as<GoPattern>()->bitmap, &derived.as<GoBitmap>()->bitmap);
    derived.reset();

    const u32 kind = source->cursor.recordType == EMR_CREATEMONOBRUSH ? kPatternKindMonochrome : kPatternKindDib;
    PatternEntry entry{ih, kind, Rgb{0, 0, 0}, Rgb{0, 0, 0}};
    if (fields->colours) {
        entry.foreColor = entriesOf(fields->colours)[0];
        entry.backColor = entriesOf(fields->colours)[1];
    }
    bitmap.reset();
    u32 index = 0;
    if (!addPatternEntry(source, entry, &index)) return 0;
    pattern.as<GoPattern>()->one = 1;
    pattern.as<GoPattern>()->patternIndex = patternIndexOut(source, index);
    return appendToQueue(source, pattern);
}

u32 selectPatternBrush(EmfSource* source, u32 ihBrush) {
    u32 index = 0;
    if (!findPatternEntry(source, ihBrush, &index)) return 0;
    return selectPattern(source, index);
}

u32 selectPattern(EmfSource* source, u32 index) {
    DrawState& s = source->state;
    s.saved.brush.hatch = index;
    s.saved.brush.style = BS_PATTERN_TABLE;
    s.fillAttrDirty = 1;
    return 1;
}

u32 selectStoredPen(EmfSource* source, const ObjectEntry* entry) {
    return entry->body ? interpretBody(source, entry, selectPen) : 0;
}

u32 selectStoredExtPen(EmfSource* source, const ObjectEntry* entry) {
    return entry->body ? interpretBody(source, entry, selectExtPen) : 0;
}

u32 selectStoredBrush(EmfSource* source, const ObjectEntry* entry) {
    return entry->body ? interpretBody(source, entry, selectBrush) : 0;
}

u32 selectStoredFont(EmfSource* source, const ObjectEntry* entry) {
    return entry->body ? interpretBody(source, entry, selectFont) : 0;
}

// The first selection converts the brush, which becomes the newest pattern, and drops its body;
// later ones take the pattern by the index kept in the entry.
u32 selectStoredPatternBrush(EmfSource* source, const ObjectEntry* entry) {
    if (entry->body) {
        if (!interpretBody(source, entry, createPatternBrush)) return 0;
        u32 index = 0;
        if (!findPatternEntry(source, entry->ihObject, &index)) return 0;
        releaseObjectBody(source, entry, index);
    }
    return selectPattern(source, entry->patternIndex);
}

// Palettes, colour spaces and the stock palette select nothing.
u32 selectNothing(EmfSource*, const ObjectEntry*) {
    return 1;
}

u32 handleSelectObject(EmfSource* source) {
    const u8* p = requireBody(source, 4);
    if (!p) return 0;
    const ObjectEntry* entry = lookupObject(source, readU32(p));
    // An index that names nothing changes nothing.
    return entry && entry->select ? entry->select(source, entry) : 1;
}

// The creation records, each storing what selecting its object will do.
u32 handleCreatePen(EmfSource* source) {
    return createObjectEntry(source, selectStoredPen);
}

u32 handleExtCreatePen(EmfSource* source) {
    return createObjectEntry(source, selectStoredExtPen);
}

u32 handleCreateBrushIndirect(EmfSource* source) {
    return createObjectEntry(source, selectStoredBrush);
}

u32 handleCreatePatternBrush(EmfSource* source) {
    return createObjectEntry(source, selectStoredPatternBrush);
}

u32 handleExtCreateFontIndirectW(EmfSource* source) {
    return createObjectEntry(source, selectStoredFont);
}

u32 handleCreateSelectsNothing(EmfSource* source) {
    return createObjectEntry(source, selectNothing);
}

}  // namespace emfsrc
