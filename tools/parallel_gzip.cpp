// A gzip stream deflated on several threads, in pieces, and written to a descriptor in order.
#include "tools/parallel_gzip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

namespace emfsrc {

namespace {

// Deflate's window: a piece primed with this much of what came before it finds every match a
// single stream would.
constexpr std::size_t kWindow = 32 * 1024;
// Emptied pieces kept for the stream to fill again.
constexpr std::size_t kSpares = 2;

bool writeAll(int fd, const void* bytes, std::size_t n, int* error) {
    const char* data = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void putLittleEndian(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

ParallelGzip::ParallelGzip(int fd, int level, unsigned threads)
    : fd_(fd), level_(level), inFlightLimit_(std::size_t{std::max(1u, threads)} + 2) {
    for (unsigned k = 0; k < std::max(1u, threads); ++k) deflaters_.emplace_back([this] { deflateMore(); });
    writer_ = std::thread([this] { writeInOrder(); });
}

ParallelGzip::~ParallelGzip() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (error_ == 0 && !pieces_.empty()) error_ = ECANCELED;
    }
    deflaterWakes_.notify_all();
    writerWakes_.notify_all();
    for (std::thread& t : deflaters_) t.join();
    writer_.join();
}

bool ParallelGzip::add(std::vector<char>* piece, std::size_t length) {
    queue(piece, length, false);
    std::lock_guard lock(mutex_);
    return error_ == 0;
}

int ParallelGzip::finish(std::vector<char>* piece, std::size_t length) {
    queue(piece, length, true);
    std::unique_lock lock(mutex_);
    streamWakes_.wait(lock, [&] { return pieces_.empty() || error_ != 0; });
    return error_;
}

void ParallelGzip::queue(std::vector<char>* piece, std::size_t length, bool last) {
    Piece next;
    next.primer = tail_;
    // The window for the next piece: the end of this one, reaching back into the ones before
    // it when this one is shorter than the window.
    const std::size_t kept = std::min(kWindow, length);
    if (kept < kWindow) {
        const std::size_t before = std::min(tail_.size(), kWindow - kept);
        tail_.erase(tail_.begin(), tail_.end() - static_cast<std::ptrdiff_t>(before));
    } else {
        tail_.clear();
    }
    tail_.insert(tail_.end(), piece->data() + length - kept, piece->data() + length);
    documentBytes_ += length;
    next.documentBytes = documentBytes_;
    next.length = length;
    next.last = last;
    std::unique_lock lock(mutex_);
    streamWakes_.wait(lock, [&] { return pieces_.size() < inFlightLimit_ || error_ != 0; });
    next.input = std::move(*piece);
    if (!spares_.empty()) {
        *piece = std::move(spares_.back());
        spares_.pop_back();
    } else {
        piece->clear();
    }
    if (last) ended_ = true;
    pieces_.push_back(std::move(next));
    toDeflate_.push_back(&pieces_.back());
    lock.unlock();
    deflaterWakes_.notify_one();
}

void ParallelGzip::deflateMore() {
    z_stream z{};
    // Raw deflate: the gzip header and trailer are written around the pieces.
    const bool ready = deflateInit2(&z, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    std::unique_lock lock(mutex_);
    for (;;) {
        deflaterWakes_.wait(lock, [&] { return stopping_ || !toDeflate_.empty(); });
        if (toDeflate_.empty()) break;
        Piece* piece = toDeflate_.front();
        toDeflate_.pop_front();
        lock.unlock();
        bool ok = ready && deflateReset(&z) == Z_OK;
        if (ok && !piece->primer.empty()) {
            ok = deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(piece->primer.data()),
                                      static_cast<uInt>(piece->primer.size())) == Z_OK;
        }
        if (ok) {
            piece->crc = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(piece->input.data()), static_cast<uInt>(piece->length)));
            // A sync flush ends the piece on a byte boundary without ending the stream; the
            // bound leaves room for its empty block.
            piece->deflated.resize(deflateBound(&z, static_cast<uLong>(piece->length)) + 16);
            z.next_in = reinterpret_cast<Bytef*>(piece->input.data());
            z.avail_in = static_cast<uInt>(piece->length);
            const int flush = piece->last ? Z_FINISH : Z_SYNC_FLUSH;
            std::size_t produced = 0;
            for (;;) {
                z.next_out = reinterpret_cast<Bytef*>(piece->deflated.data() + produced);
                z.avail_out = static_cast<uInt>(piece->deflated.size() - produced);
                const int status = deflate(&z, flush);
                produced = piece->deflated.size() - z.avail_out;
                if (status == Z_STREAM_ERROR) {
                    ok = false;
                    break;
                }
                const bool complete = piece->last ? status == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0;
                if (complete) break;
                piece->deflated.resize(piece->deflated.size() * 2);
            }
            piece->deflated.resize(produced);
        }
        lock.lock();
        if (!ok && error_ == 0) error_ = ENOMEM;
        piece->done = true;
        writerWakes_.notify_one();
    }
    if (ready) deflateEnd(&z);
}

void ParallelGzip::writeInOrder() {
    // No name and no time in the header (and the operating system as zlib gives it), so that
    // the same document gives the same bytes.
    const unsigned char header[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3};
    int error = 0;
    bool headerWritten = false;
    std::uint32_t crc = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        writerWakes_.wait(lock, [&] { return stopping_ || (!pieces_.empty() && pieces_.front().done); });
        if (pieces_.empty() || !pieces_.front().done) return;
        Piece& piece = pieces_.front();
        const bool failed = error_ != 0;
        lock.unlock();
        if (!failed) {
            if (!headerWritten) headerWritten = writeAll(fd_, header, sizeof header, &error);
            if (error == 0) writeAll(fd_, piece.deflated.data(), piece.deflated.size(), &error);
            crc = static_cast<std::uint32_t>(crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.length)));
            if (error == 0 && piece.last) {
                unsigned char trailer[8];
                putLittleEndian(trailer, crc);
                putLittleEndian(trailer + 4, static_cast<std::uint32_t>(piece.documentBytes));
                writeAll(fd_, trailer, sizeof trailer, &error);
            }
        }
        lock.lock();
        if (error_ == 0) error_ = error;
        std::vector<char> spare = std::move(piece.input);
        pieces_.pop_front();
        if (spares_.size() < kSpares) spares_.push_back(std::move(spare));
        streamWakes_.notify_all();
    }
}

}  // namespace emfsrc
