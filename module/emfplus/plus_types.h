// The EMF+ record types, and the object types an EmfPlusObject record's flags name.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

namespace plus {

constexpr u32 kHeader = 0x4001, kEndOfFile = 0x4002, kComment = 0x4003, kGetDC = 0x4004;
constexpr u32 kObject = 0x4008;
constexpr u32 kClear = 0x4009, kFillRects = 0x400A, kDrawRects = 0x400B, kFillPolygon = 0x400C,
              kDrawLines = 0x400D, kFillEllipse = 0x400E, kDrawEllipse = 0x400F, kFillPie = 0x4010,
              kDrawPie = 0x4011, kDrawArc = 0x4012, kFillRegion = 0x4013, kFillPath = 0x4014,
              kDrawPath = 0x4015, kFillClosedCurve = 0x4016, kDrawClosedCurve = 0x4017, kDrawCurve = 0x4018,
              kDrawBeziers = 0x4019, kDrawImage = 0x401A, kDrawImagePoints = 0x401B, kDrawString = 0x401C;
constexpr u32 kFirstHint = 0x401D, kLastHint = 0x4024;  // rendering origin ... compositing quality
constexpr u32 kSave = 0x4025, kRestore = 0x4026, kBeginContainer = 0x4027, kBeginContainerNoParams = 0x4028,
              kEndContainer = 0x4029;
constexpr u32 kSetWorld = 0x402A, kResetWorld = 0x402B, kMultiplyWorld = 0x402C, kTranslateWorld = 0x402D,
              kScaleWorld = 0x402E, kRotateWorld = 0x402F, kSetPage = 0x4030;
constexpr u32 kResetClip = 0x4031, kSetClipRect = 0x4032, kSetClipPath = 0x4033, kSetClipRegion = 0x4034,
              kOffsetClip = 0x4035;
constexpr u32 kDrawDriverString = 0x4036, kStrokeFillPath = 0x4037;

// Flag bits the drawing records share: S, the brush is an ARGB colour; C, 16-bit integer
// coordinates; P, relative points.
constexpr u32 kColourFlag = 0x8000, kCompressedFlag = 0x4000, kRelativeFlag = 0x0800;

// The clip combinations, as the clip shapes take them (RGN_ modes), and the fill mode the EMF+
// figures clip with.
constexpr u32 RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
constexpr u32 kFillAlternate = 1;

// Object types, flags bits 8 to 14 of an EmfPlusObject record.
constexpr u32 kBrush = 1, kPen = 2, kPath = 3, kRegion = 4, kImage = 5, kFont = 6, kStringFormat = 7,
              kImageAttributes = 8, kCustomLineCap = 9;

}  // namespace plus

}  // namespace emfsrc
