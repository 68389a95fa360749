// The exported entry points: start, the request for richer objects, the object pump and shutdown.
#include <cstring>

#include "module/emfplus/emfplus.h"
#include "module/emfsrc.h"
#include "module/frame/frame.h"
#include "module/record/host_owned.h"

namespace emfsrc {

namespace {

void closeStream(SourceStream* stream) {
    if (stream->close) stream->close(stream);
}

// 0 when this machine stores doubles least significant byte first, 1 when it stores them
// most significant first, and 2 for any other order (which the reader cannot handle).
u32 probeFloatByteOrder() {
    static constexpr u8 kLittle[8] = {0x06, 0x81, 0x95, 0x43, 0x8B, 0xD4, 0x5E, 0x40};
    static constexpr u8 kBig[8] = {0x40, 0x5E, 0xD4, 0x8B, 0x43, 0x95, 0x81, 0x06};
    double probe = 123.321;
    u8 bytes[8];
    std::memcpy(bytes, &probe, 8);
    if (std::memcmp(bytes, kLittle, 8) == 0) return 0;
    if (std::memcmp(bytes, kBig, 8) == 0) return 1;
    return 2;
}

// An instance whose stream is not open yet goes back to the host's allocator alone.
struct FreeInstance {
    static void release(HostServices* host, EmfSource* source) { host->free(host, source); }
};
// An instance whose stream is open is shut down: its state and buffer released, its stream
// closed, the instance freed. Each release finds nothing to do for what was never made.
struct ShutDownInstance {
    static void release(HostServices*, EmfSource* source) { shutDownEMFsrc(source); }
};

}  // namespace

extern "C" EmfSource* startSrcEMF(SourceStream* stream, SourceParams* params) {
    if (!stream || !params) return nullptr;
    HostServices* host = params->host;
    if (!host) return nullptr;
    HostOwned<EmfSource, FreeInstance> allocated(
        host, static_cast<EmfSource*>(host->allocateZeroed(host, 1, sizeof(EmfSource))));
    if (!allocated) return nullptr;
    EmfSource* source = allocated.get();
    source->head.host = host;
    source->head.system = params->system;
    if (stream->open && !stream->open(stream)) return nullptr;
    // From here on a start that fails is undone as a shutdown is.
    HostOwned<EmfSource, ShutDownInstance> opened(host, allocated.release());
    source->head.magic = kEmfSourceMagic;
    source->head.stream = stream;
    source->head.params = params;
    params->reportedConstant36 = 36;
    params->reportedConstant1 = 1;
    params->reportedConstant4 = 4;
    params->reportedConstant1b = 1;
    source->firstStart = 1;
    if (!restartSource(source, 1)) return nullptr;
    source->head.getObject = getEMFobject;
    source->head.shutDown = shutDownEMFsrc;
    source->head.restart = restartSource;
    source->floatByteOrder = probeFloatByteOrder();
    if (source->floatByteOrder > 1) return nullptr;
    return opened.release();
}

extern "C" uint32_t extendEMFsrc(EmfSource* source, uint32_t wanted) {
    if (!source || source->objectsAsked) return 0;
    source->extensions = wanted & EMFSRC_EXT_ALL;
    return source->extensions;
}

extern "C" GraphicObject* getEMFobject(EmfSource* source) {
    if (!source || !source->readBuffer) return nullptr;
    source->objectsAsked = 1;
    HostServices* host = hostOf(source);
    for (;;) {
        if (source->outputQueue) return host->takeObject(host, &source->outputQueue, 0);
        if (nestedPictureDrawing(source)) {
            GraphicObject* object = nullptr;
            if (!takeNestedObject(source, &object)) return nullptr;
            if (object) return object;
            continue;
        }
        if (source->pictureEnded) return nullptr;
        readRecordHeader(source);
        if (source->cursor.recordRemaining < kReadChunk && !ensureRecordBuffered(source)) return nullptr;
        if (!dispatchRecord(source)) return nullptr;
    }
}

extern "C" void shutDownEMFsrc(EmfSource* source) {
    if (!source) return;
    HostServices* host = hostOf(source);
    source->head.magic = 0;
    releaseState(source);
    releaseReadBuffer(source);
    closeStream(source->head.stream);
    host->free(host, source);
}

}  // namespace emfsrc
