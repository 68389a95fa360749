// The host's object queue: appends to a short and to a long queue.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "standalone/host.h"

namespace {

// Times the appends of state.range(0) objects to one queue (their creation and the queue's
// destruction are not timed). A walk of the queue per append would make the time per append
// grow with the queue, tenfold at the longer length; what it grows by there is the caches',
// which no longer hold the objects and the host's table of live blocks.
void BM_AppendToLongQueue(benchmark::State& state) {
    emfsrc::StandaloneHost host;
    emfsrc::HostServices* h = host.services();
    std::vector<emfsrc::GraphicObject*> objects(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < objects.size(); ++i)
            objects[i] = h->createObject(h, i % 2 ? emfsrc::GO_RECT : emfsrc::GO_END);
        emfsrc::GraphicObject* head = nullptr;
        state.ResumeTiming();
        std::size_t appended = 0;
        while (appended < objects.size() && h->appendObject(h, &head, objects[appended], -1)) ++appended;
        state.PauseTiming();
        for (std::size_t i = appended; i < objects.size(); ++i) h->destroyObject(h, objects[i]);
        h->destroyQueue(h, &head);
        state.ResumeTiming();
        if (appended < objects.size()) {
            state.SkipWithError("the host refused an append");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendToLongQueue)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
