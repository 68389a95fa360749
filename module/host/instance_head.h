// The leading bytes of the reader instance, which the host reads.
#pragma once

#include "module/host/objects.h"
#include "module/host/stream.h"

struct EmfSource;

constexpr u32 kEmfSourceMagic = 4416;

struct EmfSourceHead {
    u32 magic;  // 4416 while alive, 0 from the start of shutdown
    SourceStream* stream;
    SourceParams* params;
    GraphicObject* (*getObject)(EmfSource* source);
    void (*shutDown)(EmfSource* source);
    u32 (*restart)(EmfSource* source, u32 mode);
    u8 zero24[8];
    HostServices* host;
    SystemServices* system;
};
