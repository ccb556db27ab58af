#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/drawing/UIColor.h"
#include "support/EventDriver.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

// The circle a ring path traces: its box (arcs are stored as Béziers whose control points
// stay inside the circle's box), and where it starts and first turns.
struct Ring {
    CGPoint centre;
    CGFloat radius;
    CGPoint start;        // the first point
    CGPoint firstQuarter; // the end of the first quarter-turn segment
    CGPoint end;          // the last point
};

Ring ringOf(const CAShapeLayer& layer) {
    Ring ring{};
    if (!layer.path() || layer.path()->isEmpty()) return ring;
    const CGPath& path = *layer.path();
    const CGRect box = path.boundingBox();
    ring.centre = {CGRectGetMidX(box), CGRectGetMidY(box)};
    ring.radius = box.size.width / 2;
    const auto& elements = path.elements();
    ring.start = elements.front().points[0];
    if (elements.size() > 1) ring.firstQuarter = elements[1].points[2];
    ring.end = path.currentPoint();
    return ring;
}

void expectPoint(CGPoint actual, CGPoint expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// The arc's stroke end as drawn now (the presentation copy while it animates).
CGFloat shownEnd(const PelmoraCircularProgressView& view) {
    const auto& arc = view.progressLayer();
    auto shown = std::dynamic_pointer_cast<CAShapeLayer>(arc->presentationLayer());
    return shown ? shown->strokeEnd() : arc->strokeEnd();
}

std::shared_ptr<PelmoraCircularProgressView> makeRing(CGRect frame) {
    return UIView::makeWithFrame<PelmoraCircularProgressView>(frame);
}

class CircularProgress : public WindowTest {};

} // namespace

TEST_F(CircularProgress, RingFollowsTheWidthOfTheFrameItWasBuiltFrom) {
    const struct {
        CGRect frame;
        CGFloat lineWidth;
        CGPoint centre;
        CGFloat radius;
    } cases[] = {
        {CGRectMake(0, 0, 50, 50), 8, {25, 25}, 21},
        // Not square: the radius follows the width only.
        {CGRectMake(0, 0, 100, 60), 8, {50, 30}, 46},
        // The origin plays no part: the ring is in the view's own coordinates.
        {CGRectMake(30, 40, 80, 80), 8, {40, 40}, 36},
        // A line width set before the ring is built again.
        {CGRectMake(0, 0, 50, 50), 4, {25, 25}, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.size.width << "x" << c.frame.size.height
                                        << " line " << c.lineWidth);
        auto view = makeRing(c.frame);
        if (c.lineWidth != view->lineWidth()) {
            view->setLineWidth(c.lineWidth);
            view->awakeFromNib();
        }
        for (const CAShapeLayer* layer : {view->circleLayer().get(), view->progressLayer().get()}) {
            Ring ring = ringOf(*layer);
            EXPECT_NEAR(ring.radius, c.radius, 1e-9);
            expectPoint(ring.centre, c.centre, "centre");
            // From 12 o'clock, clockwise on screen (y down) through 3 o'clock, a full turn.
            expectPoint(ring.start, {c.centre.x, c.centre.y - c.radius}, "start");
            expectPoint(ring.firstQuarter, {c.centre.x + c.radius, c.centre.y}, "3 o'clock");
            expectPoint(ring.end, ring.start, "end");
            EXPECT_EQ(layer->lineWidth(), c.lineWidth);
        }
        EXPECT_EQ(view->circleLayer()->path(), view->progressLayer()->path());
    }
}

