// Constraint changes laid out inside an animation block animate the frames they change.
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIViewAnimation.h"
#include "platform/uikit/view/UIWindow.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::EventDriver;

class LayoutAnimation : public pelmora::test::WindowTest {};

TEST_F(LayoutAnimation, AConstantChangedAndLaidOutInABlockAnimatesTheFrame) {
    auto knob = UIView::makeWithFrame();
    knob->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(knob);
    auto leading = knob->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 0);
    NSLayoutConstraint::activateConstraints({
        leading,
        knob->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        knob->widthAnchor().constraintEqualToConstant(20),
        knob->heightAnchor().constraintEqualToConstant(20),
    });
    window->layoutIfNeeded();
    ASSERT_EQ(knob->frame().origin.x, 0);

    bool finished = false;
    leading->setConstant(100);
    UIView::animateWithDuration(
        0.2, 0, UIViewAnimationOptionCurveLinear, [&] { window->layoutIfNeeded(); },
        [&](bool done) { finished = done; });
    EXPECT_EQ(knob->frame().origin.x, 100); // the model is there at once
    EventDriver::advance(0.1);
    auto shown = knob->layer().presentationLayer();
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->frame().origin.x, 50, 1); // half-way on a linear curve
    EXPECT_FALSE(finished);
    EventDriver::advance(0.15);
    EXPECT_TRUE(finished);
    EXPECT_EQ(knob->layer().presentationLayer(), nullptr);
}
