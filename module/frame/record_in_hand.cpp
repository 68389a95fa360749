// What a host may ask about the record the reader is reading.
#include "module/inspect.h"
#include "module/instance/emf_source.h"

namespace emfsrc {

u32 readerRecordType(const EmfSource* source) {
    return source ? source->cursor.recordType : 0;
}

}  // namespace emfsrc
