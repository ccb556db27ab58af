#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;
using SnackbarType = PelmoraSnackbar::SnackbarType;

namespace {

const std::string kLongMessage =
    "Pengajuan pinjaman Anda sedang kami tinjau, mohon tunggu konfirmasi melalui SMS dan email "
    "dalam 1x24 jam";

// A host screen that keeps its snackbar, with a closure that captures the screen itself, as a
// host's `[self]` closure does.
class SnackbarHostScreen : public UIViewController {
    NS_OBJECT(SnackbarHostScreen, UIViewController)
public:
    std::shared_ptr<PelmoraSnackbar> snackbar;
    int reloads = 0;
};

// The frame as drawn now: the presentation's while an animation runs.
CGRect shownFrame(const UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    return shown ? shown->frame() : view.frame();
}

class SnackbarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        root = UIViewController::makeWithNibName<UIViewController>();
        window->setRootViewController(root);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        UIDevice::currentDevice()->setSystemVersion(systemVersion);
        root.reset();
        WindowTest::TearDown();
    }
    UIView& host() { return *root->view(); }
    std::shared_ptr<PelmoraSnackbar> make(SnackbarType type,
                                          const std::string& message = "Pengajuan tersimpan") {
        return PelmoraSnackbar::create(type, message, "Lihat", [this] { ++taps; });
    }
    // Shown on the root screen; the host keeps no reference, only the test a weak one.
    std::weak_ptr<PelmoraSnackbar> show(SnackbarType type) {
        auto snackbar = make(type);
        snackbar->show(host());
        return snackbar;
    }

    std::shared_ptr<UIViewController> root;
    std::string systemVersion = UIDevice::currentDevice()->systemVersion();
    int taps = 0;
};

} // namespace

NS_DEFINE_CLASS(SnackbarHostScreen, nullptr)

