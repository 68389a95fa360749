// What the frame's own files share: lifecycle and dispatch.
#pragma once

#include "module/record/record.h"

namespace emfsrc {

using RecordHandler = u32 (*)(EmfSource* source);

// The dispatch table's size: types 1 ... 108 are dispatched.
constexpr u32 kRecordTypeCount = 109;

// Lifecycle.
u32 restartSource(EmfSource* source, u32 mode);
u32 openMetafile(EmfSource* source);
void releaseState(EmfSource* source);

// Dispatch. dispatchRecord calls the handler of the current record's type; a type the table
// has no entry for is passed over (1), its body left to the next header read.
u32 dispatchRecord(EmfSource* source);
u32 handleEof(EmfSource* source);
u32 acceptRecord(EmfSource* source);

}  // namespace emfsrc
