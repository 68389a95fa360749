// The reader facade: opens a stream, starts the reader on it and hands out owned objects.
#include "standalone/reader.h"

#include <cstring>
#include <sys/stat.h>

#include "module/inspect.h"
#include "standalone/walk.h"

namespace emfsrc {

// The deleter carries the host with it, so an object can be destroyed without the Reader, but the
// host must still be there. A null object or a null host makes this a no-op.
void ObjectDeleter::operator()(GraphicObject* object) const {
    if (object && host) host->destroyObject(host, object);
}

// Both host pointers go into params_ here because start() hands the address of that block to
// startSrcEMF.
Reader::Reader(StandaloneHost& host) : host_(host) {
    params_.host = host.services();
    params_.system = host.system();
}

// The body runs before the members are destroyed, so the stream in memory_ or file_ and the block
// in params_ still exist during the shutdown. source_ is null when start() failed.
Reader::~Reader() {
    if (source_) shutDownEMFsrc(source_);
}

bool Reader::start(SourceStream* stream) {
    source_ = startSrcEMF(stream, &params_);
    readable_ = source_ != nullptr;
    // pageFrame is read only once startSrcEMF has succeeded.
    if (readable_) host_.setVisibleFrame(params_.pageFrame);
    return readable_;
}

std::unique_ptr<Reader> Reader::openFile(StandaloneHost& host, const std::string& path,
                                         std::string* error) {
    int reason = 0;
    std::unique_ptr<FileStream> file = FileStream::open(path, &reason);
    if (!file) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(reason);
        return nullptr;
    }
    // The reader seeks back in its stream (to draw a file's EMF+ records once it has looked
    // through them); a pipe or a device cannot go back, so it is read whole first.
    struct stat info {};
    // When fstat itself fails, the file takes the same streaming path as a regular one.
    if (::fstat(file->fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        std::vector<u8> bytes;
        if (!readWhole(file->fd, kMaxWholeInputBytes, &bytes, &reason)) {
            if (error) *error = "cannot read " + path + ": " + std::strerror(reason);
            return nullptr;
        }
        // Null is passed for error so that the message set below names the path, not "<memory>".
        // The descriptor closes when `file` goes out of scope.
        std::unique_ptr<Reader> whole = openBuffer(host, std::move(bytes), nullptr);
        if (!whole && error) *error = path + ": not an EMF file";
        return whole;
    }
    std::unique_ptr<Reader> reader(new Reader(host));
    // The stream is moved into the reader before start() takes its address. It lives on the heap,
    // so that address holds for as long as file_ owns it.
    reader->file_ = std::move(file);
    if (!reader->start(&reader->file_->stream)) {
        if (error) *error = path + ": not an EMF file";
        return nullptr;
    }
    return reader;
}

std::unique_ptr<Reader> Reader::openBuffer(StandaloneHost& host, std::vector<u8> bytes,
                                           std::string* error) {
    std::unique_ptr<Reader> reader(new Reader(host));
    reader->memory_ = std::make_unique<MemoryStream>(std::move(bytes));
    if (!reader->start(&reader->memory_->stream)) {
        if (error) *error = "<memory>: not an EMF file";
        return nullptr;
    }
    return reader;
}

std::unique_ptr<Reader> Reader::openView(StandaloneHost& host, const u8* data, std::size_t size,
                                         std::string* error) {
    std::unique_ptr<Reader> reader(new Reader(host));
    reader->memory_ = std::make_unique<MemoryStream>(data, size);
    if (!reader->start(&reader->memory_->stream)) {
        if (error) *error = "<memory>: not an EMF file";
        return nullptr;
    }
    return reader;
}

Handout Reader::next() {
    // The deleter is set even on an empty handout, since the reset() below replaces only the
    // pointer and keeps this deleter. Without an object the units stay at 1.0.
    Handout out{ObjectPtr(nullptr, ObjectDeleter{host_.services()}), LogicalUnits()};
    // After a failed rewind the reader must not be asked for objects.
    if (!readable_) return out;
    out.object.reset(getEMFobject(source_));
    if (out.object) readerUnitLengths(source_, &out.units.x, &out.units.y, &out.units.line);
    return out;
}

u32 Reader::extend(u32 wanted) {
    return source_ ? extendEMFsrc(source_, wanted) : 0;
}

bool Reader::restart() {
    if (!source_) return false;
    // The cast relies on the instance beginning with an EmfSourceHead.
    const EmfSourceHead* head = reinterpret_cast<const EmfSourceHead*>(source_);
    // A missing restart entry counts as a failed rewind. source_ is kept either way, so next()
    // returns empty handouts until a later restart() succeeds.
    readable_ = head->restart && head->restart(source_, 1) != 0;
    return readable_;
}

void Reader::setPadMonochrome(bool pad) {
    params_.padMonochrome = pad ? 1 : 0;
}

const SourceParams& Reader::params() const {
    return params_;
}


std::vector<std::pair<u32, u32>> Reader::undrawnRecords() const {
    std::vector<std::pair<u32, u32>> counts;
    // Two separate ranges are scanned, the lower one first, which gives the ascending order. Types
    // with a zero count are left out.
    for (u32 type = 0; type < kCountedRecordTypes; ++type) {
        const u32 n = readerUndrawnRecords(source_, type);
        if (n > 0) counts.emplace_back(type, n);
    }
    for (u32 type = kFirstPlusRecordType; type < kFirstPlusRecordType + kCountedPlusRecordTypes; ++type) {
        const u32 n = readerUndrawnRecords(source_, type);
        if (n > 0) counts.emplace_back(type, n);
    }
    return counts;
}

bool Reader::endedBeforeEof(std::size_t* records) const {
    u32 read = 0;
    const bool early = readerEndedBeforeEof(source_, &read) != 0;
    if (records) *records = read;
    return early;
}

u32 Reader::recordType() const {
    return readerRecordType(source_);
}

std::vector<ObjectPtr> Reader::readAll(std::size_t maxCalls, std::size_t* failedCalls) {
    std::vector<ObjectPtr> objects;
    // The lambda takes an ObjectPtr, so walkObjects passes the object alone and the unit lengths
    // are dropped. Failed calls use up maxCalls too, so the result may end without a GO_END.
    WalkCounts counts =
        walkObjects(*this, maxCalls, [&](ObjectPtr object) { objects.push_back(std::move(object)); });
    if (failedCalls) *failedCalls = counts.failedCalls;
    return objects;
}

}  // namespace emfsrc
