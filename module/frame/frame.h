// What the frame's own files share: lifecycle and dispatch.
#pragma once

#include "module/record/record.h"

namespace emfsrc {

using RecordHandler = u32 (*)(EmfSource* source);

// The dispatch table's size: types 1 ... 118 are dispatched.
constexpr u32 kRecordTypeCount = 119;

// Lifecycle.
u32 restartSource(EmfSource* source, u32 mode);
u32 openMetafile(EmfSource* source);
void releaseState(EmfSource* source);

// Dispatch. dispatchRecord calls the handler of the current record's type; a type the table
// has no entry for is counted as not drawn and skipped.
u32 dispatchRecord(EmfSource* source);
u32 handleEof(EmfSource* source);
u32 acceptRecord(EmfSource* source);
// Counts the current record as read but not drawn, then skips its body.
u32 skipUndrawnRecord(EmfSource* source);

}  // namespace emfsrc
