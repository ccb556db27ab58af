#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

class SwitchTarget : public NSObject {
    NS_OBJECT(SwitchTarget, NSObject)
public:
    void changed(std::shared_ptr<PelmoraSwitch> sender) {
        if (sender) seen.push_back(sender->isOn());
    }
    std::vector<bool> seen;
};

// The frame as drawn now: the presentation's while an animation runs.
CGRect shownFrame(UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    return shown ? shown->frame() : view.frame();
}

class SwitchTest : public WindowTest {
protected:
    // Made in code the way the switch expects: awoken, then placed by constraints.
    std::shared_ptr<PelmoraSwitch> placed(std::optional<bool> initiallyOn = std::nullopt) {
        auto toggle = UIView::makeWithFrame<PelmoraSwitch>();
        if (initiallyOn) toggle->setIsOn(*initiallyOn);
        toggle->awakeFromNib();
        toggle->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(toggle);
        NSLayoutConstraint::activateConstraints({
            toggle->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            toggle->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        });
        window->layoutIfNeeded();
        toggle->addTarget(target, "changed:", UIControlEventValueChanged);
        return toggle;
    }
    std::shared_ptr<SwitchTarget> target = NSObject::make<SwitchTarget>();
};

} // namespace

NS_DEFINE_CLASS(SwitchTarget, [](NSClass& c) { c.method("changed:", &SwitchTarget::changed); })

TEST_F(SwitchTest, WakingBuildsTheTreeWithTheKnobAtTheLeft) {
    auto toggle = placed();
    EXPECT_EQ(toggle->frame().size, (CGSize{36, 20}));
    EXPECT_TRUE(toggle->sliderLeftConstraint()->isActive());
    EXPECT_FALSE(toggle->sliderRightConstraint()->isActive());
    EXPECT_TRUE(toggle->sliderView()->layer().animationKeys().empty());

    // Track, fill, then the knob in front.
    ASSERT_EQ(toggle->subviews().size(), 3u);
    EXPECT_EQ(toggle->subviews()[0], toggle->sliderBackground());
    EXPECT_EQ(toggle->subviews()[1], toggle->indicatorView());
    EXPECT_EQ(toggle->subviews()[2], toggle->sliderView());
    EXPECT_TRUE(UIColorEqual(toggle->backgroundColor(), UIColor::clearColor()));

    struct Part {
        UIView& view;
        CGRect frame;
        UIColorRef color;
        CGFloat radius;
    };
    const Part parts[] = {
        {*toggle->sliderBackground(),
         {{0, 3}, {36, 14}},
         UIColor::colorWithRed(0.8028156, 0.816656, 0.8393634, 1),
         7},
        {*toggle->indicatorView(), {{0, 3}, {10, 14}}, PelmoraColors::primaryColor(), 7},
        {*toggle->sliderView(), {{0, 0}, {20, 20}}, UIColor::whiteColor(), 10},
    };
    for (const auto& part : parts) {
        EXPECT_EQ(part.view.frame(), part.frame);
        EXPECT_TRUE(UIColorEqual(part.view.backgroundColor(), part.color));
        EXPECT_EQ(part.view.layer().cornerRadius(), part.radius);
    }
    EXPECT_EQ(toggle->sliderView()->layer().shadowOpacity(), 0.2f);
    EXPECT_EQ(toggle->sliderView()->layer().shadowOffset(), (CGSize{0, 2}));
}

TEST_F(SwitchTest, ATapSlidesTheKnobForTwoTenthsOfASecondAndNotifiesOnce) {
    auto toggle = placed();
    driver.tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FALSE(toggle->sliderLeftConstraint()->isActive());
    EXPECT_TRUE(toggle->sliderRightConstraint()->isActive());
    EXPECT_EQ(target->seen, (std::vector<bool>{true}));

    // The model is at the right end at once; what is drawn slides there.
    EXPECT_EQ(toggle->sliderView()->frame().origin.x, 16);
    EXPECT_NEAR(shownFrame(*toggle->sliderView()).origin.x, 0, 0.5);
    driver.advance(0.1);
    EXPECT_NEAR(shownFrame(*toggle->sliderView()).origin.x, 8, 0.1);
    EXPECT_NEAR(shownFrame(*toggle->indicatorView()).size.width, 18, 0.1);
    EXPECT_FALSE(toggle->sliderView()->layer().animationKeys().empty());
    driver.advance(0.1);
    EXPECT_TRUE(toggle->sliderView()->layer().animationKeys().empty());
    EXPECT_EQ(shownFrame(*toggle->sliderView()).origin.x, 16);
    EXPECT_EQ(toggle->indicatorView()->frame().size.width, 26);

    driver.tap(*toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(target->seen, (std::vector<bool>{true, false}));
    driver.runUntilIdle();
    EXPECT_EQ(toggle->sliderView()->frame().origin.x, 0);
}

TEST_F(SwitchTest, EveryAssignmentNotifiesEvenWithoutAChange) {
    auto toggle = placed();
    toggle->setIsOn(true);
    toggle->setIsOn(true);
    EXPECT_TRUE(toggle->setValueForKey("isOn", false));
    EXPECT_EQ(target->seen, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(toggle->respondsToSelector("setIsOn:"));
    EXPECT_EQ(toggle->valueForKey("isOn").as<bool>(), false);
    EXPECT_EQ(toggle->intrinsicContentSize(), (CGSize{36, 20}));
    toggle->setIsOn(true);
    EXPECT_EQ(toggle->intrinsicContentSize(), (CGSize{36, 20}));
    // The tap action is reachable by name.
    toggle->performSelector("switchTappedAction");
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(SwitchTest, AValueSetBeforeWakingIsPlacedWithoutAnimation) {
    auto early = UIView::makeWithFrame<PelmoraSwitch>();
    early->addTarget(target, "changed:", UIControlEventValueChanged);
    early->setIsOn(true);
    EXPECT_EQ(target->seen, (std::vector<bool>{true}));
    EXPECT_EQ(early->sliderLeftConstraint(), nullptr);
    EXPECT_EQ(early->sliderRightConstraint(), nullptr);
    EXPECT_TRUE(early->subviews().empty());
    ASSERT_NE(early->tapGesture(), nullptr);
    EXPECT_EQ(early->tapGesture()->view(), nullptr); // no working recognizer yet

    auto toggle = placed(true);
    EXPECT_TRUE(toggle->sliderRightConstraint()->isActive());
    EXPECT_FALSE(toggle->sliderLeftConstraint()->isActive());
    EXPECT_EQ(toggle->sliderView()->frame().origin.x, 16);
    EXPECT_TRUE(toggle->sliderView()->layer().animationKeys().empty());
}

TEST_F(SwitchTest, AnUnwokenSwitchIgnoresTapsAndWakingTwiceKeepsOneRecognizer) {
    auto asleep = UIView::makeWithFrame<PelmoraSwitch>({{16, 300}, {36, 20}});
    window->addSubview(asleep);
    driver.tap(*asleep);
    EXPECT_FALSE(asleep->isOn());

    auto toggle = placed();
    toggle->prepareForInterfaceBuilder();
    window->layoutIfNeeded();
    EXPECT_EQ(toggle->gestureRecognizers().size(), 1u);
    EXPECT_EQ(toggle->subviews().size(), 3u);
    driver.tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(target->seen, (std::vector<bool>{true}));
    driver.runUntilIdle();
    EXPECT_EQ(toggle->sliderView()->frame().origin.x, 16);
}
