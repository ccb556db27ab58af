#include "platform/desktop/UIDesktopWindow.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/drawing/UIBezierPath.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"
#include "support/FreshProcess.h"
#include "support/Snapshot.h"

#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <sstream>

using pelmora::test::matchesSnapshot;

namespace {

constexpr CGColor kWhite{1, 1, 1, 1};
constexpr CGColor kRed{1, 0, 0, 1};
constexpr CGColor kBlue{0, 0, 1, 1};
constexpr CGColor kBlack{0, 0, 0, 1};

CALayerRef box(CGRect frame, std::optional<CGColor> color = std::nullopt) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

CGImage render(const CALayer& layer, CGSize size, CGFloat scale = 1,
               std::optional<CGColor> background = kWhite) {
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    renderer->setBackgroundColor(background);
    CGImage image;
    CARenderResult result = renderer->render(layer, size, image);
    EXPECT_TRUE(result.ok()) << result.message;
    return image;
}

struct RGBA {
    int r, g, b, a;
};
RGBA at(const CGImage& image, int x, int y) {
    std::uint32_t p = CGImageGetPixel(image, x, y);
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF), int(p >> 24)};
}
::testing::AssertionResult near(RGBA actual, RGBA expected, int tolerance = 2) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance &&
        std::abs(actual.a - expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
           << ") expected (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
           << expected.a << ") within " << tolerance;
}
constexpr RGBA kWhitePixel{255, 255, 255, 255};
constexpr RGBA kRedPixel{255, 0, 0, 255};
constexpr RGBA kBluePixel{0, 0, 255, 255};
constexpr RGBA kBlackPixel{0, 0, 0, 255};

// A premultiplied ARGB32 image of `w` × `h` pixels painted by `paint`.
template <class Paint> CGImageRef makeImage(int w, int h, Paint paint) {
    auto image = std::make_shared<CGImage>();
    image->width = w;
    image->height = h;
    image->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    image->pixels.assign(static_cast<std::size_t>(image->stride) * h, 0);
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        image->pixels.data(), CAIRO_FORMAT_ARGB32, w, h, image->stride);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    return image;
}

// A view that draws its own content: a black square, partly outside its bounds.
class DrawingView : public UIView {
    NS_OBJECT(DrawingView, UIView)
protected:
    bool hasCustomDrawing() const override { return true; }
    void drawContent(CGContextRef cr, CGRect) override {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 10, 10, 40, 40);
        cairo_fill(cr);
    }
};

// A layer that reports an animation in flight: its presentation shows another colour.
class AnimatedLayer : public CALayer {
    NS_OBJECT(AnimatedLayer, CALayer)
public:
    CALayerRef presentationLayer() const override {
        auto copy = CALayer::layer();
        copy->setBounds(bounds());
        copy->setPosition(position());
        copy->setBackgroundColor(kBlue);
        return copy;
    }
};

} // namespace

NS_DEFINE_CLASS(DrawingView, nullptr)
NS_DEFINE_CLASS(AnimatedLayer, nullptr)

// --- Snapshots: one small fixture per drawing feature. ---

TEST(RenderSnapshot, RoundedCornersWithBorder) {
    auto root = box({{0, 0}, {120, 80}});
    auto card = box({{10, 10}, {100, 60}}, CGColor{0.85, 0.92, 1, 1});
    card->setCornerRadius(14);
    card->setBorderWidth(3);
    card->setBorderColor(CGColor{0.1, 0.3, 0.8, 1});
    // A sublayer under the border's corner: the border is drawn above it.
    card->addSublayer(box({{0, 0}, {30, 30}}, CGColor{1, 0.8, 0, 1}));
    root->addSublayer(card);
    EXPECT_TRUE(matchesSnapshot(*root, {120, 80}, "Render", "roundedCornersWithBorder"));

    CGImage image = render(*root, {120, 80}, 2);
    EXPECT_TRUE(near(at(image, 2 * 30, 2 * 11), {26, 77, 204, 255})); // border over the sublayer
    EXPECT_TRUE(near(at(image, 2 * 10 + 1, 2 * 10 + 1), {255, 204, 0, 255})); // square corner
}

TEST(RenderSnapshot, BlurredShadowWithAndWithoutPath) {
    auto root = box({{0, 0}, {200, 100}});
    auto plain = box({{20, 20}, {70, 50}}, kWhite);
    plain->setCornerRadius(8);
    plain->setShadowOpacity(0.5);
    plain->setShadowOffset({0, 4});
    plain->setShadowRadius(6);
    root->addSublayer(plain);
    // With a path: an oval under the card, the shape of the shadow whatever the layer's.
    auto pathed = box({{110, 20}, {70, 50}}, kWhite);
    pathed->setCornerRadius(8);
    pathed->setShadowOpacity(0.6);
    pathed->setShadowOffset({0, 0});
    pathed->setShadowRadius(4);
    pathed->setShadowPath(CGPath::ellipseInRect({{5, 40}, {60, 16}}));
    root->addSublayer(pathed);
    EXPECT_TRUE(matchesSnapshot(*root, {200, 100}, "Render", "shadows"));
}

