// Damage: what each change of a layer tree marks, how the renderer redraws only that, and how
// the desktop window draws nothing while nothing changes.
#include "platform/desktop/UIDesktopWindow.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/render/CARenderer.h"
#include "platform/render/ShadowBlur.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"
#include "support/EventDriver.h"
#include "support/FreshProcess.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace {

constexpr CGColor kRed{1, 0, 0, 1};
constexpr CGColor kBlue{0, 0, 1, 1};
constexpr CGColor kBlack{0, 0, 0, 1};

// Without a colour the layer keeps no background and paints nothing itself, which the tests use
// for transparent containers. The frame is set while the transform is still the identity and the
// anchor the centre, so box({{20, 30}, {40, 50}}) has its position at (40, 55).
CALayerRef box(CGRect frame, std::optional<CGColor> color = std::nullopt) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(color);
    return layer;
}

std::string describe(const std::vector<CGRect>& rects) {
    std::ostringstream out;
    for (const CGRect& r : rects)
        out << ' ' << r;
    return rects.empty() ? " (none)" : out.str();
}

// Damage comes out of position, anchor and transform arithmetic, so edges are compared within 1e-9
// of a point instead of for equality.
bool sameRect(CGRect a, CGRect b) {
    auto close = [](double x, double y) { return std::fabs(x - y) < 1e-9; };
    return close(a.origin.x, b.origin.x) && close(a.origin.y, b.origin.y) &&
           close(a.size.width, b.size.width) && close(a.size.height, b.size.height);
}

// The damage is the expected rectangles, in any order.
::testing::AssertionResult damagedExactly(const CALayer& top, std::vector<CGRect> expected) {
    // A copy, because matched rectangles are erased from it below. Equal counts plus a distinct
    // match for each expected rectangle make the two lists equal whatever their order.
    std::vector<CGRect> actual = top.damagedRects();
    bool same = actual.size() == expected.size();
    for (const CGRect& e : expected) {
        auto it = std::find_if(actual.begin(), actual.end(),
                               [&](const CGRect& a) { return sameRect(a, e); });
        if (it == actual.end()) {
            same = false;
            break;
        }
        // Using up the match keeps duplicates honest: two equal expected rectangles need two
        // actual ones, not the same one found twice.
        actual.erase(it);
    }
    if (same) return ::testing::AssertionSuccess();
    // The damage is read from the layer again because the local copy has lost the rectangles that
    // matched.
    return ::testing::AssertionFailure()
           << "damaged" << describe(top.damagedRects()) << ", expected" << describe(expected);
}

// A delegate that draws a filled ellipse in the layer's bounds, in a colour it is told.
class EllipseDrawing : public CALayerDelegate {
public:
    void layoutSublayersOfLayer(CALayer&) override {}
    void drawLayerInContext(CALayer& layer, CGContextRef cr) override {
        CGRect b = layer.bounds();
        cairo_save(cr);
        cairo_translate(cr, CGRectGetMidX(b), CGRectGetMidY(b));
        // The unit circle becomes an ellipse 3 points wider than the bounds on the left and right:
        // for a layer 40 wide the horizontal radius is 23, not 20. Vertically it just touches the
        // edges.
        cairo_scale(cr, b.size.width / 2 + 3, b.size.height / 2); // sticks out: clipped
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The transform is undone before filling, but the path survives: cairo keeps the path
        // outside the saved state and stores it already transformed.
        cairo_restore(cr);
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        cairo_fill(cr);
    }
    bool hasCustomDrawing(const CALayer&) const override { return true; }
    void layerWillChangeValue(CALayer&, std::string_view) override {}
    // The layer cannot see this change, so whoever sets it must also call setNeedsDisplay on the
    // layer, as the random test does.
    CGColor color = kBlue;
};

// A frame kept up to date from damage, compared with a full render by a second renderer.
class DamagedFrame {
public:
    // The first full render fills frame_ and gives damage_ a last frame to build on, so the first
    // update() can already be a partial redraw. The tree is held by reference and must outlive
    // this object. Both renderers get the same scale and background, without which their pixels
    // could not be compared.
    DamagedFrame(const CALayer& top, CGFloat scale,
                 std::optional<CGColor> background = CGColor{1, 1, 1, 1})
        : top_(top) {
        for (auto& renderer : {damage_, full_}) {
            renderer->setScale(scale);
            renderer->setBackgroundColor(background);
        }
        EXPECT_TRUE(damage_->render(top, frame_));
    }

    ::testing::AssertionResult update(const std::string& what,
                                      CADamageRenderResult* out = nullptr) {
        // This has to come before the full render below. Rendering takes the tree's damage, so if
        // full_ went first, damage_ would find its frame out of date and draw everything. The
        // result is handed out before the checks, so a caller can look at it after a failure too.
        CADamageRenderResult result = damage_->renderDamage(top_, frame_);
        if (out) *out = result;
        if (!result) return ::testing::AssertionFailure() << what << ": " << result.message;
        // A frame drawn in full would match the reference whatever the damage said, so it counts
        // as a failure instead of passing and proving nothing.
        if (result.full) return ::testing::AssertionFailure() << what << ": drawn in full";
        CGImage expected;
        full_->render(top_, expected);
        int differing = 0, redrawn = 0, firstX = 0, firstY = 0;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) {
                if (CGImageGetPixel(frame_, x, y) == CGImageGetPixel(expected, x, y)) continue;
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
                // Both the rectangles and the loop are in pixels, so the pixel's centre is tested:
                // pixel (18, 18) is looked up as (18.5, 18.5), which cannot fall on an edge at a
                // whole coordinate.
                for (const CGRect& r : result.drawnRects)
                    if (CGRectContainsPoint(r, {x + 0.5, y + 0.5})) ++redrawn;
            }
        if (differing == 0) return ::testing::AssertionSuccess();
        // Differences outside what was redrawn are damage missed; inside, drawing that does not
        // match a full frame.
        return ::testing::AssertionFailure()
               << what << ": " << differing << " pixels differ from a full render (" << redrawn
               << " of them redrawn), the first at (" << firstX << ", " << firstY << "); redrawn"
               << describe(result.drawnRects);
    }

