// gzip compression of a document held in memory.
#include "convert/gzip_memory.h"

#include <zlib.h>

namespace emfsrc {

// Runs the whole string through one zlib stream: the outer loop feeds it in 64 KB steps and the
// inner loop drains each step's output until a buffer comes back partly empty. Only Z_STREAM_END
// counts as success, so after a false result the output may hold part of a stream.
bool gzipInMemory(const std::string& text, std::string* compressed) {
    z_stream z{};
    // windowBits 15 + 16 writes a gzip wrapper.
    if (deflateInit2(&z, kGzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    compressed->clear();
    constexpr std::size_t kStep = 64 * 1024;
    std::size_t at = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t chunk = text.size() - at < kStep ? text.size() - at : kStep;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
        z.avail_in = static_cast<uInt>(chunk);
        at += chunk;
        // Empty text reaches its end at once with a chunk of 0, so it still goes through Z_FINISH.
        const int flush = at == text.size() ? Z_FINISH : Z_NO_FLUSH;
        do {
            char out[kStep];
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            status = deflate(&z, flush);
            if (status == Z_STREAM_ERROR) break;
            compressed->append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&z);
    return status == Z_STREAM_END;
}

}  // namespace emfsrc
