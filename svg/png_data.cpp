// PNG data written straight into the document as a base64 data URI.
#include <cstring>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

// Base64 without line breaks, handed to the stream in blocks. Whole 3-byte groups are encoded
// straight from the data the encoder hands over; only the one or two bytes left at the end of a
// call wait for the next.
class Base64Sink {
public:
    explicit Base64Sink(std::ostream& out) : out_(out) {}

    void put(const unsigned char* data, std::size_t length) {
        if (pendingCount_ > 0) {
            while (pendingCount_ < 3 && length > 0) {
                pending_[pendingCount_++] = *data++;
                --length;
            }
            if (pendingCount_ < 3) return;
            if (used_ + 4 > sizeof buffer_) flush();
            encodeGroup(pending_, buffer_ + used_);
            used_ += 4;
            pendingCount_ = 0;
        }
        while (length >= 3) {
            if (used_ + 4 > sizeof buffer_) flush();
            std::size_t groups = length / 3;
            const std::size_t room = (sizeof buffer_ - used_) / 4;
            if (groups > room) groups = room;
            char* to = buffer_ + used_;
            for (std::size_t g = 0; g < groups; ++g, data += 3, to += 4) encodeGroup(data, to);
            used_ += groups * 4;
            length -= groups * 3;
        }
        for (std::size_t i = 0; i < length; ++i) pending_[pendingCount_++] = data[i];
    }

    void finish() {
        if (pendingCount_ > 0) {
            // The last one or two bytes, zero-padded, with '=' for each character past them.
            if (used_ + 4 > sizeof buffer_) flush();
            for (int i = pendingCount_; i < 3; ++i) pending_[i] = 0;
            encodeGroup(pending_, buffer_ + used_);
            buffer_[used_ + 3] = '=';
            if (pendingCount_ == 1) buffer_[used_ + 2] = '=';
            used_ += 4;
            pendingCount_ = 0;
        }
        flush();
    }

private:
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    static void encodeGroup(const unsigned char* from, char* to) {
        const std::uint32_t bits = std::uint32_t(from[0]) << 16 | std::uint32_t(from[1]) << 8 | from[2];
        to[0] = kAlphabet[bits >> 18];
        to[1] = kAlphabet[(bits >> 12) & 63];
        to[2] = kAlphabet[(bits >> 6) & 63];
        to[3] = kAlphabet[bits & 63];
    }

    void flush() {
        putText(out_, std::string_view(buffer_, used_));
        used_ = 0;
    }

    std::ostream& out_;
    unsigned char pending_[3] = {};
    int pendingCount_ = 0;
    char buffer_[16384] = {};
    std::size_t used_ = 0;
};

}  // namespace

void writeBase64(std::ostream& out, const unsigned char* data, std::size_t size) {
    Base64Sink sink(out);
    sink.put(data, size);
    sink.finish();
}

bool pngSizeAccepted(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return false;
    if (width > kMaxPngSide || height > kMaxPngSide) return false;
    return std::uint64_t(width) * height <= kMaxPngPixels;
}

bool writePngDataUri(std::ostream& out, const RowImage& image, const PngRowSource& nextRow) {
    putText(out, "data:image/png;base64,");
    if (!pngSizeAccepted(image.width, image.height)) return false;
    Base64Sink sink(out);
    const bool ok = paint::encodePng(image, nextRow, [](void* user, const unsigned char* data, std::size_t size) {
        static_cast<Base64Sink*>(user)->put(data, size);
    }, &sink);
    sink.finish();
    return ok;
}

}  // namespace emfsrc::svg
