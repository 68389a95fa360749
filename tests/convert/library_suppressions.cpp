// The tests that paint in this process tell the sanitizers what the command does.
#include "canvas/library_suppressions.h"
