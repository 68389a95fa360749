// Writes the two large metafiles of the test-side writer that the throughput figures are measured
// on beside the three from real writers: `emfsrc_make_bench_inputs DIR`.
//  - large-image.emf: one EMR_STRETCHDIBITS of a 6000 x 4000 photo-like 24-bit picture (72 MB).
//  - emfplus-drawing.emf: an EMF+ drawing of 200 000 figures (paths of lines and Béziers filled
//    and outlined, rectangles, ellipses, lines, a string now and then) under changing transforms.
// Both come from fixed seeds, so every run writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/support/emfplus_records.h"

namespace {

using emfsrc::test::Body;
using emfsrc::test::EmfWriter;
using emfsrc::test::HeaderFields;
using emfsrc::test::PlusRecord;

// A small linear congruential generator: the same numbers on every machine.
class Numbers {
public:
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // From 0 up to (not including) n.
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    float between(float lo, float hi) { return lo + (hi - lo) * float(next() % 65536) / 65536.0f; }

private:
    std::uint64_t state_ = 0x2545F4914F6CDD1Dull;
};

// A page of width x height device pixels at the header's 1024 pixels for 320 mm.
HeaderFields pageOf(std::int32_t width, std::int32_t height) {
    HeaderFields h;
    h.frameRight = width * 32000 / 1024;
    h.frameBottom = height * 32000 / 1024;
    h.boundsRight = width - 1;
    h.boundsBottom = height - 1;
    return h;
}

// Smooth shading with sky, hills and texture, and a little noise, as a photograph compresses.
std::vector<std::uint8_t> largeImage() {
    constexpr std::int32_t kWidth = 6000, kHeight = 4000;
    emfsrc::test::Dib dib;
    dib.bmi = Body().dibInfoHeader(kWidth, kHeight, 24).data();
    dib.bits.resize(std::size_t(kWidth) * 3 * kHeight);
    Numbers noise;
    for (std::int32_t row = 0; row < kHeight; ++row) {
        const std::int32_t y = kHeight - 1 - row;  // bottom-up
        std::uint8_t* out = dib.bits.data() + std::size_t(row) * kWidth * 3;
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const double u = double(x) / kWidth, v = double(y) / kHeight;
            const double hill = 0.55 + 0.08 * std::sin(u * 9.0) + 0.05 * std::sin(u * 23.0 + 1.3);
            double r, g, b;
            if (v < hill) {  // sky
                r = 90 + 120 * v;
                g = 140 + 90 * v;
                b = 230 - 20 * v;
            } else {  // ground with texture
                const double t = 0.5 + 0.5 * std::sin(x * 0.07 + std::sin(y * 0.05) * 3.0) * std::cos(y * 0.031);
                r = 60 + 70 * t + 40 * (v - hill);
                g = 110 + 60 * t - 30 * (v - hill);
                b = 40 + 30 * t;
            }
            const int n = int(noise.below(13)) - 6;
            const auto channel = [n](double c) {
                const int value = int(c) + n;
                return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
            };
            out[3 * x] = channel(b);
            out[3 * x + 1] = channel(g);
            out[3 * x + 2] = channel(r);
        }
    }
    EmfWriter w(pageOf(1600, 1067));
    w.record(emfsrc::EMR_STRETCHDIBITS, emfsrc::test::stretchDIBitsBody(0, 0, 1600, 1067, 0, 0, kWidth, kHeight, &dib));
    return w.finish();
}

// A figure's path: a few runs of lines and Béziers around (x, y).
Body figurePath(Numbers& n, float x, float y) {
    std::vector<std::pair<float, float>> points{{x, y}};
    std::vector<std::uint8_t> types{0};
    const std::uint32_t pieces = 6 + n.below(14);
    for (std::uint32_t k = 0; k < pieces; ++k) {
        if (n.below(2)) {
            points.push_back({x + n.between(-60, 60), y + n.between(-60, 60)});
            types.push_back(1);
        } else {
            for (int c = 0; c < 3; ++c) {
                points.push_back({x + n.between(-60, 60), y + n.between(-60, 60)});
                types.push_back(3);
            }
        }
    }
    types.back() |= 0x80;  // closes the figure
    return emfsrc::test::plusPath(points, types);
}

std::vector<std::uint8_t> emfPlusDrawing() {
    using namespace emfsrc::test;
    constexpr std::uint32_t kFigures = 200000;
    EmfWriter w(pageOf(1600, 1200));
    Numbers n;
    std::vector<PlusRecord> records{plusHeader(),
                                    plusObject(60, 2, plusPen(1.5f, 0xFF202020)),
                                    plusObject(61, 2, plusPen(0.5f, 0xFF0000A0)),
                                    plusObject(62, 6, plusFont(14, 0, u"DejaVu Sans"))};
    auto flush = [&] {
        plusComment(w, records);
        records.clear();
    };
    for (std::uint32_t k = 0; k < kFigures; ++k) {
        const float x = n.between(0, 1600), y = n.between(0, 1200);
        const std::uint32_t colour = 0xFF000000u | (n.next() & 0xFFFFFF);
        const std::uint8_t slot = static_cast<std::uint8_t>(k % 48);
        switch (k % 8) {
        case 0:
        case 1:
        case 2:
            records.push_back(plusObject(slot, 3, figurePath(n, x, y)));
            records.push_back(plusFillPath(slot, colour));
            records.push_back(plusDrawPath(slot, k % 2 ? 60 : 61));
            break;
        case 3:
            records.push_back(plusFillRects(colour, {{x, y, n.between(4, 80), n.between(4, 60)},
                                                     {x + 90, y, n.between(4, 80), n.between(4, 60)}}));
            break;
        case 4:
            records.push_back(plusFillEllipse(colour & 0x80FFFFFFu, x, y, n.between(5, 90), n.between(5, 90)));
            break;
        case 5:
            records.push_back(plusDrawLines(60, {{x, y}, {x + n.between(-90, 90), y + n.between(-90, 90)},
                                                 {x + n.between(-90, 90), y + n.between(-90, 90)}}));
            break;
        case 6:
            if (k % 64 == 6) {
                records.push_back(plusDrawString(62, 0xFF000000, x, y, u"label " + std::u16string(1, static_cast<char16_t>(u'A' + k % 26))));
            } else {
                records.push_back(plusObject(slot, 3, figurePath(n, x, y)));
                records.push_back(plusFillPath(slot, colour));
            }
            break;
        default:
            records.push_back(plusRotate(n.between(-2, 2)));
            records.push_back(plusTranslate(n.between(-3, 3), n.between(-3, 3)));
            break;
        }
        if (records.size() >= 200) flush();
    }
    records.push_back(plusEndOfFile());
    flush();
    return w.finish();
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emfsrc_make_bench_inputs DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    return write(dir + "/large-image.emf", largeImage()) && write(dir + "/emfplus-drawing.emf", emfPlusDrawing()) ? 0 : 1;
}