TEST(RenderSnapshot, ShadowOfATransparentContainerFollowsItsContent) {
    auto root = box({{0, 0}, {120, 90}}, CGColor{0.93, 0.94, 0.96, 1});
    auto container = box({{20, 15}, {80, 60}});
    container->setShadowOpacity(0.35);
    container->setShadowOffset({0, 3});
    container->setShadowRadius(5);
    auto card = box({{0, 0}, {80, 60}}, kWhite);
    card->setCornerRadius(10);
    container->addSublayer(card);
    root->addSublayer(container);
    EXPECT_TRUE(matchesSnapshot(*root, {120, 90}, "Render", "contentShadow"));
}

TEST(RenderSnapshot, MaskWithTwoRoundedCorners) {
    auto root = box({{0, 0}, {120, 80}});
    auto layer = box({{10, 10}, {100, 60}}, CGColor{0.2, 0.7, 0.3, 1});
    layer->addSublayer(box({{0, 25}, {100, 10}}, kWhite)); // masked like the rest
    auto mask = box({{0, 0}, {100, 60}}, kBlack);
    mask->setCornerRadius(20);
    mask->setMaskedCorners(kCALayerMinXMinYCorner | kCALayerMaxXMinYCorner);
    layer->setMask(mask);
    root->addSublayer(layer);
    EXPECT_TRUE(matchesSnapshot(*root, {120, 80}, "Render", "maskTwoRoundedCorners"));

    CGImage image = render(*root, {120, 80});
    EXPECT_TRUE(near(at(image, 11, 11), kWhitePixel));        // rounded away
    EXPECT_TRUE(near(at(image, 11, 68), {51, 178, 77, 255})); // square corner kept
}

TEST(RenderSnapshot, ShapeLayerStrokeEndARoundCappedArc) {
    auto root = box({{0, 0}, {80, 80}});
    CGPath circle;
    circle.addArc({40, 40}, 28, -std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
    auto track = CAShapeLayer::layer();
    track->setFrame({{0, 0}, {80, 80}});
    track->setPath(circle);
    track->setFillColor(std::nullopt);
    track->setStrokeColor(CGColor{0.85, 0.86, 0.88, 1});
    track->setLineWidth(8);
    auto ring = CAShapeLayer::layer();
    ring->setFrame({{0, 0}, {80, 80}});
    ring->setPath(circle);
    ring->setFillColor(std::nullopt);
    ring->setStrokeColor(CGColor{0.28, 0.66, 0, 1});
    ring->setLineWidth(8);
    ring->setLineCap(CAShapeLayerLineCap::round);
    ring->setStrokeEnd(0.25);
    root->addSublayer(track);
    root->addSublayer(ring);
    EXPECT_TRUE(matchesSnapshot(*root, {80, 80}, "Render", "strokeEndQuarter"));

    CGImage image = render(*root, {80, 80});
    EXPECT_TRUE(near(at(image, 60, 20), {71, 168, 0, 255}, 6));    // on the first quarter
    EXPECT_TRUE(near(at(image, 20, 60), {217, 219, 224, 255}, 6)); // only the track there
}

TEST(RenderSnapshot, TemplateImageInATint) {
    // 24 × 24 pixels at contents scale 2: a 12-point disc with a hole (only alpha counts
    // when tinted).
    CGImageRef disc = makeImage(24, 24, [](cairo_t* cr) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_arc(cr, 12, 12, 11, 0, 2 * std::numbers::pi);
        cairo_arc(cr, 12, 12, 5, 0, 2 * std::numbers::pi);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_fill(cr);
    });
    auto root = box({{0, 0}, {64, 32}});
    auto plain = box({{4, 4}, {24, 24}});
    plain->setContents(disc);
    plain->setContentsScale(2);
    plain->setContentsGravity(CALayerContentsGravity::center);
    auto tinted = box({{36, 4}, {24, 24}});
    tinted->setContents(disc);
    tinted->setContentsScale(2);
    tinted->setContentsGravity(CALayerContentsGravity::center);
    tinted->setContentsTint(CGColor{0.87, 0.09, 0.09, 1});
    root->addSublayer(plain);
    root->addSublayer(tinted);
    EXPECT_TRUE(matchesSnapshot(*root, {64, 32}, "Render", "templateTint"));

    CGImage image = render(*root, {64, 32}, 2);
    EXPECT_TRUE(near(at(image, 2 * 48, 2 * 16 - 10), {222, 23, 23, 255}, 4)); // on the ring
    EXPECT_TRUE(near(at(image, 2 * 48, 2 * 16), kWhitePixel));                // in the hole
}

TEST(RenderSnapshot, OpacityAppliesToTheGroup) {
    auto root = box({{0, 0}, {100, 70}});
    auto parent = box({{10, 10}, {80, 50}});
    parent->setOpacity(0.5);
    parent->addSublayer(box({{0, 0}, {50, 50}}, kRed));
    parent->addSublayer(box({{30, 0}, {50, 50}}, kBlue));
    root->addSublayer(parent);
    EXPECT_TRUE(matchesSnapshot(*root, {100, 70}, "Render", "opacityGroup"));

    CGImage image = render(*root, {100, 70});
    // Where the children overlap only the blue one shows, at half strength: no red mixed in.
    EXPECT_TRUE(near(at(image, 50, 30), {127, 127, 255, 255}, 2));
    EXPECT_TRUE(near(at(image, 20, 30), {255, 127, 127, 255}, 2));
}

