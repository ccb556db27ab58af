#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomDialog.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

constexpr CGFloat kScreenWidth = 390;
constexpr CGFloat kScreenHeight = 844;
const double kDark = static_cast<double>(0.45384738f);

// The frame as drawn now: the presentation's while an animation runs.
CGRect shownFrame(const UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    return shown ? shown->frame() : view.frame();
}

CGFloat shownBackdropAlpha(const UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    auto color = shown ? shown->backgroundColor() : view.layer().backgroundColor();
    return color ? color->alpha : 0;
}

std::shared_ptr<UIImageView> illustrationOf(PelmoraBottomDialog& dialog) {
    for (auto& subview : dialog.dialogView()->subviews())
        if (auto image = std::dynamic_pointer_cast<UIImageView>(subview)) return image;
    return nullptr;
}

class BottomDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        root = UIViewController::makeWithNibName();
        window->setRootViewController(root);
    }

    // A filled dialog whose closures write into the log, noting whether the dialog was still
    // on screen when they ran.
    std::shared_ptr<PelmoraBottomDialog> made(bool withImage = false) {
        auto dialog = PelmoraBottomDialog::create();
        if (withImage)
            dialog->setImage(UIImage::imageNamed("ic_success", UIPelmoraBaseView::bundle()));
        dialog->setTitle("Pengajuan terkirim");
        dialog->setContent("Kami akan mengabari Anda dalam 1 x 24 jam.");
        dialog->setAction("Mengerti", [this] { note("action"); });
        dialog->setCloseAction([this] { note("close"); });
        return dialog;
    }
    void note(const std::string& what) {
        log.push_back(what + (root->presentedViewController() ? " while presented" : ""));
    }
    // Presented, through the cross-dissolve (0.3 s) and the slide-in (0.2 s).
    void present(const std::shared_ptr<PelmoraBottomDialog>& dialog) {
        root->presentViewController(dialog, true);
        driver.advance(0.3);
        driver.advance(0.2);
    }
    static CGFloat restingY(PelmoraBottomDialog& dialog) {
        return kScreenHeight - dialog.dialogView()->frame().size.height;
    }
    // A point on the panel's own surface: its left margin, below the handle.
    CGPoint onPanelSurface(PelmoraBottomDialog& dialog) const {
        return dialog.dialogView()->convertPointToView({8, 30}, window.get());
    }
    static CGPoint onBackdrop() { return {195, 120}; }

    std::shared_ptr<UIViewController> root;
    std::vector<std::string> log;
};

} // namespace

