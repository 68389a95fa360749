// gzip-compressed documents deflated in pieces on several threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <streambuf>
#include <thread>
#include <vector>

#include <zlib.h>

namespace emfsrc {

// The zlib level of gzip-compressed documents, zlib's own default. On the bench files' SVG it
// gives data within 0.5% of level 9's size (3% over the corpus) in 0.5 to 0.9 of the time: level
// 9 took 7 to 8 s for the 68 MB document of the Inkscape file, some 25 times the conversion.
inline constexpr int kGzipLevel = 6;

// Where a gzip stream's bytes go, in order: 0, or the errno value of a failure.
using GzipSink = std::function<int(const char* bytes, std::size_t n)>;

// The threads that deflate one document: the processors less two (the walk and the document),
// at most eight; none in the WebAssembly build, which deflates on its one thread.
unsigned gzipThreads();

// A gzip stream (level kGzipLevel, no name or time in its header) of the document given in
// pieces. Each piece is deflated on its own, primed with the 32 KB of the document before it,
// and ends on a byte boundary (a sync flush), so that the pieces together make one deflate
// stream: what a reader inflates is the document. The bytes depend on the pieces alone, never
// on the number of threads or their timing. The sink is called on the thread that adds the
// pieces, never on another, with the deflated pieces in order; with no threads each piece is
// deflated there too. The first failure is kept and later bytes are dropped.
class ParallelGzip {
public:
    ParallelGzip(GzipSink sink, unsigned threads);
    // Waits for the threads; a stream not finished stays unfinished.
    ~ParallelGzip();
    ParallelGzip(const ParallelGzip&) = delete;
    ParallelGzip& operator=(const ParallelGzip&) = delete;

    // Takes the first `length` bytes of *piece (its own from then on) and leaves an emptied
    // buffer of an earlier piece in its place, when there is one. Passes on the pieces deflated
    // by then, and waits for the oldest while too many are on their way. False once anything
    // has failed.
    bool add(std::vector<char>* piece, std::size_t length);
    // Adds the last piece, passes everything on and ends the stream with its trailer; 0 or the
    // errno value of the first failure.
    int finish(std::vector<char>* piece, std::size_t length);

private:
    struct Piece {
        std::vector<char> input;
        std::size_t length = 0;
        std::vector<char> primer;  // the 32 KB of the document before the piece
        bool last = false;
        std::vector<char> deflated;
        std::uint32_t crc = 0;
        bool done = false;
        bool failed = false;
    };

    // Sets the piece's deflated bytes, CRC and failure, with z (ready: made by deflateInit2).
    static void compress(z_stream& z, bool ready, Piece* piece);
    void queue(std::vector<char>* piece, std::size_t length, bool last);
    void deflateLoop();
    // Passes on the deflated pieces at the front; with `wait`, until none is left.
    void passOn(bool wait);
    void put(const char* bytes, std::size_t n);

    GzipSink sink_;
    std::vector<char> tail_;  // the last 32 KB of the document so far
    std::uint64_t documentBytes_ = 0;
    std::uint32_t crc_ = 0;  // of the pieces passed on
    bool headerPut_ = false;
    int error_ = 0;
    std::size_t inFlightLimit_;  // pieces queued, being deflated or not yet passed on
    z_stream inline_{};  // deflates on the adding thread when there are no deflaters
    bool inlineReady_ = false;

    std::mutex mutex_;
    std::condition_variable deflaterWakes_, pieceDone_;
    std::deque<Piece*> toDeflate_;
    std::deque<Piece> pieces_;  // in document order, from the oldest not yet passed on
    std::vector<std::vector<char>> spares_;
    bool stopping_ = false;
    std::vector<std::thread> deflaters_;
};

// A stream buffer that gzips what is written to it through a ParallelGzip in pieces of 1 MB
// of the document. Flushing passes nothing on, so the pieces, and the bytes, are the same
// however the document was written.
class GzipPieces : public std::streambuf {
public:
    GzipPieces(GzipSink sink, unsigned threads);
    // Ends the stream: 0 or the errno value of the first failure.
    int finish();

protected:
    int overflow(int ch) override;
    int sync() override { return 0; }

private:
    static constexpr std::size_t kPieceSize = 1 << 20;
    ParallelGzip gzip_;
    std::vector<char> buffer_;
    bool finished_ = false;
};

}  // namespace emfsrc