TEST(RenderSnapshot, MasksToBoundsClipsToTheRoundedShape) {
    auto root = box({{0, 0}, {100, 100}});
    auto clip = box({{10, 10}, {80, 80}}, CGColor{0.8, 0.8, 0.8, 1});
    clip->setCornerRadius(24);
    clip->setMasksToBounds(true);
    clip->addSublayer(box({{-20, 30}, {120, 70}}, kRed));
    root->addSublayer(clip);
    EXPECT_TRUE(matchesSnapshot(*root, {100, 100}, "Render", "masksToBoundsRounded"));

    CGImage image = render(*root, {100, 100});
    EXPECT_TRUE(near(at(image, 5, 60), kWhitePixel));  // outside the parent
    EXPECT_TRUE(near(at(image, 12, 88), kWhitePixel)); // cut by the rounded corner
    EXPECT_TRUE(near(at(image, 50, 60), kRedPixel));
}

TEST(RenderSnapshot, ContentsGravity) {
    // 40 × 20 pixels: left half orange, right half blue.
    CGImageRef wide = makeImage(40, 20, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0.6, 0);
        cairo_rectangle(cr, 0, 0, 20, 20);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0.4, 1);
        cairo_rectangle(cr, 20, 0, 20, 20);
        cairo_fill(cr);
    });
    auto root = box({{0, 0}, {150, 60}});
    CALayerContentsGravity gravities[] = {CALayerContentsGravity::resizeAspect,
                                          CALayerContentsGravity::resizeAspectFill,
                                          CALayerContentsGravity::bottomRight};
    for (int i = 0; i < 3; ++i) {
        auto layer = box({{5.0 + 50 * i, 10}, {40, 40}}, CGColor{0.85, 0.85, 0.85, 1});
        layer->setContents(wide);
        layer->setContentsGravity(gravities[i]);
        layer->setMasksToBounds(true);
        root->addSublayer(layer);
    }
    EXPECT_TRUE(matchesSnapshot(*root, {150, 60}, "Render", "contentsGravity"));

    CGImage image = render(*root, {150, 60});
    EXPECT_TRUE(near(at(image, 25, 15), {217, 217, 217, 255})); // aspect fit: bar above
    EXPECT_TRUE(near(at(image, 15, 30), {255, 153, 0, 255}));
    EXPECT_TRUE(near(at(image, 35, 30), {0, 102, 255, 255}));
    EXPECT_TRUE(near(at(image, 60, 15), {255, 153, 0, 255}));  // aspect fill: no bar
    EXPECT_TRUE(near(at(image, 105, 45), {255, 153, 0, 255})); // bottom right, natural size
    EXPECT_TRUE(near(at(image, 125, 45), {0, 102, 255, 255}));
    EXPECT_TRUE(near(at(image, 125, 25), {217, 217, 217, 255}));
}

// --- Pixels. ---

TEST(Render, FillsWholePixelsAtEveryScale) {
    for (CGFloat scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        auto red = box({{0, 0}, {10, 10}}, kRed);
        CGImage image = render(*red, {10, 10}, scale);
        ASSERT_EQ(image.width, 10 * scale);
        ASSERT_EQ(image.height, 10 * scale);
        int wrong = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                wrong += CGImageGetPixel(image, x, y) != 0xFFFF0000u;
        EXPECT_EQ(wrong, 0);

        auto root = box({{0, 0}, {20, 20}});
        root->addSublayer(box({{5, 5}, {10, 10}}, kRed));
        image = render(*root, {20, 20}, scale);
        int s = static_cast<int>(scale);
        EXPECT_EQ(CGImageGetPixel(image, 5 * s, 5 * s), 0xFFFF0000u);
        EXPECT_EQ(CGImageGetPixel(image, 15 * s - 1, 15 * s - 1), 0xFFFF0000u);
        EXPECT_EQ(CGImageGetPixel(image, 5 * s - 1, 5 * s), 0xFFFFFFFFu);
        EXPECT_EQ(CGImageGetPixel(image, 15 * s, 10 * s), 0xFFFFFFFFu);
    }
}

TEST(Render, SkipsHiddenAndFullyTransparentSubtrees) {
    auto root = box({{0, 0}, {30, 10}});
    auto hidden = box({{0, 0}, {10, 10}}, kRed);
    hidden->addSublayer(box({{0, 0}, {10, 10}}, kBlue));
    hidden->setHidden(true);
    auto clear = box({{10, 0}, {10, 10}}, kRed);
    clear->addSublayer(box({{0, 0}, {10, 10}}, kBlue));
    clear->setOpacity(0);
    auto shown = box({{20, 0}, {10, 10}}, kRed);
    root->addSublayer(hidden);
    root->addSublayer(clear);
    root->addSublayer(shown);
    CGImage image = render(*root, {30, 10});
    EXPECT_TRUE(near(at(image, 5, 5), kWhitePixel));
    EXPECT_TRUE(near(at(image, 15, 5), kWhitePixel));
    EXPECT_TRUE(near(at(image, 25, 5), kRedPixel));
}

