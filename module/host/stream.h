// The host's byte stream and the parameter block passed to startSrcEMF.
#pragma once

#include "module/host/types.h"

#ifdef __cplusplus
namespace emfsrc {
#endif

typedef struct HostServices HostServices;
typedef struct SystemServices SystemServices;
typedef struct SourceStream SourceStream;

// A stream object starts with this table of operations; each receives the stream pointer given
// to startSrcEMF, so a host puts the table first in a struct of its own and finds its state
// from it. The stream lives until shutDownEMFsrc has returned, and the module closes it there.
// The operations are called on the reader's thread, from inside its entry points, and read also
// from the row function of a GO_BITMAP the host pulls rows through (before it asks for the next
// object). The reserved slots are never called and may be null.
//
// Position 0 is the metafile's first byte, that of its EMR_HEADER. The module reads forward,
// skips forward by seeks from the current position, and goes back only by seeks from the start:
// to 0 when it starts (and at a rewind), and, for a host granted EMF+ drawing, to look ahead
// once through the records after a file's first EMF+ header and come back. The look-ahead
// starts with a seek back to the first byte the module has not used yet, up to 32 KB behind
// the stream's position or at it: a stream that fails that seek has its GDI records drawn in
// place of its EMF+ records; one that takes it but then cannot come back ends the walk there,
// as at the end of the data. Over a pipe, an EMF+ file is therefore drawn from its GDI records
// at best, or ends after its EMF+ header: read such data whole into memory first, as the emfsrc
// command does.
struct SourceStream {
    void (*reserved0[8])();
    // May be null: the stream is open already. Called once, by startSrcEMF, before any read or
    // seek. Nonzero when open; 0 makes startSrcEMF give back what it made and return null,
    // without calling close.
    uint32_t (*open)(SourceStream* stream);                                   // 32
    // Copies up to byteCount bytes (byteCount may be 0) to `destination` and returns how many it
    // copied; 0 at the end of the data or on an error. Fewer than byteCount only at the end or
    // on an error: the module reads a short count as the data ending there, so a record it cuts
    // may fail and a record header it cuts ends the walk (GO_END follows, and
    // readerEndedBeforeEof of module/inspect.h says so). A stream over a pipe or a socket loops
    // until it has byteCount bytes or the data has ended. A count above byteCount is taken as
    // byteCount.
    uint32_t (*read)(SourceStream* stream, void* destination, uint32_t byteCount); // 36
    void (*reserved10)();
    // Moves the position to `offset` bytes from the start (origin 0, kSeekFromStart) or from the
    // current position (origin 1, kSeekFromCurrent); the module asks for no other origin and no
    // negative offset. Returns 1 (any nonzero) when the position moved and 0 when it did not,
    // leaving the position as it was: not 0 for success as fseek and lseek have it. A seek past
    // the end of the data may succeed (reads there give 0) or fail. On 0 at the start,
    // startSrcEMF returns null (and a rewind fails); on 0 while skipping, the walk ends as at the
    // end of the data; on 0 when the look-ahead starts, the EMF+ records are not drawn.
    uint32_t (*seek)(SourceStream* stream, int32_t offset, uint32_t origin);           // 44
    void (*reserved12)();
    // May be null. Called once, by shutDownEMFsrc, or by a startSrcEMF that fails after open
    // succeeded; no operation is called after it. The host releases the stream object itself.
    void (*close)(SourceStream* stream);                                 // 52
};

#ifdef __cplusplus
constexpr uint32_t kSeekFromStart = 0;
constexpr uint32_t kSeekFromCurrent = 1;
#endif

// The parameter block: the host fills in host, system and padMonochrome (the module reads no
// other field) and keeps the block alive until shutDownEMFsrc has returned. The module keeps a
// pointer to it, writes the fields below at start (the page fields again at each rewind) and
// reads pageFrame back while it draws, so a host reads what the module writes but changes none
// of it; padMonochrome it may change between objects.
typedef struct SourceParams {
    uint32_t reserved0[2];
    uint32_t reportedConstant36;   // 8: written 36 at start
    uint32_t padMonochrome;        // 12: 1 = pad one-bit bitmaps to multiples of 8 pixels; read
                                   // each time a one-bit bitmap is made
    uint32_t reportedConstant1;    // 16: written 1 at start
    uint32_t reserved20;
    double pageWidthInches;   // 24: written at start, from the header's frame
    double pageHeightInches;  // 32: written at start
    uint32_t reserved40[4];
    Rect pageFrame;           // 56: left, top, right, bottom in reference-device units;
                              // written at start
    uint32_t reserved72[4];
    uint32_t reportedConstant4;    // 88: written 4 at start
    uint32_t reserved92;
    uint32_t reportedConstant1b;   // 96: written 1 at start
    uint32_t reserved100[5];
    HostServices* host;       // 120: must be set (startSrcEMF returns null without); read at start
    SystemServices* system;   // 124: may be null (no default-font query); read at start
} SourceParams;

#ifdef __cplusplus
}  // namespace emfsrc
#endif
