// The exported entry points of the reader module: three, and the request for richer objects.
#pragma once

#include "module/host/extensions.h"
#include "module/host/instance_head.h"

#if defined(EMFSRC_BUILDING_MODULE)
#define EMFSRC_EXPORT __attribute__((visibility("default")))
#else
#define EMFSRC_EXPORT
#endif

#ifdef __cplusplus
namespace emfsrc {
extern "C" {
#endif
EMFSRC_EXPORT EmfSource* startSrcEMF(SourceStream* stream, SourceParams* params);
EMFSRC_EXPORT GraphicObject* getEMFobject(EmfSource* source);
EMFSRC_EXPORT void shutDownEMFsrc(EmfSource* source);
// Turns on the richer objects of module/host/extensions.h: returns the subset of `wanted` (a set
// of EMFSRC_EXT_ bits) granted, which replaces what was granted before. Only after startSrcEMF
// or a rewind and before the next getEMFobject: a later call changes nothing and returns 0, as
// does a null source.
EMFSRC_EXPORT uint32_t extendEMFsrc(EmfSource* source, uint32_t wanted);
#ifdef __cplusplus
}  // extern "C"
}  // namespace emfsrc
#endif
