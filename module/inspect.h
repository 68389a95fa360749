// What a host in the same process may ask a running reader beyond the three entry points.
#pragma once

#include "module/host/instance_head.h"

namespace emfsrc {

// Output-unit lengths of one logical unit under the current mapping: along x, along y, and
// for lines (the square root of the mapping's area scale). All 1.0 for a null reader.
void readerUnitLengths(const EmfSource* source, double* x, double* y, double* line);

// Records the reader read and passed over without drawing, since the last start or rewind.
// Types 1 ... kCountedRecordTypes - 1 are counted by type; a record of any other type (0, or a
// number the format does not use) is counted under type 0. 0 for a null reader or a type
// counted in neither range.
// EMF+ records inside the comments are counted by their own types, 0x4001 ... 0x403F, a record of
// another type in a comment under 0x4000.
constexpr u32 kCountedRecordTypes = 123;
constexpr u32 kFirstPlusRecordType = 0x4000, kCountedPlusRecordTypes = 64;
u32 readerUndrawnRecords(const EmfSource* source, u32 type);
// 1 when the data ended before the EMR_EOF record (the reader then ends the picture as that
// record would), 0 otherwise and for a null reader; *recordsRead, when given, receives the
// record headers read since the last rewind.
u32 readerEndedBeforeEof(const EmfSource* source, u32* recordsRead);
// The type (iType) of the record being read: after a getEMFobject call that returned null, the
// record that call could not read (the record in the stream, also while a stored body is read
// for it); EMR_EOF when the data ended within a record header, as the reader then ends the
// picture; 0 for a null reader.
u32 readerRecordType(const EmfSource* source);

}  // namespace emfsrc
