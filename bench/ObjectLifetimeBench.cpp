// Making and dropping objects: a bare NSObject subclass and a view. Every object is counted
// live from construction to destruction (NSObject::liveObjectCount); the count must cost next
// to nothing beside the allocation.
#include "platform/foundation/NSObject.h"
#include "platform/uikit/view/UIView.h"

#include <benchmark/benchmark.h>

namespace {

class Bare : public NSObject {
    NS_OBJECT(Bare, NSObject)
};
NS_DEFINE_CLASS(Bare, nullptr)

void BM_MakeAndDropObject(benchmark::State& state) {
    for (auto _ : state) {
        auto object = NSObject::make<Bare>();
        benchmark::DoNotOptimize(object.get());
    }
}
BENCHMARK(BM_MakeAndDropObject);

void BM_MakeAndDropView(benchmark::State& state) {
    for (auto _ : state) {
        auto view = UIView::makeWithFrame({{0, 0}, {10, 10}});
        benchmark::DoNotOptimize(view.get());
    }
}
BENCHMARK(BM_MakeAndDropView);

} // namespace

BENCHMARK_MAIN();
