// GO_REGION as SVG: the union of its spans, painted with the current fill or inverting what lies below.
#include "svg/svg_parts.h"

#include "standalone/host.h"

namespace emfsrc::svg {

namespace {

constexpr u32 kModeInvert = 2;

void appendSpan(std::string& d, i64 x1, i64 top, i64 x2, i64 bottom) {
    if (!d.empty()) d += ' ';
    d += "M" + number(x1) + " " + number(top) + " H" + number(x2) + " V" + number(bottom) + " H" + number(x1) + " Z";
}

}  // namespace

FigureMarkup regionMarkup(const GoRegion* region, const std::function<std::string()>& fillPaint) {
    std::string d;
    if (region->scans) {
        // One rectangle per span; a region is the union of its spans, hence the non-zero rule.
        const u32 count = scanCount(region->scans);
        const RegionScan* scans = scansOf(region->scans);
        for (u32 i = 0; i < count; ++i) {
            for (const auto& span : regionSpans(&scans[i])) appendSpan(d, span.first, scans[i].top, span.second, scans[i].bottom);
        }
    } else {
        appendSpan(d, region->left, region->top, region->right, region->bottom);
    }
    if (d.empty()) return {};
    // Inverting: white under the difference blend turns every colour below into its inverse. The
    // blend stays on the element: on a shared group it would blend the group as a whole.
    if (region->mode == kModeInvert) {
        return {"<path d=\"" + d + "\" style=\"mix-blend-mode:difference\"",
                " fill=\"#ffffff\" fill-rule=\"nonzero\" stroke=\"none\""};
    }
    return {"<path d=\"" + d + "\"", " fill=\"" + fillPaint() + "\" fill-rule=\"nonzero\" stroke=\"none\""};
}

}  // namespace emfsrc::svg
