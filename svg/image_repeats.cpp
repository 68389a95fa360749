// The pictures of a document's bitmaps met so far, so that a repeated one is drawn as a <use>
// of its first <image> and not encoded again.
#include <cstring>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

// Eight bytes at a time, mixed by a multiply: enough to tell pictures apart before their bytes
// are compared.
std::uint64_t hashOf(const RowImage& image, std::uint32_t rowOrder, const std::vector<unsigned char>& pixels) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = (std::uint64_t{image.width} << 32 | image.height) * kMix;
    h = (h ^ (static_cast<std::uint64_t>(image.bitDepth) << 16 | std::uint64_t{image.palette} << 8 | std::uint64_t{image.alpha}) ^ rowOrder) * kMix;
    std::size_t at = 0;
    for (; at + 8 <= pixels.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, pixels.data() + at, 8);
        h = (h ^ word) * kMix;
        h ^= h >> 29;
    }
    for (; at < pixels.size(); ++at) h = (h ^ pixels[at]) * kMix;
    return h;
}

bool sameColours(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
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
        if (p.width == image.width && p.height == image.height && p.bitDepth == image.bitDepth &&
            p.palette == image.palette && p.alpha == image.alpha && p.rowOrder == rowOrder &&
            sameColours(p.colours, image.colours) && p.pixels == pixels) {
            return &p;
        }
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
    Picture p;
    p.id = std::move(id);
    p.width = image.width;
    p.height = image.height;
    p.bitDepth = image.bitDepth;
    p.palette = image.palette;
    p.alpha = image.alpha;
    p.rowOrder = rowOrder;
    p.colours = image.colours;
    p.pixels = std::move(pixels);
    p.box = box;
    byHash_[hash].push_back(pictures_.size());
    pictures_.push_back(std::move(p));
}

}  // namespace emfsrc::svg
