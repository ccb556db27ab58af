// How colours reach pixels (rounded to the nearest 8-bit level by every drawing path) and how
// a corner radius past half a side is drawn.
#include "platform/graphics/CGImagePNG.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/drawing/UIBezierPath.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Pixel {
    int r, g, b;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

CGImage render(const CALayer& layer, CGSize size, CGFloat scale = 1) {
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    renderer->setBackgroundColor(CGColor{1, 1, 1, 1});
    CGImage image;
    EXPECT_TRUE(renderer->render(layer, size, image).ok());
    return image;
}

Pixel at(const CGImage& image, int x, int y) {
    std::uint32_t p = CGImageGetPixel(image, x, y);
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

CALayerRef box(CGRect frame, std::optional<CGColor> color = std::nullopt) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

struct Case {
    const char* name;
    CGColor color;
    Pixel expected; // each component * 255, rounded
};
// Components whose 16-bit form lands in the byte above or below when the low byte is cut.
const Case kCases[] = {
    {"the switch track's literal grey", {0.8028156, 0.816656, 0.8393634, 1}, {205, 208, 214}},
    {"a palette grey given as n / 255",
     {205 / 255.0, 208 / 255.0, 214 / 255.0, 1},
     {205, 208, 214}},
    {"a quarter level above", {10.25 / 255, 100.3 / 255, 250.4 / 255, 1}, {10, 100, 250}},
    {"past the half level", {10.6 / 255, 100.5 / 255, 0.51 / 255, 1}, {11, 101, 1}},
    {"the ends", {0, 1, 254.7 / 255, 1}, {0, 255, 255}},
};

// A layer for each way a colour is drawn, each with a patch of whole pixels in that colour
// at a known point.
struct Drawn {
    const char* name;
    CALayerRef layer;
    int x, y;
};
std::vector<Drawn> drawnIn(CGColor c) {
    std::vector<Drawn> out;
    out.push_back({"background", box({{0, 0}, {40, 40}}, c), 20, 20});
    auto border = box({{0, 0}, {40, 40}});
    border->setBorderWidth(10);
    border->setBorderColor(c);
    out.push_back({"border", border, 4, 20});
    auto shape = CAShapeLayer::layer();
    shape->setFrame({{0, 0}, {40, 40}});
    shape->setPath(UIBezierPath::bezierPathWithRect({{5, 5}, {30, 30}})->CGPath());
    shape->setFillColor(c);
    out.push_back({"shape fill", shape, 20, 20});
    auto stroke = CAShapeLayer::layer();
    stroke->setFrame({{0, 0}, {40, 40}});
    stroke->setPath(UIBezierPath::bezierPathWithRect({{10, 10}, {20, 20}})->CGPath());
    stroke->setFillColor(std::nullopt);
    stroke->setStrokeColor(c);
    stroke->setLineWidth(8);
    out.push_back({"shape stroke", stroke, 10, 20});
    // A template image: only its alpha counts, the tint paints it.
    auto image = std::make_shared<CGImage>();
    image->width = image->height = 8;
    image->stride = 32;
    image->pixels.assign(32 * 8, 0xFF);
    auto tinted = box({{0, 0}, {40, 40}});
    tinted->setContents(image);
    tinted->setContentsTint(c);
    out.push_back({"template tint", tinted, 20, 20});
    return out;
}

} // namespace

TEST(RenderColour, EveryDrawingPathRoundsComponentsToTheNearestLevel) {
    for (const Case& k : kCases) {
        for (const Drawn& d : drawnIn(k.color)) {
            SCOPED_TRACE(std::string(k.name) + ", " + d.name);
            for (CGFloat scale : {1.0, 2.0}) {
                CGImage image = render(*d.layer, {40, 40}, scale);
                EXPECT_EQ(at(image, int(d.x * scale), int(d.y * scale)), k.expected);
            }
        }
    }
}

TEST(RenderColour, TextIsDrawnInTheRoundedColour) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        auto label = UIView::makeWithFrame<UILabel>(CGRect{{0, 0}, {120, 120}});
        label->setFont(UIFont::boldSystemFontOfSize(110));
        label->setText("I");
        label->setTextColor(UIColor::colorWithCGColor(k.color));
        CGImage image = render(label->layer(), {120, 120}, 2);
        // The stem's inside is covered whole: its pixels are the colour itself, and no pixel
        // shows the level a cut-off conversion gives.
        int exact = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                exact += at(image, x, y) == k.expected;
        EXPECT_GT(exact, 100);
    }
}

