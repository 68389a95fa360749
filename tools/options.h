// What the subcommands share in reading their options with getopt_long.
#pragma once

#include <getopt.h>
#include <iosfwd>

#include <cstdint>

#include "canvas/canvas.h"
#include "module/host/extensions.h"

namespace emfsrc {

// Starts a fresh getopt_long scan over argv (argv[0] is the subcommand's name).
void resetOptionScan();

// Writes one line for the getopt_long result `result` ('?' an unknown option, ':' a missing
// value), then the usage line of help, and returns the usage status 2.
int optionError(const char* command, int result, char** argv, const char* help, std::ostream& err);

// Writes the usage line of help (its first line) after an optional reason; returns 2.
int usageError(const char* command, const char* reason, const char* help, std::ostream& err);

// The value of --emfplus: "off" takes EMF+ drawing out of *extensions, "on" leaves them as they
// are; false for any other value.
bool readEmfPlusOption(const char* value, u32* extensions);

// The value of --dpi: a number from 1 to 10000 (decimals allowed); false for any other.
bool readDpi(const char* value, double* dpi);
// A whole number from least to most, written in decimal digits alone; false for any other.
bool readWholeNumber(const char* value, unsigned long least, unsigned long most, unsigned long* number);
// The value of --width or --height: a whole number of pixels from 1 to 32767; false for any other.
bool readPixels(const char* value, std::uint32_t* pixels);
// The value of --background: "#rrggbb" (or "#rgb"), "white", "black" or "transparent"; false for
// any other.
bool readBackground(const char* value, canvas::CanvasOptions* options);

}  // namespace emfsrc
