// Opening, rewinding and releasing the reader instance, and the page size from the EMF header.
#include <cstring>

#include "module/frame/frame.h"
#include "module/emfplus/emfplus.h"
#include "module/state/numeric.h"
#include "module/geometry/geometry.h"
#include "module/objects/objects.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 kHeaderMinimumSize = 88;
constexpr double kInchesPerHundredthMillimetre = 0.0003937007874015748;
// Pixels per millimetre of a 96 dpi device.
constexpr double kFallbackPixelsPerMillimetre = 96.0 / 25.4;

// Device pixels per millimetre along one axis. Some writers leave szlMillimeters zero (or
// negative); such a header is read as a 96 dpi device rather than dividing by zero.
double pixelsPerMillimetre(i32 devicePixels, i32 millimetres) {
    if (millimetres <= 0) return kFallbackPixelsPerMillimetre;
    return static_cast<double>(devicePixels) / static_cast<double>(millimetres);
}

i32 differenceOf(i32 high, i32 low) {
    return static_cast<i32>(static_cast<u32>(high) - static_cast<u32>(low));
}

// Writes the page frame and the page size from the header body at readPtr (record offset 8).
void reportPage(EmfSource* source) {
    const u8* record = source->cursor.readPtr - 8;
    Rect frame{readI32(record + 24), readI32(record + 28), readI32(record + 32), readI32(record + 36)};
    double px = pixelsPerMillimetre(readI32(record + 72), readI32(record + 80));
    double py = pixelsPerMillimetre(readI32(record + 76), readI32(record + 84));

    // The frame is in hundredths of a millimetre; a negative edge rounds like a positive one.
    source->devicePixelsPerMmX = px;
    source->devicePixelsPerMmY = py;
    SourceParams* params = source->head.params;
    params->pageFrame.left = roundHalfAwayFromZero(frame.left * px * 0.01);
    params->pageFrame.top = roundHalfAwayFromZero(frame.top * py * 0.01);
    params->pageFrame.right = roundHalfAwayFromZero(frame.right * px * 0.01);
    params->pageFrame.bottom = roundHalfAwayFromZero(frame.bottom * py * 0.01);
    params->pageWidthInches = differenceOf(frame.right, frame.left) * kInchesPerHundredthMillimetre;
    params->pageHeightInches = differenceOf(frame.bottom, frame.top) * kInchesPerHundredthMillimetre;
}

}  // namespace

u32 openMetafile(EmfSource* source) {
    HostServices* host = hostOf(source);
    if (!source->readBuffer) {
        source->readBuffer = static_cast<u8*>(host->allocate(host, kReadBufferSize));
        if (!source->readBuffer) return 0;
    }
    const u32 got = rewindRecordStream(source);
    const u8* b = source->readBuffer;
    if (got >= kHeaderMinimumSize && readU32(b) == EMR_HEADER && readU32(b + 4) >= kHeaderMinimumSize &&
        b[40] == 0x20 && b[41] == 0x45 && b[42] == 0x4D && b[43] == 0x46) {
        return 1;
    }
    releaseReadBuffer(source);
    return 0;
}

u32 restartSource(EmfSource* source, u32 mode) {
    if (mode != 1) return 0;
    if (!openMetafile(source)) return 0;
    if (!readRecordHeader(source) || !ensureRecordBuffered(source)) {
        releaseReadBuffer(source);
        return 0;
    }
    reportPage(source);
    if (source->firstStart == 0) releaseState(source);
    releasePlusState(source);
    initDrawState(source);
    source->undrawn = UndrawnRecords{};
    source->objectsAsked = 0;
    source->firstStart = 0;
    return 1;
}

void releaseState(EmfSource* source) {
    HostServices* host = hostOf(source);
    freeSavedStates(source);
    releaseObjectTable(source);
    discardPath(source);
    if (source->outputQueue) host->destroyQueue(host, &source->outputQueue);
    releasePatternTable(source);
    releasePlusState(source);
}

}  // namespace emfsrc
