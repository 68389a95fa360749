// A small C++ facade over the reader's entry points for tools and tests.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "module/emfsrc.h"
#include "standalone/host.h"
#include "standalone/streams.h"

namespace emfsrc {

// Destroys a graphic object handed out by the reader, with everything it owns.
struct ObjectDeleter {
    HostServices* host;
    void operator()(GraphicObject* object) const;
};
using ObjectPtr = std::unique_ptr<GraphicObject, ObjectDeleter>;

// One open metafile: owns its stream and parameter block. Destroy it before its host.
class Reader {
public:
    // error, when given, receives "cannot open FILE: <reason>" or "FILE: not an EMF file".
    static std::unique_ptr<Reader> openFile(StandaloneHost& host, const std::string& path,
                                            std::string* error);
    // error receives "<memory>: not an EMF file".
    static std::unique_ptr<Reader> openBuffer(StandaloneHost& host, std::vector<u8> bytes,
                                              std::string* error);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // One getEMFobject call; null when that call failed (or after a failed restart).
    ObjectPtr next();
    // Rewinds to the first record through the instance head's restart entry (mode 1).
    bool restart();
    // Whether one-bit bitmaps are padded to multiples of 8 pixels; read at every bitmap.
    void setPadMonochrome(bool pad);

    const SourceParams& params() const;
    EmfSource* source() const;
    // Output lengths of one logical unit under the mapping in force now: along x, along y, and
    // the side of the square of the same area (what a one-unit pen's width becomes). Objects
    // just handed out were made under this mapping, so tools use it to turn the logical pen
    // widths and corner sizes of attribute and rounded-rectangle objects into output units.
    void logicalUnitLengths(double* x, double* y, double* line) const;
    // Records read since the start (or the last restart) that the reader did not draw, as
    // (record type, count) pairs in type order; type 0 stands for every type the format does
    // not define. Empty when everything read was drawn or ignored as drawing nothing.
    std::vector<std::pair<u32, u32>> undrawnRecords() const;
    // Whether the data ended before the EMR_EOF record; *records, when given, receives the
    // records read since the last rewind.
    bool endedBeforeEof(std::size_t* records) const;
    // Objects up to and including the first GO_END, in at most maxCalls calls; the calls that
    // returned null are counted in *failedCalls when given. The walk of standalone/walk.h,
    // keeping every object.
    std::vector<ObjectPtr> readAll(std::size_t maxCalls, std::size_t* failedCalls);

private:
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
