// What a program that paints tells the sanitizers of cairo's, pango's and fontconfig's own caches
// and synchronisation (kLibraryLeakSuppressions, kLibraryRaceSuppressions). Read by LeakSanitizer
// and ThreadSanitizer in a sanitizer build, unused otherwise. Include it in exactly one source
// file of the program: it defines the functions they call.
#pragma once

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
