/* The module's exported header compiled as C: the layouts a C host sees. */
#include "module/emfsrc.h"

/* Sizes and offsets of a few blocks as C lays them out, compared with C++ by c_header_test. */
unsigned long emfsrcCSizeOf(int which) {
    switch (which) {
    case 0: return sizeof(SourceParams);
    case 1: return sizeof(HostServices);
    case 2: return sizeof(EmfSourceHead);
    case 3: return sizeof(GoBitmap);
    case 4: return sizeof(GoFillAttr);
    case 5: return sizeof(GoTextAttr);
    case 6: return sizeof(FontDescription);
    case 7: return sizeof(Matrix);
    case 8: return (unsigned long)offsetof(SourceParams, host);
    case 9: return (unsigned long)offsetof(HostServices, matrixMapPoint);
    case 10: return (unsigned long)GO_TEXT_CLIP + (unsigned long)kFillHatchDiagonalCross;
    case 11: return sizeof(GoClipShape);
    case 12: return (unsigned long)offsetof(GoClipShape, figures);
    case 13: return sizeof(GoLinearGradient);
    case 14: return (unsigned long)offsetof(GoTriangleGradient, colours);
    default: return 0;
    }
}

/* The entry points are callable from C. */
typedef EmfSource* (*StartFunction)(SourceStream*, SourceParams*);
StartFunction emfsrcCStart(void) {
    return startSrcEMF;
}

typedef uint32_t (*ExtendFunction)(EmfSource*, uint32_t);
ExtendFunction emfsrcCExtend(void) {
    return extendEMFsrc;
}