private:
    const CALayer& top_;
    // Two renderers are needed because a renderer remembers the last frame it drew. Rendering the
    // reference with damage_ into another image would make its next renderDamage start over.
    std::shared_ptr<CARenderer> damage_ = CARenderer::renderer();
    std::shared_ptr<CARenderer> full_ = CARenderer::renderer();
    CGImage frame_;
};

class Damage : public pelmora::test::WindowTest {};

} // namespace

TEST_F(Damage, EachChangeDamagesWhatItTouches) {
    const CGRect frame{{20, 30}, {40, 50}};
    auto tinted = std::make_shared<const CGImage>(CGImage{4, 4, 16, std::vector<uint8_t>(64, 255)});
    // One change made to a fresh tree, and the rectangles it must leave. The expected rectangles
    // are in the top layer's coordinates, not the changed layer's.
    struct Case {
        const char* what;
        std::function<void(CALayer& layer, CALayer& top)> change;
        std::vector<CGRect> expected;
    };
    const Case cases[] = {
        {"background", [](CALayer& l, CALayer&) { l.setBackgroundColor(kBlue); }, {frame}},
        {"the same background", [](CALayer& l, CALayer&) { l.setBackgroundColor(kRed); }, {}},
        {"moved: where it was and where it is",
         [](CALayer& l, CALayer&) {
             // The layer goes from x 20 to x 120. The two places are 60 points apart and must stay
             // two rectangles; their union would also redraw the gap.
             l.setPosition({l.position().x + 100, l.position().y});
         },
         {frame, CGRectOffset(frame, 100, 0)}},
        {"grown from its centre",
         [](CALayer& l, CALayer&) {
             // The position stays at (40, 55), so the extra 20 points of width split evenly and
             // the frame becomes (10, 30, 60, 50). That contains the old frame, so one rectangle
             // is enough.
             l.setBounds({{0, 0}, {60, 50}});
         },
         {CGRectInset(frame, -10, 0)}},
        {"scaled twice about its centre",
         [](CALayer& l, CALayer&) { l.setAffineTransform(CGAffineTransformMakeScale(2, 2)); },
         {CGRectInset(frame, -20, -25)}},
        {"hidden", [](CALayer& l, CALayer&) { l.setHidden(true); }, {frame}},
        {"half transparent", [](CALayer& l, CALayer&) { l.setOpacity(float(0.5)); }, {frame}},
        {"fully transparent, then shown again",
         [](CALayer& l, CALayer& top) {
             l.setOpacity(0);
             // Drops the damage from disappearing, so what remains comes from the layer's return
             // alone.
             top.clearDamage();
             l.setOpacity(1);
         },
         {frame}},
        {"nothing under a hidden layer",
         [](CALayer& l, CALayer& top) {
             l.setHidden(true);
             // Hiding the layer damaged its frame; clearing that leaves the two changes below,
             // which nobody can see and which must add nothing.
             top.clearDamage();
             l.setBackgroundColor(kBlue);
             l.setPosition({0, 0});
         },
         {}},
        {"rounded", [](CALayer& l, CALayer&) { l.setCornerRadius(8); }, {frame}},
        {"a border", [](CALayer& l, CALayer&) { l.setBorderWidth(2); }, {frame}},
        {"clipping", [](CALayer& l, CALayer&) { l.setMasksToBounds(true); }, {frame}},
        {"a shadow, with the reach of its blur",
         [](CALayer& l, CALayer&) {
             // The shadow's box is the frame moved to (20, 27) and grown by the blur's reach on
             // each side. It overlaps the layer, so the expected damage is the union of the two.
             l.setShadowOpacity(float(0.5)); // offset (0, -3), radius 3
         },
         {CGRectUnion(frame, CGRectInset(CGRectOffset(frame, 0, -3),
                                         -pelmora::detail::shadowDamageReach(3),
                                         -pelmora::detail::shadowDamageReach(3)))}},
        {"image contents larger than the bounds",
         [&](CALayer& l, CALayer&) {
             l.setContents(tinted);
             // 4 pixels at 0.05 pixels a point make 80 points. Centred on (40, 55) they start at
             // (0, 15), outside the layer's frame, so damaging the frame alone would miss the
             // overhang.
             l.setContentsScale(0.05); // 80 × 80 points, centred
             l.setContentsGravity(CALayerContentsGravity::center);
         },
         {{{0, 15}, {80, 80}}}},
        {"its own drawing asked for", [](CALayer& l, CALayer&) { l.setNeedsDisplay(); }, {frame}},
        {"part of its drawing",
         [](CALayer& l, CALayer&) {
             // The rectangle is in the layer's coordinates: (5, 5) lands on (25, 35) in the top.
             // It asks for 100 points of height, but the layer ends at y 80, so 45 remain.
             l.setNeedsDisplayInRect({{5, 5}, {10, 100}});
         },
         {{{25, 35}, {10, 45}}}},
        {"a sublayer added, at its place",
         [](CALayer& l, CALayer&) {
             // The new layer hangs out to the left of its parent, which does not clip: x is 20 -
             // 10 = 10. The damage is the sublayer's place and not the parent's frame.
             l.addSublayer(box({{-10, 0}, {5, 5}}, kBlack));
         },
         {{{10, 30}, {5, 5}}}},
        {"removed", [](CALayer& l, CALayer&) { l.removeFromSuperlayer(); }, {frame}},
        {"sent to the back",
         [](CALayer& l, CALayer& top) { top.insertSublayerAtIndex(l.self<CALayer>(), 0); },
         {frame}},
        {"where it already is",
         [](CALayer& l, CALayer& top) { top.addSublayer(l.self<CALayer>()); },
         {}},
        {"moved among its siblings by z", [](CALayer& l, CALayer&) { l.setZPosition(2); }, {frame}},
        {"a mask",
         [](CALayer& l, CALayer&) {
             l.setMask(box({{0, 0}, {10, 10}}, kBlack));
         },
         {frame}},
    };
    // A fresh tree for each case keeps one change's state and damage from leaking into the next.
    for (const Case& c : cases) {
        auto top = box({{0, 0}, {200, 200}}, CGColor{1, 1, 1, 1});
        auto layer = box(frame, kRed);
        // Without a sibling, sending the layer to the back would change no order and there would
        // be nothing to damage.
        top->addSublayer(box({{150, 150}, {10, 10}}, kBlue)); // a sibling below it
        top->addSublayer(layer);
        // Building the tree damages it as well; clearing here leaves just the change under test.
        top->clearDamage();
        c.change(*layer, *top);
        EXPECT_TRUE(damagedExactly(*top, c.expected)) << c.what;
        EXPECT_TRUE(layer->damagedRects().empty()) << c.what << ": kept at the top only";
    }
}

