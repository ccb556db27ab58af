// Tearing down a screen whose constraints include some set aside for a conflict: N rows in a
// column, each row with one width set aside (100 and 200 on the same view), then the whole
// tree released (each of its constraints leaves the shared layout engine). The set-aside ones
// are given another chance when something leaves; that chance must be given once per run of
// removals, not once per removal, or the teardown grows with N² (with N = 1 000, a screen of a
// thousand cells of a list that each set one constraint aside).
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/view/UIWindow.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::shared_ptr<UIStackView> column(UIWindow& window, int rows) {
    auto column = UIStackView::makeWithArrangedSubviews({});
    column->setAxis(UILayoutConstraintAxis::vertical);
    column->setTranslatesAutoresizingMaskIntoConstraints(false);
    window.addSubview(column);
    NSLayoutConstraint::activateConstraints({
        column->topAnchor().constraintEqualToAnchor(window.topAnchor()),
        column->leadingAnchor().constraintEqualToAnchor(window.leadingAnchor()),
    });
    for (int r = 0; r < rows; ++r) {
        auto row = UIView::makeWithFrame();
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            row->heightAnchor().constraintEqualToConstant(4),
            row->widthAnchor().constraintEqualToConstant(100),
            row->widthAnchor().constraintEqualToConstant(200), // set aside
        });
        column->addArrangedSubview(row);
    }
    return column;
}

void BM_TeardownWithSetAsideConstraints(benchmark::State& state) {
    auto window = UIWindow::makeOnMainScreen();
    for (auto _ : state) {
        state.PauseTiming();
        auto built = column(*window, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        built->removeFromSuperview();
        built.reset();
        benchmark::DoNotOptimize(window.get());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TeardownWithSetAsideConstraints)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same screen built: each row added to the stack view takes constraints out (the spacing
// to the row before) and puts new ones in.
void BM_BuildWithSetAsideConstraints(benchmark::State& state) {
    auto window = UIWindow::makeOnMainScreen();
    for (auto _ : state) {
        auto built = column(*window, static_cast<int>(state.range(0)));
        state.PauseTiming();
        built->removeFromSuperview();
        built.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildWithSetAsideConstraints)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Each row laid out on its own as it is made (as the card and the alert box lay themselves out
// when built), while every row before it keeps one constraint set aside: each pass reads the
// whole shared system, so this one still grows with N².
void BM_LayOutEachRowAsMadeWithSetAside(benchmark::State& state) {
    auto window = UIWindow::makeOnMainScreen();
    for (auto _ : state) {
        auto built = column(*window, 0);
        for (int r = 0; r < state.range(0); ++r) {
            auto row = UIView::makeWithFrame({{0, 0}, {100, 4}});
            auto inner = UIView::makeWithFrame();
            inner->setTranslatesAutoresizingMaskIntoConstraints(false);
            row->addSubview(inner);
            NSLayoutConstraint::activateConstraints({
                inner->leadingAnchor().constraintEqualToAnchor(row->leadingAnchor()),
                inner->trailingAnchor().constraintEqualToAnchor(row->trailingAnchor()),
                inner->widthAnchor().constraintEqualToConstant(200), // set aside
            });
            row->layoutIfNeeded();
            built->addArrangedSubview(row);
        }
        state.PauseTiming();
        built->removeFromSuperview();
        built.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayOutEachRowAsMadeWithSetAside)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
