#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <cmath>
#include <gtest/gtest.h>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

constexpr CGFloat kScreenWidth = 390;
constexpr CGFloat kScreenHeight = 844;
constexpr CGFloat kFull = kScreenHeight - 30;
const double kDark = static_cast<double>(0.31082344f);

// A content that tells its sheet how tall it wants to be.
class WantedContent : public UIViewController, public BottomSheetContent {
    NS_OBJECT(WantedContent, UIViewController)
public:
    std::optional<CGSize> getDynamicContentSize() override { return wanted; }
    std::optional<CGSize> wanted;
};

// A pan recognizer that a test can put in the failed state, which the toolkit never reports
// to targets but a host may pass to the action by hand.
class FailedPan : public UIPanGestureRecognizer {
    NS_OBJECT(FailedPan, UIPanGestureRecognizer)
public:
    void fail() { setState(UIGestureRecognizerState::failed); }
};

CGFloat alphaOf(const UIColorRef& color) {
    return color ? color->CGColor().alpha : -1;
}

class BottomSheetTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        root = UIViewController::makeWithNibName();
        window->setRootViewController(root);
    }

    // A sheet over a plain content that does not measure itself.
    std::shared_ptr<PelmoraBottomSheet> plain(CGFloat height = 300,
                                              const std::string& title = "Pilih tenor") {
        return PelmoraBottomSheet::create(title, UIViewController::makeWithNibName(), height);
    }
    std::shared_ptr<PelmoraBottomSheet> measured(std::optional<CGFloat> wanted,
                                                 const std::string& title = "Pilih tenor") {
        content = UIViewController::makeWithNibName<WantedContent>();
        if (wanted) content->wanted = CGSize{kScreenWidth, *wanted};
        return PelmoraBottomSheet::create(title, content, 120);
    }
    // Presented, through the cross-dissolve (0.3 s) and the rise (0.1 s).
    void present(const std::shared_ptr<PelmoraBottomSheet>& sheet) {
        root->presentViewController(sheet, true);
        driver.advance(0.3);
        driver.advance(0.1);
    }
    // How much of the sheet stands above the screen's bottom edge (its model position).
    static CGFloat visible(PelmoraBottomSheet& sheet) {
        return kScreenHeight - sheet.sheetView()->frame().origin.y;
    }
    CGPoint sheetPoint(PelmoraBottomSheet& sheet, CGFloat below = 60) const {
        return sheet.sheetView()->convertPointToView({kScreenWidth / 2, below}, window.get());
    }
    // A finger comes down on the sheet, moves far enough to start a drag, then to `dy` from
    // where it came down, and (unless held) lifts there.
    void pull(PelmoraBottomSheet& sheet, CGFloat dy, bool lift = true) {
        start = sheetPoint(sheet);
        driver.touchDown(start);
        driver.touchMove({start.x, start.y + (dy < 0 ? -20 : 20)});
        driver.touchMove({start.x, start.y + dy});
        if (lift) driver.touchUp({start.x, start.y + dy});
    }
    bool presented(const std::shared_ptr<PelmoraBottomSheet>& sheet) const {
        return root->presentedViewController() == sheet.get();
    }

    std::shared_ptr<UIViewController> root;
    std::shared_ptr<WantedContent> content;
    CGPoint start;
    std::vector<std::string> log;
};

} // namespace

NS_DEFINE_CLASS(WantedContent, nullptr)
NS_DEFINE_CLASS(FailedPan, nullptr)

