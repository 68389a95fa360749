// Every host call made for a blit record, made to fail in turn.
#include <gtest/gtest.h>

#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/support/failure_sweep.h"

namespace emfsrc::test {
namespace {

constexpr u32 SRCCOPY = 0x00CC0020, PATCOPY = 0x00F00021;

const Dib kRgb = dib24(2, {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}});
const Dib kIndexed = dib8(3, {{255, 0, 0}, {0, 255, 0}}, {{0, 1, 0}, {1, 1, 0}});
// The stream runs two pixels of index 1, a delta right by one and up by one, one more pixel of
// index 1 at column 3 of the second row, then the end of the bitmap.
const Dib kRle = dibRle8(4, 2, {{255, 0, 0}, {0, 0, 255}}, {2, 1, 0, 2, 1, 1, 1, 1, 0, 1});
// Three points as x, y pairs: (0, 0), (100, 50) and (-20, 80). The fourth corner of the
// parallelogram follows from them as (80, 130).
const std::int32_t kCorners[6] = {0, 0, 100, 50, -20, 80};

// The lambdas capture nothing, so what they draw from must have static storage, like the bitmaps
// above. Each one starts from the writer it is given and shares no state with the others.
const FailureScenario kScenarios[] = {
    {"bitblt", [](EmfWriter& w) { w.record(EMR_BITBLT, bitBltBody(1, 2, 2, 2, SRCCOPY, 0, 0, &kRgb)); }},
    {"stretchblt of an 8-bit cut-out",
     [](EmfWriter& w) { w.record(EMR_STRETCHBLT, stretchBltBody(1, 2, 20, 20, SRCCOPY, 1, 0, -2, 2, &kIndexed)); }},
    {"maskblt", [](EmfWriter& w) { w.record(EMR_MASKBLT, maskBltBody(1, 2, 3, 2, 0, 0, &kIndexed)); }},
    {"plgblt", [](EmfWriter& w) { w.record(EMR_PLGBLT, plgBltBody(kCorners, 0, 0, 2, 2, &kRgb)); }},
    {"setdibitstodevice",
     [](EmfWriter& w) { w.record(EMR_SETDIBITSTODEVICE, setDIBitsToDeviceBody(1, 2, 0, 0, 2, 2, 0, 2, &kRgb)); }},
    {"stretchdibits of RLE8",
     [](EmfWriter& w) { w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(1, 2, 8, 4, 0, 0, 4, 2, &kRle)); }},
    {"bitblt PATCOPY", [](EmfWriter& w) { w.record(EMR_BITBLT, bitBltBody(1, 2, 30, 20, PATCOPY, 0, 0, nullptr)); }},
    {"stretchblt PATCOPY",
     [](EmfWriter& w) { w.record(EMR_STRETCHBLT, stretchBltBody(1, 2, 30, 20, PATCOPY, 0, 0, 0, 0, nullptr)); }},
    {"bitblt with a pattern brush",
     [](EmfWriter& w) {
         const Dib brush = dib1(8, {0, 0, 0}, {255, 255, 255}, std::vector<std::vector<u8>>(8, {1, 0, 1, 0, 1, 0, 1, 0}));
         Body all;
         // The bitmap header with its colours comes first and the pixel bits follow directly; the
         // size of the first part, passed below, tells where the bits begin.
         all.bytes(brush.bmi).bytes(brush.bits);
         w.createPatternBrush(EMR_CREATEMONOBRUSH, 2, all, static_cast<std::uint32_t>(brush.bmi.size()));
         w.selectObject(2);
         // No source bitmap is passed, so the brush selected just before is what there is to paint
         // with.
         w.record(EMR_BITBLT, bitBltBody(1, 2, 30, 20, SRCCOPY, 0, 0, nullptr));
     }},
};

const HostOp kOps[] = {
    HostOp::Allocate,          HostOp::AllocateZeroed,  HostOp::Resize,       HostOp::CreateObject,
    HostOp::AppendObject,      HostOp::CreateColourTable, HostOp::CreatePointList, HostOp::DeriveBitmap,
};

TEST(BlitFailures, EveryHostCallFailsCleanlyAndKeepsWhatWasQueued) {
    sweepHostFailures(kScenarios, kOps);
}

}  // namespace
}  // namespace emfsrc::test
