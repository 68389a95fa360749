// Temporary files beside the outputs, and their removal when a signal ends the command.
#include "tools/temporary_files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace emfsrc {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What a slot of the registry is in. Its owner moves it from kFree or kNamed to kHeld and back
// again; a signal handler moves it from kNamed to kTaken, for good.
enum SlotState : int {
    kFree,   // no file
    kHeld,   // the owner is making, renaming or removing the file; the path may change
    kNamed,  // the file may exist under path
    kTaken,  // a signal handler is removing the file; the owner leaves it alone
};

// The registry lives in static storage, so that a signal handler reads nothing that a thread
// may free under it: a path is read only by whoever moved its slot out of kNamed.
struct Slot {
    std::atomic<int> state{kFree};
    char* path = nullptr;
};
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers use the slots' states");
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers use the ending flag");

// One for each of at most 1024 workers, and one for the report of --report.
constexpr std::size_t kSlots = 1024 + 1;
Slot gSlots[kSlots];
std::atomic<bool> gEnding{false};

// Blocks the ending signals on this thread while it holds a slot: a handler that ran here
// would wait for the slot forever. On another thread it waits for the step to end.
class SignalsHeldBack {
public:
    SignalsHeldBack() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kEndingSignals) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &before_);
    }
    ~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

private:
    sigset_t before_;
};

void freeHeldSlot(Slot& slot) {
    char* path = slot.path;
    slot.path = nullptr;
    slot.state.store(kFree, std::memory_order_release);
    delete[] path;
}

// A free slot, now held, with room for pattern in its path; -1 with errno set when there is
// none. Nothing is allocated or freed while a slot is held: a handler waiting for the slot
// may have interrupted its own thread inside malloc, and the owner would wait for that.
int holdFreeSlot(const std::string& pattern) {
    char* path = new (std::nothrow) char[pattern.size() + 1];
    if (!path) {
        errno = ENOMEM;
        return -1;
    }
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!gSlots[i].state.compare_exchange_strong(expected, kHeld, std::memory_order_acq_rel)) continue;
        gSlots[i].path = path;
        // A handler that began before this slot was held may have passed it by already: no
        // file is made once the process is ending. (The handler marks the end before it looks
        // at any slot, so one that looks later finds this slot held and waits.)
        if (gEnding.load()) {
            freeHeldSlot(gSlots[i]);
            errno = EINTR;
            return -1;
        }
        return static_cast<int>(i);
    }
    delete[] path;
    errno = EMFILE;
    return -1;
}

// Takes back the named slot i from the signal handlers; false when one has it already, and
// the process is ending.
bool holdNamedSlot(int i) {
    int expected = kNamed;
    return gSlots[i].state.compare_exchange_strong(expected, kHeld, std::memory_order_acq_rel);
}

extern "C" void removeAndEnd(int signal) {
    const int saved = errno;
    // The first signal removes the files and ends the process; one that comes meanwhile on
    // another thread waits for that.
    if (gEnding.exchange(true)) {
        for (;;) ::pause();
    }
    for (Slot& slot : gSlots) {
        for (;;) {
            int state = slot.state.load(std::memory_order_acquire);
            // A held slot's owner runs on another thread, in a few system calls.
            if (state == kHeld) continue;
            if (state != kNamed) break;
            if (slot.state.compare_exchange_strong(state, kTaken, std::memory_order_acq_rel)) {
                ::unlink(slot.path);
                break;
            }
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // Delivered when the handler returns, with the default action: the process ends by it.
    ::raise(signal);
    errno = saved;
}

}  // namespace

void removeTemporaryFilesOnSignal() {
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    for (int s : kEndingSignals) {
        // A signal the command was started with ignored (nohup, a background job of a shell
        // without job control) stays ignored.
        struct sigaction before {};
        if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &action, nullptr);
    }
}

TemporaryFile::~TemporaryFile() {
    if (slot_ < 0) return;
    const int saved = errno;
    SignalsHeldBack held;
    if (holdNamedSlot(slot_)) {
        ::unlink(gSlots[slot_].path);
        freeHeldSlot(gSlots[slot_]);
    }
    errno = saved;
}

int TemporaryFile::make(const std::string& pattern) {
    SignalsHeldBack held;
    const int i = holdFreeSlot(pattern);
    if (i < 0) return -1;
    Slot& slot = gSlots[i];
    std::memcpy(slot.path, pattern.c_str(), pattern.size() + 1);
    const int fd = ::mkstemp(slot.path);
    if (fd < 0) {
        const int reason = errno;
        freeHeldSlot(slot);
        errno = reason;
        return -1;
    }
    slot.state.store(kNamed, std::memory_order_release);
    slot_ = i;
    return fd;
}

int TemporaryFile::link(const std::string& pattern, const char* source) {
    SignalsHeldBack held;
    const int i = holdFreeSlot(pattern);
    if (i < 0) return errno;
    Slot& slot = gSlots[i];
    for (int attempt = 0; attempt < 16; ++attempt) {
        // mkstemp finds a free name; the file takes it over. When another takes the name in
        // between, a fresh one is tried.
        std::memcpy(slot.path, pattern.c_str(), pattern.size() + 1);
        const int placeholder = ::mkstemp(slot.path);
        if (placeholder < 0) break;
        ::close(placeholder);
        ::unlink(slot.path);
        if (::linkat(AT_FDCWD, source, AT_FDCWD, slot.path, AT_SYMLINK_FOLLOW) == 0) {
            slot.state.store(kNamed, std::memory_order_release);
            slot_ = i;
            return 0;
        }
        if (errno != EEXIST) break;
    }
    const int reason = errno;
    freeHeldSlot(slot);
    return reason;
}

int TemporaryFile::renameTo(const std::string& destination) {
    if (slot_ < 0) return EBADF;
    SignalsHeldBack held;
    if (!holdNamedSlot(slot_)) return EINTR;
    Slot& slot = gSlots[slot_];
    if (::rename(slot.path, destination.c_str()) != 0) {
        const int reason = errno;
        slot.state.store(kNamed, std::memory_order_release);
        return reason;
    }
    freeHeldSlot(slot);
    slot_ = -1;
    return 0;
}

}  // namespace emfsrc