TEST_F(SnackbarTest, EachLayoutIsBuiltByTheInitialiserAndSpansTheHostOnShow) {
    struct Case {
        SnackbarType type;
        UILayoutConstraintAxis axis;
        UIStackViewDistribution distribution;
        UIStackViewAlignment alignment;
        CGFloat spacing, stackTop;
    };
    const Case cases[] = {
        {SnackbarType::shortAction, UILayoutConstraintAxis::horizontal,
         UIStackViewDistribution::fill, UIStackViewAlignment::center, 0, 8},
        {SnackbarType::longAction, UILayoutConstraintAxis::vertical,
         UIStackViewDistribution::fillProportionally, UIStackViewAlignment::trailing, 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == SnackbarType::shortAction ? "shortAction" : "longAction");
        auto snackbar = make(c.type);
        UIView& container = *snackbar->containerView();
        UIStackView& stack = *snackbar->contentStackView();
        UILabel& label = *snackbar->messageLabel();
        PelmoraButton& button = *snackbar->actionButton();

        // Built and laid out before it is shown.
        EXPECT_EQ(snackbar->frame(), (CGRect{{0, 0}, {0, 100}}));
        ASSERT_EQ(snackbar->subviews().size(), 1u);
        EXPECT_EQ(snackbar->subviews()[0], snackbar->containerView());
        EXPECT_EQ(stack.superview(), &container);
        ASSERT_EQ(stack.arrangedSubviews().size(), 2u);
        EXPECT_EQ(stack.arrangedSubviews()[0], snackbar->messageLabel());
        EXPECT_EQ(stack.arrangedSubviews()[1], snackbar->actionButton());
        EXPECT_EQ(stack.axis(), c.axis);
        EXPECT_EQ(stack.distribution(), c.distribution);
        EXPECT_EQ(stack.alignment(), c.alignment);
        EXPECT_EQ(stack.spacing(), c.spacing);

        // Looks.
        EXPECT_EQ(snackbar->backgroundColor(), nullptr);
        EXPECT_TRUE(UIColorEqual(container.backgroundColor(), PelmoraColors::neutrals100()));
        EXPECT_EQ(container.layer().cornerRadius(), 4);
        EXPECT_EQ(label.text(), "Pengajuan tersimpan");
        EXPECT_TRUE(label.font()->isEqual(*PelmoraFonts::regular(12)));
        EXPECT_TRUE(UIColorEqual(label.textColor(), PelmoraColors::text00()));
        EXPECT_EQ(label.numberOfLines(), 1);
        EXPECT_EQ(button.buttonType(), UIButtonType::system);
        EXPECT_EQ(button.size(), 0);
        EXPECT_EQ(button.style(), 2);
        EXPECT_EQ(button.titleForState(UIControlStateNormal), "Lihat");
        EXPECT_TRUE(UIColorEqual(button.titleColorForState(UIControlStateNormal),
                                 PelmoraColors::primaryColor()));
        EXPECT_EQ(button.actionsForTarget(snackbar.get(), UIControlEventTouchUpInside),
                  (std::vector<std::string>{"actionTapped:"}));

        // Shown: across the host, the dark bar 8 in from the sides and the bottom.
        snackbar->show(host());
        const CGFloat line = label.frame().size.height;
        const CGFloat buttonWidth = button.intrinsicContentSize().width;
        const CGFloat barHeight = c.type == SnackbarType::shortAction ? 48 : 16 + line + 8 + 32 + 8;
        EXPECT_EQ(snackbar->superview(), &host());
        EXPECT_EQ(snackbar->frame().size, (CGSize{390, barHeight + 16}));
        EXPECT_EQ(container.frame(), (CGRect{{8, 8}, {374, barHeight}}));
        EXPECT_EQ(stack.frame(), (CGRect{{16, c.stackTop}, {358, barHeight - c.stackTop - 8}}));
        EXPECT_EQ(button.frame().size, (CGSize{buttonWidth, 32}));
        EXPECT_EQ(button.frame().origin.x + buttonWidth, 358); // at the bar's right edge
        EXPECT_EQ(label.frame().origin.x, 0);
        if (c.type == SnackbarType::shortAction) {
            // The message takes what the button leaves.
            EXPECT_EQ(label.frame().size.width, 358 - buttonWidth);
            EXPECT_NEAR(label.center().y, button.center().y, 0.5); // centred, to the pixel
        } else {
            // The message spans the bar; the action sits 8 under it at the right.
            EXPECT_EQ(label.frame(), (CGRect{{0, 0}, {358, line}}));
            EXPECT_EQ(button.frame().origin.y, line + 8);
        }
        snackbar->removeFromSuperview();
    }
}

TEST_F(SnackbarTest, ALongMessageIsCutToOneLineInBothLayouts) {
    for (SnackbarType type : {SnackbarType::shortAction, SnackbarType::longAction}) {
        SCOPED_TRACE(type == SnackbarType::shortAction ? "shortAction" : "longAction");
        auto brief = make(type);
        auto wordy = make(type, kLongMessage);
        brief->show(host());
        wordy->show(host());
        UILabel& label = *wordy->messageLabel();
        EXPECT_EQ(label.numberOfLines(), 1);
        EXPECT_GT(label.intrinsicContentSize().width, label.frame().size.width);
        // The same bar as for a short message: one line, and the button keeps its width.
        EXPECT_EQ(label.frame(), brief->messageLabel()->frame());
        EXPECT_EQ(wordy->actionButton()->frame(), brief->actionButton()->frame());
        EXPECT_EQ(wordy->frame(), brief->frame());
    }
}

TEST_F(SnackbarTest, TheBarIsNeverLowerThan48) {
    // With the action hidden by the host, only the message's line is left to hold it up.
    for (SnackbarType type : {SnackbarType::shortAction, SnackbarType::longAction}) {
        auto snackbar = make(type);
        snackbar->actionButton()->setHidden(true);
        snackbar->show(host());
        EXPECT_LT(snackbar->messageLabel()->intrinsicContentSize().height + 24, 48);
        EXPECT_EQ(snackbar->containerView()->frame().size.height, 48);
    }
}

