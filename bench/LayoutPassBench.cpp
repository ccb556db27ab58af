// A full layout pass of a phone screen of about 1 000 views in nested stack views: once from
// scratch (build + first pass) and once after one constant changed.
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIWindow.h"

#include <benchmark/benchmark.h>

namespace {

/// 1 window, 1 outer column, 48 rows of (row stack + 4 cells × (cell stack + 4 leaves)) ≈ 1 000
/// views, all placed by constraints.
struct Screen {
    std::shared_ptr<UIWindow> window;
    NSLayoutConstraintRef topInset;
    int views = 0;

    Screen() {
        window = UIWindow::makeOnMainScreen();
        auto column = UIStackView::makeWithArrangedSubviews({});
        column->setAxis(UILayoutConstraintAxis::vertical);
        column->setSpacing(4);
        column->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(column);
        topInset = column->topAnchor().constraintEqualToAnchor(window->topAnchor(), 47);
        NSLayoutConstraint::activateConstraints({
            topInset,
            column->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            column->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
        });
        views = 2;
        for (int r = 0; r < 48; ++r) {
            auto row = UIStackView::makeWithArrangedSubviews({});
            row->setSpacing(4);
            row->setDistribution(UIStackViewDistribution::fillEqually);
            ++views;
            for (int c = 0; c < 4; ++c) {
                auto cell = UIStackView::makeWithArrangedSubviews({});
                cell->setAxis(UILayoutConstraintAxis::vertical);
                cell->setAlignment(UIStackViewAlignment::center);
                ++views;
                for (int k = 0; k < 4; ++k) {
                    auto leaf = UIView::makeWithFrame();
                    leaf->setTranslatesAutoresizingMaskIntoConstraints(false);
                    leaf->heightAnchor().constraintEqualToConstant(3)->setActive(true);
                    leaf->widthAnchor().constraintEqualToConstant(10.0 + k)->setActive(true);
                    cell->addArrangedSubview(leaf);
                    ++views;
                }
                row->addArrangedSubview(cell);
            }
            column->addArrangedSubview(row);
        }
        window->layoutIfNeeded();
    }
};

void BM_LayoutFromScratch(benchmark::State& state) {
    int views = 0;
    for (auto _ : state) {
        Screen screen;
        views = screen.views;
        benchmark::DoNotOptimize(screen.window->frame());
    }
    state.counters["views"] = views;
}
BENCHMARK(BM_LayoutFromScratch)->Unit(benchmark::kMillisecond);

void BM_LayoutAfterOneConstantChanged(benchmark::State& state) {
    Screen screen;
    int k = 0;
    for (auto _ : state) {
        screen.topInset->setConstant(47 + (++k % 20));
        screen.window->layoutIfNeeded();
    }
    state.counters["views"] = screen.views;
}
BENCHMARK(BM_LayoutAfterOneConstantChanged)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
