// GO_CLIP_SHAPE and GO_CLIP_SELECT as SVG: a clipPath or a mask per clip, each built on its parent's.
#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

std::string idOf(std::uint32_t clip) {
    return "cs" + number(i64(clip));
}

// Each figure as a closed outline: "M x y L x y … Z".
std::string figurePathData(const ClipFigures* figures) {
    std::string d;
    if (!figures) return d;
    const std::uint32_t* starts = clipFigureStarts(figures);
    const Point* points = clipFigurePoints(figures);
    for (std::uint32_t i = 0; i < figures->figureCount; ++i) {
        const std::uint32_t begin = starts[i];
        const std::uint32_t end = i + 1 < figures->figureCount ? starts[i + 1] : figures->pointCount;
        if (begin >= end || end > figures->pointCount) continue;
        if (!d.empty()) d += ' ';
        for (std::uint32_t k = begin; k < end; ++k) {
            d += k == begin ? 'M' : 'L';
            appendInteger(d, points[k].x);
            d += ' ';
            appendInteger(d, points[k].y);
            d += ' ';
        }
        d += 'Z';
    }
    return d;
}

}  // namespace

void ClipShapes::setSurface(i64 minX, i64 minY, i64 maxX, i64 maxY) {
    minX_ = minX;
    minY_ = minY;
    maxX_ = maxX;
    maxY_ = maxY;
}

std::string ClipShapes::surfaceRect(i64 dx, i64 dy) const {
    return "x=\"" + number(minX_ - dx) + "\" y=\"" + number(minY_ - dy) + "\" width=\"" + number(maxX_ - minX_) +
           "\" height=\"" + number(maxY_ - minY_) + "\"";
}

std::string ClipShapes::reference(std::uint32_t clip) const {
    if (!chain_.known(clip)) return "";
    const char* property = chain_.kindOf(clip) == paint::ClipChain::Kind::Intersection ? "clip-path" : "mask";
    return std::string(" ") + property + "=\"url(#" + idOf(clip) + ")\"";
}

std::string ClipShapes::define(const GoClipShape* shape) {
    const std::uint32_t parent = chain_.parentFor(shape);
    const std::string parentRef = reference(parent);
    if (!chain_.define(shape)) return "";
    const std::string id = idOf(shape->clip);
    const std::string rule = shape->fillMode == 2 ? "nonzero" : "evenodd";
    const std::string d = figurePathData(shape->figures);
    // Without figures the shape is empty: a path of nothing lets nothing through.
    const std::string figure = d.empty() ? std::string() : "<path d=\"" + d + "\" clip-rule=\"" + rule + "\"";

    if (chain_.kindOf(shape->clip) == paint::ClipChain::Kind::Intersection) {
        // A clipPath cut by its parent's: the intersection of the two.
        return "<defs><clipPath id=\"" + id + "\"" + parentRef + ">" + (figure.empty() ? "" : figure + "/>") +
               "</clipPath></defs>\n";
    }

    // A mask: white where the clip lets drawing through. The parent is the surface painted white
    // through the parent's clip or mask.
    const std::string region = " maskUnits=\"userSpaceOnUse\" " + surfaceRect(0, 0);
    const std::string parentWhite = "<rect " + surfaceRect(0, 0) + " fill=\"#fff\"" + parentRef + "/>";
    const std::string shapeFill = d.empty() ? std::string() : "<path d=\"" + d + "\" fill-rule=\"" + rule + "\"";
    std::string body;
    switch (shape->combine) {
    case CLIP_AND:
        if (!shapeFill.empty()) body = shapeFill + " fill=\"#fff\"" + parentRef + "/>";
        break;
    case CLIP_OR:
        body = parentWhite + (shapeFill.empty() ? "" : shapeFill + " fill=\"#fff\"/>");
        break;
    case CLIP_DIFF:
        body = parentWhite + (shapeFill.empty() ? "" : shapeFill + " fill=\"#000\"/>");
        break;
    case CLIP_XOR:
        // The parent, then the figures inverting it: white where exactly one of them is. The
        // parent is referred to once, so that a chain of XORs costs a renderer no more than
        // any other chain.
        body = parentWhite + (shapeFill.empty() ? "" : shapeFill + " fill=\"#fff\" style=\"mix-blend-mode:difference\"/>");
        break;
    case CLIP_OFFSET:
        // The parent moved: the surface is painted shifted back, so that it covers the page moved.
        body = "<g transform=\"translate(" + number(i64(shape->dx)) + " " + number(i64(shape->dy)) + ")\"><rect " +
               surfaceRect(shape->dx, shape->dy) + " fill=\"#fff\"" + parentRef + "/></g>";
        break;
    default: body = parentWhite; break;  // no combination of that number: the parent stays
    }
    return "<defs><mask id=\"" + id + "\"" + region + ">" + body + "</mask></defs>\n";
}

}  // namespace emfsrc::svg
