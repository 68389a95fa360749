// Runs conversions of several files on worker threads, with a progress line and a summary.
#include "tools/svg_batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "tools/walk.h"

namespace emfsrc {

namespace {

// Everything the workers share; the lock guards standard error, the results and the tallies.
struct BatchState {
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::vector<ConversionResult> results;
    std::vector<bool> ended;
    std::size_t heard = 0;  // the inputs before this one have been handed to `finished`
    bool progressShown = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

void clearProgress(BatchState& s) {
    if (!s.progressShown) return;
    std::fputs("\r\033[K", stderr);
    s.progressShown = false;
}

// "a.emf, b.emf" of the inputs whose status is `status`, and how many they are.
std::string namesWithStatus(const BatchState& s, const std::vector<std::string>& names, int status, std::size_t* count) {
    std::string list;
    *count = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (s.results[i].status != status) continue;
        ++*count;
        list += (list.empty() ? "" : ", ") + names[i];
    }
    return list;
}

// The records of every file that could not be read, by type.
RecordTypeCounts failedRecordTypes(const BatchState& s) {
    WalkCounts all;
    for (const ConversionResult& r : s.results) {
        for (auto [type, n] : r.counts.failedRecordTypes) all.countFailure(type, n);
    }
    return all.failedRecordTypes;
}

}  // namespace

int runBatch(const std::vector<std::string>& names, const std::vector<std::uint64_t>& sizes, unsigned workers,
             bool progress, const Conversion& convert, const InOrder& finished) {
    if (names.empty()) return kExitSuccess;
    BatchState s;
    s.results.resize(names.size());
    s.ended.assign(names.size(), false);
    const bool terminal = progress && ::isatty(STDERR_FILENO) == 1;
    // Several workers take the largest files first, so that no long conversion starts last
    // while the others stand idle; one worker keeps the order given.
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (workers > 1 && sizes.size() == names.size()) {
        std::stable_sort(order.begin(), order.end(), [&sizes](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    }
    auto work = [&] {
        for (;;) {
            const std::size_t taken = s.next.fetch_add(1);
            if (taken >= names.size()) return;
            const std::size_t i = order[taken];
            std::ostringstream messages;
            ConversionResult result = convert(i, messages);
            std::lock_guard<std::mutex> guard(s.lock);
            ++s.done;
            s.results[i] = std::move(result);
            s.ended[i] = true;
            for (; s.heard < names.size() && s.ended[s.heard]; ++s.heard) {
                if (finished) finished(s.heard, s.results[s.heard]);
            }
            const std::string text = messages.str();
            if (!text.empty()) {
                clearProgress(s);
                std::fputs(text.c_str(), stderr);
            }
            if (terminal && std::chrono::steady_clock::now() - s.start > std::chrono::seconds(1)) {
                std::fprintf(stderr, "\r\033[Kemfsrc: %zu of %zu files converted", s.done, names.size());
                s.progressShown = true;
            }
            std::fflush(stderr);
        }
    };
    if (workers < 1) workers = 1;
    if (workers > names.size()) workers = static_cast<unsigned>(names.size());
    // Starting a thread costs a tenth of a millisecond or more where idle processors must be
    // woken first, which is much of a short batch when one thread starts all the others. So the
    // workers start one another, as a binary tree: worker k starts 2k+1 and 2k+2 before it
    // works, and joins them after. The last worker of 15 is then started after 3 starts, not 14.
    std::vector<std::thread> threads(workers);
    std::function<void(unsigned)> startAndWork = [&](unsigned k) {
        const unsigned first = 2 * k + 1, last = std::min(2 * k + 2, workers - 1);
        for (unsigned c = first; c <= last; ++c) threads[c] = std::thread(startAndWork, c);
        work();
        for (unsigned c = first; c <= last; ++c) threads[c].join();
    };
    startAndWork(0);

    clearProgress(s);
    const std::string unread = recordSummary(failedRecordTypes(s), "could not be read");
    if (!unread.empty()) std::fprintf(stderr, "emfsrc: %s\n", unread.c_str());
    std::size_t partial = 0, failures = 0;
    const std::string partialList = namesWithStatus(s, names, kExitPartial, &partial);
    const std::string failedList = namesWithStatus(s, names, kExitFailed, &failures);
    if (partial > 0) {
        std::fprintf(stderr, "emfsrc: %zu of %zu files converted in part: %s\n", partial, names.size(),
                     partialList.c_str());
    }
    if (failures > 0) {
        std::fprintf(stderr, "emfsrc: %zu of %zu files failed: %s\n", failures, names.size(), failedList.c_str());
    }
    return failures > 0 ? kExitFailed : partial > 0 ? kExitPartial : kExitSuccess;
}

}  // namespace emfsrc
