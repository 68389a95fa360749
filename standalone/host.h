// The standalone host: service tables backed by malloc with per-kind accounting and failure injection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "module/host/objects.h"

namespace emfsrc {

using u64 = std::uint64_t;
using i64 = std::int64_t;

// The operations whose calls are counted and can be made to fail.
enum class HostOp {
    Allocate,
    AllocateZeroed,
    Resize,
    CreateObject,
    AppendObject,
    TakeObject,
    CreateColourTable,
    CreateBezierList,
    CreatePointList,
    CopyPointList,
    CreateRegionBlock,
    AddRegionSpan,
    DeriveBitmap,
    FlattenBezier,
    FlattenCircularArc,
    FlattenEllipticalArc,
    Count
};

// What a live block was made as; each kind is released only by its own operations.
enum class BlockKind { Block, Object, Points, Beziers, Region, Colours, Count };

// Curve flattening: every chord lies within kFlattenTolerance output units of the true curve
// before its two ends are rounded to whole output units, unless the curve would need more than
// kMaxFlattenSteps chords (a full circle of radius above about 850 000 units, a Bezier segment
// whose control polygon bends by more than about 5.6 million units); such a curve gets
// kMaxFlattenSteps chords. A Bezier list yields at most about kMaxFlattenedPoints points in all,
// fewer chords per segment when it would need more.
constexpr double kFlattenTolerance = 0.25;
constexpr u32 kMaxFlattenSteps = 4096;
constexpr u32 kMaxFlattenedPoints = 1u << 22;
// Arcs far from the picture: once the host knows the page frame (setVisibleFrame), an arc
// that leaves the frame grown by its larger side on every side is flattened with chords that
// may stray kFlattenTolerance + d * kFarToleranceSlope from the curve where they lie d units
// beyond that region, each spanning at most an eighth of a turn, and never more chords than
// the uniform flattening gives. Arcs within the region are flattened exactly as without a
// frame. This keeps an arc of a huge radius to a few dozen points per turn, so that what a
// file can make the host produce is bounded by what can be seen.
constexpr double kFarToleranceSlope = 1.0 / 256.0;

// Derive bitmap (HostServices offset 148) takes a GO_BITMAP the reader made and returns a new
// GO_BITMAP with the same fields, except that it owns:
//  - hostPixels: a block of hostPixelBytes = height x bytesPerRow bytes holding every row the
//    row function delivered, in delivery order (rows it did not deliver are zero);
//  - colours: its own copy of the colour table (null when the bitmap has none);
// and that its row function delivers those rows again (hostReserved counts them), so it never
// reaches the reader's descriptor. A bitmap whose pixels would exceed kMaxDerivedPixelBytes,
// or the host's memory limit, is refused (null).
// Ownership: destroying a GO_PATTERN frees the colour table and the pixels its copied fields
// point to. Destroying a derived object frees the colour table its colours word points to,
// and its pixels unless its descriptor word is null: once the reader has copied the fields
// into a GO_PATTERN it clears the colours and descriptor words, and the pattern owns both
// blocks from then on. Either way each block is freed exactly once.
constexpr std::size_t kMaxDerivedPixelBytes = std::size_t{16} << 20;

namespace detail {
struct HostState;
}

// One host: its HostServices table leads back to it, so several hosts can live side by side.
// Every reader using it must be shut down before it is destroyed; it frees whatever is still
// live when it goes, so a leak shows in clean() rather than as a crash.
class StandaloneHost {
public:
    StandaloneHost();
    ~StandaloneHost();
    StandaloneHost(const StandaloneHost&) = delete;
    StandaloneHost& operator=(const StandaloneHost&) = delete;

    HostServices* services();
    SystemServices* system();

    // The nth call of op from now (1 = the next one) returns null or 0. Several may be pending.
    void failNthCall(HostOp op, u32 n);
    void clearFailures();
    // Calls of op made so far, failed ones included.
    u64 calls(HostOp op) const;

    // Allocations that would take the live bytes above the limit fail; unlimited by default.
    void setMemoryLimit(std::size_t bytes);
    // Allocations the memory limit has refused so far.
    std::size_t limitRefusals() const;
    // The page frame in output coordinates, for the flattening of far arcs (see
    // kFarToleranceSlope); the Reader sets it from the parameter block once a file is open.
    void setVisibleFrame(const Rect& frame);

    std::size_t liveBlocks(BlockKind kind) const;
    std::size_t liveBlocks() const;
    // Bytes asked for by the live blocks (the host's own bookkeeping is not counted).
    std::size_t liveBytes() const;
    // Releases of a block that is not live, or not of the kind the releasing operation takes.
    std::size_t badReleases() const;
    bool clean() const;
    std::string accountingReport() const;

private:
    std::unique_ptr<detail::HostState> state_;
};

// The type code the host created the object with.
u32 objectType(const GraphicObject* object);

// Counts the host keeps in the word it owns at the start of each list.
u32 segmentCount(const BezierList* list);
u32 scanCount(const RegionBlock* block);
u32 entryCount(const ColourTable* table);

// The spans added to one scan of a region block, in the order they were added.
std::vector<std::pair<i32, i32>> regionSpans(const RegionScan* scan);

}  // namespace emfsrc