TEST_F(BottomDialogTest, ChoosesItsOwnPresentationAndOffersOnlyItsInitialisers) {
    auto dialog = PelmoraBottomDialog::create();
    EXPECT_EQ(dialog->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    EXPECT_EQ(dialog->modalTransitionStyle(), UIModalTransitionStyle::crossDissolve);
    EXPECT_FALSE(dialog->isViewLoaded());
    EXPECT_TRUE(dialog->dismissOnTapOutside());
    EXPECT_TRUE(dialog->setValueForKey("dismissOnTapOutside", false));
    EXPECT_FALSE(dialog->dismissOnTapOutside());
    for (const char* selector : {"actionButtonTapped:", "handlePanGesture:",
                                 "closeTapOutsideAction:", "gestureRecognizer:shouldReceiveTouch:"})
        EXPECT_TRUE(dialog->respondsToSelector(selector)) << selector;

    // From a layout file: the file's title, the toolkit's presentation.
    auto coder = NSCoder::coderWithValues({{"title", std::string("Dari berkas")}});
    auto decoded = UIViewController::makeWithCoder<PelmoraBottomDialog>(*coder);
    EXPECT_EQ(decoded->modalPresentationStyle(), UIModalPresentationStyle::automatic);
    EXPECT_EQ(decoded->modalTransitionStyle(), UIModalTransitionStyle::coverVertical);
    EXPECT_EQ(decoded->titleLabel()->text(), "Dari berkas");

    EXPECT_DEATH(UIViewController::makeWithNibName<PelmoraBottomDialog>(),
                 "init\\(nibName:bundle:\\).*PelmoraDesignSystem\\.PelmoraBottomDialog");
}

TEST_F(BottomDialogTest, RestsOnTheBottomEdgeWithHandleTextsAndButtonUnderARoundedTop) {
    auto dialog = made();
    present(dialog);
    UIView& panel = *dialog->dialogView();
    EXPECT_EQ(dialog->backgroundView()->frame(), window->bounds());
    const CGFloat height = panel.frame().size.height;
    EXPECT_EQ(panel.frame(), (CGRect{{0, kScreenHeight - height}, {kScreenWidth, height}}));
    EXPECT_TRUE(UIColorEqual(panel.backgroundColor(), PelmoraColors::neutrals00()));

    // From the top: 8, the handle (4 + 2 + 4, 40 wide, centred), 16, the texts 4 apart, 16,
    // the button, 16.
    UIStackView& handle = *dialog->bottomSheetIndicator();
    EXPECT_EQ(handle.frame(), (CGRect{{175, 8}, {40, 10}}));
    ASSERT_EQ(handle.arrangedSubviews().size(), 2u);
    for (auto& bar : handle.arrangedSubviews()) {
        EXPECT_EQ(bar->frame().size, (CGSize{40, 4}));
        EXPECT_TRUE(UIColorEqual(bar->backgroundColor(), PelmoraColors::neutrals60()));
    }
    EXPECT_EQ(illustrationOf(*dialog), nullptr);
    UIStackView& stack = *dialog->stackView();
    EXPECT_EQ(stack.frame().origin, (CGPoint{16, 34}));
    EXPECT_EQ(stack.frame().size.width, kScreenWidth - 32);
    EXPECT_EQ(CGRectGetMaxY(stack.frame()), height - 16);
    EXPECT_EQ(stack.arrangedSubviews(),
              (std::vector<UIViewRef>{dialog->contentStackView(), dialog->actionButton()}));
    EXPECT_EQ(dialog->contentStackView()->arrangedSubviews(),
              (std::vector<UIViewRef>{dialog->titleLabel(), dialog->contentLabel()}));
    UILabel& title = *dialog->titleLabel();
    UILabel& body = *dialog->contentLabel();
    EXPECT_EQ(body.frame().origin.y - CGRectGetMaxY(title.frame()), 4);
    EXPECT_TRUE(title.font()->isEqual(*PelmoraFonts::bold(20)));
    EXPECT_TRUE(UIColorEqual(title.textColor(), PelmoraColors::text100()));
    EXPECT_EQ(title.numberOfLines(), 0);
    EXPECT_EQ(title.textAlignment(), NSTextAlignment::left);
    EXPECT_TRUE(body.font()->isEqual(*PelmoraFonts::regular(14)));
    EXPECT_TRUE(UIColorEqual(body.textColor(), PelmoraColors::text80()));
    EXPECT_EQ(body.numberOfLines(), 0);
    PelmoraButton& button = *dialog->actionButton();
    EXPECT_EQ(button.buttonType(), UIButtonType::system);
    EXPECT_EQ(button.size(), rawValue(PelmoraButton::ButtonSize::medium));
    EXPECT_EQ(button.style(), rawValue(PelmoraButton::ButtonStyle::filled));
    EXPECT_EQ(button.titleForState(UIControlStateNormal), "Mengerti");
    EXPECT_EQ(button.frame().size, (CGSize{kScreenWidth - 32, 48}));

    // The mask is the screen's size with only the top corners rounded.
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(panel.layer().mask());
    ASSERT_TRUE(mask && mask->path());
    EXPECT_EQ(mask->path()->boundingBox(), (CGRect{{0, 0}, {kScreenWidth, kScreenHeight}}));
    EXPECT_FALSE(mask->path()->containsPoint({1, 1}));
    EXPECT_FALSE(mask->path()->containsPoint({kScreenWidth - 1, 1}));
    EXPECT_TRUE(mask->path()->containsPoint({16, 1}));
    EXPECT_TRUE(mask->path()->containsPoint({1, height - 1}));
    EXPECT_TRUE(mask->path()->containsPoint({kScreenWidth - 1, height - 1}));
}

TEST_F(BottomDialogTest, TheIllustrationIsPlacedOnlyWhenSetBeforeTheViewLoads) {
    struct Case {
        const char* name;
        bool image;
        bool afterLoad;
    };
    for (const Case& c :
         {Case{"image before load", true, false}, Case{"nil image before load", false, false},
          Case{"image after load", true, true}}) {
        SCOPED_TRACE(c.name);
        auto dialog = made();
        if (c.afterLoad) dialog->loadViewIfNeeded();
        dialog->setImage(c.image ? UIImage::imageNamed("ic_success", UIPelmoraBaseView::bundle())
                                 : nullptr);
        present(dialog);
        auto icon = illustrationOf(*dialog);
        if (c.afterLoad) {
            EXPECT_EQ(icon, nullptr);
            EXPECT_EQ(dialog->stackView()->frame().origin.y, 34);
        } else {
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->image() != nullptr, c.image);
            EXPECT_EQ(icon->frame(), (CGRect{{85, 34}, {220, 148}}));
            EXPECT_EQ(dialog->stackView()->frame().origin.y, 34 + 148 + 16);
        }
        dialog->dismissViewControllerAnimated(false);
        driver.advance(0.2);
    }
}