TEST_F(Damage, ChangesInsideTransformsShapesAndShadowsReachTheTop) {
    const double reach = pelmora::detail::shadowDamageReach(4);
    // Inside a layer scaled twice about its origin and moved by (10, 10).
    {
        auto top = box({{0, 0}, {300, 300}});
        auto scaled = box({{10, 10}, {100, 100}});
        // Changing the anchor alone would put the layer's top left corner at its old position (60,
        // 60). Setting the position to (10, 10) afterwards brings the frame back, and the scale
        // then works from that corner.
        scaled->setAnchorPoint({0, 0});
        scaled->setPosition({10, 10});
        scaled->setAffineTransform(CGAffineTransformMakeScale(2, 2));
        auto inner = box({{5, 5}, {10, 20}}, kRed);
        scaled->addSublayer(inner);
        top->addSublayer(scaled);
        top->clearDamage();
        inner->setBackgroundColor(kBlue);
        // The inner frame (5, 5, 10, 20) doubles to (10, 10, 20, 40) and moves by (10, 10) to (20,
        // 20, 20, 40).
        EXPECT_TRUE(damagedExactly(*top, {{{20, 20}, {20, 40}}}));
    }
    // A stroke reaches half its width out, a mitred corner up to five widths.
    {
        auto top = box({{0, 0}, {300, 300}});
        auto shape = CAShapeLayer::layer();
        shape->setFrame({{100, 100}, {20, 20}});
        shape->setPath(CGPath::rect({{0, 0}, {20, 20}}));
        shape->setStrokeColor(kBlack);
        shape->setLineWidth(2);
        top->addSublayer(shape);
        top->clearDamage();
        // Half of the outline disappears, but the stroke's whole extent is expected: 11 points on
        // every side of the shape, so 100 - 11 = 89 and 20 + 22 = 42.
        shape->setStrokeEnd(0.5);
        EXPECT_TRUE(damagedExactly(*top, {{{89, 89}, {42, 42}}})); // 5 × 2 + 1 out
        top->clearDamage();
        shape->setStrokeEnd(0.5);
        EXPECT_TRUE(damagedExactly(*top, {})) << "the same value";
    }
    // A transparent container's shadow takes the shape of its content, so a change inside it
    // also damages where the shadow falls; under a background the shadow keeps its shape.
    {
        auto top = box({{0, 0}, {300, 300}});
        auto card = box({{50, 50}, {100, 100}});
        card->setShadowOpacity(float(0.3));
        card->setShadowRadius(4);
        card->setShadowOffset({0, 6});
        auto content = box({{10, 10}, {20, 20}}, kRed);
        card->addSublayer(content);
        top->addSublayer(card);
        top->clearDamage();
        content->setBackgroundColor(kBlue);
        CGRect changed{{60, 60}, {20, 20}};
        EXPECT_TRUE(damagedExactly(
            *top,
            {CGRectUnion(changed, CGRectInset(CGRectOffset(changed, 0, 6), -reach, -reach))}));
        // With its own background the card's shadow no longer depends on what is inside. Setting
        // it damages the card itself, which is why the damage is cleared before the content
        // changes again.
        card->setBackgroundColor(CGColor{1, 1, 1, 1});
        top->clearDamage();
        content->setBackgroundColor(kRed);
        EXPECT_TRUE(damagedExactly(*top, {changed}));
    }
    // A mask's change shows through the layer it masks.
    {
        auto top = box({{0, 0}, {300, 300}});
        auto masked = box({{100, 0}, {50, 50}}, kRed);
        auto mask = box({{0, 0}, {50, 50}}, kBlack);
        masked->setMask(mask);
        top->addSublayer(masked);
        top->clearDamage();
        mask->setBounds({{0, 0}, {50, 10}}); // shrinks about its centre: (0, 20, 50, 10)
        // The old mask let all 50 rows through and the new one lets through rows 20 to 30, so the
        // damage must cover the old extent as well as the new.
        EXPECT_TRUE(damagedExactly(*top, {{{100, 0}, {50, 50}}}));
        // A mask is not among the sublayers, yet its damage has to travel to the top in the same
        // way and leave none behind on the mask.
        EXPECT_TRUE(mask->damagedRects().empty());
    }
}