TEST_F(SnackbarTest, ItRisesAboveTheSafeAreaStaysUntilTappedThenFallsAndIsReleased) {
    auto snackbar = show(SnackbarType::shortAction);
    UIView& bar = *snackbar.lock();

    // From just below the host's bottom edge up onto its bottom safe-area edge, in 0.1 s.
    EXPECT_EQ(shownFrame(bar).origin.y, 844);
    driver.advance(0.05);
    EXPECT_GT(shownFrame(bar).origin.y, 746);
    EXPECT_LT(shownFrame(bar).origin.y, 844);
    driver.advance(0.05);
    EXPECT_EQ(shownFrame(bar), (CGRect{{0, 746}, {390, 64}})); // bottom at 844 - 34
    EXPECT_TRUE(bar.layer().animationKeys().empty());

    // No time limit.
    driver.advance(60);
    EXPECT_EQ(bar.superview(), &host());
    EXPECT_EQ(shownFrame(bar).origin.y, 746);
    EXPECT_EQ(taps, 0);

    // A tap: the bar is below the edge in the model at once, and falls there in 0.1 s.
    driver.tap(*snackbar.lock()->actionButton());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(bar.frame().origin.y, 844);
    driver.advance(0.05);
    EXPECT_GT(shownFrame(bar).origin.y, 746);
    EXPECT_LT(shownFrame(bar).origin.y, 844);
    EXPECT_EQ(bar.superview(), &host());
    driver.advance(0.051);
    EXPECT_TRUE(snackbar.expired());
    EXPECT_TRUE(host().subviews().empty());
    EXPECT_EQ(taps, 1);
}

TEST_F(SnackbarTest, TheClosureRunsBeforeTheBarHasLeftTheScreen) {
    CGRect seen{};
    bool inHost = false;
    PelmoraSnackbar* bar = nullptr;
    auto snackbar = PelmoraSnackbar::create(SnackbarType::longAction, "Pengajuan tersimpan",
                                            "Lihat detail", [&] {
                                                seen = shownFrame(*bar);
                                                inHost = bar->superview() == &host();
                                            });
    bar = snackbar.get();
    snackbar->show(host());
    driver.advance(0.1);
    const CGRect resting = shownFrame(*bar);
    driver.tap(*snackbar->actionButton());
    EXPECT_TRUE(inHost);
    EXPECT_EQ(seen, resting);
}

TEST_F(SnackbarTest, OnlyTheFirstTapCountsWhileTheBarFalls) {
    auto snackbar = show(SnackbarType::shortAction);
    driver.advance(0.1);
    auto button = snackbar.lock()->actionButton();
    driver.tap(*button);
    driver.advance(0.05);
    // A finger on the falling bar, the button's own event, the action by name, and the host
    // showing the bar again: the bar is already leaving.
    driver.tap(*button);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    snackbar.lock()->performSelector("actionTapped:", {KeyValue(button)});
    snackbar.lock()->show(host());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(snackbar.lock()->frame().origin.y, 844);
    EXPECT_EQ(snackbar.lock()->superview(), &host());
    // Gone when the first fall ends.
    driver.advance(0.051);
    EXPECT_TRUE(snackbar.expired());
    EXPECT_TRUE(host().subviews().empty());
}

