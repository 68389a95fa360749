// Clip shapes through cairo: intersections as cairo's clip, anything else as a coverage pattern.
#include "canvas/canvas_parts.h"

namespace emfsrc::canvas {

bool ClipShapes::define(const GoClipShape* shape) {
    Clip clip;
    clip.parent = chain_.parentFor(shape);
    if (!chain_.define(shape)) return false;
    clip.combine = shape->combine;
    clip.fillMode = shape->fillMode;
    clip.dx = shape->dx;
    clip.dy = shape->dy;
    if (const ClipFigures* figures = shape->figures) {
        const std::uint32_t* starts = clipFigureStarts(figures);
        const Point* points = clipFigurePoints(figures);
        clip.firstStart = starts_.size();
        clip.startCount = figures->figureCount;
        clip.firstPoint = points_.size();
        clip.pointCount = figures->pointCount;
        starts_.insert(starts_.end(), starts, starts + figures->figureCount);
        points_.insert(points_.end(), points, points + figures->pointCount);
    }
    clips_.push_back(std::move(clip));
    return true;
}

std::size_t ClipShapes::heldBytes() const {
    return chain_.heldBytes() + clips_.capacity() * sizeof(Clip) + starts_.capacity() * sizeof(std::uint32_t) +
           points_.capacity() * sizeof(Point);
}

// Each figure as a closed outline.
void ClipShapes::appendFigures(cairo_t* cr, const Clip& clip) const {
    const std::uint32_t* starts = starts_.data() + clip.firstStart;
    const Point* points = points_.data() + clip.firstPoint;
    for (std::size_t i = 0; i < clip.startCount; ++i) {
        const std::uint32_t begin = starts[i];
        const std::size_t end = i + 1 < clip.startCount ? starts[i + 1] : clip.pointCount;
        if (begin >= end || end > clip.pointCount) continue;
        cairo_move_to(cr, points[begin].x, points[begin].y);
        for (std::size_t k = begin + 1; k < end; ++k) cairo_line_to(cr, points[k].x, points[k].y);
        cairo_close_path(cr);
    }
}

void ClipShapes::clipTo(cairo_t* cr, u32 number) const {
    // An intersection's parents are intersections too, back to the whole surface.
    for (u32 n = number; n != 0; n = clips_[n - 1].parent) {
        const Clip& clip = clips_[n - 1];
        cairo_new_path(cr);
        appendFigures(cr, clip);
        cairo_set_fill_rule(cr, clip.fillMode == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        // Without figures the shape is empty: an empty path lets nothing through.
        cairo_clip(cr);
    }
}

// Paints white where the clip lets drawing through, within the clip cr has. A clip hangs from at
// most a few dozen before it (the reader starts a deeper one again), so the recursion is shallow.
void ClipShapes::paintCoverage(cairo_t* cr, u32 number) const {
    if (number == 0) {
        cairo_paint(cr);
        return;
    }
    const Clip& clip = clips_[number - 1];
    const cairo_fill_rule_t rule = clip.fillMode == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
    cairo_save(cr);
    switch (clip.combine) {
    case CLIP_AND:
        cairo_new_path(cr);
        appendFigures(cr, clip);
        cairo_set_fill_rule(cr, rule);
        cairo_clip(cr);
        paintCoverage(cr, clip.parent);
        break;
    case CLIP_OR:
    case CLIP_DIFF:
    case CLIP_XOR:
        paintCoverage(cr, clip.parent);
        cairo_new_path(cr);
        appendFigures(cr, clip);
        cairo_set_fill_rule(cr, rule);
        cairo_set_operator(cr, clip.combine == CLIP_OR     ? CAIRO_OPERATOR_OVER
                               : clip.combine == CLIP_DIFF ? CAIRO_OPERATOR_CLEAR
                                                           : CAIRO_OPERATOR_XOR);
        cairo_fill(cr);
        break;
    case CLIP_OFFSET:
        cairo_translate(cr, clip.dx, clip.dy);
        paintCoverage(cr, clip.parent);
        break;
    default: paintCoverage(cr, clip.parent); break;  // no combination of that number: the parent stays
    }
    cairo_restore(cr);
}

Pattern ClipShapes::coverage(cairo_t* cr, u32 clip) const {
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgb(cr, 1, 1, 1);
    paintCoverage(cr, clip);
    // The pattern lands where it was painted when used under the same user space.
    return Pattern(cairo_pop_group(cr));
}

}  // namespace emfsrc::canvas
