// Start, page size, header rejections, rewind and the failure paths of start and rewind.
#include <gtest/gtest.h>

#include "module/emfsrc.h"
#include "tests/support/emf_writer.h"
#include "tests/support/reader_internals.h"
#include "tests/support/run_emf.h"
#include "tests/support/test_stream.h"

namespace emfsrc::test {
namespace {

// Each case opens a one-header file and checks what the reader derives from it: the frame in
// device pixels, the page size in inches, the fixed reported values and the entry points at the
// front of the source.
TEST(Lifecycle, PageFrameAndSizeFromTheHeader) {
    struct Case {
        HeaderFields header;
        Rect frame;
        double widthInches, heightInches;
    };
    // The writer's defaults. The expected values fit a frame of 21000 by 29700 hundredths of a
    // millimetre at 3.2 pixels per millimetre: 210 * 3.2 = 672 pixels and 21000 / 2540 = 8.2677
    // inches.
    HeaderFields a4;
    HeaderFields negative;
    // One millimetre left of the origin: -1 * 3.2 = -3.2 gives -3 pixels, and the width grows to
    // 21100 / 2540 = 8.3071 inches.
    negative.frameLeft = -100;
    negative.deviceCx = 1024;
    negative.millimetresCx = 320;  // 3.2 pixels per millimetre
    HeaderFields zeroMillimetres;  // read as a 96 dpi device
    // Zero and a negative size both take the 96 dpi path. A frame of 2540 by 5080 is 1 by 2
    // inches, so 96 by 192 pixels.
    zeroMillimetres.millimetresCx = 0;
    zeroMillimetres.millimetresCy = -5;
    zeroMillimetres.frameRight = 2540;
    zeroMillimetres.frameBottom = 5080;
    HeaderFields huge;  // products beyond the i32 range are clamped, not undefined
    // Only the pixel edge is clamped. The width in inches comes from the frame itself, not from
    // the clamped pixels, so it keeps its full value.
    huge.deviceCx = INT32_MAX;
    huge.millimetresCx = 1;
    huge.frameRight = INT32_MAX;
    const Case cases[] = {
        {a4, {0, 0, 672, 950}, 8.26771653543307, 11.692913385826772},
        // -3.2 pixels: negative edges round to the nearest whole pixel, as positive ones do.
        {negative, {-3, 0, 672, 950}, 8.307086614173228, 11.692913385826772},
        {zeroMillimetres, {0, 0, 96, 192}, 1.0, 2.0},
        {huge, {0, 0, INT32_MAX, 950}, INT32_MAX * 0.0003937007874015748, 11.692913385826772},
    };
    for (const Case& c : cases) {
        // The reader lives in an inner block so that it is destroyed before the host is asked
        // whether everything was given back.
        StandaloneHost host;
        {
            std::string error;
            auto reader = Reader::openBuffer(host, EmfWriter(c.header).finish(), &error);
            ASSERT_TRUE(reader) << error;
            const SourceParams& p = reader->params();
            EXPECT_EQ(p.pageFrame.left, c.frame.left);
            EXPECT_EQ(p.pageFrame.top, c.frame.top);
            EXPECT_EQ(p.pageFrame.right, c.frame.right);
            EXPECT_EQ(p.pageFrame.bottom, c.frame.bottom);
            EXPECT_DOUBLE_EQ(p.pageWidthInches, c.widthInches);
            EXPECT_DOUBLE_EQ(p.pageHeightInches, c.heightInches);
            EXPECT_EQ(p.reportedConstant36, 36u);
            EXPECT_EQ(p.reportedConstant1, 1u);
            EXPECT_EQ(p.reportedConstant4, 4u);
            EXPECT_EQ(p.reportedConstant1b, 1u);
            // The cast relies on the source beginning with an EmfSourceHead, which is how a host
            // finds the entry points.
            auto* head = reinterpret_cast<EmfSourceHead*>(ReaderInternals::source(*reader));
            EXPECT_EQ(head->magic, kEmfSourceMagic);
            EXPECT_EQ(head->getObject, &getEMFobject);
            EXPECT_EQ(head->shutDown, &shutDownEMFsrc);
            EXPECT_NE(head->restart, nullptr);
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// Takes the bytes by value, so the caller's good file stays intact for the next case. The index is
// not checked and must lie inside the vector.
std::vector<std::uint8_t> withByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t v) {
    bytes[at] = v;
    return bytes;
}

TEST(Lifecycle, HeadersThatAreRejected) {
    const std::vector<std::uint8_t> good = EmfWriter().finish();
    // One byte less than the 88-byte header.
    std::vector<std::uint8_t> shortFile(good.begin(), good.begin() + 87);
    // Byte 4 is the low byte of the little-endian nSize, so this claims a header of 80 bytes while
    // the file still holds all 88.
    std::vector<std::uint8_t> nSize80 = withByte(good, 4, 80);
    std::vector<std::uint8_t> rotatedSignature = good;
    // A valid file has the bytes 20 45 4D 46 here, a space and then EMF. These are the same four
    // letters with the space last, so a check that ignores byte order would let them through.
    rotatedSignature[40] = 0x45;
    rotatedSignature[41] = 0x4D;
    rotatedSignature[42] = 0x46;
    rotatedSignature[43] = 0x20;
    // The first record's type becomes 2, where a header has type 1.
    std::vector<std::uint8_t> notAHeader = withByte(good, 0, 2);
    // A header whose body claims more than the read buffer holds.
    std::vector<std::uint8_t> longHeader = good;
    longHeader[4] = 0x10;
    longHeader[5] = 0x80;  // nSize 32784: body 32776
    // The file is made longer than the claimed size, so the rejection comes from the size and not
    // from running out of data.
    longHeader.resize(40000, 0);
    // A header cut short by the end of the stream.
    std::vector<std::uint8_t> cutHeader(good.begin(), good.begin() + 88);
    // Claims 200 bytes where the stream holds 88, so reading the body must come up short.
    cutHeader[4] = 200;
    const std::vector<std::uint8_t>* cases[] = {&shortFile, &nSize80, &rotatedSignature,
                                                 &notAHeader, &longHeader, &cutHeader};
    for (auto* bytes : cases) {
        StandaloneHost host;
        std::string error;
        EXPECT_FALSE(Reader::openBuffer(host, *bytes, &error));
        EXPECT_NE(error.find("not an EMF file"), std::string::npos) << error;
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// A dry run counts the calls of each allocating operation, then one run per call makes exactly
// that call fail. Whether the start fails or copes is left open; only the host's accounts must
// balance.
TEST(Lifecycle, EveryFailureOfStartLeavesNothingAllocated) {
    const std::vector<std::uint8_t> bytes = EmfWriter().intersectClip(0, 0, 10, 10).finish();
    for (HostOp op : {HostOp::Allocate, HostOp::AllocateZeroed}) {
        StandaloneHost probe;
        { auto reader = Reader::openBuffer(probe, bytes, nullptr); }
        u64 calls = probe.calls(op);
        // Without this check a count of zero would skip the loop below and the test would pass
        // without testing anything.
        ASSERT_GT(calls, 0u);
        for (u32 n = 1; n <= calls; ++n) {
            StandaloneHost host;
            host.failNthCall(op, n);
            {
                auto reader = Reader::openBuffer(host, bytes, nullptr);
                if (reader) {
                    while (auto object = reader->next()) {
                        // The break is needed because a reader at the end of its data keeps
                        // handing out GO_END. A null object ends the loop as well.
                        if (objectType(object.get()) == GO_END) break;
                    }
                }
            }
            EXPECT_TRUE(host.clean()) << "op " << static_cast<int>(op) << " call " << n << "\n"
                                      << host.accountingReport();
        }
    }
}

TEST(Lifecycle, RestartModes) {
    StandaloneHost host;
    {
        auto bytes = EmfWriter().intersectClip(1, 2, 30, 40).intersectClip(5, 6, 7, 8).finish();
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        auto first = reader->next();
        ASSERT_TRUE(first);
        // Reader::restart() takes no mode, so the refused modes 0 and 2 have to go through the
        // source's own slot.
        auto* head = reinterpret_cast<EmfSourceHead*>(ReaderInternals::source(*reader));
        EXPECT_EQ(head->restart(ReaderInternals::source(*reader), 0), 0u);
        EXPECT_EQ(head->restart(ReaderInternals::source(*reader), 2), 0u);
        // A refused rewind changes nothing: the walk goes on with the second clip.
        auto second = reader->next();
        ASSERT_TRUE(second);
        // The second clip lies inside the first, so the intersection is the second rectangle
        // itself and its left edge is 5.
        EXPECT_EQ(payloadAs<GoClip>(second.get())->rect->rect.left, 5);
        ASSERT_TRUE(reader->restart());
        auto again = reader->next();
        ASSERT_TRUE(again);
        EXPECT_EQ(objectType(again.get()), static_cast<u32>(GO_CLIP));
        // Left edge 1 also shows that the rewind dropped the old clip: intersected with the
        // rectangle starting at 5, it would have stayed at 5.
        EXPECT_EQ(payloadAs<GoClip>(again.get())->rect->rect.left, 1);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// Drives the entry points directly on a test stream.
struct DirectRun {
    StandaloneHost host;
    SourceParams params{};
    TestStream stream;
    explicit DirectRun(std::vector<std::uint8_t> bytes, bool withOpen = true, bool withClose = true)
        : stream(std::move(bytes), withOpen, withClose) {
        // The parameters point into this object's own host. A test can still overwrite them, or
        // set the stream's failure flags, before it calls start().
        params.host = host.services();
        params.system = host.system();
    }
    // Nothing here shuts the source down. The caller must pass a non-null result to
    // shutDownEMFsrc, or the host's accounts will not balance.
    EmfSource* start() { return startSrcEMF(&stream.ops, &params); }
};

TEST(Lifecycle, OpenAndCloseSlots) {
    const std::vector<std::uint8_t> bytes = EmfWriter().finish();
    {
        DirectRun run(bytes, false, false);  // used without being opened, never closed
        EmfSource* source = run.start();
        ASSERT_TRUE(source);
        shutDownEMFsrc(source);
        EXPECT_TRUE(run.host.clean()) << run.host.accountingReport();
    }
    {
        DirectRun run(bytes);
        EmfSource* source = run.start();
        ASSERT_TRUE(source);
        EXPECT_EQ(run.stream.opens, 1);
        shutDownEMFsrc(source);
        EXPECT_EQ(run.stream.closes, 1);
        EXPECT_TRUE(run.host.clean()) << run.host.accountingReport();
    }
    {
        DirectRun run(bytes);
        run.stream.failOpen = true;  // a failed open is not followed by a close
        EXPECT_FALSE(run.start());
        EXPECT_EQ(run.stream.closes, 0);
        EXPECT_TRUE(run.host.clean()) << run.host.accountingReport();
    }
    {
        DirectRun run(bytes);
        run.stream.failSeek = true;  // cannot seek to 0: the start fails and closes the stream
        EXPECT_FALSE(run.start());
        EXPECT_EQ(run.stream.closes, 1);
        EXPECT_TRUE(run.host.clean()) << run.host.accountingReport();
    }
    {
        DirectRun run(bytes);
        // Without host services the start must return null rather than call through the pointer.
        run.params.host = nullptr;
        EXPECT_FALSE(run.start());
    }
}

// A failed rewind leaves the source allocated and owned by the caller, who may try the rewind
// again or shut down.
TEST(Lifecycle, FailedRewindsThenShutdownOrRecovery) {
    const std::vector<std::uint8_t> bytes = EmfWriter().saveDC().intersectClip(0, 0, 10, 10).finish();
    DirectRun run(bytes);
    EmfSource* source = run.start();
    ASSERT_TRUE(source);
    GraphicObject* clip = getEMFobject(source);  // a saved state is on the stack now
    ASSERT_TRUE(clip);
    // Objects taken straight from the entry point have no owning wrapper, so each one is destroyed
    // by hand through the host.
    run.host.services()->destroyObject(run.host.services(), clip);
    auto* head = reinterpret_cast<EmfSourceHead*>(source);

    run.stream.failSeek = true;  // the rewind fails and gives up the read buffer
    EXPECT_EQ(head->restart(source, 1), 0u);
    EXPECT_EQ(getEMFobject(source), nullptr);  // a host that calls on anyway gets nothing
    run.stream.failSeek = false;
    // Counting starts at this call, so 1 means the very next allocation. Only that one fails,
    // which is why the second attempt below succeeds.
    run.host.failNthCall(HostOp::Allocate, 1);  // the next rewind cannot get a new buffer
    EXPECT_EQ(head->restart(source, 1), 0u);
    EXPECT_EQ(head->restart(source, 1), 1u);  // then it recovers: the first object again
    clip = getEMFobject(source);
    ASSERT_TRUE(clip);
    EXPECT_EQ(objectType(clip), static_cast<u32>(GO_CLIP));
    run.host.services()->destroyObject(run.host.services(), clip);

    // Rewinds a working source first, so that the failure after it starts from a live read buffer.
    // Shutdown must then cope with that buffer already being gone.
    EXPECT_EQ(head->restart(source, 1), 1u);
    run.stream.failSeek = true;
    EXPECT_EQ(head->restart(source, 1), 0u);
    shutDownEMFsrc(source);  // after a failed rewind only shutdown remains
    EXPECT_TRUE(run.host.clean()) << run.host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
