// Text runs as SVG <text>, where the text state lays them out; text clips as clip groups.
//
// An opaque run without placed characters has its own box flooded with its background colour
// by a filter, one filter per colour.
#include <cmath>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

const std::string& TextPainter::flush() {
    return markup(state_.flush());
}

const std::string& TextPainter::detail(const GoTextDetail* detail) {
    return markup(state_.detail(detail));
}

// Every piece is appended to the one kept string: a run's markup is about as long as its
// characters' positions, and a document of short runs made and freed a string per piece.
const std::string& TextPainter::markup(const paint::TextRunLayout* layout) {
    std::string& s = markup_;
    s.clear();
    if (!layout) return s;
    const paint::TextRunLayout& l = *layout;
    if (l.fontRevision != fontAttrsRevision_) {
        fontAttrs_ = fontAttrs(l.font, l.wholeFace.empty() ? nullptr : l.wholeFace.c_str());
        fontAttrsRevision_ = l.fontRevision;
    }
    if (l.clipped) {
        if (l.clipIsNew) {
            s += "<defs><clipPath id=\"textclip";
            appendInteger(s, i64(l.clipNumber));
            s += "\"><rect x=\"";
            appendNumber(s, l.clipLeft);
            s += "\" y=\"";
            appendNumber(s, l.clipBottom);
            s += "\" width=\"";
            appendNumber(s, l.clipRight - l.clipLeft);
            s += "\" height=\"";
            appendNumber(s, l.clipTop - l.clipBottom);
            s += "\"/></clipPath></defs>\n";
        }
        s += "<g clip-path=\"url(#textclip";
        appendInteger(s, i64(l.clipNumber));
        s += ")\">";
    }
    const std::string* filter = nullptr;
    if (l.background == paint::TextBackground::Box) {
        const std::string fill = colour(l.backgroundColour);
        auto known = backgrounds_.find(fill);
        if (known == backgrounds_.end()) {
            known = backgrounds_.emplace(fill, "textbg" + number(i64(backgrounds_.size() + 1))).first;
            s += "<defs><filter id=\"";
            s += known->second;
            s += "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><feFlood flood-color=\"";
            s += fill;
            s += "\"/><feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge></filter></defs>\n";
        }
        filter = &known->second;
    }
    // Escapement turns counter-clockwise in y-up space; then the text is turned right way up.
    const auto appendTransform = [&] {
        s += "translate(";
        appendInteger(s, i64(l.at.x));
        s += ' ';
        appendInteger(s, i64(l.at.y));
        s += ')';
        if (l.rotation != 0) {
            s += " rotate(";
            appendNumber(s, l.rotation);
            s += ')';
        }
        s += " scale(1 -1)";
    };
    if (l.background == paint::TextBackground::Cells) {
        s += "<rect x=\"";
        appendNumber(s, l.cellLeft);
        s += "\" y=\"";
        appendNumber(s, l.cellTop);
        s += "\" width=\"";
        appendNumber(s, l.cellWidth);
        s += "\" height=\"";
        appendNumber(s, l.cellHeight);
        s += "\" transform=\"";
        appendTransform();
        s += "\" fill=\"";
        s += colour(l.backgroundColour);
        s += "\"/>";
    }
    s += "<text x=\"";
    if (l.placed) {
        bool first = true;
        for (double v : l.xs) {
            if (!first) s += ' ';
            first = false;
            appendNumber(s, v);
        }
    } else {
        s += '0';
    }
    s += "\" y=\"";
    appendNumber(s, l.baseline);
    s += "\" transform=\"";
    appendTransform();
    s += "\" font-size=\"";
    appendNumber(s, l.fontSize);
    s += '"';
    s += fontAttrs_;
    s += " fill=\"";
    s += colour(l.colour);
    s += '"';
    s += opacityAttr("fill-opacity", l.alpha);
    if (filter) {
        s += " filter=\"url(#";
        s += *filter;
        s += ")\"";
    }
    if (l.anchor == paint::TextAnchor::End) s += " text-anchor=\"end\"";
    if (l.anchor == paint::TextAnchor::Middle) s += " text-anchor=\"middle\"";
    s += " xml:space=\"preserve\">";
    utf8_.clear();
    for (char32_t c : l.drawn) appendUtf8(utf8_, c);
    appendEscaped(s, utf8_);
    s += "</text>";
    if (l.clipped) s += "</g>";
    s += '\n';
    return s;
}

}  // namespace emfsrc::svg
