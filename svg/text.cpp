// Text runs as SVG <text>, where the text state lays them out; text clips as clip groups.
//
// An opaque run without placed characters has its own box flooded with its background colour
// by a filter, one filter per colour.
#include <cmath>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

std::string TextPainter::flush() {
    return markup(state_.flush());
}

std::string TextPainter::detail(const GoTextDetail* detail) {
    return markup(state_.detail(detail));
}

std::string TextPainter::markup(const paint::TextRunLayout* layout) {
    if (!layout) return "";
    const paint::TextRunLayout& l = *layout;
    if (l.fontRevision != fontAttrsRevision_) {
        fontAttrs_ = fontAttrs(l.font, l.wholeFace.empty() ? nullptr : l.wholeFace.c_str());
        fontAttrsRevision_ = l.fontRevision;
    }
    std::string s;
    if (l.clipped) {
        const std::string clipId = "textclip" + number(i64(l.clipNumber));
        if (l.clipIsNew) {
            s += "<defs><clipPath id=\"" + clipId + "\"><rect x=\"" + number(l.clipLeft) + "\" y=\"" +
                 number(l.clipBottom) + "\" width=\"" + number(l.clipRight - l.clipLeft) + "\" height=\"" +
                 number(l.clipTop - l.clipBottom) + "\"/></clipPath></defs>\n";
        }
        s += "<g clip-path=\"url(#" + clipId + ")\">";
    }
    std::string background;
    if (l.background == paint::TextBackground::Box) {
        const std::string fill = colour(l.backgroundColour);
        auto known = backgrounds_.find(fill);
        if (known == backgrounds_.end()) {
            known = backgrounds_.emplace(fill, "textbg" + number(i64(backgrounds_.size() + 1))).first;
            s += "<defs><filter id=\"" + known->second + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><feFlood flood-color=\"" +
                 fill + "\"/><feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge></filter></defs>\n";
        }
        background = " filter=\"url(#" + known->second + ")\"";
    }
    std::string transform = "translate(" + number(i64(l.at.x)) + " " + number(i64(l.at.y)) + ")";
    // Escapement turns counter-clockwise in y-up space; then the text is turned right way up.
    if (l.rotation != 0) transform += " rotate(" + number(l.rotation) + ")";
    transform += " scale(1 -1)";
    if (l.background == paint::TextBackground::Cells) {
        s += "<rect x=\"" + number(l.cellLeft) + "\" y=\"" + number(l.cellTop) + "\" width=\"" + number(l.cellWidth) +
             "\" height=\"" + number(l.cellHeight) + "\" transform=\"" + transform + "\" fill=\"" +
             colour(l.backgroundColour) + "\"/>";
    }
    std::string x = "0";
    if (l.placed) {
        x.clear();
        for (double v : l.xs) {
            if (!x.empty()) x += ' ';
            x += number(v);
        }
    }
    s += "<text x=\"" + x + "\" y=\"" + number(l.baseline) + "\" transform=\"" + transform + "\" font-size=\"" +
         number(l.fontSize) + "\"" + fontAttrs_ + " fill=\"" + colour(l.colour) + "\"" +
         opacityAttr("fill-opacity", l.alpha) + background;
    if (l.anchor == paint::TextAnchor::End) s += " text-anchor=\"end\"";
    if (l.anchor == paint::TextAnchor::Middle) s += " text-anchor=\"middle\"";
    s += " xml:space=\"preserve\">";
    std::string utf8;
    for (char32_t c : l.drawn) appendUtf8(utf8, c);
    appendEscaped(s, utf8);
    s += "</text>";
    if (l.clipped) s += "</g>";
    return s + "\n";
}

}  // namespace emfsrc::svg
