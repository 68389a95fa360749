// GO_LINEAR_GRADIENT and GO_TRIANGLE_GRADIENT through cairo: linear patterns, screened by channel
// where a triangle's colours do not lie on one line.
#include "canvas/canvas_parts.h"

namespace emfsrc::canvas {

namespace {

void addStop(cairo_pattern_t* pattern, double offset, ColourBytes c) {
    cairo_pattern_add_color_stop_rgb(pattern, offset, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

void polygonPath(cairo_t* cr, const Point* points, int count) {
    cairo_new_path(cr);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (int k = 1; k < count; ++k) cairo_line_to(cr, points[k].x, points[k].y);
    cairo_close_path(cr);
}

}  // namespace

void paintLinearGradient(cairo_t* cr, const GoLinearGradient* g) {
    polygonPath(cr, g->corners, 4);
    // A gradient with no length paints its last colour, as the SVG does.
    if (g->from.x == g->to.x && g->from.y == g->to.y) {
        setColour(cr, Rgb{g->colour1.red, g->colour1.green, g->colour1.blue});
        cairo_fill(cr);
        return;
    }
    Pattern pattern(cairo_pattern_create_linear(g->from.x, g->from.y, g->to.x, g->to.y));
    addStop(pattern.get(), 0, g->colour0);
    addStop(pattern.get(), 1, g->colour1);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern.get());
    cairo_fill(cr);
}

void paintTriangleGradient(cairo_t* cr, const GoTriangleGradient* g, bool vectorPage) {
    const paint::TrianglePlan plan = paint::planTriangleGradient(g);
    if (plan.kind == paint::TrianglePlan::Kind::Empty) return;
    auto linear = [](const paint::GradientLine& l) {
        Pattern pattern(cairo_pattern_create_linear(l.x1, l.y1, l.x2, l.y2));
        addStop(pattern.get(), 0, l.from);
        addStop(pattern.get(), 1, l.to);
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        return pattern;
    };
    polygonPath(cr, g->points, 3);
    if (plan.kind == paint::TrianglePlan::Kind::Flat) {
        setColour(cr, Rgb{plan.flat.red, plan.flat.green, plan.flat.blue});
        cairo_fill(cr);
        return;
    }
    if (plan.kind == paint::TrianglePlan::Kind::Single) {
        Pattern pattern = linear(plan.single);
        cairo_set_source(cr, pattern.get());
        cairo_fill(cr);
        return;
    }
    cairo_save(cr);
    cairo_clip(cr);
    if (!vectorPage) {
        // On pixels, the channels have no bits in common: black, then each channel added, is
        // their sum, and an edge pixel's share of what lay below stays as the black left it.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
        for (int k = 0; k < 3; ++k) {
            Pattern pattern = plan.channelVaries[k] ? linear(plan.channels[k]) : nullptr;
            if (pattern) {
                cairo_set_source(cr, pattern.get());
            } else {
                const ColourBytes& c = plan.pure[k];
                setColour(cr, Rgb{c.red, c.green, c.blue});
            }
            cairo_paint(cr);
        }
        cairo_restore(cr);
        return;
    }
    // On a page, each channel screened over the ones before it in a group (a PDF has screening
    // and groups, not adding).
    cairo_push_group(cr);
    for (int k = 0; k < 3; ++k) {
        cairo_set_operator(cr, k == 0 ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SCREEN);
        if (plan.channelVaries[k]) {
            Pattern pattern = linear(plan.channels[k]);
            cairo_set_source(cr, pattern.get());
        } else {
            const ColourBytes& c = plan.pure[k];
            setColour(cr, Rgb{c.red, c.green, c.blue});
        }
        cairo_paint(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace emfsrc::canvas