TEST_F(BottomDialogTest, SlidesUpOnlyOnceItHasAppearedWhileTheBackdropDarkens) {
    auto dialog = made();
    root->presentViewController(dialog, true);
    UIView& panel = *dialog->dialogView();
    UIView& backdrop = *dialog->backgroundView();
    // During the cross-dissolve the panel waits just below the screen on a clear backdrop.
    EXPECT_EQ(panel.frame().origin.y, kScreenHeight);
    EXPECT_EQ(shownBackdropAlpha(backdrop), 0);
    driver.advance(0.3);
    const CGFloat rest = restingY(*dialog);
    EXPECT_EQ(panel.frame().origin.y, rest);
    driver.advance(0.1);
    EXPECT_GT(shownFrame(panel).origin.y, rest);
    EXPECT_LT(shownFrame(panel).origin.y, kScreenHeight);
    EXPECT_GT(shownBackdropAlpha(backdrop), 0);
    EXPECT_LT(shownBackdropAlpha(backdrop), kDark);
    driver.advance(0.1);
    EXPECT_EQ(shownFrame(panel).origin.y, rest);
    EXPECT_DOUBLE_EQ(shownBackdropAlpha(backdrop), kDark);
}

TEST_F(BottomDialogTest, TheTitleLabelCopiesTheControllerTitleOnceAndSetTitleReplacesIt) {
    auto dialog = PelmoraBottomDialog::create();
    dialog->setTitle(std::optional<std::string>("Judul awal")); // the controller's title
    EXPECT_EQ(dialog->titleLabel()->text(), "Judul awal");
    dialog->setTitle(std::optional<std::string>("Judul lain"));
    EXPECT_EQ(dialog->titleLabel()->text(), "Judul awal");
    dialog->setTitle("Judul baru");
    EXPECT_EQ(dialog->titleLabel()->text(), "Judul baru");
    EXPECT_EQ(dialog->title(), "Judul lain");
    present(dialog);
    dialog->setTitle("Sudah tampil");
    EXPECT_EQ(dialog->titleLabel()->text(), "Sudah tampil");
}