TEST_F(CircularProgress, TrackBelowArcWithTheirOwnCapsColoursAndEnds) {
    auto view = makeRing(CGRectMake(0, 0, 50, 50));
    EXPECT_EQ(view->lineWidth(), 8);
    EXPECT_EQ(view->animationDuration(), 0);
    EXPECT_EQ(view->percentageValue(), 0);
    EXPECT_TRUE(view->subviews().empty());
    ASSERT_EQ(view->layer().sublayers().size(), 2u);
    EXPECT_EQ(view->layer().sublayers()[0], view->circleLayer());
    EXPECT_EQ(view->layer().sublayers()[1], view->progressLayer());

    const CAShapeLayer& track = *view->circleLayer();
    const CAShapeLayer& arc = *view->progressLayer();
    EXPECT_EQ(track.lineCap(), CAShapeLayerLineCap::round);
    EXPECT_EQ(arc.lineCap(), CAShapeLayerLineCap::square);
    EXPECT_EQ(track.strokeEnd(), 1);
    EXPECT_EQ(arc.strokeEnd(), 0);
    const ::CGColor clear = UIColor::clearColor()->CGColor();
    EXPECT_EQ(track.fillColor(), clear);
    EXPECT_EQ(arc.fillColor(), clear);
    // #E2F3FF and #0479FF, as single-precision components.
    ASSERT_TRUE(track.strokeColor() && arc.strokeColor());
    EXPECT_EQ(track.strokeColor()->red, static_cast<double>(0.8862266f));
    EXPECT_EQ(track.strokeColor()->blue, static_cast<double>(0.99927694f));
    EXPECT_EQ(arc.strokeColor()->green, static_cast<double>(0.47269565f));
    EXPECT_EQ(arc.strokeColor()->blue, static_cast<double>(0.9986569f));
    EXPECT_EQ(arc.strokeColor()->alpha, 1);
}

TEST_F(CircularProgress, StoredSettingsChangeNothingUntilTheRingIsBuiltAgain) {
    auto view = makeRing(CGRectMake(0, 0, 50, 50));
    window->addSubview(view);
    const auto path = view->progressLayer()->path();
    view->setPercentageValue(60);
    view->setLineWidth(2);
    view->setFrame(CGRectMake(0, 0, 80, 80));
    window->layoutIfNeeded(); // layout passes do not rebuild it
    EXPECT_EQ(view->progressLayer()->path(), path);
    EXPECT_EQ(view->circleLayer()->lineWidth(), 8);
    EXPECT_TRUE(view->progressLayer()->animationKeys().empty());

    view->awakeFromNib();
    EXPECT_NEAR(ringOf(*view->circleLayer()).radius, 39, 1e-9);
    EXPECT_EQ(view->progressLayer()->lineWidth(), 2);
    view->prepareForInterfaceBuilder();
    // Rebuilding moves the same two layers back on top; it never adds a third.
    auto extra = CALayer::layer();
    view->layer().addSublayer(extra);
    view->awakeFromNib();
    ASSERT_EQ(view->layer().sublayers().size(), 3u);
    EXPECT_EQ(view->layer().sublayers()[0], extra);
    EXPECT_EQ(view->layer().sublayers()[1], view->circleLayer());
    EXPECT_EQ(view->layer().sublayers()[2], view->progressLayer());
}

TEST_F(CircularProgress, AttributesByNameTakeEffectWhenAwoken) {
    auto view = makeRing(CGRectMake(0, 0, 60, 60));
    EXPECT_TRUE(view->setValueForKey("lineWidth", 6.0));
    EXPECT_TRUE(view->setValueForKey("animationDuration", 0.5));
    EXPECT_TRUE(view->setValueForKey("percentageValue", 30.0));
    EXPECT_EQ(view->progressLayer()->lineWidth(), 8);
    view->awakeFromNib();
    EXPECT_EQ(view->progressLayer()->lineWidth(), 6);
    EXPECT_NEAR(ringOf(*view->circleLayer()).radius, 27, 1e-9);
    EXPECT_EQ(view->valueForKey("animationDuration").as<double>(), 0.5);
    EXPECT_EQ(view->valueForKey("percentageValue").as<double>(), 30);
}