TEST(Render, PlacesSublayersByBoundsOriginTransformAndZPosition) {
    // Scrolling: the parent's bounds origin moves its content up by 20.
    auto scroller = box({{0, 0}, {20, 40}});
    scroller->setBounds({{0, 20}, {20, 40}});
    scroller->addSublayer(box({{0, 20}, {20, 10}}, kRed));
    CGImage image = render(*scroller, {20, 40});
    EXPECT_TRUE(near(at(image, 10, 5), kRedPixel));
    EXPECT_TRUE(near(at(image, 10, 25), kWhitePixel));

    // A later sibling with a lower zPosition is drawn below.
    auto root = box({{0, 0}, {40, 40}});
    auto front = box({{0, 0}, {30, 30}}, kRed);
    front->setZPosition(1);
    root->addSublayer(front);
    root->addSublayer(box({{10, 10}, {30, 30}}, kBlue));
    image = render(*root, {40, 40});
    EXPECT_TRUE(near(at(image, 20, 20), kRedPixel));
    EXPECT_TRUE(near(at(image, 35, 35), kBluePixel));

    // Rotated a quarter turn about its centre, a 40 × 10 bar stands upright.
    auto turned = box({{0, 15}, {40, 10}}, kRed);
    turned->setAffineTransform(CGAffineTransformMakeRotation(std::numbers::pi / 2));
    auto frame = box({{0, 0}, {40, 40}});
    frame->addSublayer(turned);
    image = render(*frame, {40, 40});
    EXPECT_TRUE(near(at(image, 20, 5), kRedPixel));
    EXPECT_TRUE(near(at(image, 5, 20), kWhitePixel));
}

TEST(Render, CustomDrawingComesAfterTheBackgroundAndBeforeSubviews) {
    auto view = UIView::makeWithFrame<DrawingView>({{0, 0}, {40, 40}});
    view->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
    auto cover = UIView::makeWithFrame({{20, 20}, {20, 20}});
    cover->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
    view->addSubview(cover);
    auto root = UIView::makeWithFrame({{0, 0}, {60, 60}});
    root->addSubview(view);
    CGImage image = render(root->layer(), {60, 60});
    EXPECT_TRUE(near(at(image, 5, 5), kRedPixel));     // background
    EXPECT_TRUE(near(at(image, 15, 15), kBlackPixel)); // drawn content
    EXPECT_TRUE(near(at(image, 30, 30), kBluePixel));  // subview above it
    EXPECT_TRUE(near(at(image, 45, 20), kWhitePixel)); // drawing stops at the bounds
}

TEST(Render, ShadowBlurHasTheRadiusAsStandardDeviation) {
    // A wide black shadow cast 40 points below its layer: across its lower edge it fades as
    // a Gaussian of sigma = radius, 50 % at the edge, 16 % one sigma out, 2.3 % two out.
    auto root = box({{0, 0}, {200, 120}});
    auto layer = box({{0, 10}, {200, 30}}, kWhite);
    layer->setShadowOpacity(1);
    layer->setShadowRadius(4);
    layer->setShadowOffset({0, 40});
    layer->setShadowColor(kBlack);
    root->addSublayer(layer);
    CGImage image = render(*root, {200, 120});
    auto grey = [](double coverage) {
        int v = static_cast<int>(std::lround(255 * (1 - coverage)));
        return RGBA{v, v, v, 255};
    };
    EXPECT_TRUE(near(at(image, 100, 65), kBlackPixel, 4)); // deep inside
    // Pixel row y covers [y, y+1): its centre lies 0.5 past the row's top.
    EXPECT_TRUE(near(at(image, 100, 80), grey(0.5 - 0.0497), 6)); // centre 0.5 past the edge
    EXPECT_TRUE(near(at(image, 100, 84), grey(0.1303), 6));       // 1.125 sigma
    EXPECT_TRUE(near(at(image, 100, 88), grey(0.0168), 6));       // 2.125 sigma
    EXPECT_TRUE(near(at(image, 100, 100), kWhitePixel, 1));
}

TEST(Render, ShadowMasksAreCachedAndSharedUntilTheirInputsChange) {
    auto root = box({{0, 0}, {300, 100}});
    std::vector<CALayerRef> cards;
    for (int i = 0; i < 3; ++i) {
        auto card = box({{10.0 + 90 * i, 20}, {80, 50}}, kWhite);
        card->setCornerRadius(4);
        card->setShadowOpacity(0.2);
        card->setShadowOffset({0, 2});
        card->setShadowRadius(4);
        root->addSublayer(card);
        cards.push_back(card);
    }
    auto renderer = CARenderer::renderer();
    renderer->setScale(2);
    CGImage first, again;
    ASSERT_TRUE(renderer->render(*root, first).ok());
    EXPECT_EQ(renderer->shadowBlurCount(), 1u); // three equal cards, one mask
    ASSERT_TRUE(renderer->render(*root, again).ok());
    EXPECT_EQ(renderer->shadowBlurCount(), 1u);
    EXPECT_EQ(renderer->shadowCacheHitCount(), 5u);
    EXPECT_EQ(first.pixels, again.pixels);

    cards[1]->setShadowRadius(6);
    ASSERT_TRUE(renderer->render(*root, again).ok());
    EXPECT_EQ(renderer->shadowBlurCount(), 2u);
    EXPECT_NE(first.pixels, again.pixels);

    // The cache holds no more than it is allowed.
    renderer->setShadowCacheLimits(64u << 20, 2);
    for (int i = 0; i < 3; ++i)
        cards[i]->setBounds({{0, 0}, {80.0 + i, 50}});
    ASSERT_TRUE(renderer->render(*root, again).ok());
    EXPECT_LE(renderer->shadowCacheEntries(), 2u);
    renderer->purgeShadowCache();
    EXPECT_EQ(renderer->shadowCacheEntries(), 0u);
    EXPECT_EQ(renderer->shadowCacheBytes(), 0u);
}

