// What a host may ask about where the record stream ended.
#include "module/inspect.h"
#include "module/instance/emf_source.h"

namespace emfsrc {

u32 readerEndedBeforeEof(const EmfSource* source, u32* recordsRead) {
    if (recordsRead) *recordsRead = source ? source->recordsRead : 0;
    return source ? source->endedBeforeEof : 0;
}

}  // namespace emfsrc