TEST_F(BottomSheetTest, BuildsItsChromeOnceBelowTheScreenAndOffersOnlyItsInitialiser) {
    auto hosted = UIViewController::makeWithNibName();
    auto sheet = PelmoraBottomSheet::create("Pilih tenor", hosted, 300);
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    EXPECT_EQ(sheet->modalTransitionStyle(), UIModalTransitionStyle::crossDissolve);
    ASSERT_TRUE(sheet->isViewLoaded());
    EXPECT_TRUE(sheet->isExpandable());
    EXPECT_TRUE(sheet->setValueForKey("isExpandable", false));
    EXPECT_FALSE(sheet->isExpandable());
    for (const char* selector :
         {"handlePanGesture:", "backgroundTapped:", "gestureRecognizer:shouldReceiveTouch:"})
        EXPECT_TRUE(sheet->respondsToSelector(selector)) << selector;
    EXPECT_EQ(alphaOf(sheet->view()->backgroundColor()), 0);

    // The content is hosted, not adopted as a child; the chrome knows its controller.
    BottomSheetView& chrome = *sheet->sheetView();
    EXPECT_EQ(chrome.superview(), sheet->view().get());
    EXPECT_EQ(hosted->view()->superview(), &chrome);
    EXPECT_TRUE(sheet->childViewControllers().empty());
    EXPECT_EQ(chrome.bottomSheet(), sheet);
    EXPECT_EQ(sheet->tapGesture()->view(), sheet->view().get());
    EXPECT_EQ(sheet->panGesture()->view(), &chrome);

    // Full height, just below the bottom edge; from its top: 8, bar, 2, bar, 16, title.
    EXPECT_EQ(chrome.frame(), (CGRect{{0, kScreenHeight}, {kScreenWidth, kFull}}));
    EXPECT_EQ(sheet->topConstraint()->constant(), 0);
    EXPECT_EQ(chrome.line1()->frame().origin.y, 8);
    EXPECT_EQ(chrome.line2()->frame().origin.y, 14);
    for (auto* bar : {chrome.line1().get(), chrome.line2().get()}) {
        EXPECT_EQ(bar->frame().size, (CGSize{39, 4}));
        EXPECT_NEAR(CGRectGetMidX(bar->frame()), kScreenWidth / 2, 1.0 / 3); // pixel-aligned
        EXPECT_TRUE(UIColorEqual(bar->backgroundColor(), PelmoraColors::neutrals40()));
        EXPECT_EQ(bar->layer().cornerRadius(), 4);
    }
    const CGRect title = chrome.titleContainer()->frame();
    EXPECT_EQ(title.origin, (CGPoint{16, 34}));
    EXPECT_EQ(title.size.width, kScreenWidth - 32);
    EXPECT_GT(title.size.height, 0);
    EXPECT_EQ(hosted->view()->frame(),
              (CGRect{{0, CGRectGetMaxY(title)}, {kScreenWidth, kFull - CGRectGetMaxY(title)}}));
    UILabel& label = *chrome.titleLabel();
    EXPECT_EQ(label.text(), "Pilih tenor");
    EXPECT_TRUE(label.font()->isEqual(*PelmoraFonts::bold(20)));
    EXPECT_TRUE(UIColorEqual(label.textColor(), PelmoraColors::text100()));
    EXPECT_EQ(label.numberOfLines(), 0);
    EXPECT_TRUE(chrome.clipsToBounds());
    EXPECT_EQ(chrome.layer().backgroundColor(), PelmoraColors::neutrals00()->CGColor());
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(chrome.layer().mask());
    ASSERT_TRUE(mask && mask->path());
    EXPECT_EQ(mask->path()->boundingBox(), (CGRect{{0, 0}, {kScreenWidth, kFull}}));

    EXPECT_DEATH(UIViewController::makeWithNibName<PelmoraBottomSheet>(),
                 "init\\(nibName:bundle:\\).*PelmoraDesignSystem\\.PelmoraBottomSheet");
    auto coder = NSCoder::coderWithValues({});
    EXPECT_DEATH(UIViewController::makeWithCoder<PelmoraBottomSheet>(*coder),
                 "Fatal error: init\\(coder:\\) has not been implemented.*PelmoraBottomSheet");
    EXPECT_DEATH(UIView::makeWithCoder<BottomSheetView>(*coder),
                 "Fatal error: init\\(coder:\\) has not been implemented.*BottomSheetView");
    EXPECT_DEATH(UIView::makeWithFrame<BottomSheetView>(),
                 "init\\(frame:\\).*PelmoraDesignSystem\\.BottomSheetView");
}