TEST(RenderColour, TranslucentColoursLandOnTheRoundedPremultipliedLevels) {
    // The palette grey over white: alpha to its level a, each component c to
    // round(c * a / 255), plus the white left showing, 255 - a.
    struct Translucent {
        double alpha;
        Pixel expected;
    } const cases[] = {{0.2, {245, 246, 247}}, {0.5, {230, 231, 234}}, {0.8, {215, 217, 222}}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.alpha);
        for (const Drawn& d : drawnIn(CGColor{205 / 255.0, 208 / 255.0, 214 / 255.0, t.alpha})) {
            SCOPED_TRACE(d.name);
            EXPECT_EQ(at(render(*d.layer, {40, 40}), d.x, d.y), t.expected);
        }
    }
}

// A radius past half a side is cut to half that side on that axis alone: the corners become
// quarters of an oval, and past both halves the layer is the oval that fits it.
TEST(RenderCorner, ARadiusPastHalfASideGivesOvalCorners) {
    constexpr CGColor kGreen{0, 0.6, 0, 1};
    constexpr Pixel kGreenPixel{0, 153, 0}, kWhitePixel{255, 255, 255};
    struct Shape {
        const char* name;
        CGFloat radius;
        int x, y;
        bool filled;
    };
    // A 40 × 100 layer.
    const Shape shapes[] = {
        // Half the width: a capsule, its long sides straight from y = 20 to 80.
        {"capsule, on the straight side", 20, 1, 25, true},
        {"capsule, in the end's arc", 20, 20, 1, true},
        // Past half the height too: the 40 × 100 oval. At y = 25 its edge is 2.7 in.
        {"oval, beside where the capsule is straight", 1000, 1, 25, false},
        {"oval, on its long axis", 1000, 1, 50, true},
        {"oval, at its top", 1000, 20, 1, true},
        {"oval, outside its top corner", 1000, 6, 6, false},
        // Past half the width only: corners of 20 across and 30 down.
        {"30, inside the capsule's corner but outside the oval one", 30, 4, 8, false},
        {"30, below the corner", 30, 1, 31, true},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        auto root = box({{0, 0}, {40, 100}});
        auto layer = box({{0, 0}, {40, 100}}, kGreen);
        layer->setCornerRadius(s.radius);
        root->addSublayer(layer);
        CGImage image = render(*root, {40, 100});
        EXPECT_EQ(at(image, s.x, s.y), s.filled ? kGreenPixel : kWhitePixel);

        // A sublayer clipped to the layer's bounds is cut along the same outline.
        auto clipping = box({{0, 0}, {40, 100}});
        clipping->setCornerRadius(s.radius);
        clipping->setMasksToBounds(true);
        clipping->addSublayer(box({{0, 0}, {40, 100}}, kGreen));
        auto root2 = box({{0, 0}, {40, 100}});
        root2->addSublayer(clipping);
        EXPECT_EQ(at(render(*root2, {40, 100}), s.x, s.y), s.filled ? kGreenPixel : kWhitePixel);
    }
}

TEST(RenderCorner, ABorderFollowsTheOvalOutline) {
    // A 2-point ring along a 40 × 100 oval: on the long axis it is at the edge, and the
    // middle of the layer stays clear.
    auto root = box({{0, 0}, {40, 100}});
    auto layer = box({{0, 0}, {40, 100}});
    layer->setCornerRadius(1000);
    layer->setBorderWidth(4);
    layer->setBorderColor(CGColor{0, 0, 0, 1});
    root->addSublayer(layer);
    CGImage image = render(*root, {40, 100});
    EXPECT_EQ(at(image, 1, 50), (Pixel{0, 0, 0}));
    EXPECT_EQ(at(image, 1, 25), (Pixel{255, 255, 255})); // outside the oval
    EXPECT_EQ(at(image, 4, 25), (Pixel{0, 0, 0}));       // on the ring there
    EXPECT_EQ(at(image, 20, 50), (Pixel{255, 255, 255}));
}