TEST_F(Damage, ShadowDamageReachesAsFarAsTheBlurPaints) {
    // The blur itself stays within three sigmas of its shape (the renderer adds two pixels of
    // antialiasing to every part it redraws).
    for (double sigma : {0.5, 1.0, 2.0, 2.8, 4.0, 9.5, 30.0, 100.0}) {
        // The margin around the square grows with sigma so the buffer's edge cannot cut the blur
        // short and hide a reach that is too long. For sigma 100 the side is 880 and the margin
        // 430, well over three sigmas.
        const int size = 80 + 8 * static_cast<int>(sigma);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size));
        // A square of 20 by 20 opaque pixels in the middle. The end is exclusive, so the last
        // pixel set is to - 1, which is what the distances below are measured from.
        const int from = size / 2 - 10, to = size / 2 + 10;
        for (int y = from; y < to; ++y)
            for (int x = from; x < to; ++x)
                pixels[static_cast<std::size_t>(y * size + x)] = 255;
        pelmora::detail::blurAlpha(pixels.data(), size, size, size, sigma);
        // The furthest non-zero pixel from the square, as the larger of its horizontal and
        // vertical distances. A pixel at x = from - 3 gives 3; pixels inside the square give zero
        // or less and leave the result alone.
        int reach = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (pixels[static_cast<std::size_t>(y * size + x)])
                    reach = std::max({reach, from - x, x - (to - 1), from - y, y - (to - 1)});
        // An upper bound: reaching too far costs some redrawing, while reaching too short would
        // leave old shadow on the screen.
        EXPECT_LE(reach, pelmora::detail::shadowDamageReach(sigma)) << sigma;
    }
    // Shadowed layers moved by fractions of a point, at scales that round differently.
    for (CGFloat scale : {1.0, 1.5, 2.0, 3.0}) {
        auto top = box({{0, 0}, {160, 120}}, CGColor{1, 1, 1, 1});
        std::vector<CALayerRef> cards;
        // From nearly sharp to widely blurred, one radius a card. The cards stand 16 points apart,
        // so one card's shadow can fall near or on the next.
        const double radii[] = {0.5, 2, 4, 9};
        for (int i = 0; i < 4; ++i) {
            auto card = box({{12.0 + 36 * i, 30}, {20, 24}}, i % 2 ? CGColor{1, 1, 1, 1} : kRed);
            card->setShadowOpacity(1);
            card->setShadowColor(kBlack);
            card->setShadowRadius(radii[i]);
            card->setShadowOffset({i - 1.5, 2});
            // The last card loses its background, so its shadow must follow the small blue
            // sublayer instead of its own box.
            if (i == 3) card->setBackgroundColor(std::nullopt); // shaped by its content
            if (i == 3) card->addSublayer(box({{2, 2}, {10, 10}}, kBlue));
            top->addSublayer(card);
            cards.push_back(card);
        }
        DamagedFrame frame(*top, scale);
        for (int step = 0; step < 12; ++step) {
            // At these four scales the steps put the edges at new fractions of a pixel each time,
            // so rounding down and rounding up both get tried. After twelve steps a card has moved
            // 4.44 points across and 7.32 down.
            for (auto& card : cards)
                card->setPosition({card->position().x + 0.37, card->position().y + 0.61});
            std::ostringstream what;
            what << "step " << step << " at scale " << scale;
            EXPECT_TRUE(frame.update(what.str()));
        }
    }
}

TEST_F(Damage, TheRendererBuildsOnItsLastFrameOnlyWhileItIsStillThatFrame) {
    auto top = box({{0, 0}, {50, 40}}, CGColor{1, 1, 1, 1});
    auto dot = box({{10, 10}, {5, 5}}, kRed);
    top->addSublayer(dot);
    auto renderer = CARenderer::renderer();
    renderer->setScale(2);
    CGImage frame;
    CADamageRenderResult first = renderer->renderDamage(*top, frame);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first.full) << "nothing to build on yet";
    EXPECT_EQ(first.drawnPixels(), 100 * 80);
    // Rendering takes the damage from the tree; the next call relies on that to find nothing left
    // to draw.
    EXPECT_FALSE(top->hasDamage());

    CADamageRenderResult unchanged = renderer->renderDamage(*top, frame);
    EXPECT_FALSE(unchanged.full);
    EXPECT_TRUE(unchanged.drawnRects.empty());

    // The dot covers pixels 20 to 30 at scale 2. With two more on each side that is (18, 18, 14,
    // 14), and the pixel read back at (25, 25) lies well inside the dot.
    dot->setBackgroundColor(kBlue);
    CADamageRenderResult changed = renderer->renderDamage(*top, frame);
    EXPECT_FALSE(changed.full);
    ASSERT_EQ(changed.drawnRects.size(), 1u);
    // In pixels, two more on every side for antialiasing.
    EXPECT_EQ(changed.drawnRects[0], CGRectMake(18, 18, 14, 14));
    EXPECT_EQ(CGImageGetPixel(frame, 25, 25), 0xFF0000FFu);

    // Fractions of a pixel round out to whole pixels.
    dot->setPosition({dot->position().x + 0.3, dot->position().y});
    changed = renderer->renderDamage(*top, frame);
    ASSERT_EQ(changed.drawnRects.size(), 1u);
    // 0.3 points are 0.6 pixels, so the dot now spans 20.6 to 30.6. Together with its old place,
    // and rounded out, that is 20 to 31; two more on each side give 18 to 33, which is 15 wide.
    EXPECT_EQ(changed.drawnRects[0], CGRectMake(18, 18, 15, 14));

    // A way in which the renderer's memory of its last frame stops matching the tree, the settings
    // or the image. Each must lead to a full redraw.
    struct Stale {
        const char* what;
        std::function<void(CGImage& frame)> change;
    };
    const Stale stale[] = {
        {"another renderer took the damage",
         [&](CGImage&) {
             dot->setBackgroundColor(kRed);
             // The other renderer draws the red dot and takes the damage with it. The tree then
             // has no damage, though this frame still shows blue, so an empty damage list alone
             // does not prove a frame current.
             CGImage other;
             CARenderer::renderer()->render(*top, other);
         }},
        {"another scale", [&](CGImage&) { renderer->setScale(3); }},
        {"another background", [&](CGImage&) { renderer->setBackgroundColor(std::nullopt); }},
        {"another size",
         [&](CGImage&) {
             top->setBounds({{0, 0}, {60, 40}});
         }},
        {"a scrolled top",
         [&](CGImage&) {
             // The size stays the 60 by 40 of the case before, so the scrolled origin is the one
             // difference. This case depends on running after that one.
             top->setBounds({{0, 5}, {60, 40}});
         }},
        {"another image", [&](CGImage& f) { f = CGImage(); }},
        {"another tree drawn in between",
         [&](CGImage&) {
             CGImage other;
             // The tree, scale and background stay as they were, but the renderer's last frame is
             // now a different tree in a different image.
             renderer->render(*box({{0, 0}, {5, 5}}), other);
         }},
    };
    // The cases run in order on one renderer and one image. Each full redraw brings the frame up
    // to date again, so the next case starts from a frame that could be built on.
    for (const Stale& s : stale) {
        s.change(frame);
        CADamageRenderResult result = renderer->renderDamage(*top, frame);
        EXPECT_TRUE(result.full) << s.what;
        // Compared with the image's size after the call, since the scale and the bounds change
        // along the way.
        EXPECT_EQ(result.drawnPixels(), double(frame.width) * frame.height) << s.what;
    }

    // A layer inside a tree is drawn whole, and leaves the tree's damage alone.
    dot->setBackgroundColor(kBlue);
    CGImage part;
    // Damage is kept at the top, so an inner layer has none of its own to say what changed. That
    // is why the second call, with nothing altered in between, is a full draw too.
    EXPECT_TRUE(renderer->renderDamage(*dot, part).full);
    EXPECT_TRUE(renderer->renderDamage(*dot, part).full);
    EXPECT_TRUE(top->hasDamage());

    // Failures are the full render's.
    CGImage empty;
    // A width of zero leaves no surface to draw on. The call must report that status and claim no
    // redrawn rectangles.
    CADamageRenderResult refused = renderer->renderDamage(*box({{0, 0}, {0, 10}}), empty);
    EXPECT_EQ(refused.status, CARenderStatus::emptySurface);
    EXPECT_TRUE(refused.drawnRects.empty());
}

