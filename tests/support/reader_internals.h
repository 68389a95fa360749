// The white-box tests' way into a reader's module instance, which the reader keeps private.
#pragma once

#include "module/emfsrc.h"
#include "standalone/reader.h"

namespace emfsrc {

class ReaderInternals {
public:
    static EmfSource* source(const Reader& reader) { return reader.source_; }
};

}  // namespace emfsrc
