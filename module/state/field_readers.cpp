// Readers of record fields that map what they read: point lists in output coordinates.
#include "module/record/record.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

PointList* mapPointList(EmfSource* source, PointList* list) {
    if (!list) return nullptr;
    mapPoints(source, pointsOf(list), list->count);
    return list;
}

}  // namespace

PointList* readPointList16(EmfSource* source, u32 n) {
    return mapPointList(source, readStoredPointList(source, n, kPointWidth16));
}

PointList* readPointList32(EmfSource* source, u32 n) {
    return mapPointList(source, readStoredPointList(source, n, kPointWidth32));
}

}  // namespace emfsrc
