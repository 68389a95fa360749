// The handler of records the reader reads but does not draw: counts them by type and skips them.
#include "module/frame/frame.h"
#include "module/inspect.h"

namespace emfsrc {

u32 skipUndrawnRecord(EmfSource* source) {
    countUndrawnRecord(source);
    return skipRecordRest(source);
}

u32 readerUndrawnRecords(const EmfSource* source, u32 type) {
    if (!source || type >= kCountedRecordTypes) return 0;
    return source->undrawn.byType[type];
}

}  // namespace emfsrc
