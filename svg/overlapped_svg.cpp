// Converts a reader's object stream to SVG on two threads: this one walks the metafile, a second
// one writes the document, so that the module's work and the writer's overlap.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "standalone/object_types.h"
#include "svg/reader_svg.h"
#include "svg/svg_writer.h"

namespace emfsrc {

namespace {

struct Item {
    ObjectPtr object;
    LogicalUnits units;
};
using Batch = std::vector<Item>;

// Objects go over in batches, so that the threads meet once a batch and not once an object.
constexpr std::size_t kBatchObjects = 128;
// A batch also goes once it holds about this many bytes of points, characters and scans: small
// enough that the writer reads them while they are still in a cache the two threads share.
constexpr std::size_t kBatchBytes = std::size_t{1} << 16;
// Batches waiting for the writer before the walk waits for it; with the batch being filled and
// the one being written, at most six batches of objects are alive at a time.
constexpr std::size_t kBatchesWaiting = 4;
// An object at least this heavy (a large bitmap, say) goes once the writer has written
// everything before it, so that no more than one of them is in flight.
constexpr std::size_t kHeavyObject = std::size_t{1} << 20;

// About how many bytes an object keeps alive, counting its lists; enough to bound the batches.
std::size_t objectWeight(const GraphicObject* object) {
    constexpr std::size_t kObject = 64;
    const ObjectTypeRow* row = objectTypeRow(objectType(object));
    return kObject + (row && row->ownedWeight ? row->ownedWeight(object) : 0);
}

// A bitmap the reader made pulls its rows from the reader while it is written. The host's
// derive-bitmap operation copies them out first, on this thread, into an object of its own that
// the writer can take at any time; a bitmap too large to copy is written on this thread.
ObjectPtr withOwnRows(ObjectPtr bitmap, bool* pullsFromReader) {
    HostServices* host = bitmap.get_deleter().host;
    ObjectPtr derived(host->deriveBitmap(host, bitmap.get()), ObjectDeleter{host});
    *pullsFromReader = !derived;
    return derived ? std::move(derived) : std::move(bitmap);
}

// The two queues between the threads: batches to write, and written batches coming back, whose
// objects are destroyed on the walking thread, the only one that touches the host.
class Handoff {
public:
    void submit(Batch&& batch) {
        std::unique_lock lock(mutex_);
        walkerWakes_.wait(lock, [&] { return toWrite_.size() < kBatchesWaiting; });
        toWrite_.push_back(std::move(batch));
        ++submitted_;
        writerWakes_.notify_one();
    }

    // Written batches, taken from the queue; with waitForAll, only once every batch is written.
    std::vector<Batch> takeWritten(bool waitForAll) {
        std::unique_lock lock(mutex_);
        if (waitForAll) walkerWakes_.wait(lock, [&] { return written_ == submitted_; });
        std::vector<Batch> out;
        out.swap(done_);
        return out;
    }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        writerWakes_.notify_one();
    }

    // The next batch for the writer; false once the walk has closed and nothing is left.
    bool nextToWrite(Batch* batch) {
        std::unique_lock lock(mutex_);
        writerWakes_.wait(lock, [&] { return closed_ || !toWrite_.empty(); });
        if (toWrite_.empty()) return false;
        *batch = std::move(toWrite_.front());
        toWrite_.pop_front();
        walkerWakes_.notify_one();
        return true;
    }

    void giveBack(Batch&& batch) {
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(batch));
        ++written_;
        walkerWakes_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable writerWakes_, walkerWakes_;
    std::deque<Batch> toWrite_;
    std::vector<Batch> done_;
    std::size_t submitted_ = 0, written_ = 0;
    bool closed_ = false;
};

// Writes batches until the walk closes the handoff. A writer that has failed keeps taking
// batches and gives them back unwritten, so the walk never waits on it.
void writeBatches(Handoff& handoff, SvgWriter& writer, std::exception_ptr& failure) {
    Batch batch;
    while (handoff.nextToWrite(&batch)) {
        if (!failure) {
            try {
                for (const Item& item : batch) writer.write(item.object.get(), item.units);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        handoff.giveBack(std::move(batch));
        batch = Batch();
    }
}

}  // namespace

WalkCounts writeSvgOverlapped(Reader& reader, std::ostream& out, std::size_t maxCalls) {
    SvgWriter writer(out, reader.params());
    Handoff handoff;
    std::exception_ptr failure;
    std::thread writing(writeBatches, std::ref(handoff), std::ref(writer), std::ref(failure));
    // However the walk ends, the writer is stopped and joined before its objects and the
    // writer go, and every object is destroyed here.
    struct Join {
        Handoff& handoff;
        std::thread& writing;
        void stop() {
            handoff.close();
            if (writing.joinable()) writing.join();
            handoff.takeWritten(false);
        }
        ~Join() { stop(); }
    } join{handoff, writing};

    Batch batch;
    std::size_t batchBytes = 0;
    enum class Wait { No, UntilWritten, ForEarlierBatches };
    auto send = [&](Wait wait) {
        if (wait == Wait::ForEarlierBatches) handoff.takeWritten(true);
        handoff.submit(std::move(batch));
        batch = Batch();
        batch.reserve(kBatchObjects);
        batchBytes = 0;
        handoff.takeWritten(wait == Wait::UntilWritten);  // destroys what the writer gave back
    };
    batch.reserve(kBatchObjects);
    WalkCounts counts = walkObjects(reader, maxCalls, [&](Handout handout) {
        ObjectPtr object = std::move(handout.object);
        const LogicalUnits& units = handout.units;
        // A turned bitmap's rows are not copied out: it is written here, as a large bitmap is.
        bool pulls = objectType(object.get()) == GO_TURNED_BITMAP;
        if (objectType(object.get()) == GO_BITMAP) object = withOwnRows(std::move(object), &pulls);
        if (pulls) {
            // The row function is the reader's own code: the bitmap is written here, on the
            // reader's thread, once the writer has written everything before it and waits.
            send(Wait::UntilWritten);
            writer.write(object.get(), units);
            return;
        }
        const std::size_t weight = objectWeight(object.get());
        batch.push_back(Item{std::move(object), units});
        batchBytes += weight;
        if (weight >= kHeavyObject) {
            send(Wait::ForEarlierBatches);
        } else if (batch.size() == kBatchObjects || batchBytes >= kBatchBytes) {
            send(Wait::No);
        }
    });
    if (!batch.empty()) handoff.submit(std::move(batch));
    join.stop();
    if (failure) std::rethrow_exception(failure);
    writer.finish();
    return counts;
}

}  // namespace emfsrc