TEST_F(BottomSheetTest, RisesAfterAppearingToTheMeasuredHeightCutAtTheFullHeight) {
    auto sheet = measured(200);
    content->adjustContentHeight(); // before it is shown: measured, not moved
    EXPECT_EQ(sheet->topConstraint()->constant(), 0);
    root->presentViewController(sheet, true);
    driver.advance(0.29);
    EXPECT_EQ(visible(*sheet), 0); // still fading in, clear, below the screen
    EXPECT_EQ(alphaOf(sheet->view()->backgroundColor()), 0);
    driver.advance(0.01);
    driver.advance(0.1);
    const CGFloat titleHeight = sheet->sheetView()->titleContainer()->frame().size.height;
    EXPECT_EQ(visible(*sheet), 18 + 16 + titleHeight + 200);
    EXPECT_DOUBLE_EQ(alphaOf(sheet->view()->backgroundColor()), kDark);
    EXPECT_TRUE(
        UIColorEqual(sheet->view()->backgroundColor(), UIColor::colorWithRed(0, 0, 0, kDark)));

    // Without a title the content starts 8 below the handle.
    driver.runUntilIdle();
    sheet->dismissBottomSheet();
    driver.runUntilIdle();
    auto untitled = measured(200, "");
    present(untitled);
    BottomSheetView& chrome = *untitled->sheetView();
    EXPECT_TRUE(chrome.titleContainer()->isHidden());
    EXPECT_EQ(chrome.titleContainerTopAnchor()->constant(), 8);
    EXPECT_EQ(content->view()->frame().origin.y, 26);
    EXPECT_EQ(visible(*untitled), 26 + 200);

    // What the sheet rests at, by what the content answers and the height it was made with.
    struct Case {
        std::optional<CGFloat> wanted;
        CGFloat made;
        CGFloat expected;
    };
    for (const Case& c : std::vector<Case>{{5000, 120, kFull},
                                           {kFull - 26, 120, kFull},
                                           {std::nullopt, 120, 120},
                                           {std::nullopt, 2000, kFull},
                                           {std::nullopt, -50, 0},
                                           {std::nullopt, NAN, 0},
                                           {-500, 120, 26}, // still the handle
                                           {NAN, 120, 120}}) {
        untitled->dismissBottomSheet();
        driver.runUntilIdle();
        content = UIViewController::makeWithNibName<WantedContent>();
        if (c.wanted) content->wanted = CGSize{0, *c.wanted};
        untitled = PelmoraBottomSheet::create("", content, c.made);
        present(untitled);
        EXPECT_EQ(visible(*untitled), c.expected) << c.made;
        // The sheet never leaves a gap under it.
        EXPECT_GE(CGRectGetMaxY(untitled->sheetView()->frame()), kScreenHeight);
    }
}

TEST_F(BottomSheetTest, TheReleaseRuleAtItsBoundaries) {
    // Resting at 300 (two thirds: 200) or expanded to 814; the finger moves `dy` before lifting.
    enum Outcome { rest, full, closed };
    struct Case {
        bool fromFull;
        CGFloat dy;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {false, 100, closed},    // exactly two thirds showing
        {false, 100.01, closed}, // a hair below
        {false, 99.99, rest},    // a hair above
        {false, 0, rest},        // exactly at rest
        {false, 0.01, rest},     // a hair below rest
        {false, -0.01, full},    // a hair above rest
        {false, -200, full},     //
        {true, 0, full},         // exactly at the full height
        {true, 1, rest},         // any drop from the top goes back to rest
        {true, 513.99, rest},    // still above two thirds
        {true, 514, rest},       // exactly at rest
        {true, 614, closed},     // exactly two thirds
        {true, 613.99, rest},    // a hair above
        {true, -20, full},       // pulled past the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fromFull ? "full, " : "rest, ") << c.dy);
        auto sheet = plain(300);
        present(sheet);
        if (c.fromFull) {
            pull(*sheet, -100);
            driver.advance(0.2);
            ASSERT_EQ(visible(*sheet), kFull);
        }
        const CGFloat from = visible(*sheet);
        pull(*sheet, c.dy, false);
        // The sheet follows the finger (its frame is aligned to pixels, its constant is not).
        EXPECT_NEAR(-sheet->topConstraint()->constant(), from - c.dy, 1e-9);
        driver.touchUp({start.x, start.y + c.dy});
        driver.advance(0.3);
        driver.runTurn();
        switch (c.outcome) {
        case rest:
            EXPECT_TRUE(presented(sheet));
            EXPECT_EQ(visible(*sheet), 300);
            break;
        case full:
            EXPECT_TRUE(presented(sheet));
            EXPECT_EQ(visible(*sheet), kFull);
            EXPECT_EQ(sheet->sheetView()->frame().origin.y, 30);
            break;
        case closed:
            EXPECT_FALSE(presented(sheet));
            EXPECT_EQ(visible(*sheet), 0);
            break;
        }
        driver.runUntilIdle();
        if (presented(sheet)) root->dismissViewControllerAnimated(false);
    }
}

