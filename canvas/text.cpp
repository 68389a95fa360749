// Text runs through pango, in faces fontconfig matches to the font's name and family (with
// fallback character by character), as the SVG's renderers lay out its <text>; text stays text
// in a PDF.
#include <cmath>
#include <cstring>

#include <pango/pangocairo.h>

#include "canvas/canvas_parts.h"
#include "dump/text_decoding.h"

namespace emfsrc::canvas {

namespace {

constexpr double kPi = 3.14159265358979323846;
// What a renderer of the SVG takes without a font-family.
constexpr const char* kDefaultFamily = "Times New Roman";

// The family list of a font: its face name, then its generic family. Characters pango reads as
// separators or styles are left out of the name.
std::string familiesOf(const paint::TextRunLayout& run) {
    const FontDescription* font = run.font;
    if (!font) return kDefaultFamily;
    const std::size_t length = strnlen(font->faceName, sizeof font->faceName);
    const std::string face = !run.wholeFace.empty()
                                 ? run.wholeFace
                                 : utf8FromWindows1252(reinterpret_cast<const unsigned char*>(font->faceName), length);
    std::string families;
    for (char c : face) {
        if (c != ',' && c != '"' && c != '\'') families += c;
    }
    if (const char* generic = paint::genericFamilyOf(font->family, font->pitch)) {
        if (!families.empty()) families += ',';
        families += generic;
    }
    return families.empty() ? kDefaultFamily : families;
}

}  // namespace

std::recursive_mutex& fontLock() {
    static std::recursive_mutex lock;
    return lock;
}

TextPaint::TextPaint() = default;

TextPaint::~TextPaint() {
    std::lock_guard lock(fontLock());
    if (layout_) g_object_unref(layout_);
    if (font_) pango_font_description_free(font_);
    if (attributes_) pango_attr_list_unref(attributes_);
}

void TextPaint::setFont(const paint::TextRunLayout& run) {
    if (font_ && run.fontRevision == fontRevision_ && run.fontSize == fontSize_) return;
    fontRevision_ = run.fontRevision;
    fontSize_ = run.fontSize;
    if (font_) pango_font_description_free(font_);
    font_ = pango_font_description_new();
    const std::string families = familiesOf(run);
    pango_font_description_set_family(font_, families.c_str());
    const FontDescription* font = run.font;
    pango_font_description_set_weight(font_, font && font->bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font_, font && font->italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(font_, run.fontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout_, font_);
    if (attributes_) pango_attr_list_unref(attributes_);
    attributes_ = pango_attr_list_new();
    if (font && font->underline) pango_attr_list_insert(attributes_, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font && font->strikeOut) pango_attr_list_insert(attributes_, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout_, attributes_);
}

void TextPaint::paint(cairo_t* cr, const paint::TextRunLayout& run) {
    std::string utf8;
    for (char32_t c : run.drawn) appendUtf8(utf8, c);
    if (utf8.empty() || !(run.fontSize > 0) || !std::isfinite(run.fontSize)) return;
    std::lock_guard lock(fontLock());
    if (!layout_) {
        layout_ = pango_cairo_create_layout(cr);
        // Outlines as they are, advances unrounded: the same at every scale.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout_), options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(pango_layout_get_context(layout_), FALSE);
    }

    cairo_save(cr);
    if (run.clipped) {
        cairo_new_path(cr);
        cairo_rectangle(cr, double(run.clipLeft), double(run.clipBottom), double(run.clipRight - run.clipLeft),
                        double(run.clipTop - run.clipBottom));
        cairo_clip(cr);
    }
    // Escapement turns counter-clockwise in y-up space; then the text is turned right way up.
    cairo_translate(cr, run.at.x, run.at.y);
    if (run.rotation != 0) cairo_rotate(cr, run.rotation * kPi / 180);
    cairo_scale(cr, 1, -1);
    pango_cairo_update_layout(cr, layout_);
    setFont(run);

    pango_layout_set_text(layout_, utf8.data(), int(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    const double width = double(logical.width) / PANGO_SCALE;
    const double above = double(pango_layout_get_baseline(layout_)) / PANGO_SCALE;  // layout top to baseline
    const double height = double(logical.height) / PANGO_SCALE;
    double start = 0;
    if (run.anchor == paint::TextAnchor::Middle) start = -width / 2;
    if (run.anchor == paint::TextAnchor::End) start = -width;
    const bool placed = run.placed && run.xs.size() == run.drawn.size() && !run.xs.empty();

    if (run.background == paint::TextBackground::Cells) {
        cairo_new_path(cr);
        cairo_rectangle(cr, run.cellLeft, run.cellTop, run.cellWidth, run.cellHeight);
        setColour(cr, run.backgroundColour);
        cairo_fill(cr);
    } else if (run.background == paint::TextBackground::Box) {
        // The text's own box: from its first character to the end of its last, its line's height.
        const double left = placed ? run.xs.front() : start;
        cairo_new_path(cr);
        cairo_rectangle(cr, left, run.baseline - above, placed ? run.xs.back() - left + width / double(run.drawn.size()) : width,
                        height);
        setColour(cr, run.backgroundColour);
        cairo_fill(cr);
    }

    setColour(cr, run.colour, run.alpha);
    if (placed) {
        std::string one;
        for (std::size_t k = 0; k < run.drawn.size(); ++k) {
            one.clear();
            appendUtf8(one, run.drawn[k]);
            if (one.empty()) continue;
            pango_layout_set_text(layout_, one.data(), int(one.size()));
            cairo_move_to(cr, run.xs[k], run.baseline - double(pango_layout_get_baseline(layout_)) / PANGO_SCALE);
            pango_cairo_show_layout(cr, layout_);
        }
    } else {
        cairo_move_to(cr, start, run.baseline - above);
        pango_cairo_show_layout(cr, layout_);
    }
    cairo_restore(cr);
}

}  // namespace emfsrc::canvas
