// The standalone host's public interface: read an EMF file or buffer and receive its objects.
//
//   emfsrc::StandaloneHost host;
//   std::string error;
//   auto reader = emfsrc::Reader::openFile(host, "picture.emf", &error);
//   if (!reader) { /* error says why, naming the file */ }
//   emfsrc::walkObjects(*reader, emfsrc::walkCallBound(fileBytes), [](emfsrc::ObjectPtr object) {
//       if (const auto* line = emfsrc::objectAs<emfsrc::GoPolyline>(object.get())) { ... }
//   });
//
// Lifetimes:
// - A StandaloneHost provides memory and objects to every Reader opened on it; destroy each
//   Reader (which shuts its reader down) before the host. Hosts are independent of one another;
//   use one host per thread.
// - A Reader owns its stream and the reader instance. Objects come out as ObjectPtr, which
//   destroy the object and every block it owns (point lists, fonts, bitmaps) when they go; an
//   object must not outlive its host. Pointers inside an object (objectAs<GoPolyline>(o)->points)
//   live exactly as long as the object.
// - A GO_BITMAP's rows can be pulled through its row function only while the reader is at that
//   object: read them before asking for the next one.
// - Reader::next() returns null for a call in which a record could not be read; the next call
//   goes on with the next record. walkObjects() counts those calls and stops after GO_END.
// Point lists: pointsOf(list)[0 ... list->count - 1]; Bézier lists: segmentsOf(list), with
// segmentCount(list) segments (module/host/services.h, standalone/host.h).
// Coordinates are output coordinates with y pointing up; codes and fields are those of
// module/host/objects.h, and README.md gives the meaning of each.
#pragma once

#include "standalone/host.h"
#include "standalone/reader.h"
#include "standalone/walk.h"

namespace emfsrc {

// The type code of each payload layout.
template <typename T> struct ObjectCode;
#define EMFSRC_OBJECT_CODE(Type, Code) \
    template <> struct ObjectCode<Type> { static constexpr u32 value = Code; }
EMFSRC_OBJECT_CODE(GoPolyline, GO_POLYLINE);
EMFSRC_OBJECT_CODE(GoCircleArc, GO_CIRCLE_ARC);
EMFSRC_OBJECT_CODE(GoEllipseArc, GO_ELLIPSE_ARC);
EMFSRC_OBJECT_CODE(GoBezier, GO_BEZIER);
EMFSRC_OBJECT_CODE(GoPolygon, GO_POLYGON);
EMFSRC_OBJECT_CODE(GoRect, GO_RECT);
EMFSRC_OBJECT_CODE(GoRoundRect, GO_ROUNDRECT);
EMFSRC_OBJECT_CODE(GoCircle, GO_CIRCLE);
EMFSRC_OBJECT_CODE(GoEllipse, GO_ELLIPSE);
EMFSRC_OBJECT_CODE(GoCircleClosedArc, GO_CIRCLE_CLOSED_ARC);
EMFSRC_OBJECT_CODE(GoEllipseClosedArc, GO_ELLIPSE_CLOSED_ARC);
EMFSRC_OBJECT_CODE(GoRegion, GO_REGION);
EMFSRC_OBJECT_CODE(GoText, GO_TEXT);
EMFSRC_OBJECT_CODE(GoBitmap, GO_BITMAP);
EMFSRC_OBJECT_CODE(GoPattern, GO_PATTERN);
EMFSRC_OBJECT_CODE(GoClip, GO_CLIP);
EMFSRC_OBJECT_CODE(GoLineAttr, GO_LINE_ATTR);
EMFSRC_OBJECT_CODE(GoFillAttr, GO_FILL_ATTR);
EMFSRC_OBJECT_CODE(GoTextAttr, GO_TEXT_ATTR);
EMFSRC_OBJECT_CODE(GoTextClip, GO_TEXT_CLIP);
EMFSRC_OBJECT_CODE(GoClipShape, GO_CLIP_SHAPE);
EMFSRC_OBJECT_CODE(GoClipSelect, GO_CLIP_SELECT);
EMFSRC_OBJECT_CODE(GoLinearGradient, GO_LINEAR_GRADIENT);
EMFSRC_OBJECT_CODE(GoTriangleGradient, GO_TRIANGLE_GRADIENT);
EMFSRC_OBJECT_CODE(GoFontDetail, GO_FONT_DETAIL);
EMFSRC_OBJECT_CODE(GoTextDetail, GO_TEXT_DETAIL);
EMFSRC_OBJECT_CODE(GoTurnedBitmap, GO_TURNED_BITMAP);
EMFSRC_OBJECT_CODE(GoOutlineShape, GO_OUTLINE_SHAPE);
EMFSRC_OBJECT_CODE(GoOpacity, GO_OPACITY);
EMFSRC_OBJECT_CODE(GoEncodedImage, GO_ENCODED_IMAGE);
#undef EMFSRC_OBJECT_CODE

// The object as layout T when it was created as T's type, otherwise null.
template <typename T>
const T* objectAs(const GraphicObject* object) {
    if (!object || objectType(object) != ObjectCode<T>::value) return nullptr;
    return payloadAs<T>(object);
}

}  // namespace emfsrc
