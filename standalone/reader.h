// A small C++ facade over the reader's entry points for tools and tests.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "module/emfsrc.h"
#include "module/host/extensions.h"
#include "standalone/host.h"
#include "standalone/streams.h"

namespace emfsrc {

// Destroys a graphic object handed out by the reader, with everything it owns.
struct ObjectDeleter {
    HostServices* host;
    void operator()(GraphicObject* object) const;
};
using ObjectPtr = std::unique_ptr<GraphicObject, ObjectDeleter>;

// Output units per logical unit of the mapping in force when an object was made. Pen widths and
// rounded-corner sizes come in logical units; this turns them into output units. x and y are the
// lengths one logical unit along each axis maps to; `line` is the side of the square of the same
// area, the width a pen of one logical unit draws.
struct LogicalUnits {
    double x = 1.0;
    double y = 1.0;
    double line = 1.0;
};

// One object as the reader hands it out, with the facts of the moment it was made. Objects just
// handed out were made under the mapping in force now, so `units` is read with the object: a
// consumer cannot draw a pen with a later mapping's scale.
struct Handout {
    ObjectPtr object;
    LogicalUnits units;

    explicit operator bool() const { return object != nullptr; }
    GraphicObject* get() const { return object.get(); }
};

class ReaderInternals;

// One open metafile: owns its stream and parameter block. Destroy it before its host.
class Reader {
public:
    // error, when given, receives "cannot open FILE: <reason>" or "FILE: not an EMF file". A
    // regular file is read as the walk goes; a pipe or a device is read whole first (up to 1 GiB:
    // "cannot read FILE: File too large" beyond), as the reader seeks back in what it reads.
    static std::unique_ptr<Reader> openFile(StandaloneHost& host, const std::string& path,
                                            std::string* error);
    // error receives "<memory>: not an EMF file".
    static std::unique_ptr<Reader> openBuffer(StandaloneHost& host, std::vector<u8> bytes,
                                              std::string* error);
    // The same over bytes the caller keeps unchanged for as long as the reader lives.
    static std::unique_ptr<Reader> openView(StandaloneHost& host, const u8* data, std::size_t size,
                                            std::string* error);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // One getEMFobject call and the unit lengths of that moment; the object is null when the
    // call failed (or after a failed restart).
    Handout next();
    // Rewinds to the first record through the instance head's restart entry (mode 1).
    bool restart();
    // Asks for the richer objects of module/host/extensions.h (EMFSRC_EXT_ bits): the bits
    // granted. Before the first next(), or right after a restart; they stay through restarts.
    u32 extend(u32 wanted);
    // Whether one-bit bitmaps are padded to multiples of 8 pixels; read at every bitmap.
    void setPadMonochrome(bool pad);

    const SourceParams& params() const;
    // The host the reader allocates from.
    StandaloneHost& host() const { return host_; }
    // Records read since the start (or the last restart) that the reader did not draw, as
    // (record type, count) pairs in type order; type 0 stands for every type the format does
    // not define. EMF+ records come after, by their EMF+ types (0x4001 ...), 0x4000 standing for
    // those of other types. Empty when everything read was drawn or ignored as drawing nothing.
    std::vector<std::pair<u32, u32>> undrawnRecords() const;
    // Whether the data ended before the EMR_EOF record; *records, when given, receives the
    // records read since the last rewind.
    bool endedBeforeEof(std::size_t* records) const;
    // The type of the record being read: after a next() that returned null, the record that
    // call could not read.
    u32 recordType() const;
    // Objects up to and including the first GO_END, in at most maxCalls calls; the calls that
    // returned null are counted in *failedCalls when given. The walk of standalone/walk.h,
    // keeping every object.
    std::vector<ObjectPtr> readAll(std::size_t maxCalls, std::size_t* failedCalls);

private:
    // White-box tests reach the reader's instance through this, and nothing else does.
    friend class ReaderInternals;

    explicit Reader(StandaloneHost& host);
    bool start(SourceStream* stream);

    StandaloneHost& host_;
    std::unique_ptr<MemoryStream> memory_;
    std::unique_ptr<FileStream> file_;
    SourceParams params_{};
    EmfSource* source_ = nullptr;
    bool readable_ = false;
};

}  // namespace emfsrc
