// The three exported entry points of the reader module.
#pragma once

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
#ifdef __cplusplus
}  // extern "C"
}  // namespace emfsrc
#endif
