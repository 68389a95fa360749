// The leading bytes of the reader instance, which the host reads.
#pragma once

#include "module/host/objects.h"
#include "module/host/stream.h"

#ifdef __cplusplus
namespace emfsrc {
#endif

typedef struct EmfSource EmfSource;

#ifdef __cplusplus
constexpr uint32_t kEmfSourceMagic = 4416;
#endif

typedef struct EmfSourceHead {
    uint32_t magic;  // 4416 while alive, 0 from the start of shutdown
    SourceStream* stream;
    SourceParams* params;
    GraphicObject* (*getObject)(EmfSource* source);
    void (*shutDown)(EmfSource* source);
    uint32_t (*restart)(EmfSource* source, uint32_t mode);
    uint8_t zero24[8];
    HostServices* host;
    SystemServices* system;
} EmfSourceHead;

#ifdef __cplusplus
}  // namespace emfsrc
#endif