TEST_F(BottomSheetTest, ANonExpandableSheetIgnoresUpwardDragsAndNeverExpands) {
    auto sheet = plain(300);
    sheet->setIsExpandable(false);
    present(sheet);

    pull(*sheet, -150);
    EXPECT_EQ(visible(*sheet), 300);
    driver.advance(0.3);
    EXPECT_EQ(visible(*sheet), 300);

    // Down, then above the start: the sheet stays where the last downward move put it while
    // the finger is down, and goes back to rest when it lifts.
    pull(*sheet, 50, false);
    EXPECT_EQ(visible(*sheet), 250);
    driver.touchMove({start.x, start.y - 30});
    EXPECT_EQ(visible(*sheet), 250);
    driver.touchUp({start.x, start.y - 30});
    driver.advance(0.3);
    EXPECT_EQ(visible(*sheet), 300);

    // Downward releases still follow the rule, and the setting is read with the next event.
    pull(*sheet, 40);
    driver.advance(0.3);
    EXPECT_EQ(visible(*sheet), 300);
    sheet->setIsExpandable(true);
    pull(*sheet, -40);
    driver.advance(0.3);
    EXPECT_EQ(visible(*sheet), kFull);
    sheet->setIsExpandable(false);
    pull(*sheet, 200);
    driver.advance(0.3);
    EXPECT_EQ(visible(*sheet), 300);
    pull(*sheet, 150);
    driver.advance(0.3);
    driver.runTurn();
    EXPECT_FALSE(presented(sheet));
}

TEST_F(BottomSheetTest, ADragThatTheSystemCancelsGoesBackToWhereTheSheetRested) {
    auto sheet = plain(300);
    present(sheet);
    pull(*sheet, 250, false); // would close if released
    driver.touchCancel();
    driver.advance(0.3);
    EXPECT_TRUE(presented(sheet));
    EXPECT_EQ(visible(*sheet), 300);

    pull(*sheet, -100);
    driver.advance(0.2);
    pull(*sheet, 300, false);
    driver.touchCancel();
    driver.advance(0.3);
    EXPECT_EQ(visible(*sheet), kFull);

    // A failed pan, handed to the action, does the same.
    auto failed = NSObject::make<FailedPan>();
    failed->fail();
    pull(*sheet, 300, false);
    sheet->performSelector("handlePanGesture:", {KeyValue(failed)});
    driver.advance(0.3);
    EXPECT_EQ(visible(*sheet), kFull);
    driver.touchCancel();
}

TEST_F(BottomSheetTest, TheBackdropTapClosesATapOnTheSheetDoesNothing) {
    auto sheet = plain(300);
    present(sheet);
    BottomSheetView& chrome = *sheet->sheetView();
    for (UIView* part :
         {static_cast<UIView*>(&chrome), chrome.line1().get(),
          static_cast<UIView*>(chrome.titleLabel().get()), chrome.viewController()->view().get()}) {
        driver.tap(*part);
        driver.advance(0.5);
        EXPECT_TRUE(presented(sheet)) << part->description();
        EXPECT_EQ(visible(*sheet), 300);
    }
    driver.tapAt({kScreenWidth / 2, 200});
    driver.advance(0.29);
    EXPECT_TRUE(presented(sheet)); // sliding down under a dark backdrop
    EXPECT_DOUBLE_EQ(alphaOf(sheet->view()->backgroundColor()), kDark);
    driver.advance(0.01);
    driver.runTurn();
    EXPECT_FALSE(presented(sheet));
    EXPECT_EQ(sheet->view()->window(), nullptr);
}

TEST_F(BottomSheetTest, CompletionsRunAfterTheSlideOutAndOutsideASheetNothingHappens) {
    auto sheet = measured(200);
    present(sheet);
    auto note = [this](const std::string& what) {
        return [this, what] {
            log.push_back(what + (root->presentedViewController() ? " while presented" : ""));
        };
    };
    content->dismissBottomSheet(note("closed"));
    driver.advance(0.29);
    EXPECT_TRUE(log.empty());
    driver.advance(0.01);
    driver.runTurn();
    EXPECT_EQ(log, std::vector<std::string>{"closed"});

    // A content that is in no sheet, or whose sheet is gone, asks nothing of anyone.
    auto loose = UIViewController::makeWithNibName<WantedContent>();
    loose->dismissBottomSheet(note("loose"));
    loose->adjustContentHeight();
    loose->view();
    loose->dismissBottomSheet(note("loose"));
    std::weak_ptr<PelmoraBottomSheet> gone = sheet;
    sheet.reset(); // the chrome and the content do not keep their sheet alive
    EXPECT_TRUE(gone.expired());
    content->dismissBottomSheet(note("orphan"));
    content->adjustContentHeight();
    driver.runUntilIdle();
    EXPECT_EQ(log, std::vector<std::string>{"closed"});
}

TEST_F(BottomSheetTest, TheContentReMeasuresItsSheetWithinATenthOfASecond) {
    auto sheet = measured(200);
    present(sheet);
    const CGFloat header = visible(*sheet) - 200;
    content->wanted = CGSize{0, 400};
    content->adjustContentHeight();
    driver.advance(0.1);
    EXPECT_EQ(visible(*sheet), header + 400);
    content->wanted = CGSize{0, 5000};
    sheet->adjustBottomSheetHeight();
    driver.advance(0.1);
    EXPECT_EQ(visible(*sheet), kFull);
    content->wanted.reset(); // no answer keeps the height
    content->adjustContentHeight();
    driver.advance(0.1);
    EXPECT_EQ(visible(*sheet), kFull);
}