TEST_F(SnackbarTest, AClosureThatReleasesTheHostScreenLetsEverythingGo) {
    auto screen = UIViewController::makeWithNibName<SnackbarHostScreen>();
    window->setRootViewController(screen);
    window->layoutIfNeeded();
    // The screen keeps its bar, and the bar's closure keeps the screen: the host closes the
    // screen from inside it.
    screen->snackbar = PelmoraSnackbar::create(SnackbarType::shortAction, "Pengajuan tersimpan",
                                               "Tutup", [screen, this] {
                                                   ++screen->reloads;
                                                   window->setRootViewController(nullptr);
                                               });
    screen->snackbar->show(*screen->view());
    std::weak_ptr<SnackbarHostScreen> weakScreen = screen;
    std::weak_ptr<UIView> weakView = screen->view();
    std::weak_ptr<PelmoraSnackbar> weakBar = screen->snackbar;
    auto button = screen->snackbar->actionButton();
    screen.reset();
    driver.advance(0.1);

    driver.tap(*button);
    // The screen and its view go as soon as the closure has run; the bar finishes its fall.
    EXPECT_TRUE(weakScreen.expired());
    EXPECT_TRUE(weakView.expired());
    ASSERT_FALSE(weakBar.expired());
    EXPECT_EQ(weakBar.lock()->superview(), nullptr);
    driver.advance(0.11);
    EXPECT_TRUE(weakBar.expired());
}

TEST_F(SnackbarTest, TheBarRestsOnTheHostsBottomSafeAreaEdge) {
    struct Case {
        const char* systemVersion;
        CGRect hostFrame; // in the root view
        CGFloat restingY; // in the host
    };
    const Case cases[] = {
        {"17.0", {{0, 0}, {390, 844}}, 844 - 34 - 64},
        // Before safe areas the bar rests on the bottom edge itself.
        {"10.3", {{0, 0}, {390, 844}}, 844 - 64},
        // A host clear of the screen's bottom inset has none.
        {"17.0", {{45, 100}, {300, 400}}, 400 - 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemVersion);
        UIDevice::currentDevice()->setSystemVersion(c.systemVersion);
        auto panel = UIView::makeWithFrame(c.hostFrame);
        host().addSubview(panel);
        auto snackbar = make(SnackbarType::shortAction);
        snackbar->show(*panel);
        EXPECT_EQ(snackbar->frame().size.width, c.hostFrame.size.width);
        EXPECT_EQ(snackbar->containerView()->frame().size.width, c.hostFrame.size.width - 16);
        driver.advance(0.1);
        EXPECT_EQ(shownFrame(*snackbar).origin.y, c.restingY);
        // And falls back to just below the host's bottom edge.
        driver.tap(*snackbar->actionButton());
        EXPECT_EQ(snackbar->frame().origin.y, c.hostFrame.size.height);
        driver.advance(0.1);
        EXPECT_EQ(snackbar->superview(), nullptr);
        panel->removeFromSuperview();
    }
}

TEST_F(SnackbarTest, ADecodedBarHasNoContentAndShowsAnEmptyStrip) {
    // Laid out by its frame, as the bar places itself.
    auto coder = NSCoder::coderWithValues({{"translatesAutoresizingMaskIntoConstraints", true}});
    auto snackbar = UIView::makeWithCoder<PelmoraSnackbar>(*coder);
    EXPECT_TRUE(snackbar->subviews().empty());
    EXPECT_TRUE(snackbar->respondsToSelector("actionTapped:"));
    snackbar->show(host());
    EXPECT_EQ(snackbar->frame().size, (CGSize{390, 16}));
    EXPECT_TRUE(snackbar->subviews().empty());
    driver.advance(1);
    EXPECT_EQ(snackbar->superview(), &host());
    // Its action by name has no closure to run, and takes it away.
    snackbar->performSelector("actionTapped:");
    driver.advance(0.1);
    EXPECT_EQ(snackbar->superview(), nullptr);
}

TEST(SnackbarDeathTest, TheFrameInitialiserIsNotOffered) {
    EXPECT_DEATH(UIView::makeWithFrame<PelmoraSnackbar>(),
                 "Fatal error: Use of unimplemented initializer 'init\\(frame:\\)' for class "
                 "'PelmoraDesignSystem.PelmoraSnackbar'");
}
