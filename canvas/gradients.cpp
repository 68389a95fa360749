// GO_LINEAR_GRADIENT and GO_TRIANGLE_GRADIENT through cairo: a linear pattern and a mesh patch.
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

void paintTriangleGradient(cairo_t* cr, const GoTriangleGradient* g) {
    const Point* p = g->points;
    const double ax = double(p[1].x) - p[0].x, ay = double(p[1].y) - p[0].y;
    const double bx = double(p[2].x) - p[0].x, by = double(p[2].y) - p[0].y;
    if (ax * by - ay * bx == 0) return;  // no area
    // One patch of three sides: its fourth corner is its first, in the first corner's colour.
    Pattern mesh(cairo_pattern_create_mesh());
    cairo_mesh_pattern_begin_patch(mesh.get());
    cairo_mesh_pattern_move_to(mesh.get(), p[0].x, p[0].y);
    cairo_mesh_pattern_line_to(mesh.get(), p[1].x, p[1].y);
    cairo_mesh_pattern_line_to(mesh.get(), p[2].x, p[2].y);
    for (unsigned k = 0; k < 4; ++k) {
        const ColourBytes& c = g->colours[k < 3 ? k : 0];
        cairo_mesh_pattern_set_corner_color_rgb(mesh.get(), k, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    }
    cairo_mesh_pattern_end_patch(mesh.get());
    polygonPath(cr, p, 3);
    cairo_set_source(cr, mesh.get());
    cairo_fill(cr);
}

}  // namespace emfsrc::canvas
