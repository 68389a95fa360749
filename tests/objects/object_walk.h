// Walks a metafile on a fresh standalone host and lets a test look at the objects and the instance.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/instance/emf_source.h"
#include "standalone/reader.h"
#include "tools/object_text.h"

namespace emfsrc::test {

struct Walk {
    std::vector<ObjectPtr> objects;  // up to and including GO_END
    std::size_t failedCalls = 0;

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const ObjectPtr& o : objects) out.push_back(objectTypeName(objectType(o.get())));
        return out;
    }
    std::vector<const GoPattern*> patterns() const {
        std::vector<const GoPattern*> out;
        for (const ObjectPtr& o : objects) {
            if (objectType(o.get()) == GO_PATTERN) out.push_back(payloadAs<GoPattern>(o.get()));
        }
        return out;
    }
};

// Opens the metafile, lets `before` change the instance (or the host), reads everything, hands
// the instance and what came out to `check`, then shuts down and checks the host's accounting.
inline void walkThen(const std::vector<std::uint8_t>& bytes,
                     const std::function<void(const EmfSource&, const Walk&)>& check,
                     const std::function<void(StandaloneHost&, EmfSource&)>& before = {}) {
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        if (before) before(host, *reader->source());
        Walk walk;
        walk.objects = reader->readAll(10000, &walk.failedCalls);
        check(*reader->source(), walk);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace emfsrc::test
