// EMR_EXTTEXTOUTA/W, EMR_POLYTEXTOUTA/W and EMR_SMALLTEXTOUT: their text items, read within the record.
#include "module/record/host_owned.h"
#include "module/state/state.h"
#include "module/text/text.h"

namespace emfsrc {

namespace {

using u64 = std::uint64_t;

constexpr u32 kRecordHeaderBytes = 8;
constexpr u32 kEmrTextBytes = 40;
constexpr u32 kExtTextOutBody = 68;    // rclBounds, iGraphicsMode, exScale, eyScale, EMRTEXT
constexpr u32 kExtTextOutItem = 28;    // body offset of the EMRTEXT
constexpr u32 kPolyTextOutBody = 72;   // ... cStrings, then at least one EMRTEXT
constexpr u32 kPolyTextOutCount = 28;  // body offset of cStrings
constexpr u32 kPolyTextOutItems = 32;  // body offset of the first EMRTEXT
constexpr u32 kSmallTextOutBody = 28;  // x, y, cChars, fuOptions, iGraphicsMode, exScale, eyScale
constexpr u32 kRectBytes = 16;

constexpr u32 ETO_NO_RECT = 0x0100;
constexpr u32 ETO_SMALL_CHARS = 0x0200;

// The whole body of the current record. The characters and advances lie where the record's
// offsets say, anywhere in the body, so the body is read whole: in place when it fits the read
// buffer, else gathered into a block that this owns. The body stays unconsumed in place; the
// next header read skips it.
class WholeBody {
public:
    explicit WholeBody(EmfSource* source)
        : size_(source->cursor.recordRemaining),
          gathered_(hostOf(source), size_ > kReadChunk ? gatherRecordBody(source) : nullptr) {
        if (gathered_) {
            bytes_ = gathered_.as<u8>();
        } else if (size_ <= kReadChunk && ensureRecordBuffered(source)) {
            bytes_ = source->cursor.readPtr;
        }
    }
    explicit operator bool() const { return bytes_ != nullptr; }
    u32 size() const { return size_; }
    const u8* at(u32 bodyOffset) const { return bytes_ + bodyOffset; }
    // The n bytes at record offset offset (from the start of the record, header included), or
    // null when they do not all lie in the body.
    const u8* atRecordOffset(u32 offset, u64 n) const {
        if (offset < kRecordHeaderBytes || offset - kRecordHeaderBytes > size_) return nullptr;
        if (n > size_ - (offset - kRecordHeaderBytes)) return nullptr;
        return bytes_ + (offset - kRecordHeaderBytes);
    }

private:
    u32 size_;
    OwnedBlock gathered_;
    const u8* bytes_ = nullptr;
};

// Reads the EMRTEXT at body offset itemOffset (which the caller has checked to lie in the body).
// False when the item's characters or advances do not lie in the record.
bool readEmrText(EmfSource* source, const WholeBody& body, u32 itemOffset, u32 wide, u32 charsetSource,
                 TextItem* item) {
    const u8* p = body.at(itemOffset);
    readPoint32(p, &item->reference);
    item->nChars = readU32(p + 8);
    const u32 offString = readU32(p + 12);
    item->fOptions = readU32(p + 16);
    readRect32(p + 20, &item->rcl);
    mapRect(source, &item->rcl);
    const u32 offDx = readU32(p + 36);
    item->hasRect = 1;
    item->wide = wide;
    item->charsetSource = charsetSource;
    item->chars = nullptr;
    item->dx = nullptr;
    if (item->nChars == 0) return true;
    const u64 bytes = u64{item->nChars} * (wide ? 2 : 1);
    item->chars = body.atRecordOffset(offString, bytes);
    if (!item->chars) return false;
    // The advances count only where they would directly follow characters placed right after
    // this EMRTEXT and end the record, one per character: a record that holds another layout
    // (two values per character, characters elsewhere) is drawn without them.
    const u64 nSize = u64{body.size()} + kRecordHeaderBytes;
    const u64 dxStart = (u64{itemOffset} + kRecordHeaderBytes + kEmrTextBytes + bytes + 3) / 4 * 4;
    if (item->nChars > INT32_MAX || dxStart > nSize || (nSize - dxStart) / 4 != item->nChars) return true;
    const u64 dxBytes = u64{item->nChars} * 4;
    item->dx = body.atRecordOffset(offDx, dxBytes);
    // Some writers leave offDx 0 though the advances follow the string (a plotting program
    // writes every label so); an offDx that names no place in the record costs the spacing,
    // never the text: the advances after the string are taken, and else the font's widths.
    if (!item->dx) {
        const u64 afterString = (u64{offString} + bytes + 3) / 4 * 4;
        if (afterString <= UINT32_MAX && afterString + dxBytes == nSize) item->dx = body.atRecordOffset(static_cast<u32>(afterString), dxBytes);
    }
    return true;
}

u32 extTextOut(EmfSource* source, u32 wide, u32 charsetSource) {
    WholeBody body(source);
    if (!body || body.size() < kExtTextOutBody) return 0;
    TextItem item;
    if (!readEmrText(source, body, kExtTextOutItem, wide, charsetSource, &item)) return 0;
    return drawTextItem(source, item);
}

// Draws the items in order and stops at the first that fails; an item the body does not hold
// fails.
u32 polyTextOut(EmfSource* source, u32 wide, u32 charsetSource) {
    WholeBody body(source);
    if (!body || body.size() < kPolyTextOutBody) return 0;
    const i32 cStrings = readI32(body.at(kPolyTextOutCount));
    if (cStrings < 1) return 0;
    for (u32 i = 0; i < static_cast<u32>(cStrings); ++i) {
        const u64 itemOffset = kPolyTextOutItems + u64{kEmrTextBytes} * i;
        if (itemOffset + kEmrTextBytes > body.size()) return 0;
        TextItem item;
        if (!readEmrText(source, body, static_cast<u32>(itemOffset), wide, charsetSource, &item)) return 0;
        if (!drawTextItem(source, item)) return 0;
    }
    return 1;
}

u32 ansiCharset(const EmfSource* source) {
    return source->state.saved.logFont.lfCharSet;
}

}  // namespace

u32 handleExtTextOutA(EmfSource* source) {
    return extTextOut(source, 0, ansiCharset(source));
}

u32 handleExtTextOutW(EmfSource* source) {
    return extTextOut(source, 1, kWideTextCharset);
}

u32 handlePolyTextOutA(EmfSource* source) {
    return polyTextOut(source, 0, ansiCharset(source));
}

u32 handlePolyTextOutW(EmfSource* source) {
    return polyTextOut(source, 1, kWideTextCharset);
}

// x, y, cChars, fuOptions, iGraphicsMode, exScale, eyScale, the rectangle unless ETO_NO_RECT,
// then the characters: one byte each with ETO_SMALL_CHARS (taken as the font's character set),
// else UTF-16LE. The record carries no advances.
u32 handleSmallTextOut(EmfSource* source) {
    WholeBody body(source);
    if (!body || body.size() < kSmallTextOutBody) return 0;
    const u8* p = body.at(0);
    TextItem item;
    readPoint32(p, &item.reference);
    item.nChars = readU32(p + 8);
    item.fOptions = readU32(p + 12);
    item.hasRect = (item.fOptions & ETO_NO_RECT) ? 0 : 1;
    item.wide = (item.fOptions & ETO_SMALL_CHARS) ? 0 : 1;
    item.charsetSource = item.wide ? kWideTextCharset : ansiCharset(source);
    item.dx = nullptr;
    item.rcl = Rect{0, 0, 0, 0};
    u32 charsOffset = kRecordHeaderBytes + kSmallTextOutBody;
    if (item.hasRect) {
        if (body.size() < kSmallTextOutBody + kRectBytes) return 0;
        readRect32(p + kSmallTextOutBody, &item.rcl);
        mapRect(source, &item.rcl);
        charsOffset += kRectBytes;
    }
    item.chars = nullptr;
    if (item.nChars > 0) {
        item.chars = body.atRecordOffset(charsOffset, u64{item.nChars} * (item.wide ? 2 : 1));
        if (!item.chars) return 0;
    }
    return drawTextItem(source, item);
}

}  // namespace emfsrc
