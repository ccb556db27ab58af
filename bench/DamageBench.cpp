// Redrawing only what changed against drawing the whole page, at 3x (1170 x 2532 pixels): a
// button pressed and released on the buttons page, and the switch's slide frame by frame on
// the switch page. The counters give the pixels redrawn per frame and their share of the page.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/view/UIScreen.h"

#include <benchmark/benchmark.h>

namespace {

template <class T> T* findFirst(UIView& view) {
    if (auto* match = dynamic_cast<T*>(&view)) return match;
    for (auto& subview : view.subviews())
        if (T* found = findFirst<T>(*subview)) return found;
    return nullptr;
}

std::shared_ptr<UIWindow> pageWindow(const std::string& id) {
    for (const auto& page : gallery::allPages())
        if (page.id == id) {
            auto window = gallery::buildWindow(page);
            NSRunLoop::mainRunLoop()->runUntilIdle(); // the switch page stops mid-slide
            window->layoutIfNeeded();
            return window;
        }
    return nullptr;
}

struct Page {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<CARenderer> renderer = CARenderer::renderer();
    CGImage frame;

    explicit Page(const std::string& id)
        : window(pageWindow(id)) {
        renderer->setScale(3);
        renderer->render(*window, frame); // warms the shadow cache, as a window's second frame
    }

    // Draws the next frame in full or from its damage; returns the pixels drawn.
    double draw(bool damage) {
        window->layoutIfNeeded();
        if (!damage) {
            renderer->render(*window, frame);
            return double(frame.width) * frame.height;
        }
        return renderer->renderDamage(*window, frame).drawnPixels();
    }
};

void report(benchmark::State& state, const Page& page, double pixels) {
    double frames = double(state.iterations());
    state.counters["px/frame"] = pixels / frames;
    state.counters["share"] = pixels / frames / (double(page.frame.width) * page.frame.height);
}

void BM_ButtonPressed(benchmark::State& state, bool damage) {
    Page page("buttons");
    auto* button = findFirst<PelmoraButton>(*page.window);
    double pixels = 0;
    for (auto _ : state) {
        button->setHighlighted(!button->isHighlighted());
        pixels += page.draw(damage);
    }
    report(state, page, pixels);
}

void BM_SwitchSlide(benchmark::State& state, bool damage) {
    Page page("switch");
    auto* toggle = findFirst<PelmoraSwitch>(*page.window);
    auto loop = NSRunLoop::mainRunLoop();
    double pixels = 0;
    for (auto _ : state) {
        if (!page.window->layer().hasAnimationsInTree()) {
            // A new slide every twelve frames; its layout pass is not what is measured.
            state.PauseTiming();
            toggle->setIsOn(!toggle->isOn());
            page.window->layoutIfNeeded();
            state.ResumeTiming();
        }
        loop->advanceBy(1.0 / 60);
        pixels += page.draw(damage);
    }
    report(state, page, pixels);
}

} // namespace

int main(int argc, char** argv) {
    PelmoraFonts::registerPelmoraFont();
    UIScreen::mainScreen()->setScale(3);
    for (bool damage : {false, true}) {
        const char* how = damage ? "damage" : "full";
        benchmark::RegisterBenchmark((std::string("buttons/pressed/") + how).c_str(),
                                     BM_ButtonPressed, damage)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("switch/slide/") + how).c_str(), BM_SwitchSlide,
                                     damage)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