TEST_F(Damage, AnimationFramesDamageWhereTheLayerWasAndIs) {
    auto top = box({{0, 0}, {200, 100}}, CGColor{1, 1, 1, 1});
    auto dot = box({{0, 0}, {10, 10}}, kRed);
    top->addSublayer(dot);
    // The slide is added after this first render, so the frame starts with the dot at rest, at the
    // same place where the slide begins.
    DamagedFrame frame(*top, 1);
    auto slide = CABasicAnimation::animationWithKeyPath("position");
    slide->setFromValue(CGPoint{5, 5});
    slide->setToValue(CGPoint{105, 5});
    slide->setDuration(1);
    dot->addAnimation(slide, "slide");
    EXPECT_TRUE(top->hasAnimationsInTree());

    auto loop = NSRunLoop::mainRunLoop();
    CADamageRenderResult result;
    double lastX = 0;
    for (int i = 1; i <= 10; ++i) {
        loop->advanceBy(0.1);
        EXPECT_TRUE(frame.update("frame " + std::to_string(i), &result));
        // The old place and the new, 10 points apart: not one rectangle over the whole slide.
        ASSERT_FALSE(result.drawnRects.empty()) << i;
        // The leftmost and rightmost edges and the total area of what was redrawn. Each of the two
        // places may cost 15 by 15 pixels: 10 for the dot, 1 for rounding and 4 for the margins.
        double x0 = INFINITY, x1 = -INFINITY, area = 0;
        for (const CGRect& r : result.drawnRects) {
            x0 = std::min(x0, CGRectGetMinX(r));
            x1 = std::max(x1, CGRectGetMaxX(r));
            area += r.size.width * r.size.height;
        }
        // Rounded out to whole pixels, and two more on every side.
        EXPECT_LE(area, 2 * 15 * 15) << i;
        // From the old left edge to the new right edge is 20 points. Margins add 4 pixels and
        // rounding up to 2, which makes 26. The tenth frame falls on the slide's end and its span
        // is left out.
        if (i < 10) {
            EXPECT_LE(x1 - x0, 26) << i;
        }
        // The left edge follows the dot's previous place, so it must not go back. Redrawing the
        // track from its start would bring it back to 0 and fail from the third frame on.
        EXPECT_GE(x0, lastX - 1) << i;
        lastX = x0;
    }
    // The frame after the end shows the model and ends the tracking; then nothing.
    loop->advanceBy(0.1);
    // The model position was not changed by the slide, so the dot jumps from the far end back to
    // (5, 5) and both places need drawing.
    EXPECT_TRUE(frame.update("after the end", &result));
    EXPECT_FALSE(result.drawnRects.empty());
    EXPECT_FALSE(top->hasAnimationsInTree());
    EXPECT_TRUE(frame.update("at rest", &result));
    EXPECT_TRUE(result.drawnRects.empty());

    // An animation that shows the same value frame after frame (held after its end) damages
    // nothing more.
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.5);
    fade->setDuration(0.1);
    // Filling forwards and staying after completion keep the opacity at 0.5 once the 0.1 seconds
    // are over. The animation goes on existing without changing what is seen.
    fade->setFillMode(kCAFillModeForwards);
    fade->setRemovedOnCompletion(false);
    dot->addAnimation(fade, "fade");
    loop->advanceBy(0.2);
    EXPECT_TRUE(frame.update("faded", &result));
    EXPECT_FALSE(result.drawnRects.empty());
    loop->advanceBy(0.2);
    EXPECT_TRUE(frame.update("held", &result));
    EXPECT_TRUE(result.drawnRects.empty());
    EXPECT_TRUE(top->hasAnimationsInTree());
    dot->removeAllAnimations();
    // The opacity goes from the held 0.5 back to the model's 1, so removing an animation is a
    // visible change in itself.
    EXPECT_TRUE(frame.update("removed", &result));
    EXPECT_FALSE(result.drawnRects.empty());
}

