// The pictures of a document's bitmaps met so far, so that a repeated one is drawn as a <use>
// of its first <image> and not encoded again.
#include <cstring>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

// Eight bytes at a time in four independent lanes, each mixed by a multiply: enough to tell
// pictures apart before their bytes are compared, at the speed of reading them.
std::uint64_t hashOf(const RowImage& image, std::uint32_t rowOrder, const std::vector<unsigned char>& pixels) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (std::uint64_t{image.width} << 32 | image.height) * kMix;
    h = (h ^ (static_cast<std::uint64_t>(image.bitDepth) << 16 | std::uint64_t{image.palette} << 8 | std::uint64_t{image.alpha}) ^ rowOrder) * kMix;
    std::uint64_t lane[4] = {h, h ^ 1, h ^ 2, h ^ 3};
    std::size_t at = 0;
    for (; at + 32 <= pixels.size(); at += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            std::memcpy(&word, pixels.data() + at + 8 * k, 8);
            lane[k] = (lane[k] ^ word) * kMix;
            lane[k] ^= lane[k] >> 29;
        }
    }
    h = ((lane[0] * kMix ^ lane[1]) * kMix ^ lane[2]) * kMix ^ lane[3];
    for (; at < pixels.size(); ++at) h = (h ^ pixels[at]) * kMix;
    return h;
}

bool sameLayout(const RowImage& a, const RowImage& b) {
    if (a.width != b.width || a.height != b.height || a.bitDepth != b.bitDepth || a.palette != b.palette ||
        a.alpha != b.alpha || a.colours.size() != b.colours.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.colours.size(); ++i) {
        const Rgb x = a.colours[i], y = b.colours[i];
        if (x.red != y.red || x.green != y.green || x.blue != y.blue) return false;
    }
    return true;
}

}  // namespace

const ImageRepeats::Picture* ImageRepeats::find(const RowImage& image, std::uint32_t rowOrder,
                                                const std::vector<unsigned char>& pixels, std::uint64_t* hash) const {
    *hash = hashOf(image, rowOrder, pixels);
    const auto found = byHash_.find(*hash);
    if (found == byHash_.end()) return nullptr;
    for (const std::size_t k : found->second) {
        const Picture& p = pictures_[k];
        if (p.rowOrder == rowOrder && sameLayout(p.layout, image) && p.pixels == pixels) return &p;
    }
    return nullptr;
}

std::string ImageRepeats::idToKeep(std::size_t bytes) const {
    if (bytes > kHeldBytes - heldBytes_) return {};
    return "im" + std::to_string(pictures_.size() + 1);
}

void ImageRepeats::keep(const RowImage& image, std::uint32_t rowOrder, std::vector<unsigned char> pixels,
                        std::uint64_t hash, const Box& box, std::string id) {
    heldBytes_ += pixels.size();
    byHash_[hash].push_back(pictures_.size());
    pictures_.push_back(Picture{std::move(id), image, rowOrder, std::move(pixels), box});
}

}  // namespace emfsrc::svg