TEST_F(BottomDialogTest, EveryDismissalSlidesOutFirstAndRunsOnlyItsOwnClosureAfterwards) {
    struct Case {
        const char* name;
        std::function<void(PelmoraBottomDialog&)> start;
        const char* closure;
    };
    const std::vector<Case> cases = {
        {"button", [this](auto& d) { driver.tap(*d.actionButton()); }, "action"},
        {"backdrop tap", [this](auto&) { driver.tapAt(onBackdrop()); }, "close"},
        {"drag released at 50",
         [this](auto& d) {
             driver.dragFrom(onPanelSurface(d), {0, 50});
         },
         "close"},
        {"drag cancelled at 60",
         [this](auto& d) {
             driver.dragFrom(onPanelSurface(d), {0, 60}, 10, 0.2, false);
             driver.touchCancel();
         },
         "close"},
        {"host",
         [this](auto&) { root->dismissViewControllerAnimated(true, [this] { note("host"); }); },
         "host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto dialog = made();
        present(dialog);
        UIView& panel = *dialog->dialogView();
        c.start(*dialog);
        driver.advance(0.1);
        EXPECT_GT(shownFrame(panel).origin.y, restingY(*dialog));
        EXPECT_LT(shownFrame(panel).origin.y, kScreenHeight);
        // The backdrop stays dark while the panel leaves.
        EXPECT_DOUBLE_EQ(shownBackdropAlpha(*dialog->backgroundView()), kDark);
        EXPECT_EQ(root->presentedViewController(), dialog.get());
        EXPECT_TRUE(log.empty());
        driver.advance(0.1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(log, std::vector<std::string>{c.closure});
        EXPECT_TRUE(driver.runUntilIdle());
        EXPECT_EQ(log, std::vector<std::string>{c.closure});
    }
}

TEST_F(BottomDialogTest, BackdropTapsFollowDismissOnTapOutsideAndTouchesOnThePanelDoNothing) {
    auto dialog = made();
    present(dialog);
    const CGFloat rest = restingY(*dialog);
    // On the panel: its own surface, a text, the handle.
    driver.tapAt(onPanelSurface(*dialog));
    driver.tap(*dialog->titleLabel());
    driver.tap(*dialog->bottomSheetIndicator());
    dialog->setDismissOnTapOutside(false);
    driver.tapAt(onBackdrop());
    driver.advance(0.5);
    EXPECT_EQ(root->presentedViewController(), dialog.get());
    EXPECT_EQ(shownFrame(*dialog->dialogView()).origin.y, rest);
    EXPECT_TRUE(log.empty());

    // The drag still closes it.
    driver.dragFrom(onPanelSurface(*dialog), {0, 80});
    driver.advance(0.2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"close"});
}

TEST_F(BottomDialogTest, TheDragFollowsTheFingerDownAndSpringsBackShortOfFifty) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled at 49" : "released at 49");
        auto dialog = made();
        present(dialog);
        UIView& panel = *dialog->dialogView();
        const CGFloat rest = restingY(*dialog);
        CGPoint start = onPanelSurface(*dialog);
        driver.dragFrom(start, {0, 25}, 5, 0.1, false);
        EXPECT_EQ(shownFrame(panel).origin.y, rest + 25);
        driver.touchMove({start.x, start.y + 49});
        EXPECT_EQ(shownFrame(panel).origin.y, rest + 49);
        if (cancel) {
            driver.touchCancel();
        } else {
            driver.touchUp({start.x, start.y + 49});
        }
        driver.advance(0.1);
        EXPECT_GT(shownFrame(panel).origin.y, rest);
        EXPECT_LT(shownFrame(panel).origin.y, rest + 49);
        driver.advance(0.1);
        EXPECT_EQ(shownFrame(panel).origin.y, rest);
        EXPECT_DOUBLE_EQ(shownBackdropAlpha(*dialog->backgroundView()), kDark);
        EXPECT_EQ(root->presentedViewController(), dialog.get());
        EXPECT_TRUE(log.empty());
        dialog->dismissViewControllerAnimated(true);
        driver.advance(0.2);
    }
}