TEST_F(Damage, MovingAnimatedLayersBetweenTreesKeepsBothFramesRight) {
    auto first = box({{0, 0}, {100, 60}}, CGColor{1, 1, 1, 1});
    auto second = box({{0, 0}, {100, 60}}, CGColor{0.9, 0.9, 0.9, 1});
    auto group = box({{10, 10}, {40, 40}}, kBlue);
    auto dot = box({{5, 5}, {10, 10}}, kRed);
    group->addSublayer(dot);
    first->addSublayer(group);
    // Both trees are drawn before the animation starts. From here either frame can stay right only
    // through the damage its own tree collects.
    DamagedFrame a(*first, 2), b(*second, 2);
    auto move = CABasicAnimation::animationWithKeyPath("position");
    // No starting value is given, so the dot leaves from its model position (10, 10) and is
    // halfway, at (20, 20), when the group changes trees.
    move->setToValue(CGPoint{30, 30});
    move->setDuration(1);
    dot->addAnimation(move, "move");
    auto loop = NSRunLoop::mainRunLoop();
    loop->advanceBy(0.25);
    EXPECT_TRUE(a.update("sliding"));
    EXPECT_TRUE(b.update("still empty"));
    loop->advanceBy(0.25);
    second->addSublayer(group); // taken from the first tree mid-slide
    // The first tree must remember where the group was and stop tracking the animation; the second
    // must take the tracking over, although the animation sits on the dot and not on the group
    // that moved.
    EXPECT_TRUE(first->hasDamage());
    EXPECT_FALSE(first->hasAnimationsInTree());
    EXPECT_TRUE(second->hasAnimationsInTree());
    EXPECT_TRUE(a.update("left behind"));
    EXPECT_TRUE(b.update("arrived"));
    loop->advanceBy(0.25);
    EXPECT_TRUE(b.update("sliding on"));
    // As a mask, and back out of it.
    auto holder = box({{60, 10}, {30, 30}}, kBlack);
    second->addSublayer(holder);
    holder->setMask(group);
    EXPECT_TRUE(b.update("a mask now"));
    loop->advanceBy(0.5);
    EXPECT_TRUE(b.update("the mask's animation ended"));
    // The group is still the holder's mask here. Adding it as a sublayer has to take it away from
    // the holder, or one layer would have two places in the tree.
    second->addSublayer(group);
    EXPECT_EQ(holder->mask(), nullptr) << "a sublayer is no mask";
    EXPECT_TRUE(b.update("a sublayer again"));
    // Masks cannot loop: a layer is not masked by a layer it is part of.
    group->setMask(holder);
    // The holder is now the group's mask and so part of the group. The request is refused and
    // leaves the holder with no mask.
    holder->setMask(group);
    EXPECT_EQ(holder->mask(), nullptr);
    // The same rule through a sublayer: the dot lies inside the group, so the group cannot mask
    // it.
    dot->setMask(group);
    EXPECT_EQ(dot->mask(), nullptr);
    EXPECT_TRUE(b.update("masks"));
}

