// A gzip stream deflated on several threads, in pieces, and written to a descriptor in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace emfsrc {

// Each piece of the document is deflated on its own, primed with the 32 KB of the document
// before it, and ends on a byte boundary (a sync flush), so that the pieces together are one
// deflate stream: what a reader inflates is the document. The bytes depend on the pieces only,
// never on the number of threads or their timing, so a document given in the same pieces
// always compresses to the same bytes. Pieces are taken as they come, at most a few per thread
// at once; the first failed write is kept, and later bytes are dropped.
class ParallelGzip {
public:
    ParallelGzip(int fd, int level, unsigned threads);
    // Waits for the threads; a stream not finished is left unfinished, and nothing more of it
    // is written.
    ~ParallelGzip();
    ParallelGzip(const ParallelGzip&) = delete;
    ParallelGzip& operator=(const ParallelGzip&) = delete;

    // Takes the first `length` bytes of `piece` (its own from then on); gives back an emptied
    // buffer to fill next, one given before when there is one. Waits while too many pieces are
    // on their way. False once a write or the compression has failed.
    bool add(std::vector<char>* piece, std::size_t length);
    // Adds the last piece, waits until everything is written and writes the gzip trailer; 0 or
    // the errno value of the first failure.
    int finish(std::vector<char>* piece, std::size_t length);

private:
    struct Piece {
        std::vector<char> input;
        std::size_t length = 0;
        std::vector<char> primer;  // the 32 KB of the document before the piece
        bool last = false;
        std::vector<unsigned char> deflated;
        std::uint32_t crc = 0;
        std::uint64_t documentBytes = 0;  // of the document up to the piece's end
        bool done = false;
    };

    void queue(std::vector<char>* piece, std::size_t length, bool last);
    void deflateMore();
    void writeInOrder();
    void fail(int error);

    int fd_;
    int level_;
    std::vector<char> tail_;  // the last 32 KB of the document so far
    std::uint64_t documentBytes_ = 0;
    std::size_t inFlightLimit_;  // pieces queued, being deflated or waiting to be written

    std::mutex mutex_;
    std::condition_variable deflaterWakes_, writerWakes_, streamWakes_;
    std::deque<Piece*> toDeflate_;
    std::deque<Piece> pieces_;  // in document order, from the oldest not yet written
    std::vector<std::vector<char>> spares_;
    bool stopping_ = false;
    bool ended_ = false;  // the last piece is queued
    int error_ = 0;
    std::vector<std::thread> deflaters_;
    std::thread writer_;
};

}  // namespace emfsrc
