// The handler of records the reader reads but does not draw: counts them by type and skips them.
#include "module/frame/frame.h"
#include "module/inspect.h"

namespace emfsrc {

u32 skipUndrawnRecord(EmfSource* source) {
    countUndrawnRecord(source);
    return skipRecordRest(source);
}

u32 readerUndrawnRecords(const EmfSource* source, u32 type) {
    if (!source) return 0;
    if (type < kCountedRecordTypes) return source->undrawn.byType[type];
    const u32 index = type - kFirstPlusRecordType;
    return index < kCountedPlusRecordTypes ? source->undrawn.plusByType[index] : 0;
}

}  // namespace emfsrc
