// Frame times of the layer-tree renderer on a phone screen: 390 × 844 points at scale 3
// (1170 × 2532 pixels). Warm runs reuse one renderer, as a window does frame after frame;
// cold runs empty its shadow cache before every frame.

#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/render/CARenderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace {

constexpr CGSize kScreen{390, 844};
constexpr CGFloat kScale = 3;

CALayerRef layerWith(CGRect frame, std::optional<CGColor> color = std::nullopt) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

// The design's card: white, corner radius 4, black shadow 0.2 at (0, 2) with radius 4.
CALayerRef card(CGRect frame) {
    auto layer = layerWith(frame, CGColor{1, 1, 1, 1});
    layer->setCornerRadius(4);
    layer->setShadowColor(CGColor{0, 0, 0, 1});
    layer->setShadowOpacity(0.2f);
    layer->setShadowOffset({0, 2});
    layer->setShadowRadius(4);
    return layer;
}

// `count` cards in a grid filling the screen below the status bar. `distinct` gives each card
// its own size, so no two share a shadow mask.
CALayerRef cardScreen(int count, bool distinct) {
    auto root = layerWith({{0, 0}, kScreen});
    int columns = static_cast<int>(std::ceil(std::sqrt(count / 2.0)));
    int rows = (count + columns - 1) / columns;
    double cellW = (kScreen.width - 16) / columns, cellH = (kScreen.height - 60) / rows;
    for (int i = 0; i < count; ++i) {
        double x = 8 + (i % columns) * cellW, y = 52 + (i / columns) * cellH;
        double shrink = distinct ? (i % 7) + (i / 7) * 0.5 : 0;
        root->addSublayer(card({{x + 6, y + 6}, {cellW - 12 - shrink, cellH - 12}}));
    }
    return root;
}

CGImageRef icon() {
    auto image = std::make_shared<CGImage>();
    image->width = image->height = 72; // 24 points at scale 3
    image->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, 72);
    image->pixels.assign(static_cast<std::size_t>(image->stride) * 72, 0);
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        image->pixels.data(), CAIRO_FORMAT_ARGB32, 72, 72, image->stride);
    cairo_t* cr = cairo_create(s);
    cairo_set_line_width(cr, 6);
    cairo_arc(cr, 36, 36, 27, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
    cairo_move_to(cr, 22, 37);
    cairo_line_to(cr, 32, 47);
    cairo_line_to(cr, 51, 26);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return image;
}

// A form-like page: a bar with a shadow, bordered fields, tinted icons, progress rings,
// chips, two cards, a button and a dimmed button.
CALayerRef mixedScreen() {
    auto root = layerWith({{0, 0}, kScreen}, CGColor{0.97, 0.97, 0.98, 1});
    auto bar = layerWith({{0, 0}, {390, 91}}, CGColor{1, 1, 1, 1});
    bar->setShadowOpacity(0.1f);
    bar->setShadowOffset({0, 1});
    bar->setShadowRadius(2);
    root->addSublayer(bar);
    CGImageRef image = icon();
    for (int i = 0; i < 6; ++i) {
        auto field = layerWith({{16, 110.0 + 56 * i}, {358, 44}}, CGColor{1, 1, 1, 1});
        field->setCornerRadius(8);
        field->setBorderWidth(1);
        field->setBorderColor(CGColor{0.8, 0.82, 0.84, 1});
        auto glyph = layerWith({{322, 10}, {24, 24}});
        glyph->setContents(image);
        glyph->setContentsScale(3);
        glyph->setContentsTint(CGColor{0.43, 0.45, 0.47, 1});
        field->addSublayer(glyph);
        root->addSublayer(field);
    }
    for (int i = 0; i < 3; ++i) {
        CGPath circle;
        circle.addArc({30, 30}, 26, -std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
        auto track = CAShapeLayer::layer();
        track->setFrame({{40.0 + 120 * i, 460}, {60, 60}});
        track->setPath(circle);
        track->setFillColor(std::nullopt);
        track->setStrokeColor(CGColor{0.9, 0.9, 0.92, 1});
        track->setLineWidth(6);
        auto ring = CAShapeLayer::layer();
        ring->setFrame({{0, 0}, {60, 60}});
        ring->setPath(circle);
        ring->setFillColor(std::nullopt);
        ring->setStrokeColor(CGColor{0.28, 0.66, 0, 1});
        ring->setLineWidth(6);
        ring->setLineCap(CAShapeLayerLineCap::round);
        ring->setStrokeEnd(0.3 + 0.2 * i);
        track->addSublayer(ring);
        root->addSublayer(track);
    }
    for (int i = 0; i < 4; ++i) {
        auto chip = layerWith({{16.0 + 92 * i, 540}, {84, 32}}, CGColor{1, 1, 1, 1});
        chip->setCornerRadius(16);
        chip->setBorderWidth(1);
        chip->setBorderColor(CGColor{0.28, 0.66, 0, 1});
        root->addSublayer(chip);
    }
    root->addSublayer(card({{16, 590}, {170, 120}}));
    root->addSublayer(card({{204, 590}, {170, 120}}));
    auto button = layerWith({{16, 730}, {358, 44}}, CGColor{0.28, 0.66, 0, 1});
    button->setCornerRadius(22);
    root->addSublayer(button);
    auto dimmed = layerWith({{16, 782}, {358, 44}}, CGColor{0.28, 0.66, 0, 1});
    dimmed->setCornerRadius(22);
    dimmed->setOpacity(0.5f);
    auto glyph = layerWith({{167, 10}, {24, 24}});
    glyph->setContents(image);
    glyph->setContentsScale(3);
    glyph->setContentsTint(CGColor{1, 1, 1, 1});
    dimmed->addSublayer(glyph);
    root->addSublayer(dimmed);
    return root;
}

void renderFrames(benchmark::State& state, const CALayer& root, bool cold) {
    auto renderer = CARenderer::renderer();
    renderer->setScale(kScale);
    CGImage frame;
    if (!renderer->render(root, kScreen, frame)) {
        state.SkipWithError("render failed");
        return;
    }
    std::uint64_t blursBefore = renderer->shadowBlurCount();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            renderer->purgeShadowCache();
            state.ResumeTiming();
        }
        renderer->render(root, kScreen, frame);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["blurs/frame"] =
        benchmark::Counter(static_cast<double>(renderer->shadowBlurCount() - blursBefore),
                           benchmark::Counter::kAvgIterations);
}

void BM_EmptyScreen(benchmark::State& state) {
    auto root = layerWith({{0, 0}, kScreen});
    renderFrames(state, *root, false);
}

void BM_Cards(benchmark::State& state) {
    auto root = cardScreen(static_cast<int>(state.range(0)), false);
    renderFrames(state, *root, false);
}

void BM_CardsColdCache(benchmark::State& state) {
    auto root = cardScreen(static_cast<int>(state.range(0)), false);
    renderFrames(state, *root, true);
}

void BM_DistinctCardsColdCache(benchmark::State& state) {
    auto root = cardScreen(static_cast<int>(state.range(0)), true);
    renderFrames(state, *root, true);
}

void BM_MixedScreen(benchmark::State& state) {
    auto root = mixedScreen();
    renderFrames(state, *root, false);
}

void BM_MixedScreenColdCache(benchmark::State& state) {
    auto root = mixedScreen();
    renderFrames(state, *root, true);
}

} // namespace

BENCHMARK(BM_EmptyScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cards)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardsColdCache)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctCardsColdCache)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedScreenColdCache)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
