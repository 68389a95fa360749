// The host's byte stream and the parameter block passed to startSrcEMF.
#pragma once

#include "module/host/types.h"

struct HostServices;
struct SystemServices;

// A stream object starts with a table of operations; each receives the stream first.
struct SourceStream {
    void (*reserved0[8])();
    u32 (*open)(SourceStream* stream);                                   // 32, may be null
    u32 (*read)(SourceStream* stream, void* destination, u32 byteCount); // 36
    void (*reserved10)();
    u32 (*seek)(SourceStream* stream, i32 offset, u32 origin);           // 44: 0 start, 1 current
    void (*reserved12)();
    void (*close)(SourceStream* stream);                                 // 52, may be null
};

constexpr u32 kSeekFromStart = 0;
constexpr u32 kSeekFromCurrent = 1;

struct SourceParams {
    u32 reserved0[2];
    u32 reportedConstant36;   // 8: written 36 at start
    u32 padMonochrome;        // 12: 1 = pad one-bit bitmaps to multiples of 8 pixels
    u32 reportedConstant1;    // 16: written 1 at start
    u32 reserved20;
    double pageWidthInches;   // 24
    double pageHeightInches;  // 32
    u32 reserved40[4];
    Rect pageFrame;           // 56: left, top, right, bottom in reference-device units
    u32 reserved72[4];
    u32 reportedConstant4;    // 88: written 4 at start
    u32 reserved92;
    u32 reportedConstant1b;   // 96: written 1 at start
    u32 reserved100[5];
    HostServices* host;       // 120
    SystemServices* system;   // 124
};