TEST_F(BottomDialogTest, MovesAboveTheStartAreIgnoredAndLettingGoThereSpringsBack) {
    auto dialog = made();
    present(dialog);
    UIView& panel = *dialog->dialogView();
    const CGFloat rest = restingY(*dialog);
    CGPoint start = onPanelSurface(*dialog);

    // Straight up: the panel never rises above its place.
    driver.dragFrom(start, {0, -60}, 6, 0.1, false);
    EXPECT_EQ(shownFrame(panel).origin.y, rest);
    driver.touchUp({start.x, start.y - 60});
    driver.advance(0.2);
    EXPECT_EQ(shownFrame(panel).origin.y, rest);

    // Down, then above the start in one move: that move is ignored; letting go up there does
    // not leave the panel where the last downward move put it.
    driver.dragFrom(start, {0, 40}, 4, 0.1, false);
    driver.touchMove({start.x, start.y - 20});
    EXPECT_EQ(shownFrame(panel).origin.y, rest + 40);
    driver.touchUp({start.x, start.y - 20});
    driver.advance(0.2);
    EXPECT_EQ(shownFrame(panel).origin.y, rest);
    EXPECT_EQ(root->presentedViewController(), dialog.get());
    EXPECT_TRUE(log.empty());
}

TEST_F(BottomDialogTest, ALayoutPassWhileShownKeepsThePanelOnScreen) {
    auto dialog = made();
    present(dialog);
    const CGFloat rest = restingY(*dialog);
    dialog->view()->setNeedsLayout();
    dialog->view()->layoutIfNeeded();
    driver.advance(0.2);
    EXPECT_EQ(shownFrame(*dialog->dialogView()).origin.y, rest);

    // A wider screen: the panel stays up, and its mask widens with it.
    dialog->view()->setFrame({{0, 0}, {600, kScreenHeight}});
    dialog->view()->layoutIfNeeded();
    driver.advance(0.2);
    UIView& panel = *dialog->dialogView();
    EXPECT_EQ(shownFrame(panel),
              (CGRect{{0, restingY(*dialog)}, {600, panel.frame().size.height}}));
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(panel.layer().mask());
    ASSERT_TRUE(mask && mask->path());
    EXPECT_EQ(mask->path()->boundingBox(), (CGRect{{0, 0}, {600, kScreenHeight}}));
    dialog->view()->setFrame({{0, 0}, {kScreenWidth, kScreenHeight}});
    dialog->view()->layoutIfNeeded();
    driver.advance(0.2);

    // A longer body while shown: the panel grows upward and still leaves completely.
    dialog->setContent("Baris pertama.\nBaris kedua.\nBaris ketiga.\nBaris keempat.");
    dialog->view()->layoutIfNeeded();
    EXPECT_LT(restingY(*dialog), rest);
    EXPECT_EQ(CGRectGetMaxY(dialog->dialogView()->frame()), kScreenHeight);
    dialog->dismissViewControllerAnimated(true);
    driver.advance(0.19);
    EXPECT_GT(shownFrame(*dialog->dialogView()).origin.y, kScreenHeight - 10);
}

TEST_F(BottomDialogTest, ASecondDismissalDuringTheSlideOutIsDropped) {
    auto dialog = made();
    present(dialog);
    // The first completion shows the same dialog again at once; nothing left over from the
    // second request may take it away.
    dialog->dismissViewControllerAnimated(true, [this, dialog] {
        note("first");
        root->presentViewController(dialog, false);
    });
    driver.advance(0.1);
    dialog->dismissViewControllerAnimated(true, [this] { note("second"); });
    // A backdrop tap meanwhile neither restarts the slide nor runs the close closure.
    driver.tapAt(onBackdrop());
    driver.advance(0.1);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_TRUE(driver.runUntilIdle());
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_EQ(root->presentedViewController(), dialog.get());
    EXPECT_EQ(shownFrame(*dialog->dialogView()).origin.y, restingY(*dialog));

    // Dismissed for good, then asked again: nothing more happens.
    dialog->dismissViewControllerAnimated(true, [this] { note("third"); });
    EXPECT_TRUE(driver.runUntilIdle());
    dialog->dismissViewControllerAnimated(true, [this] { note("fourth"); });
    EXPECT_TRUE(driver.runUntilIdle());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
}

