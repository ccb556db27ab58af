// A collection view of many items: one scroll frame (the offset moves by a finger's step and
// the view lays out, cells coming in and going out), and reloadData with the first layout
// after it (every line broken again). Run at 1 000 and 100 000 items: a frame should cost the
// same at both, a reload should grow with the items.
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"
#include "platform/uikit/view/UIWindow.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Rows : UICollectionViewDataSource {
    NSInteger count = 0;
    NSInteger collectionViewNumberOfItemsInSection(UICollectionView&, NSInteger) override {
        return count;
    }
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& ip) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("row", ip);
        cell->setTag(ip.item());
        return cell;
    }
};

// A phone-sized window showing a two-column grid of `count` tiles.
struct Grid {
    std::shared_ptr<UIWindow> window = UIWindow::makeOnMainScreen();
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<UICollectionView> view;

    explicit Grid(NSInteger count) {
        rows->count = count;
        auto layout = UICollectionViewFlowLayout::layout();
        layout->setItemSize({180, 64});
        layout->setSectionInset({0, 10, 0, 10});
        view = UICollectionView::makeWithFrame(window->bounds(), layout);
        view->registerClassForCellWithReuseIdentifier(UICollectionViewCell::staticClass(), "row");
        view->setDataSource(rows);
        window->addSubview(view);
        view->layoutIfNeeded();
    }
};

void BM_CollectionScrollFrame(benchmark::State& state) {
    Grid grid(state.range(0));
    const CGFloat end = grid.view->contentSize().height - grid.view->bounds().size.height;
    CGFloat y = 0;
    for (auto _ : state) {
        y += 23; // a finger's step at 60 frames a second
        if (y > end) y = 0;
        grid.view->setContentOffset({0, y});
        grid.view->layoutIfNeeded();
    }
    state.counters["cells"] = static_cast<double>(grid.view->visibleCells().size());
}
BENCHMARK(BM_CollectionScrollFrame)->Arg(1000)->Arg(100000);

void BM_CollectionReloadAndFirstLayout(benchmark::State& state) {
    Grid grid(state.range(0));
    grid.view->setContentOffset({0, 2000});
    for (auto _ : state) {
        grid.view->reloadData();
        grid.view->layoutIfNeeded();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CollectionReloadAndFirstLayout)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
