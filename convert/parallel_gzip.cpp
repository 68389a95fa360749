// gzip-compressed documents deflated in pieces on several threads.
#include "convert/parallel_gzip.h"

#include <algorithm>
#include <cerrno>
#include <zlib.h>

namespace emfsrc {

namespace {

// Deflate's window: a piece primed with this much of what came before it finds every match a
// single stream would.
constexpr std::size_t kWindow = 32 * 1024;
// Emptied pieces kept for the stream to fill again.
constexpr std::size_t kSpares = 2;

void putLittleEndian(char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

// Deflates the piece raw (the gzip header and trailer go around the pieces) with z, made by
// deflateInit2 for raw deflate; false when zlib fails.
bool deflateRaw(z_stream& z, const std::vector<char>& primer, const char* input, std::size_t length, bool last,
                std::vector<char>* deflated) {
    if (deflateReset(&z) != Z_OK) return false;
    if (!primer.empty() && deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(primer.data()),
                                                static_cast<uInt>(primer.size())) != Z_OK) {
        return false;
    }
    // A sync flush ends the piece on a byte boundary without ending the stream; the bound leaves
    // room for its empty block.
    deflated->resize(deflateBound(&z, static_cast<uLong>(length)) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    z.avail_in = static_cast<uInt>(length);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    std::size_t produced = 0;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(deflated->data() + produced);
        z.avail_out = static_cast<uInt>(deflated->size() - produced);
        const int status = deflate(&z, flush);
        produced = deflated->size() - z.avail_out;
        if (status == Z_STREAM_ERROR) return false;
        if (last ? status == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0) break;
        deflated->resize(deflated->size() * 2);
    }
    deflated->resize(produced);
    return true;
}

bool rawDeflateInit(z_stream* z) {
    return deflateInit2(z, kGzipLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

}  // namespace

unsigned gzipThreads() {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    constexpr unsigned kMostThreads = 8;
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors > 2 ? processors - 2 : 1u, 1u, kMostThreads);
#endif
}

ParallelGzip::ParallelGzip(GzipSink sink, unsigned threads)
    : sink_(std::move(sink)), inFlightLimit_(std::size_t{threads} + 2) {
    if (threads == 0) inlineReady_ = rawDeflateInit(&inline_);
    for (unsigned k = 0; k < threads; ++k) deflaters_.emplace_back([this] { deflateLoop(); });
}

ParallelGzip::~ParallelGzip() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    deflaterWakes_.notify_all();
    for (std::thread& t : deflaters_) t.join();
    if (inlineReady_) deflateEnd(&inline_);
}

void ParallelGzip::compress(z_stream& z, bool ready, Piece* piece) {
    piece->failed = !ready || !deflateRaw(z, piece->primer, piece->input.data(), piece->length, piece->last, &piece->deflated);
    piece->crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(piece->input.data()), static_cast<uInt>(piece->length)));
}

bool ParallelGzip::add(std::vector<char>* piece, std::size_t length) {
    queue(piece, length, false);
    passOn(false);
    return error_ == 0;
}

int ParallelGzip::finish(std::vector<char>* piece, std::size_t length) {
    queue(piece, length, true);
    passOn(true);
    if (error_ != 0) return error_;
    char trailer[8];
    putLittleEndian(trailer, crc_);
    putLittleEndian(trailer + 4, static_cast<std::uint32_t>(documentBytes_));
    put(trailer, sizeof trailer);
    return error_;
}

void ParallelGzip::queue(std::vector<char>* piece, std::size_t length, bool last) {
    Piece next;
    next.primer = tail_;
    // The window for the next piece: the end of this one, reaching back into the ones before it
    // when this one is shorter than the window.
    const std::size_t kept = std::min(kWindow, length);
    const std::size_t before = std::min(tail_.size(), kWindow - kept);
    tail_.erase(tail_.begin(), tail_.end() - static_cast<std::ptrdiff_t>(before));
    tail_.insert(tail_.end(), piece->data() + length - kept, piece->data() + length);
    documentBytes_ += length;
    next.length = length;
    next.last = last;
    next.input = std::move(*piece);
    piece->clear();
    if (deflaters_.empty()) {
        compress(inline_, inlineReady_, &next);
        next.done = true;
        pieces_.push_back(std::move(next));
        return;
    }
    {
        std::unique_lock lock(mutex_);
        // Room for this piece: the oldest ones are passed on first.
        while (pieces_.size() >= inFlightLimit_) {
            lock.unlock();
            passOn(false);
            lock.lock();
            if (pieces_.size() >= inFlightLimit_) pieceDone_.wait(lock, [&] { return pieces_.front().done; });
        }
        if (!spares_.empty()) {
            *piece = std::move(spares_.back());
            spares_.pop_back();
        }
        pieces_.push_back(std::move(next));
        toDeflate_.push_back(&pieces_.back());
    }
    deflaterWakes_.notify_one();
}

void ParallelGzip::deflateLoop() {
    z_stream z{};
    const bool ready = rawDeflateInit(&z);
    std::unique_lock lock(mutex_);
    for (;;) {
        deflaterWakes_.wait(lock, [&] { return stopping_ || !toDeflate_.empty(); });
        if (toDeflate_.empty()) break;
        Piece* piece = toDeflate_.front();
        toDeflate_.pop_front();
        lock.unlock();
        // The piece is this thread's alone until it is marked done.
        compress(z, ready, piece);
        lock.lock();
        piece->done = true;
        pieceDone_.notify_all();
    }
    if (ready) deflateEnd(&z);
}

void ParallelGzip::passOn(bool wait) {
    for (;;) {
        Piece* front;
        {
            std::unique_lock lock(mutex_);
            if (pieces_.empty()) return;
            if (!pieces_.front().done) {
                if (!wait) return;
                pieceDone_.wait(lock, [&] { return pieces_.front().done; });
            }
            front = &pieces_.front();
        }
        // Only this thread takes pieces off the front, and a finished piece is no deflater's.
        if (front->failed && error_ == 0) error_ = ENOMEM;
        if (!headerPut_) {
            // No name and no time in the header (and the system zlib names), so that the same
            // document gives the same bytes.
            const char header[10] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
            put(header, sizeof header);
            headerPut_ = true;
        }
        put(front->deflated.data(), front->deflated.size());
        crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, front->crc, static_cast<z_off_t>(front->length)));
        std::lock_guard lock(mutex_);
        std::vector<char> spare = std::move(front->input);
        pieces_.pop_front();
        if (spares_.size() < kSpares) spares_.push_back(std::move(spare));
    }
}

void ParallelGzip::put(const char* bytes, std::size_t n) {
    if (error_ == 0 && n > 0) error_ = sink_(bytes, n);
}

GzipPieces::GzipPieces(GzipSink sink, unsigned threads) : gzip_(std::move(sink), threads), buffer_(kPieceSize) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

int GzipPieces::overflow(int ch) {
    if (finished_) return traits_type::eof();
    const bool ok = gzip_.add(&buffer_, static_cast<std::size_t>(pptr() - pbase()));
    if (buffer_.size() != kPieceSize) buffer_.resize(kPieceSize);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (!ok) return traits_type::eof();
    if (ch != traits_type::eof()) {
        *pptr() = static_cast<char>(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int GzipPieces::finish() {
    if (finished_) return EINVAL;
    finished_ = true;
    const auto n = static_cast<std::size_t>(pptr() - pbase());
    setp(nullptr, nullptr);
    return gzip_.finish(&buffer_, n);
}

}  // namespace emfsrc