TEST_F(Damage, RandomChangesRedrawAsAFullRenderWould) {
    // A tree of varied layers changed at random, animations and time included; after every
    // step the frame redrawn from damage must equal a full render.
    std::mt19937 rng(7);
    // A whole number from 0 to n - 1, so n must be above zero. With the fixed seed the same build
    // repeats the same changes, and a failing step can be reached again.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto real = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    // One time in five no colour, one in five half transparent, otherwise opaque. Transparent
    // layers let stale pixels underneath show.
    auto colour = [&]() -> std::optional<CGColor> {
        switch (pick(5)) {
        case 0:
            return std::nullopt;
        case 1:
            return CGColor{real(0, 1), real(0, 1), real(0, 1), 0.5};
        default:
            return CGColor{real(0, 1), real(0, 1), real(0, 1), 1};
        }
    };
    // Declared outside the loop, before the layers, because they are given a plain pointer to it
    // and it has to outlive them.
    EllipseDrawing drawing;
    // 6 by 4 pixels of four bytes: 24 bytes a row, 96 in all. Every fourth byte is 255 and the
    // others vary, so an image drawn at a wrong offset shows up as different pixels.
    auto image = std::make_shared<CGImage>(CGImage{6, 4, 24, std::vector<uint8_t>(96)});
    for (std::size_t i = 0; i < image->pixels.size(); ++i)
        image->pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : (i * 37) % 256);
    for (CGFloat scale : {1.0, 2.0, 3.0}) {
        // At 2x on a transparent surface: what is cleared then shows through.
        const std::optional<CGColor> white = CGColor{1, 1, 1, 1};
        const auto background = scale == 2 ? std::nullopt : white;
        auto top = box({{0, 0}, {120, 90}}, background);
        // Index 0 is the top and 1 to 14 are the layers added below. The numbers used later depend
        // on this: pick(14) + 1 leaves the top out, pick(15) includes it.
        std::vector<CALayerRef> layers{top};
        for (int i = 0; i < 14; ++i) {
            // Layers 3, 7 and 11 of the loop are shape layers. In the vector they sit one place
            // further on, after the top.
            CALayerRef layer = i % 4 == 3 ? CALayerRef(CAShapeLayer::layer()) : CALayer::layer();
            layer->setFrame({{real(-10, 100), real(-10, 70)}, {real(4, 50), real(4, 40)}});
            layer->setBackgroundColor(colour());
            // This one lands at layers[6], the index that the redraw change further down uses.
            if (i == 5) {
                layer->setDelegate(&drawing);
                layer->setNeedsDisplay();
            }
            // The parent is picked among the layers already there and the new one joins the vector
            // afterwards, so it cannot become its own parent and the tree starts without cycles.
            layers[static_cast<std::size_t>(pick(static_cast<int>(layers.size())))]->addSublayer(
                layer);
            layers.push_back(layer);
        }
        DamagedFrame frame(*top, scale, background);
        auto loop = NSRunLoop::mainRunLoop();
        for (int step = 0; step < 150; ++step) {
            std::ostringstream what;
            what << "step " << step << " at scale " << scale;
            // Now and then each change on its own, so that none hides behind another's damage.
            const bool each = step % 3 == 0;
            // One to three changes; the count is drawn once, when the loop starts.
            for (int n = 1 + pick(3); n > 0; --n) {
                CALayer& l = *layers[1 + static_cast<std::size_t>(pick(14))];
                // Null for plain layers, for which the two path and stroke changes below do
                // nothing.
                auto* shape = dynamic_cast<CAShapeLayer*>(&l);
                switch (pick(22)) {
                case 0:
                    l.setBackgroundColor(colour());
                    break;
                case 1:
                    l.setPosition({real(0, 120), real(0, 90)});
                    break;
                case 2:
                    // A bounds origin other than zero also shifts the sublayers, so this damages
                    // more than the layer's own box.
                    l.setBounds({{real(-5, 5), real(-5, 5)}, {real(2, 60), real(2, 50)}});
                    break;
                case 3:
                    l.setAffineTransform(pick(2) ? CGAffineTransformMakeRotation(real(-1, 1))
                                                 : CGAffineTransformMakeScale(real(0.5, 2), 1));
                    break;
                case 4:
                    // Fully opaque two times in three, otherwise half transparent or invisible
                    // with equal chance, so that much of the tree stays visible.
                    l.setOpacity(pick(3) ? 1.0f : pick(2) ? 0.5f : 0.0f);
                    break;
                case 5:
                    l.setHidden(!l.isHidden());
                    break;
                case 6:
                    l.setCornerRadius(real(0, 12));
                    break;
                case 7:
                    l.setBorderWidth(pick(2) ? 0 : real(0.5, 4));
                    l.setBorderColor(colour());
                    break;
                case 8:
                    l.setShadowOpacity(pick(2) ? 0.0f : 0.8f);
                    l.setShadowRadius(real(0, 8));
                    l.setShadowOffset({real(-4, 4), real(-4, 4)});
                    break;
                case 9:
                    // The ellipse is taken from the bounds of this moment and stays as it is when
                    // the bounds change later, so shadow and layer can drift apart.
                    l.setShadowPath(pick(2) ? std::nullopt
                                            : std::optional(CGPath::ellipseInRect(l.bounds())));
                    break;
                case 10:
                    l.setMasksToBounds(!l.masksToBounds());
                    break;
                case 11:
                    l.setContents(pick(2) ? nullptr : image);
                    l.setContentsGravity(pick(2) ? CALayerContentsGravity::center
                                                 : CALayerContentsGravity::resizeAspectFill);
                    l.setContentsScale(real(0.1, 2));
                    break;
                case 12:
                    if (shape) {
                        shape->setPath(CGPath::ellipseInRect(
                            {{real(-10, 20), real(-10, 20)}, {real(5, 40), real(5, 40)}}));
                        shape->setStrokeColor(colour());
                        shape->setLineWidth(real(0, 6));
                        shape->setLineJoin(pick(2) ? CAShapeLayerLineJoin::miter
                                                   : CAShapeLayerLineJoin::round);
                    }
                    break;
                case 13:
                    if (shape) shape->setStrokeEnd(real(0, 1));
                    break;
                case 14: {
                    // Somewhere else in the tree, unless that would make a cycle.
                    CALayer& to = *layers[static_cast<std::size_t>(pick(15))];
                    // The target may be the layer itself or one inside it, and nothing is checked
                    // here: refusing a cycle is left to this call. The index, 0 to 2, may also lie
                    // beyond the end of a shorter list.
                    to.insertSublayerAtIndex(l.self<CALayer>(), static_cast<std::size_t>(pick(3)));
                    break;
                }
                case 15:
                    // Detached layers stay in the vector and go on being changed while out of the
                    // tree; when they come back, all of that must appear at once.
                    if (l.superlayer())
                        l.removeFromSuperlayer();
                    else
                        top->addSublayer(l.self<CALayer>());
                    break;
                case 16:
                    l.setZPosition(real(-1, 1));
                    break;
                case 17:
                    if (l.mask()) {
                        l.setMask(nullptr);
                    } else {
                        auto mask = box({{real(0, 20), real(0, 20)}, {real(5, 40), real(5, 40)}},
                                        CGColor{0, 0, 0, pick(2) ? 1.0 : 0.5});
                        mask->setCornerRadius(real(0, 10));
                        l.setMask(mask);
                    }
                    break;
                case 18:
                    // Works on the one layer with a delegate, whichever layer was picked. The
                    // colour lives in the delegate, so without setNeedsDisplay the layer would
                    // keep its old drawing. The delegate's colour is not optional, so no colour
                    // becomes black.
                    drawing.color = colour().value_or(kBlack);
                    layers[6]->setNeedsDisplay();
                    break;
                case 19: {
                    static const char* const keys[] = {
                        "position",  "opacity",      "bounds",      "backgroundColor",
                        "transform", "cornerRadius", "shadowOffset"};
                    const char* key = keys[pick(7)];
                    // Each key gets a starting value of its own type below and no end value, so
                    // the layer animates from there to what its model says.
                    auto animation = CABasicAnimation::animationWithKeyPath(key);
                    std::string k = key;
                    if (k == "position") animation->setFromValue(CGPoint{real(0, 120), 40});
                    if (k == "opacity") animation->setFromValue(real(0, 1));
                    if (k == "bounds")
                        animation->setFromValue(CGRect{{0, 0}, {real(2, 60), real(2, 40)}});
                    if (k == "backgroundColor") animation->setFromValue(CGColor{0, 1, 0, 1});
                    if (k == "transform")
                        animation->setFromValue(CGAffineTransformMakeRotation(real(-1, 1)));
                    if (k == "cornerRadius") animation->setFromValue(real(0, 20));
                    if (k == "shadowOffset") animation->setFromValue(CGSize{8, 8});
                    animation->setDuration(real(0.05, 0.5));
                    // A delayed start leaves a stretch in which the animation is attached but has
                    // not begun.
                    if (pick(3) == 0) animation->setBeginTime(CACurrentMediaTime() + 0.1);
                    // One in four stays attached after its end and shows its values before and
                    // after as well, until some later step removes it.
                    if (pick(4) == 0) {
                        animation->setFillMode(kCAFillModeBoth);
                        animation->setRemovedOnCompletion(false);
                    }
                    l.addAnimation(animation, pick(2) ? key : "");
                    break;
                }
                case 20:
                    l.removeAllAnimations();
                    break;
                default:
                    // A block's changes land at once on layers no view animates.
                    UIView::animateWithDuration(real(0.1, 0.4), [&] {
                        l.setPosition({real(0, 120), real(0, 90)});
                        l.setOpacity(static_cast<float>(real(0.2, 1)));
                    });
                    break;
                }
                // On every third step the frame is compared after each single change, and since no
                // time passes in between, a mismatch points at that change.
                if (each) {
                    ASSERT_TRUE(frame.update(what.str() + ", one change"));
                }
            }
            // Time moves on in about half of the steps, by less than 0.15 seconds, so animations
            // of up to half a second stretch over several steps and mix with other changes.
            if (pick(2)) loop->advanceBy(real(0, 0.15));
            // Stops at the first mismatch: the frame is carried over from step to step, so wrong
            // pixels would go on failing later comparisons and bury the cause.
            ASSERT_TRUE(frame.update(what.str()));
        }
        // The next scale builds a new tree but runs on the same main run loop, so this one is left
        // without animations or masks.
        for (auto& layer : layers) {
            layer->removeAllAnimations();
            layer->setMask(nullptr);
        }
    }
}

