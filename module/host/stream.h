// The host's byte stream and the parameter block passed to startSrcEMF.
#pragma once

#include "module/host/types.h"

#ifdef __cplusplus
namespace emfsrc {
#endif

typedef struct HostServices HostServices;
typedef struct SystemServices SystemServices;
typedef struct SourceStream SourceStream;

// A stream object starts with a table of operations; each receives the stream first.
struct SourceStream {
    void (*reserved0[8])();
    uint32_t (*open)(SourceStream* stream);                                   // 32, may be null
    uint32_t (*read)(SourceStream* stream, void* destination, uint32_t byteCount); // 36
    void (*reserved10)();
    uint32_t (*seek)(SourceStream* stream, int32_t offset, uint32_t origin);           // 44: 0 start, 1 current
    void (*reserved12)();
    void (*close)(SourceStream* stream);                                 // 52, may be null
};

#ifdef __cplusplus
constexpr uint32_t kSeekFromStart = 0;
constexpr uint32_t kSeekFromCurrent = 1;
#endif

typedef struct SourceParams {
    uint32_t reserved0[2];
    uint32_t reportedConstant36;   // 8: written 36 at start
    uint32_t padMonochrome;        // 12: 1 = pad one-bit bitmaps to multiples of 8 pixels
    uint32_t reportedConstant1;    // 16: written 1 at start
    uint32_t reserved20;
    double pageWidthInches;   // 24
    double pageHeightInches;  // 32
    uint32_t reserved40[4];
    Rect pageFrame;           // 56: left, top, right, bottom in reference-device units
    uint32_t reserved72[4];
    uint32_t reportedConstant4;    // 88: written 4 at start
    uint32_t reserved92;
    uint32_t reportedConstant1b;   // 96: written 1 at start
    uint32_t reserved100[5];
    HostServices* host;       // 120
    SystemServices* system;   // 124
} SourceParams;

#ifdef __cplusplus
}  // namespace emfsrc
#endif