TEST(Render, LargeRoundedShadowsMatchTheFullBlur) {
    // Rounded rectangles take a shortcut (a short copy blurred and stretched, and only the band
    // around an opaque middle drawn); the same outline given as a shadow path is blurred whole.
    struct Case {
        CGFloat scale;
        CGColor background;
        unsigned corners;
    } cases[] = {
        {1, kWhite, kCALayerAllCorners},
        {3, kWhite, kCALayerAllCorners},
        {2, CGColor{1, 1, 1, 0.4}, kCALayerAllCorners}, // the middle shows through
        {2, kWhite, kCALayerMinXMinYCorner | kCALayerMaxXMaxYCorner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        auto make = [&](bool withPath) {
            auto root = box({{0, 0}, {260, 220}});
            auto card = box({{20.25, 30.5}, {210, 150}}, c.background);
            card->setCornerRadius(12);
            card->setMaskedCorners(c.corners);
            card->setShadowOpacity(0.6);
            card->setShadowOffset({3, 6});
            card->setShadowRadius(7);
            if (withPath) {
                card->setShadowPath(CGPathCreateRoundedRect(card->bounds(), 12, c.corners));
                // Without a path the shadow follows the layer's alpha; a path casts in full.
                card->setShadowOpacity(static_cast<float>(0.6 * c.background.alpha));
            }
            root->addSublayer(card);
            return root;
        };
        CGImage shortcut = render(*make(false), {260, 220}, c.scale);
        CGImage whole = render(*make(true), {260, 220}, c.scale);
        auto d = pelmora::test::compareImages(shortcut, whole, 2);
        EXPECT_EQ(d.differing, 0) << "largest difference " << d.largestDelta << " first at ("
                                  << d.firstX << ", " << d.firstY << ")";
    }
}

TEST(Render, ContentShadowIsBlurredAgainWhenTheContentChanges) {
    auto root = box({{0, 0}, {100, 100}});
    auto container = box({{10, 10}, {80, 80}});
    container->setShadowOpacity(0.5);
    auto child = box({{0, 0}, {40, 40}}, kWhite);
    container->addSublayer(child);
    root->addSublayer(container);
    auto renderer = CARenderer::renderer();
    CGImage image;
    ASSERT_TRUE(renderer->render(*root, image).ok());
    ASSERT_TRUE(renderer->render(*root, image).ok());
    EXPECT_EQ(renderer->shadowBlurCount(), 1u);
    container->setPosition({60, 60}); // moved as a whole (scrolled): the same mask
    ASSERT_TRUE(renderer->render(*root, image).ok());
    EXPECT_EQ(renderer->shadowBlurCount(), 1u);
    child->setPosition({50, 50});
    ASSERT_TRUE(renderer->render(*root, image).ok());
    EXPECT_EQ(renderer->shadowBlurCount(), 2u);
}

TEST(Render, StrokeTrimmingDashesAndFillRules) {
    auto line = [](double start, double end, std::vector<CGFloat> dashes = {}) {
        auto shape = CAShapeLayer::layer();
        shape->setFrame({{0, 0}, {100, 10}});
        CGPath path;
        path.moveTo({0, 5});
        path.lineTo({100, 5});
        shape->setPath(path);
        shape->setStrokeColor(kBlack);
        shape->setLineWidth(4);
        shape->setStrokeStart(start);
        shape->setStrokeEnd(end);
        shape->setLineDashPattern(std::move(dashes));
        return shape;
    };
    CGImage image = render(*line(0.2, 0.6), {100, 10});
    EXPECT_TRUE(near(at(image, 15, 5), kWhitePixel));
    EXPECT_TRUE(near(at(image, 25, 5), kBlackPixel));
    EXPECT_TRUE(near(at(image, 55, 5), kBlackPixel));
    EXPECT_TRUE(near(at(image, 65, 5), kWhitePixel));
    image = render(*line(0.5, 0.5), {100, 10});
    EXPECT_TRUE(near(at(image, 50, 5), kWhitePixel));
    image = render(*line(0, 1, {10, 10}), {100, 10});
    EXPECT_TRUE(near(at(image, 5, 5), kBlackPixel));
    EXPECT_TRUE(near(at(image, 15, 5), kWhitePixel));

    // A square inside a square, both drawn the same way round.
    for (auto [rule, holeFilled] : {std::pair{CAShapeLayerFillRule::nonZero, true},
                                    std::pair{CAShapeLayerFillRule::evenOdd, false}}) {
        auto shape = CAShapeLayer::layer();
        shape->setFrame({{0, 0}, {40, 40}});
        CGPath path = CGPath::rect({{0, 0}, {40, 40}});
        path.addRect({{10, 10}, {20, 20}});
        shape->setPath(path);
        shape->setFillRule(rule);
        image = render(*shape, {40, 40});
        EXPECT_TRUE(near(at(image, 5, 5), kBlackPixel));
        EXPECT_TRUE(near(at(image, 20, 20), holeFilled ? kBlackPixel : kWhitePixel));
    }
}

TEST(Render, UsesThePresentationLayerForTheLayersOwnLook) {
    auto layer = NSObject::make<AnimatedLayer>();
    layer->setFrame({{0, 0}, {20, 20}});
    layer->setBackgroundColor(kRed);
    layer->addSublayer(box({{10, 10}, {10, 10}}, kBlack)); // from the model
    CGImage image = render(*layer, {20, 20});
    EXPECT_TRUE(near(at(image, 5, 5), kBluePixel));
    EXPECT_TRUE(near(at(image, 15, 15), kBlackPixel));
}

TEST(Render, RendersAWindowAtTheScreensScale) {
    auto window = UIWindow::makeOnMainScreen();
    auto bar = UIView::makeWithFrame({{0, 800}, {390, 44}});
    bar->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
    window->addSubview(bar);
    auto renderer = CARenderer::renderer();
    renderer->setScale(UIScreen::mainScreen()->scale());
    renderer->setBackgroundColor(std::nullopt);
    CGImage image;
    ASSERT_TRUE(renderer->render(*window, image).ok());
    EXPECT_EQ(image.width, 1170);
    EXPECT_EQ(image.height, 2532);
    EXPECT_TRUE(near(at(image, 600, 100), kWhitePixel)); // the window's own white
    EXPECT_TRUE(near(at(image, 600, 2500), kBluePixel));
}

TEST(Render, TransparentSurfaceKeepsAlpha) {
    auto root = box({{0, 0}, {20, 10}});
    auto half = box({{10, 0}, {10, 10}}, CGColor{1, 0, 0, 0.5});
    root->addSublayer(half);
    CGImage image = render(*root, {20, 10}, 1, std::nullopt);
    EXPECT_EQ(CGImageGetPixel(image, 5, 5), 0u);
    EXPECT_TRUE(near(at(image, 15, 5), {128, 0, 0, 128}, 1)); // premultiplied
}

TEST(Render, RefusesSurfacesItCannotMake) {
    auto layer = box({{0, 0}, {10, 10}}, kRed);
    struct Case {
        CGSize size;
        CGFloat scale;
        CARenderStatus status;
        const char* says;
    } cases[] = {
        {{20000, 10}, 1, CARenderStatus::surfaceTooLarge, "16384"},
        {{6000, 10}, 3, CARenderStatus::surfaceTooLarge, "18000"},
        {{0, 10}, 1, CARenderStatus::emptySurface, "no pixels"},
        {{NAN, 10}, 1, CARenderStatus::emptySurface, "no pixels"},
        {{INFINITY, 10}, 1, CARenderStatus::emptySurface, "no pixels"},
        {{10, 10}, 0, CARenderStatus::invalidScale, "scale 0"},
        {{10, 10}, NAN, CARenderStatus::invalidScale, "scale"},
        {{10, 10}, 100, CARenderStatus::invalidScale, "scale 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        auto renderer = CARenderer::renderer();
        renderer->setScale(c.scale);
        CGImage image;
        CARenderResult result = renderer->render(*layer, c.size, image);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
        EXPECT_EQ(image.width, 0);
    }
}

TEST(Render, SurvivesHostileTrees) {
    auto root = box({{0, 0}, {40, 40}});
    // Geometry and values no layer should have.
    auto nanTransform = box({{0, 0}, {10, 10}}, kBlue);
    nanTransform->setAffineTransform({NAN, 0, 0, 1, 0, 0});
    auto flat = box({{0, 0}, {10, 10}}, kBlue);
    flat->setAffineTransform(CGAffineTransformMakeScale(0, 1));
    auto tiny = box({{0, 0}, {10, 10}}, kBlue);
    tiny->setAffineTransform(CGAffineTransformMakeScale(1e-200, 1e-200));
    auto nanColour = box({{0, 0}, {10, 10}}, CGColor{NAN, NAN, NAN, NAN});
    nanColour->setBorderWidth(2);
    nanColour->setBorderColor(CGColor{INFINITY, -1, 2, NAN});
    auto badShape = CAShapeLayer::layer();
    CGPath nanPath;
    nanPath.moveTo({0, 0});
    nanPath.lineTo({NAN, 10});
    nanPath.curveTo({INFINITY, 0}, {1, 1}, {2, 2});
    badShape->setPath(nanPath);
    badShape->setStrokeColor(kBlack);
    badShape->setStrokeEnd(0.5);
    auto farShape = CAShapeLayer::layer();
    farShape->setPath(CGPath::rect({{-1e15, -1e15}, {2e15, 2e15}}));
    farShape->setStrokeColor(kBlack);
    farShape->setLineDashPattern({-1, NAN, 3});
    auto zeroDash = CAShapeLayer::layer();
    CGPath shortLine;
    shortLine.moveTo({0, 0});
    shortLine.lineTo({10, 0});
    zeroDash->setPath(shortLine);
    zeroDash->setStrokeColor(kBlack);
    zeroDash->setLineDashPattern({0, 0});
    auto badDash = CAShapeLayer::layer();
    badDash->setPath(shortLine);
    badDash->setStrokeColor(kBlack);
    badDash->setLineDashPattern({-1, NAN, 3});
    auto brokenImage = box({{0, 0}, {10, 10}});
    auto broken = std::make_shared<CGImage>();
    broken->width = 100;
    broken->height = 100;
    broken->stride = 400;
    broken->pixels.resize(10); // far too few
    brokenImage->setContents(broken);
    auto hugeShadow = box({{0, 0}, {10, 10}}, kWhite);
    hugeShadow->setShadowOpacity(1);
    hugeShadow->setShadowRadius(1e9);
    hugeShadow->setShadowOffset({1e12, -1e12});
    auto wideBlur = box({{0, 0}, {10, 10}}, kWhite);
    wideBlur->setShadowOpacity(1);
    wideBlur->setShadowRadius(1e9);
    auto masked = box({{0, 0}, {10, 10}}, kRed);
    auto maskOfMask = box({{0, 0}, {10, 10}}, kBlack);
    masked->setMask(maskOfMask);
    maskOfMask->setMask(masked); // masks masking each other
    for (const auto& layer :
         {nanTransform, flat, tiny, nanColour, CALayerRef(badShape), CALayerRef(farShape),
          CALayerRef(zeroDash), CALayerRef(badDash), brokenImage, hugeShadow, wideBlur, masked})
        root->addSublayer(layer);
    // A layer far larger than any surface still shows where it covers the surface.
    auto huge = box({{-1e12, 30}, {2e12, 1e12}}, kRed);
    huge->setCornerRadius(1e11);
    huge->setShadowOpacity(0.5);
    auto longCard = box({{-1e7, 0}, {2e7, 10}}, kWhite); // a shadow stretched over 6e7 px
    longCard->setShadowOpacity(0.5);
    root->addSublayer(longCard);
    root->addSublayer(huge);
    // A very deep chain is cut off instead of overflowing the stack.
    CALayerRef deep = box({{0, 0}, {1, 1}}, kBlack);
    root->addSublayer(deep);
    for (int i = 0; i < 1000; ++i) {
        auto next = box({{0, 0}, {1, 1}});
        deep->addSublayer(next);
        deep = next;
    }

    CGImage image = render(*root, {40, 40}, 2);
    ASSERT_EQ(image.width, 80);
    EXPECT_TRUE(near(at(image, 40, 70), kRedPixel));
    maskOfMask->setMask(nullptr); // lets the pair go
}

TEST(Render, WritesAndReadsPNG) {
    auto root = box({{0, 0}, {20, 10}});
    root->addSublayer(box({{10, 0}, {10, 10}}, CGColor{0, 0.5, 1, 0.5}));
    namespace fs = std::filesystem;
    fs::path dir = fs::path(PELMORA_TEST_OUTPUT_DIR) / "render";
    fs::create_directories(dir);
    std::string path = (dir / "roundtrip.png").string();
    auto renderer = CARenderer::renderer();
    renderer->setBackgroundColor(std::nullopt);
    ASSERT_TRUE(renderer->renderToPNG(*root, {20, 10}, path).ok());
    CGImage direct;
    ASSERT_TRUE(renderer->render(*root, {20, 10}, direct).ok());
    CGImage read;
    CGImagePNGResult readResult = CGImageReadPNG(path, read);
    ASSERT_TRUE(readResult) << readResult.message;
    EXPECT_TRUE(pelmora::test::compareImages(read, direct, 1).matches());

    // A file that cannot be written fails the render with the writer's words.
    CARenderResult failed =
        renderer->renderToPNG(*root, {20, 10}, (dir / "no-such-dir" / "x.png").string());
    EXPECT_EQ(failed.status, CARenderStatus::fileError);
    EXPECT_NE(failed.message.find("no-such-dir"), std::string::npos) << failed.message;
}

TEST(Snapshot, ComparesWithinTheTolerance) {
    CGImage a;
    a.width = 100;
    a.height = 20;
    a.stride = 400;
    a.pixels.assign(8000, 0xFF);
    CGImage b = a;
    b.pixels[0] = 0xFD; // 2/255 off: within
    EXPECT_TRUE(pelmora::test::compareImages(a, b).matches());
    b.pixels[4] = 0xF0; // one pixel in 2000 beyond: 0.05 %
    EXPECT_TRUE(pelmora::test::compareImages(a, b).matches());
    b.pixels[8] = 0xF0;
    b.pixels[12] = 0xF0; // three: 0.15 %
    auto d = pelmora::test::compareImages(a, b);
    EXPECT_FALSE(d.matches());
    EXPECT_EQ(d.differing, 3);
    EXPECT_EQ(d.firstX, 1);
    EXPECT_EQ(d.largestDelta, 15);
    b.width = 50;
    EXPECT_FALSE(pelmora::test::compareImages(a, b).matches());
}

TEST(Snapshot, ReportsMissingAndDifferentReferencesWithTheirFiles) {
    if (pelmora::test::recordingSnapshots()) GTEST_SKIP() << "checks comparing, not recording";
    namespace fs = std::filesystem;
    fs::path refs = fs::path(PELMORA_TEST_OUTPUT_DIR) / "snapshot-helper-references";
    fs::path out = fs::path(PELMORA_TEST_OUTPUT_DIR) / "snapshots" / "Helper";
    fs::remove_all(refs);
    fs::remove_all(out);
    pelmora::test::SnapshotOptions options;
    options.scale = 1;
    options.referenceRoot = refs.string();
    auto red = box({{0, 0}, {10, 10}}, kRed);

    auto missing = matchesSnapshot(*red, {10, 10}, "Helper", "square", options);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("no reference"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "square@1x.png"));

    fs::create_directories(refs / "Helper");
    std::string reference = (refs / "Helper" / "square@1x.png").string();
    ASSERT_TRUE(CGImageWritePNG(render(*box({{0, 0}, {10, 10}}, kBlue), {10, 10}), reference));
    auto different = matchesSnapshot(*red, {10, 10}, "Helper", "square", options);
    EXPECT_FALSE(different);
    std::string message = different.message();
    EXPECT_NE(message.find("100 of 100 pixels"), std::string::npos) << message;
    EXPECT_NE(message.find((out / "square@1x-diff.png").string()), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(out / "square@1x-diff.png"));

    ASSERT_TRUE(CGImageWritePNG(render(*red, {10, 10}), reference));
    EXPECT_TRUE(matchesSnapshot(*red, {10, 10}, "Helper", "square", options));
    EXPECT_FALSE(matchesSnapshot(*red, {10, 10}, "../escape", "square", options));
}

// ---- One scale: the main screen's ----

namespace {

// Puts the main screen back to the phone's defaults however the test ends.
struct MainScreenRestorer {
    ~MainScreenRestorer() { UIScreen::mainScreen()->reset(); }
};

TEST(RenderScale, ARendererWithoutAScaleFollowsTheMainScreen) {
    MainScreenRestorer restore;
    auto screen = UIScreen::mainScreen();
    screen->reset();
    auto layer = box({{0, 0}, {10, 20}}, kRed);
    auto renderer = CARenderer::renderer();
    auto sizeAt = [&](const char* when) {
        CGImage image;
        CARenderResult result = renderer->render(*layer, image);
        EXPECT_TRUE(result.ok()) << when << ": " << result.message;
        EXPECT_TRUE(near(at(image, image.width - 1, image.height - 1), kRedPixel)) << when;
        return std::pair{image.width, image.height};
    };
    EXPECT_EQ(renderer->scale(), 3);
    EXPECT_EQ(sizeAt("the phone's scale"), std::pair(30, 60));

    const struct {
        CGFloat set, screen; // what the screen is given, what it keeps
        int width;
    } cases[] = {
        {2, 2, 20},
        {1, 1, 10},
        {1.5, 1.5, 15},
        {0, 1, 10},
        {-2, 1, 10},
        {std::nan(""), 1, 10},
        {std::numeric_limits<double>::infinity(), 1, 10},
    };
    for (const auto& c : cases) {
        screen->setScale(c.set);
        EXPECT_EQ(screen->scale(), c.screen) << c.set;
        EXPECT_EQ(renderer->scale(), c.screen) << c.set; // the same renderer, a new frame
        EXPECT_EQ(sizeAt("a changed screen").first, c.width) << c.set;
    }

    // A screen scale beyond what a renderer draws is refused by the render, not clamped.
    screen->setScale(10);
    CGImage image;
    CARenderResult refused = renderer->render(*layer, image);
    EXPECT_EQ(refused.status, CARenderStatus::invalidScale);
    EXPECT_NE(refused.message.find("scale 10"), std::string::npos) << refused.message;

    // A scale of its own holds whatever the screen does.
    renderer->setScale(2);
    screen->setScale(3);
    EXPECT_EQ(renderer->scale(), 2);
    EXPECT_EQ(sizeAt("its own scale"), std::pair(20, 40));
    EXPECT_EQ(CARenderer::renderer()->scale(), 3);
}

TEST(RenderScaleDeathTest, ADesktopWindowWithoutAScaleOpensAtTheMainScreens) {
    // SDL's dummy display needs no screen; the window runs in a process of its own, since it
    // switches the clock to real time.
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(PELMORA_TEST_OUTPUT_DIR) / "desktop-window";
    fs::create_directories(dir);
    pelmora::test::expectInFreshProcess([dir] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::ostringstream failures;
        const struct {
            const char* what;
            CGFloat screen, option;
            int width; // 0: refused
        } cases[] = {
            {"the screen's 2", 2, 0, 40},
            {"the screen's 3", 3, 0, 60},
            {"its own 1 on a screen of 3", 3, 1, 20},
            {"the screen's 8, beyond a window's", 8, 0, 0},
        };
        int n = 0;
        for (const auto& c : cases) {
            UIScreen::mainScreen()->setScale(c.screen);
            auto window = UIView::makeWithFrame<UIWindow>({{0, 0}, {20, 10}});
            UIDesktopWindow desktop;
            UIDesktopWindow::Options options;
            options.hidden = true;
            options.maxFrames = 1;
            options.scale = c.option;
            options.screenshotPath = (dir / ("frame-" + std::to_string(n++) + ".png")).string();
            fs::remove(options.screenshotPath);
            std::string error;
            const bool opened = desktop.open(window, options, &error);
            if (c.width == 0) {
                if (opened || error.find("main screen") == std::string::npos)
                    failures << c.what << ": opened, or said " << error << "\n";
                continue;
            }
            if (!opened) {
                failures << c.what << ": " << error << "\n";
                continue;
            }
            desktop.run();
            CGImage frame;
            if (!CGImageReadPNG(options.screenshotPath, frame) || frame.width != c.width ||
                frame.height != c.width / 2)
                failures << c.what << ": a frame of " << frame.width << " × " << frame.height
                         << "\n";
        }
        return failures.str();
    });
}

} // namespace