TEST_F(BottomDialogTest, AClosureMayPresentAnotherDialog) {
    auto first = made();
    auto second = made();
    first->setAction("Lanjut", [this, second] { root->presentViewController(second, true); });
    present(first);
    driver.tap(*first->actionButton());
    driver.advance(0.2);
    EXPECT_EQ(root->presentedViewController(), second.get());
    driver.advance(0.5);
    EXPECT_EQ(shownFrame(*second->dialogView()).origin.y, restingY(*second));
    EXPECT_DOUBLE_EQ(shownBackdropAlpha(*second->backgroundView()), kDark);
    driver.tapAt(onBackdrop());
    driver.advance(0.2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"close"});
}

TEST_F(BottomDialogTest, AFingerStillDownCannotPullBackAPanelThatIsLeaving) {
    auto dialog = made();
    present(dialog);
    CGPoint start = onPanelSurface(*dialog);
    driver.dragFrom(start, {0, 30}, 3, 0.1, false);
    root->dismissViewControllerAnimated(true, [this] { note("host"); });
    driver.touchMove({start.x, start.y + 40});
    EXPECT_EQ(dialog->dialogView()->frame().origin.y, kScreenHeight);
    driver.touchUp({start.x, start.y + 80});
    driver.advance(0.2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(driver.runUntilIdle());
    EXPECT_EQ(log, std::vector<std::string>{"host"});
}

TEST_F(BottomDialogTest, ADismissalWhileItPresentsAnotherControllerClosesThatOne) {
    auto dialog = made();
    present(dialog);
    auto other = UIViewController::makeWithNibName();
    other->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    dialog->presentViewController(other, false);
    ASSERT_EQ(dialog->presentedViewController(), other.get());
    dialog->dismissViewControllerAnimated(false, [this] { note("other gone"); });
    EXPECT_TRUE(driver.runUntilIdle());
    EXPECT_EQ(dialog->presentedViewController(), nullptr);
    EXPECT_EQ(root->presentedViewController(), dialog.get());
    EXPECT_EQ(shownFrame(*dialog->dialogView()).origin.y, restingY(*dialog));
    EXPECT_EQ(log, std::vector<std::string>{"other gone while presented"});
}

TEST_F(BottomDialogTest, DismissedBeforeItAppearsItNeverSlidesInAndCanBePresentedAgain) {
    auto dialog = made();
    root->presentViewController(dialog, true);
    driver.advance(0.1); // still cross-dissolving
    dialog->dismissViewControllerAnimated(true, [this] { note("host"); });
    driver.advance(0.25);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(dialog->dialogView()->frame().origin.y, kScreenHeight);
    EXPECT_TRUE(driver.runUntilIdle());
    EXPECT_EQ(log, std::vector<std::string>{"host"});

    // Presented again it starts clear and below the screen, as the first time.
    root->presentViewController(dialog, true);
    EXPECT_EQ(shownBackdropAlpha(*dialog->backgroundView()), 0);
    EXPECT_EQ(dialog->dialogView()->frame().origin.y, kScreenHeight);
    driver.advance(0.5);
    EXPECT_EQ(shownFrame(*dialog->dialogView()).origin.y, restingY(*dialog));
    EXPECT_DOUBLE_EQ(shownBackdropAlpha(*dialog->backgroundView()), kDark);
    driver.tap(*dialog->actionButton());
    driver.advance(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"host", "action"}));

    // After an ordinary dismissal too.
    root->presentViewController(dialog, true);
    EXPECT_EQ(shownBackdropAlpha(*dialog->backgroundView()), 0);
    EXPECT_EQ(dialog->dialogView()->frame().origin.y, kScreenHeight);
}

TEST_F(BottomDialogTest, IsReleasedOnceDismissed) {
    std::weak_ptr<PelmoraBottomDialog> weak;
    for (int i = 0; i < 3; ++i) {
        auto dialog = made(true);
        weak = dialog;
        present(dialog);
        driver.dragFrom(onPanelSurface(*dialog), {0, 70});
        dialog.reset();
        EXPECT_TRUE(driver.runUntilIdle());
        EXPECT_TRUE(weak.expired());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"close", "close", "close"}));
}
