// Runs of consecutive figures with the same presentation attributes, written as one <g> carrying them.
#include "svg/svg_parts.h"

namespace emfsrc::svg {

void StyleGroups::put(std::string_view s) {
    putText(out_, s);
}

void StyleGroups::figure(std::string& element, const std::string& attrs) {
    if ((holding_ || open_) && attrs == attrs_) {
        if (holding_) {
            put("<g");
            put(attrs_);
            put(">\n");
            put(held_);
            put("/>\n");
            holding_ = false;
            open_ = true;
        }
        put(element);
        put("/>\n");
        return;
    }
    end();
    attrs_ = attrs;
    held_.swap(element);
    holding_ = true;
}

void StyleGroups::end() {
    if (holding_) {
        put(held_);
        put(attrs_);
        put("/>\n");
        holding_ = false;
    }
    if (open_) {
        put("</g>\n");
        open_ = false;
    }
}

}  // namespace emfsrc::svg
