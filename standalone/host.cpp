// The standalone host object: its tables, failure injection and accounting queries.
#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "standalone/host_state.h"

namespace emfsrc {

namespace detail {

// The tables lead back to the state only if the state is laid out with them first.
static_assert(std::is_standard_layout_v<HostState>);

// Matches the exact call number that callFails has just counted, so pending numbers need no order.
// A match is removed, so each request fails one call.
bool failureDue(HostState& state, std::size_t op, u64 call) {
    std::vector<u64>& pending = state.failAt[op];
    auto found = std::find(pending.begin(), pending.end(), call);
    if (found == pending.end()) return false;
    pending.erase(found);
    return true;
}

}  // namespace detail

namespace {

// Indexed by BlockKind, so the names must follow the enum's order; the assertion below checks only
// how many there are.
constexpr const char* kKindNames[] = {"block", "object", "point list", "Bezier list", "region",
                                      "colour table"};
static_assert(std::size(kKindNames) == static_cast<std::size_t>(BlockKind::Count));
constexpr std::size_t kReportedEntries = 8;

}  // namespace

StandaloneHost::StandaloneHost() : state_(std::make_unique<detail::HostState>()) {
    detail::installMemory(state_->services);
    detail::installObjects(state_->services);
    detail::installQueue(state_->services);
    detail::installBlocks(state_->services);
    detail::installMatrix(state_->services);
    detail::installFlattening(state_->services);
    detail::installBitmaps(state_->services);
    detail::installFont(state_->system);
}

StandaloneHost::~StandaloneHost() {
    // A region's spans go first, because they are reached through the block whose storage is freed
    // next. freeStorage does no accounting, so the entries stay as they are during the walk.
    state_->live.forEach([](const detail::LiveBlocks::Entry& entry) {
        if (entry.kind == BlockKind::Region)
            detail::freeRegionSpans(static_cast<RegionBlock*>(const_cast<void*>(entry.key)),
                                    entry.size);
        detail::freeStorage(entry);
    });
}

// Operations must be passed this very table, not a copy: stateOf casts its address back to the
// HostState around it.
HostServices* StandaloneHost::services() {
    return &state_->services;
}

SystemServices* StandaloneHost::system() {
    return &state_->system;
}

void StandaloneHost::failNthCall(HostOp op, u32 n) {
    if (op >= HostOp::Count || n == 0) return;
    std::size_t i = static_cast<std::size_t>(op);
    // Stored as an absolute call number: after 5 calls, n = 2 stores 7, so call 6 goes through and
    // call 7 fails.
    state_->failAt[i].push_back(state_->calls[i] + n);
}

void StandaloneHost::clearFailures() {
    // The call counts stay, so later requests still count from the calls made so far.
    for (auto& pending : state_->failAt) pending.clear();
}

u64 StandaloneHost::calls(HostOp op) const {
    if (op >= HostOp::Count) return 0;
    return state_->calls[static_cast<std::size_t>(op)];
}

void StandaloneHost::setMemoryLimit(std::size_t bytes) {
    state_->memoryLimit = bytes;
}

std::size_t StandaloneHost::limitRefusals() const {
    return state_->limitRefusals;
}

// The frame's corners may come in either order; bottom is the smaller y. Working in double keeps
// the widening from overflowing an integer.
void StandaloneHost::setVisibleFrame(const Rect& frame) {
    const double left = std::min<double>(frame.left, frame.right);
    const double right = std::max<double>(frame.left, frame.right);
    const double bottom = std::min<double>(frame.top, frame.bottom);
    const double top = std::max<double>(frame.top, frame.bottom);
    // A frame of 0..200 by 0..100 has margin 200, giving a region of -200..400 by -200..300.
    const double margin = std::max(right - left, top - bottom);
    state_->hasVisibleFrame = true;
    state_->visibleLeft = left - margin;
    state_->visibleRight = right + margin;
    state_->visibleBottom = bottom - margin;
    state_->visibleTop = top + margin;
}

std::size_t StandaloneHost::liveBlocks(BlockKind kind) const {
    if (kind >= BlockKind::Count) return 0;
    return state_->live.count(kind);
}

std::size_t StandaloneHost::liveBlocks() const {
    return state_->live.count();
}

std::size_t StandaloneHost::liveBytes() const {
    return state_->live.bytes();
}

std::size_t StandaloneHost::badReleases() const {
    return state_->badReleases;
}

// Injected failures and limit refusals do not count against this.
bool StandaloneHost::clean() const {
    return liveBlocks() == 0 && badReleases() == 0;
}

std::string StandaloneHost::accountingReport() const {
    // One buffer serves every piece; snprintf cuts a piece that would not fit instead of
    // overrunning it.
    char line[128];
    std::snprintf(line, sizeof line, "%zu live blocks (%zu bytes):", liveBlocks(), liveBytes());
    std::string report = line;
    for (std::size_t k = 0; k < static_cast<std::size_t>(BlockKind::Count); ++k) {
        std::snprintf(line, sizeof line, " %s %zu", kKindNames[k],
                      state_->live.count(static_cast<BlockKind>(k)));
        report += line;
    }
    std::snprintf(line, sizeof line, "; %zu bad releases", badReleases());
    report += line;
    std::size_t listed = 0;
    state_->live.forEach([&](const detail::LiveBlocks::Entry& entry) {
        // Returning skips only this entry, so the walk goes on and listed ends as the full number
        // of live blocks.
        if (listed++ >= kReportedEntries) return;
        if (entry.kind == BlockKind::Object)
            std::snprintf(line, sizeof line, "\n  object of type %u, %zu bytes",
                          objectType(static_cast<const GraphicObject*>(entry.key)), entry.size);
        else
            std::snprintf(line, sizeof line, "\n  %s of %zu bytes",
                          kKindNames[static_cast<std::size_t>(entry.kind)], entry.size);
        report += line;
    });
    // Exactly 8 blocks leave listed at 8 and add no dots; a ninth makes it 9 and shows that some
    // were left out.
    if (listed > kReportedEntries) report += "\n  ...";
    return report;
}

}  // namespace emfsrc
