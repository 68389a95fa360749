// Forwards to dump/object_text.h for tests that still include the dump text from its old place.
#pragma once

#include "dump/object_text.h"