// The default duration of 0 goes to the animation as it is; the animation layer then runs
// its own default of 0.25 s.
TEST_F(CircularProgress, ArcAnimatesFromWhatItShowsAndKeepsTheEndValue) {
    auto view = makeRing(CGRectMake(0, 0, 50, 50));
    window->addSubview(view);
    view->progressAnimation(0.25);
    auto animation = std::dynamic_pointer_cast<CABasicAnimation>(
        view->progressLayer()->animationForKey("progressAnim"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->keyPath(), "strokeEnd");
    EXPECT_EQ(animation->duration(), 0);
    EXPECT_EQ(animation->fillMode(), kCAFillModeForwards);
    EXPECT_FALSE(animation->isRemovedOnCompletion());
    EXPECT_TRUE(animation->fromValue().empty());
    EXPECT_EQ(animation->timingFunction(), nullptr); // linear

    EXPECT_NEAR(shownEnd(*view), 0, 1e-9);
    EventDriver::advance(0.125);
    EXPECT_NEAR(shownEnd(*view), 0.125, 1e-9);
    EventDriver::advance(0.2);
    EXPECT_NEAR(shownEnd(*view), 0.25, 1e-9); // a quarter: 12 to 3 o'clock
    EventDriver::advance(5);
    EXPECT_NEAR(shownEnd(*view), 0.25, 1e-9);
    EXPECT_EQ(view->progressLayer()->strokeEnd(), 0); // the shown value lives in the animation

    view->progressAnimation(0.75); // on to 9 o'clock, from the quarter it shows
    EXPECT_NEAR(shownEnd(*view), 0.25, 1e-9);
    EventDriver::advance(0.125);
    EXPECT_NEAR(shownEnd(*view), 0.5, 1e-9);
    EventDriver::advance(0.2);
    EXPECT_NEAR(shownEnd(*view), 0.75, 1e-9);
    EXPECT_EQ(view->progressLayer()->animationKeys(), (std::vector<std::string>{"progressAnim"}));

    // Back down, over a duration of the host's.
    view->setAnimationDuration(1);
    view->progressAnimation(0.25);
    EventDriver::advance(0.5);
    EXPECT_NEAR(shownEnd(*view), 0.5, 1e-9);
    EventDriver::advance(0.6);
    EXPECT_NEAR(shownEnd(*view), 0.25, 1e-9);
}

TEST_F(CircularProgress, FractionsOutOfRangeArePassedOnAndDrawnWithinTheRing) {
    const struct {
        CGFloat fraction;
        CGFloat drawn;
    } cases[] = {{1.5, 1}, {-0.5, 0}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        auto view = makeRing(CGRectMake(0, 0, 50, 50));
        view->progressAnimation(c.fraction);
        auto animation = std::dynamic_pointer_cast<CABasicAnimation>(
            view->progressLayer()->animationForKey("progressAnim"));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->toValue().as<double>(), c.fraction);
        EventDriver::advance(0.3);
        EXPECT_EQ(shownEnd(*view), c.drawn);
    }
}

TEST_F(CircularProgress, RebuildingResetsTheModelEndButKeepsTheAnimation) {
    auto view = makeRing(CGRectMake(0, 0, 50, 50));
    view->progressAnimation(0.5);
    EventDriver::advance(0.3);
    view->awakeFromNib();
    EXPECT_EQ(view->progressLayer()->strokeEnd(), 0);
    EXPECT_NE(view->progressLayer()->animationForKey("progressAnim"), nullptr);
    EXPECT_NEAR(shownEnd(*view), 0.5, 1e-9);
}

// What reaches the screen: the arc over the track, read from rendered pixels.
TEST_F(CircularProgress, DrawsTheArcClockwiseFromTheTopOverTheTrack) {
    auto view = makeRing(CGRectMake(0, 0, 50, 50));
    view->progressAnimation(0.25);
    EventDriver::advance(0.3);
    auto renderer = CARenderer::renderer();
    renderer->setScale(1);
    CGImage image;
    ASSERT_TRUE(renderer->render(*view, image));
    // Each channel within 2 of 255 of the colour (rounding of the fractional components).
    auto near = [&](int x, int y, std::uint32_t colour) {
        const std::uint32_t pixel = CGImageGetPixel(image, x, y);
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF);
            const int b = static_cast<int>((colour >> shift) & 0xFF);
            if (std::abs(a - b) > 2) return false;
        }
        return true;
    };
    const std::uint32_t arc = 0x0479FF, track = 0xE2F3FF, white = 0xFFFFFF;
    // On the circle of radius 21 around (25, 25), in the middle of the 8-point line.
    EXPECT_TRUE(near(25 + 15, 25 - 15, arc));   // half-way from 12 to 3 o'clock
    EXPECT_TRUE(near(25 + 15, 25 + 15, track)); // between 3 and 6 o'clock
    EXPECT_TRUE(near(25 - 15, 25 - 15, track)); // between 9 and 12 o'clock
    EXPECT_TRUE(near(25, 25, white));           // clear inside
}

TEST_F(CircularProgress, FramesNarrowerThanTheLineDoNotFail) {
    for (CGFloat side : {0.0, 4.0, 8.0}) {
        auto view = makeRing(CGRectMake(0, 0, side, side));
        view->progressAnimation(0.5);
        EventDriver::advance(0.3);
        auto renderer = CARenderer::renderer();
        CGImage image;
        renderer->render(*view, CGSizeMake(10, 10), image);
        EXPECT_EQ(view->layer().sublayers().size(), 2u);
    }
}
