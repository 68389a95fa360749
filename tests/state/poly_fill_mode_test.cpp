// EMR_SETPOLYFILLMODE: the fill mode travels in GO_FILL_ATTR and is saved with the state.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Lines = std::vector<std::string>;

TEST(PolyFillMode, TravelsInTheFillAttributesAndIsSaved) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> modes;  // EMR_SETPOLYFILLMODE values before the figures
        bool saveAround;                   // the last mode set between EMR_SAVEDC and EMR_RESTOREDC
        Lines fillModes;                   // of each GO_FILL_ATTR: "" for ALTERNATE, or " fillMode=2"
    };
    const Case cases[] = {
        {"ALTERNATE is the default", {}, false, {""}},
        {"WINDING", {2}, false, {" fillMode=2"}},
        {"an unknown mode is ignored", {2, 7}, false, {" fillMode=2"}},
        {"restored with the state", {2}, true, {" fillMode=2", ""}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        if (c.saveAround) w.saveDC();
        for (std::uint32_t m : c.modes) w.setU32Record(EMR_SETPOLYFILLMODE, m);
        w.poly16(EMR_POLYGON16, {{0, 0}, {10, 0}, {0, 10}});
        if (c.saveAround) w.restoreDC().poly16(EMR_POLYGON16, {{0, 0}, {10, 0}, {0, 10}});
        Outcome out = runClean(w.finish());
        Lines seen;
        for (const std::string& line : linesOfType(out, "GO_FILL_ATTR")) {
            std::size_t at = line.find(" fillMode=");
            seen.push_back(at == std::string::npos ? "" : line.substr(at));
        }
        EXPECT_EQ(seen, c.fillModes) << c.name;
    }
}

}  // namespace
}  // namespace emfsrc::test
