// The record dispatch table, the end-of-file handler and the accept-and-ignore handler.
#include "module/frame/frame.h"
#include "module/frame/host_owners.h"
#include "module/geometry/geometry.h"
#include "module/objects/objects.h"
#include "module/state/state.h"

u32 acceptRecord(EmfSource*) {
    return 1;
}

u32 handleEof(EmfSource* source) {
    if (source->state.clipActive) {
        OwnedObject clip(source, GO_CLIP);
        if (!clip) return 0;
        clip.as<GoClip>()->clipOn = 0;
        clip.as<GoClip>()->rect = nullptr;
        if (!appendToQueue(source, clip)) return 0;
    }
    OwnedObject end(source, GO_END);
    return appendToQueue(source, end);
}

// Records whose handlers have not been built yet are skipped as ignored records are.
constexpr RecordHandler kPending = skipRecordRest;

const RecordHandler kDispatchTable[kRecordTypeCount] = {
    nullptr,                     //   0 (never dispatched)
    skipRecordRest,              //   1 EMR_HEADER
    handleLineRecord,            //   2 EMR_POLYBEZIER
    handlePolygon,               //   3 EMR_POLYGON
    handleLineRecord,            //   4 EMR_POLYLINE
    handleLineRecord,            //   5 EMR_POLYBEZIERTO
    handleLineRecord,            //   6 EMR_POLYLINETO
    handleLineRecord,            //   7 EMR_POLYPOLYLINE
    handlePolyPolygon,           //   8 EMR_POLYPOLYGON
    handleSetWindowExt,          //   9 EMR_SETWINDOWEXTEX
    handleSetWindowOrg,          //  10 EMR_SETWINDOWORGEX
    handleSetViewportExt,        //  11 EMR_SETVIEWPORTEXTEX
    handleSetViewportOrg,        //  12 EMR_SETVIEWPORTORGEX
    skipRecordRest,              //  13 EMR_SETBRUSHORGEX
    handleEof,                   //  14 EMR_EOF
    skipRecordRest,              //  15 EMR_SETPIXELV
    skipRecordRest,              //  16 EMR_SETMAPPERFLAGS
    handleSetMapMode,            //  17 EMR_SETMAPMODE
    handleSetBkMode,             //  18 EMR_SETBKMODE
    skipRecordRest,              //  19 EMR_SETPOLYFILLMODE
    handleSetROP2,               //  20 EMR_SETROP2
    skipRecordRest,              //  21 EMR_SETSTRETCHBLTMODE
    handleSetTextAlign,          //  22 EMR_SETTEXTALIGN
    skipRecordRest,              //  23 EMR_SETCOLORADJUSTMENT
    handleSetTextColor,          //  24 EMR_SETTEXTCOLOR
    handleSetBkColor,            //  25 EMR_SETBKCOLOR
    skipRecordRest,              //  26 EMR_OFFSETCLIPRGN
    handleLineRecord,            //  27 EMR_MOVETOEX
    skipRecordRest,              //  28 EMR_SETMETARGN
    skipRecordRest,              //  29 EMR_EXCLUDECLIPRECT
    handleIntersectClipRect,     //  30 EMR_INTERSECTCLIPRECT
    skipRecordRest,              //  31 EMR_SCALEVIEWPORTEXTEX
    skipRecordRest,              //  32 EMR_SCALEWINDOWEXTEX
    handleSaveDC,                //  33 EMR_SAVEDC
    handleRestoreDC,             //  34 EMR_RESTOREDC
    handleSetWorldTransform,     //  35 EMR_SETWORLDTRANSFORM
    handleModifyWorldTransform,  //  36 EMR_MODIFYWORLDTRANSFORM
    handleSelectObject,          //  37 EMR_SELECTOBJECT
    handleCreateObject,          //  38 EMR_CREATEPEN
    handleCreateObject,          //  39 EMR_CREATEBRUSHINDIRECT
    handleDeleteObject,          //  40 EMR_DELETEOBJECT
    handleAngleArc,              //  41 EMR_ANGLEARC
    handleEllipse,               //  42 EMR_ELLIPSE
    handleRectangle,             //  43 EMR_RECTANGLE
    handleRoundRect,             //  44 EMR_ROUNDRECT
    handleArc,                   //  45 EMR_ARC
    handleChord,                 //  46 EMR_CHORD
    handlePie,                   //  47 EMR_PIE
    acceptRecord,                //  48 EMR_SELECTPALETTE
    handleCreateObject,          //  49 EMR_CREATEPALETTE
    acceptRecord,                //  50 EMR_SETPALETTEENTRIES
    skipRecordRest,              //  51 EMR_RESIZEPALETTE
    skipRecordRest,              //  52 EMR_REALIZEPALETTE
    skipRecordRest,              //  53 EMR_EXTFLOODFILL
    handleLineRecord,            //  54 EMR_LINETO
    handleArcTo,                 //  55 EMR_ARCTO
    acceptRecord,                //  56 EMR_POLYDRAW
    handleSetArcDirection,       //  57 EMR_SETARCDIRECTION
    skipRecordRest,              //  58 EMR_SETMITERLIMIT
    kPending,                    //  59 EMR_BEGINPATH
    kPending,                    //  60 EMR_ENDPATH
    skipRecordRest,              //  61 EMR_CLOSEFIGURE
    kPending,                    //  62 EMR_FILLPATH
    kPending,                    //  63 EMR_STROKEANDFILLPATH
    kPending,                    //  64 EMR_STROKEPATH
    skipRecordRest,              //  65 EMR_FLATTENPATH
    skipRecordRest,              //  66 EMR_WIDENPATH
    skipRecordRest,              //  67 EMR_SELECTCLIPPATH
    kPending,                    //  68 EMR_ABORTPATH
    skipRecordRest,              //  69 (unassigned)
    skipRecordRest,              //  70 EMR_GDICOMMENT
    kPending,                    //  71 EMR_FILLRGN
    skipRecordRest,              //  72 EMR_FRAMERGN
    kPending,                    //  73 EMR_INVERTRGN
    kPending,                    //  74 EMR_PAINTRGN
    skipRecordRest,              //  75 EMR_EXTSELECTCLIPRGN
    kPending,                    //  76 EMR_BITBLT
    kPending,                    //  77 EMR_STRETCHBLT
    kPending,                    //  78 EMR_MASKBLT
    kPending,                    //  79 EMR_PLGBLT
    kPending,                    //  80 EMR_SETDIBITSTODEVICE
    kPending,                    //  81 EMR_STRETCHDIBITS
    handleCreateObject,          //  82 EMR_EXTCREATEFONTINDIRECTW
    kPending,                    //  83 EMR_EXTTEXTOUTA
    kPending,                    //  84 EMR_EXTTEXTOUTW
    handleLineRecord,            //  85 EMR_POLYBEZIER16
    handlePolygon,               //  86 EMR_POLYGON16
    handleLineRecord,            //  87 EMR_POLYLINE16
    handleLineRecord,            //  88 EMR_POLYBEZIERTO16
    handleLineRecord,            //  89 EMR_POLYLINETO16
    handleLineRecord,            //  90 EMR_POLYPOLYLINE16
    handlePolyPolygon,           //  91 EMR_POLYPOLYGON16
    acceptRecord,                //  92 EMR_POLYDRAW16
    handleCreateObject,          //  93 EMR_CREATEMONOBRUSH
    handleCreateObject,          //  94 EMR_CREATEDIBPATTERNBRUSHPT
    handleCreateObject,          //  95 EMR_EXTCREATEPEN
    kPending,                    //  96 EMR_POLYTEXTOUTA
    kPending,                    //  97 EMR_POLYTEXTOUTW
    skipRecordRest,              //  98 EMR_SETICMMODE
    handleCreateObject,          //  99 EMR_CREATECOLORSPACE
    acceptRecord,                // 100 EMR_SETCOLORSPACE
    acceptRecord,                // 101 EMR_DELETECOLORSPACE
    skipRecordRest,              // 102 EMR_GLSRECORD
    skipRecordRest,              // 103 EMR_GLSBOUNDEDRECORD
    skipRecordRest,              // 104 EMR_PIXELFORMAT
};
