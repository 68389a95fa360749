// What the tests that paint in this process tell the sanitizers of cairo's, pango's and
// fontconfig's own caches and synchronisation, as the command does (tools/main.cpp).
#include "canvas/canvas.h"

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return emfsrc::canvas::kLibraryLeakSuppressions;
}
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
    return emfsrc::canvas::kLibraryRaceSuppressions;
}
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
