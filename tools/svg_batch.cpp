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

namespace emfsrc {

namespace {

// Everything the workers share; the lock guards standard error and the tallies.
struct BatchState {
    std::mutex lock;
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::vector<bool> failed;
    bool progressShown = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

void clearProgress(BatchState& s) {
    if (!s.progressShown) return;
    std::fputs("\r\033[K", stderr);
    s.progressShown = false;
}

}  // namespace

std::size_t runBatch(const std::vector<std::string>& names, const std::vector<std::uint64_t>& sizes,
                     unsigned workers, bool progress, const Conversion& convert) {
    BatchState s;
    s.failed.assign(names.size(), false);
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
            const bool ok = convert(i, messages);
            std::lock_guard<std::mutex> guard(s.lock);
            ++s.done;
            s.failed[i] = !ok;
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
    std::size_t failures = 0;
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!s.failed[i]) continue;
        ++failures;
        list += (list.empty() ? "" : ", ") + names[i];
    }
    if (failures > 0) {
        std::fprintf(stderr, "emfsrc: %zu of %zu files failed: %s\n", failures, names.size(), list.c_str());
    }
    return failures;
}

}  // namespace emfsrc