TEST(DamageDeathTest, AnIdleDesktopWindowDrawsNothing) {
    // SDL's dummy display needs no screen; the window runs in a process of its own, since it
    // switches the clock to real time (and this test back to virtual time).
    pelmora::test::expectInFreshProcess([] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Problems are gathered as text and returned at the end, so one failed check does not keep
        // the later ones from running.
        std::ostringstream failures;
        auto window = UIView::makeWithFrame<UIWindow>({{0, 0}, {60, 40}});
        auto dot = UIView::makeWithFrame({{10, 10}, {10, 10}});
        dot->setBackgroundColor(UIColor::colorWithRed(1, 0, 0, 1));
        window->addSubview(dot);
        UIDesktopWindow desktop;
        UIDesktopWindow::Options options;
        options.hidden = true;
        options.scale = 2;
        std::string error;
        if (!desktop.open(window, options, &error)) return "cannot open: " + error;
        auto& clock = pelmora::detail::Clock::shared();
        // Comes after open, which switches the clock to real time. In virtual time the turns below
        // advance by exact steps and do not depend on how fast the machine is.
        clock.useVirtualTime();
        auto loop = NSRunLoop::mainRunLoop();
        // The reference renderer must use the window's own scale, 2, or the pixel buffers could
        // not match. Rendering takes the tree's damage, so this is called after the window has
        // settled and drawn its changes.
        auto frameMatchesAFullRender = [&](const char* when) {
            auto renderer = CARenderer::renderer();
            renderer->setScale(2);
            CGImage full;
            renderer->render(*window, full);
            if (full.pixels != desktop.lastFrame().pixels)
                failures << when << ": the window's frame is not a full render's\n";
        };
        // Advances the clock, then gives the window one turn, n times over, and counts the turns
        // that drew a frame.
        auto turns = [&](int n, double step) {
            int drawn = 0;
            for (int i = 0; i < n; ++i) {
                loop->advanceBy(step);
                drawn += desktop.runOnce();
            }
            return drawn;
        };

        if (!desktop.runOnce() || desktop.framesDrawn() != 1) failures << "no first frame\n";
        // 180 turns of a sixtieth of a second are three seconds, in which no frame at all may be
        // drawn.
        if (int drawn = turns(180, 1.0 / 60))
            failures << drawn << " frames in three idle seconds\n";
        dot->setBackgroundColor(UIColor::colorWithRed(0, 0, 1, 1));
        // Thirty turns, of which exactly one may draw: none would mean the change was missed, more
        // would mean its damage was not used up.
        if (int drawn = turns(30, 1.0 / 60); drawn != 1)
            failures << drawn << " frames for one change\n";
        frameMatchesAFullRender("after a change");
        UIView::animateWithDuration(0.5, [&] { dot->setCenter({45, 25}); });
        // Thirty turns cover the slide's half second exactly. The check below leaves room for five
        // turns without a frame.
        int during = turns(30, 1.0 / 60);
        if (during < 25) failures << "only " << during << " frames in a 0.5 s slide\n";
        // Two more seconds. The slide's last state must already be on screen, since a single late
        // frame fails here.
        if (int after = turns(120, 1.0 / 60))
            failures << after << " frames after the slide ended\n";
        frameMatchesAFullRender("after the slide");
        // The first frame, the one for the colour change and those of the slide: the window's own
        // count must agree with the turns that reported drawing.
        if (desktop.framesDrawn() != 2 + during)
            failures << desktop.framesDrawn() << " frames counted\n";
        return failures.str();
    });
}
