// One EMR_SAVEDC copy of the drawing state.
#pragma once

#include "module/state/draw_state.h"

struct SavedState {
    Rgb textColor;
    u32 textAlign;
    LogFontA logFont;
    u32 penStyle;
    i32 penWidth;
    Rgb penColor;
    u32 brushStyle;
    Rgb brushColor;
    u32 brushHatch;
    Rgb bkColor;
    u32 bkMode;
    u32 mixMode;
    Matrix mappingMatrix;
    Matrix pageMatrix;
    Matrix worldMatrix;
    u32 worldIsIdentity;
    Point viewportOrg;
    Point viewportExt;
    Point windowOrg;
    Point windowExt;
    u32 mapMode;
    u32 windowExtSet;
    u32 viewportExtSet;
    SavedState* link;  // the state saved before this one
    Rect clipRect;     // zeros unless a clip was active when saved
};