TEST_F(BottomSheetTest, ReMeasuringAnExpandedSheetLeavesItFullyAtRest) {
    auto sheet = measured(200);
    present(sheet);
    const CGFloat resting = visible(*sheet);
    pull(*sheet, -100);
    driver.advance(0.2);
    ASSERT_EQ(visible(*sheet), kFull);
    content->adjustContentHeight();
    driver.advance(0.1);
    EXPECT_EQ(visible(*sheet), resting);

    // A drag starts where the sheet now rests, and pulled above it the sheet expands.
    pull(*sheet, -30, false);
    EXPECT_EQ(visible(*sheet), resting + 30);
    driver.touchUp({start.x, start.y - 30});
    driver.advance(0.2);
    EXPECT_EQ(visible(*sheet), kFull);
}

TEST_F(BottomSheetTest, OneCloseAtATimeAndNothingPullsBackALeavingSheet) {
    auto sheet = measured(200);
    present(sheet);
    const CGFloat resting = visible(*sheet);
    int closes = 0;
    pull(*sheet, 30, false); // a finger stays down
    // The first close presents the sheet again once it has gone.
    sheet->dismissBottomSheet([&] {
        ++closes;
        root->presentViewController(sheet, true);
    });
    driver.advance(0.1);
    driver.touchMove({start.x, start.y + 10});
    EXPECT_EQ(sheet->topConstraint()->constant(), 0);
    content->adjustContentHeight();
    EXPECT_EQ(sheet->topConstraint()->constant(), 0);
    sheet->dismissBottomSheet([&] { closes += 100; }); // dropped
    driver.touchUp({start.x, start.y - 300});
    driver.tapAt({kScreenWidth / 2, 100});
    EXPECT_EQ(sheet->topConstraint()->constant(), 0);

    // Presented again, it fades in clear and rises as the first time; nothing left over from
    // the dropped requests takes it away.
    driver.advance(0.2);
    driver.runTurn();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(presented(sheet));
    EXPECT_EQ(alphaOf(sheet->view()->backgroundColor()), 0);
    driver.runUntilIdle();
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(presented(sheet));
    EXPECT_EQ(visible(*sheet), resting);
    pull(*sheet, -30);
    driver.advance(0.2);
    EXPECT_EQ(visible(*sheet), kFull);
}

TEST_F(BottomSheetTest, ClosedWhileStillFadingInItNeverRisesAndItsClosurePresentsAnother) {
    auto sheet = plain(300);
    auto next = plain(200, "Berikutnya");
    root->presentViewController(sheet, true);
    driver.advance(0.1);
    sheet->dismissBottomSheet([&] { root->presentViewController(next, true); });
    driver.advance(0.2);
    EXPECT_EQ(visible(*sheet), 0);
    driver.runUntilIdle();
    EXPECT_EQ(visible(*sheet), 0);
    EXPECT_EQ(root->presentedViewController(), next.get());
    EXPECT_EQ(visible(*next), 200);
    next->dismissBottomSheet();
    driver.runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Dismissed by the host the platform's way, it comes back hidden and rises again.
    present(next);
    root->dismissViewControllerAnimated(true);
    driver.runUntilIdle();
    root->presentViewController(next, true);
    driver.advance(0.15);
    EXPECT_EQ(alphaOf(next->view()->backgroundColor()), 0);
    EXPECT_EQ(visible(*next), 0);
    driver.advance(0.25);
    EXPECT_EQ(visible(*next), 200);
    root->dismissViewControllerAnimated(false);
    // A sheet that nothing presents slides nowhere and stays usable.
    next->dismissBottomSheet();
    driver.runUntilIdle();
    present(sheet);
    EXPECT_EQ(visible(*sheet), 300);
}

TEST_F(BottomSheetTest, AWiderScreenWidensTheRoundedMask) {
    auto sheet = plain(300);
    present(sheet);
    sheet->view()->setFrame({{0, 0}, {600, kScreenHeight}});
    sheet->view()->layoutIfNeeded();
    BottomSheetView& chrome = *sheet->sheetView();
    EXPECT_EQ(chrome.frame(), (CGRect{{0, kScreenHeight - 300}, {600, kFull}}));
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(chrome.layer().mask());
    ASSERT_TRUE(mask && mask->path());
    EXPECT_EQ(mask->path()->boundingBox(), (CGRect{{0, 0}, {600, kFull}}));
}
