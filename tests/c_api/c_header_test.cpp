// The exported header gives C the same layouts as C++.
#include <cstddef>

#include <gtest/gtest.h>

#include "module/emfsrc.h"

namespace emfsrc {

extern "C" unsigned long emfsrcCSizeOf(int which);
// The C side returns a function pointer through a typedef; this is the same type written out, a
// function without arguments that returns the entry point.
extern "C" EmfSource* (*emfsrcCStart())(SourceStream*, SourceParams*);
extern "C" uint32_t (*emfsrcCExtend())(EmfSource*, uint32_t);

TEST(CHeader, LayoutsMatchCpp) {
    // The position in this array is the number passed to emfsrcCSizeOf, so the order must follow
    // its switch. A new entry needs a case with the same number.
    const unsigned long cpp[] = {
        sizeof(SourceParams), sizeof(HostServices), sizeof(EmfSourceHead), sizeof(GoBitmap),
        sizeof(GoFillAttr),   sizeof(GoTextAttr),   sizeof(FontDescription), sizeof(Matrix),
        offsetof(SourceParams, host), offsetof(HostServices, matrixMapPoint),
        static_cast<unsigned long>(GO_TEXT_CLIP) + static_cast<unsigned long>(kFillHatchDiagonalCross),
        sizeof(GoClipShape), offsetof(GoClipShape, figures),
        sizeof(GoLinearGradient), offsetof(GoTriangleGradient, colours),
    };
    for (int i = 0; i < static_cast<int>(std::size(cpp)); ++i) EXPECT_EQ(emfsrcCSizeOf(i), cpp[i]) << i;
    // Equal addresses show that C and C++ link to the same entry point.
    EXPECT_EQ(emfsrcCStart(), &startSrcEMF);
    EXPECT_EQ(emfsrcCExtend(), &extendEMFsrc);
}

}  // namespace emfsrc
