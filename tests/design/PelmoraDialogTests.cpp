#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraDialog.h"
#include "platform/uikit/events/UITouch.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

using Log = std::vector<std::string>;

constexpr CGFloat kScreenHeight = 844;
const double kDarkAlpha = static_cast<double>(0.45384738f);

// What is drawn now: the presentation's values while an animation runs.
CGRect shownFrame(const UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    return shown ? shown->frame() : view.frame();
}

double shownAlpha(const UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    auto color = shown ? shown->backgroundColor() : view.layer().backgroundColor();
    return color ? color->alpha : 0;
}

// In the window, with the box centred and the backdrop dark.
bool isShown(PelmoraDialog& dialog) {
    if (!dialog.isViewLoaded() || !dialog.view()->window()) return false;
    CGRect box = shownFrame(*dialog.dialogView());
    // Frames are kept on the screen's pixel grid (a third of a point).
    return std::abs(CGRectGetMidY(box) - kScreenHeight / 2) < 0.34 &&
           std::abs(shownAlpha(*dialog.backgroundView()) - kDarkAlpha) < 1e-9;
}

// A host screen as the window's root, which presents the dialogs. Public, so that the cases of
// a table can drive it.
class DialogTest : public WindowTest {
public:
    using WindowTest::driver;

    void SetUp() override {
        WindowTest::SetUp();
        root = UIViewController::makeWithNibName();
        window->setRootViewController(root);
    }

    std::shared_ptr<PelmoraDialog>
    made(std::optional<std::string> title = "Ajukan pinjaman?",
         PelmoraDialog::DialogType type = PelmoraDialog::DialogType::normal) {
        auto dialog = PelmoraDialog::create(std::move(title), type);
        if (type == PelmoraDialog::DialogType::normal)
            dialog->setContent("Dana akan dikirim ke rekening Anda dalam 1 x 24 jam.");
        return dialog;
    }
    // Presented as a host does: the 0.3 s cross-dissolve, then the 0.2 s slide-in.
    void present(const std::shared_ptr<PelmoraDialog>& dialog) {
        root->presentViewController(dialog, true);
        EventDriver::advance(0.6);
        window->layoutIfNeeded();
    }
    // Writes what ran, with how far the box had got and whether the dialog was still there.
    std::function<void()> note(const std::string& what, PelmoraDialog& dialog) {
        return [this, what, &dialog] {
            std::string where = !dialog.view()->window() ? "gone"
                                : isShown(dialog)        ? "shown"
                                                         : "moving";
            log.push_back(what + " " + where);
        };
    }
    void tapOutside() { driver.tapAt({195, 80}); }

    std::shared_ptr<UIViewController> root;
    Log log;
};

} // namespace

TEST_F(DialogTest, ChoosesItsOwnPresentationAndKeepsTheTitleAndType) {
    auto dialog = PelmoraDialog::create(std::nullopt, PelmoraDialog::DialogType::custom);
    EXPECT_EQ(dialog->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    EXPECT_EQ(dialog->modalTransitionStyle(), UIModalTransitionStyle::crossDissolve);
    EXPECT_EQ(dialog->title(), std::nullopt);
    EXPECT_EQ(dialog->dialogType(), PelmoraDialog::DialogType::custom);
    EXPECT_TRUE(dialog->dismissOnTapOutside());
    EXPECT_FALSE(dialog->isViewLoaded());
    EXPECT_EQ(PelmoraDialog::create("Info")->title(), "Info");

    // From a layout: the toolkit's styles, type normal, the layout's title.
    auto coder = NSCoder::coderWithValues({{"title", std::string("Konfirmasi")}});
    auto decoded = UIViewController::makeWithCoder<PelmoraDialog>(*coder);
    EXPECT_EQ(decoded->modalPresentationStyle(), UIModalPresentationStyle::automatic);
    EXPECT_EQ(decoded->modalTransitionStyle(), UIModalTransitionStyle::coverVertical);
    EXPECT_EQ(decoded->dialogType(), PelmoraDialog::DialogType::normal);
    EXPECT_EQ(decoded->title(), "Konfirmasi");
    auto untitled = UIViewController::makeWithCoder<PelmoraDialog>(*NSCoder::coderWithValues({}));
    EXPECT_EQ(untitled->title(), std::nullopt);

    EXPECT_TRUE(decoded->setValueForKey("dismissOnTapOutside", false));
    EXPECT_FALSE(decoded->dismissOnTapOutside());
    for (const char* selector :
         {"handleTapOffModal:", "leftActionButtonTapped:", "rightActionButtonTapped:",
          "gestureRecognizer:shouldReceiveTouch:", "dismissViewControllerAnimated:completion:"})
        EXPECT_TRUE(decoded->respondsToSelector(selector)) << selector;
}

TEST(PelmoraDialogDeathTest, TheNibInitialiserIsNotOffered) {
    const char* report =
        "Fatal error: Use of unimplemented initializer 'init\\(nibName:bundle:\\)' "
        "for class 'PelmoraDesignSystem.PelmoraDialog'";
    EXPECT_DEATH(UIViewController::makeWithNibName<PelmoraDialog>(), report);
    EXPECT_DEATH(NSObject::make<PelmoraDialog>(), report);
}

TEST_F(DialogTest, TheBoxIsInsetCentredWithTextRowsAndButtonsAtTheBottomRight) {
    auto dialog = made();
    dialog->addLeftButton("Batal", nullptr);
    dialog->addRightButton("Ajukan", nullptr);
    present(dialog);

    UIView& box = *dialog->dialogView();
    EXPECT_TRUE(UIColorEqual(box.backgroundColor(), PelmoraColors::neutrals00()));
    EXPECT_EQ(box.layer().cornerRadius(), 8);
    EXPECT_EQ(box.frame().origin.x, 32);
    EXPECT_EQ(box.frame().size.width, 390 - 64);
    EXPECT_NEAR(CGRectGetMidY(box.frame()), kScreenHeight / 2, 0.34);
    EXPECT_EQ(dialog->backgroundView()->frame(), window->bounds());
    EXPECT_TRUE(dialog->centerYConstraint()->isActive());
    EXPECT_FALSE(dialog->bottomConstraint()->isActive());

    UIStackView& stack = *dialog->stackView();
    EXPECT_EQ(stack.axis(), UILayoutConstraintAxis::vertical);
    EXPECT_EQ(stack.alignment(), UIStackViewAlignment::leading);
    EXPECT_EQ(stack.spacing(), 16);
    ASSERT_EQ(stack.arrangedSubviews().size(), 3u);
    EXPECT_EQ(stack.arrangedSubviews()[0], dialog->dialogTitleLabel());
    EXPECT_EQ(stack.arrangedSubviews()[1], dialog->dialogContentLabel());
    EXPECT_EQ(stack.arrangedSubviews()[2], dialog->actionStackView());

    struct Text {
        UILabel& label;
        UIFontRef font;
        UIColorRef color;
    };
    for (const Text& t :
         {Text{*dialog->dialogTitleLabel(), PelmoraFonts::bold(20), PelmoraColors::text100()},
          Text{*dialog->dialogContentLabel(), PelmoraFonts::regular(14),
               PelmoraColors::text80()}}) {
        EXPECT_EQ(t.label.font()->fontName(), t.font->fontName());
        EXPECT_EQ(t.label.font()->pointSize(), t.font->pointSize());
        EXPECT_TRUE(UIColorEqual(t.label.textColor(), t.color));
        EXPECT_EQ(t.label.numberOfLines(), 0);
        EXPECT_EQ(t.label.textAlignment(), NSTextAlignment::left);
        // 16 in from both sides of the box.
        CGRect inBox = t.label.convertRectToView(t.label.bounds(), &box);
        EXPECT_EQ(inBox.origin.x, 16);
        EXPECT_EQ(inBox.size.width, 326 - 32);
        EXPECT_GT(inBox.size.height, 0);
    }
    EXPECT_EQ(dialog->dialogTitleLabel()->text(), "Ajukan pinjaman?");
    CGRect title = dialog->dialogTitleLabel()->frame();
    CGRect body = dialog->dialogContentLabel()->frame();
    EXPECT_EQ(title.origin.y, 0);
    EXPECT_EQ(body.origin.y, CGRectGetMaxY(title) + 16);
    // Each text row at its own wrapped height, neither stretched nor squeezed.
    for (UILabel* label : {dialog->dialogTitleLabel().get(), dialog->dialogContentLabel().get()})
        EXPECT_NEAR(label->frame().size.height, label->sizeThatFits({294, 0}).height, 0.34);

    // The row: a spacer, then the two text buttons, 8 from the right and bottom edges.
    UIStackView& row = *dialog->actionStackView();
    EXPECT_EQ(row.axis(), UILayoutConstraintAxis::horizontal);
    EXPECT_EQ(row.arrangedSubviews(),
              (std::vector<UIViewRef>{dialog->emptyView(), dialog->leftActionButton(),
                                      dialog->rightActionButton()}));
    EXPECT_EQ(row.frame().origin.y, CGRectGetMaxY(body) + 16);
    PelmoraButton& left = *dialog->leftActionButton();
    PelmoraButton& right = *dialog->rightActionButton();
    for (PelmoraButton* button : {&left, &right}) {
        EXPECT_EQ(button->buttonType(), UIButtonType::system);
        EXPECT_EQ(button->style(), rawValue(PelmoraButton::ButtonStyle::naked));
        EXPECT_EQ(button->size(), rawValue(PelmoraButton::ButtonSize::medium));
        EXPECT_EQ(button->frame().size.height, 48);
    }
    EXPECT_EQ(left.titleForState(UIControlStateNormal), "Batal");
    EXPECT_EQ(right.titleForState(UIControlStateNormal), "Ajukan");
    CGRect rightInBox = right.convertRectToView(right.bounds(), &box);
    EXPECT_EQ(CGRectGetMaxX(rightInBox), 326 - 8);
    EXPECT_EQ(CGRectGetMaxY(rightInBox), box.frame().size.height - 8);
    EXPECT_EQ(CGRectGetMaxX(left.frame()), right.frame().origin.x);
    EXPECT_EQ(box.frame().size.height, 16 + CGRectGetMaxY(row.frame()) + 8);
}

TEST_F(DialogTest, TheTitleAndTypeDecideTheRowsOnce) {
    struct Case {
        const char* name;
        std::optional<std::string> title;
        PelmoraDialog::DialogType type;
        std::size_t rows;
    };
    const Case cases[] = {
        {"a nil title gives no title row", std::nullopt, PelmoraDialog::DialogType::normal, 2},
        {"an empty title keeps its row", "", PelmoraDialog::DialogType::normal, 3},
        {"custom without content", "Pilih", PelmoraDialog::DialogType::custom, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = PelmoraDialog::create(c.title, c.type);
        present(dialog);
        const auto& rows = dialog->stackView()->arrangedSubviews();
        ASSERT_EQ(rows.size(), c.rows);
        UIViewRef body = c.type == PelmoraDialog::DialogType::normal
                             ? UIViewRef(dialog->dialogContentLabel())
                             : dialog->customContentView();
        EXPECT_EQ(rows[rows.size() - 2], body);
        if (c.title) {
            EXPECT_EQ(rows[0], dialog->dialogTitleLabel());
        }
        if (c.type == PelmoraDialog::DialogType::custom) {
            EXPECT_EQ(body->frame().size.height, 0); // only the host's constraints size it
            EXPECT_EQ(dialog->dialogContentLabel()->superview(), nullptr);
        }
        // A title given after loading changes no rows.
        dialog->setTitle("Judul baru");
        window->layoutIfNeeded();
        EXPECT_EQ(dialog->stackView()->arrangedSubviews().size(), c.rows);
        dialog->dismissViewControllerAnimated(false);
        EventDriver::advance(0.25);
    }
}

TEST_F(DialogTest, CustomContentFillsTheBodyAndTheContainerIsSwappedOnlyBeforeLoading) {
    auto dialog = PelmoraDialog::create("Pilih tenor", PelmoraDialog::DialogType::custom);
    auto own = UIView::makeWithFrame();
    dialog->setCustomContentView(own);
    dialog->setCustomContentView(nullptr); // the body is never absent
    EXPECT_EQ(dialog->customContentView(), own);
    auto content = UIView::makeWithFrame();
    content->heightAnchor().constraintEqualToConstant(120)->setActive(true);
    dialog->setContent(content);
    // Views that cannot go inside the container are turned away.
    dialog->setContent(UIViewRef());
    dialog->setContent(dialog->customContentView());
    dialog->setContent(dialog->view());
    EXPECT_EQ(own->subviews(), (std::vector<UIViewRef>{content}));
    EXPECT_TRUE(dialog->view()->translatesAutoresizingMaskIntoConstraints());
    present(dialog);

    EXPECT_EQ(dialog->stackView()->arrangedSubviews()[1], own);
    EXPECT_FALSE(content->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(content->frame(), own->bounds());
    EXPECT_EQ(own->frame().size.height, 120);
    EXPECT_TRUE(isShown(*dialog));

    // After loading: stored, but the box keeps the container it was built with.
    dialog->setCustomContentView(UIView::makeWithFrame());
    window->layoutIfNeeded();
    EXPECT_EQ(dialog->stackView()->arrangedSubviews()[1], own);

    // Texts set after loading show at once.
    dialog->dismissViewControllerAnimated(true);
    EventDriver::advance(0.25);
    auto normal = made();
    present(normal);
    CGFloat before = normal->dialogView()->frame().size.height;
    auto text = NSMutableAttributedString::create("Bunga 0% untuk pinjaman pertama Anda. Berlaku "
                                                  "hingga akhir bulan ini untuk semua tenor.");
    normal->setContent(text);
    normal->addRightButton("Oke", nullptr);
    window->layoutIfNeeded();
    EXPECT_EQ(normal->dialogContentLabel()->attributedText()->string(), text->string());
    EXPECT_GT(normal->dialogView()->frame().size.height, before);
    EXPECT_NEAR(CGRectGetMidY(normal->dialogView()->frame()), kScreenHeight / 2, 0.34);
}

TEST_F(DialogTest, TheBoxWaitsBelowTheScreenThenSlidesInOverTwoTenths) {
    auto dialog = made();
    root->presentViewController(dialog, true);
    // While the overlay fades in, the box rests just below the bottom edge.
    EventDriver::advance(0.15);
    EXPECT_EQ(shownFrame(*dialog->dialogView()).origin.y, kScreenHeight);
    EXPECT_EQ(shownAlpha(*dialog->backgroundView()), 0);
    EXPECT_TRUE(dialog->bottomConstraint()->isActive());
    EXPECT_FALSE(dialog->centerYConstraint()->isActive());
    EXPECT_EQ(dialog->bottomConstraint()->constant(), dialog->dialogView()->frame().size.height);
    // Once it has appeared the slide starts at once and takes its whole 0.2 s.
    EventDriver::advance(0.15 + 0.1);
    CGFloat y = shownFrame(*dialog->dialogView()).origin.y;
    CGFloat centred = dialog->dialogView()->frame().origin.y;
    EXPECT_GT(y, centred + 50);
    EXPECT_LT(y, kScreenHeight - 50);
    double alpha = shownAlpha(*dialog->backgroundView());
    EXPECT_GT(alpha, 0.1);
    EXPECT_LT(alpha, kDarkAlpha - 0.1);
    EventDriver::advance(0.15);
    EXPECT_TRUE(isShown(*dialog));
    UIColorRef dark = dialog->backgroundView()->backgroundColor();
    EXPECT_TRUE(UIColorEqual(dark, UIColor::colorWithRed(0, 0, 0, kDarkAlpha)));
}

TEST_F(DialogTest, EveryDismissalSlidesOutBeforeTheDialogLeaves) {
    struct Path {
        const char* name;
        std::function<void(DialogTest&, PelmoraDialog&)> start;
        Log expected;
    };
    const Path paths[] = {
        {"the left button",
         [](DialogTest& t, PelmoraDialog& d) { t.driver.tap(*d.leftActionButton()); },
         {"left gone"}},
        {"the right button",
         [](DialogTest& t, PelmoraDialog& d) { t.driver.tap(*d.rightActionButton()); },
         {"right gone"}},
        // onDismiss runs before the box moves.
        {"a tap outside the box",
         [](DialogTest& t, PelmoraDialog&) { t.tapOutside(); },
         {"onDismiss shown"}},
        {"the host, unanimated",
         [](DialogTest& t, PelmoraDialog& d) {
             d.dismissViewControllerAnimated(false, t.note("host", d));
         },
         {"host gone"}},
        {"the presenter",
         [](DialogTest& t, PelmoraDialog& d) {
             t.root->dismissViewControllerAnimated(true, t.note("host", d));
         },
         {"host gone"}},
        {"message dispatch",
         [](DialogTest& t, PelmoraDialog& d) {
             d.performSelector("dismissViewControllerAnimated:completion:",
                               {true, KeyValue(t.note("host", d))});
         },
         {"host gone"}},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        log.clear();
        auto dialog = made();
        dialog->addLeftButton("Batal", note("left", *dialog));
        dialog->addRightButton("Ajukan", note("right", *dialog));
        dialog->onDismiss(note("onDismiss", *dialog));
        present(dialog);
        CGFloat centred = dialog->dialogView()->frame().origin.y;

        path.start(*this, *dialog);
        EventDriver::advance(0.1);
        EXPECT_EQ(dialog->view()->window(), window.get());
        EXPECT_GT(shownFrame(*dialog->dialogView()).origin.y, centred + 50);
        EXPECT_LT(shownAlpha(*dialog->backgroundView()), kDarkAlpha - 0.1);
        EXPECT_EQ(log, path.expected.front().starts_with("onDismiss") ? path.expected : Log{});

        EventDriver::advance(0.15);
        EXPECT_EQ(dialog->view()->window(), nullptr);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(log, path.expected);
        EXPECT_EQ(dialog->dialogView()->frame().origin.y, kScreenHeight);
        EXPECT_EQ(shownAlpha(*dialog->backgroundView()), 0);
        EventDriver::runUntilIdle();
        EXPECT_EQ(log, path.expected); // nothing runs twice
    }
}

TEST_F(DialogTest, OnlyTapsOnTheDarkenedAreaDismissAndOnlyWhileAllowed) {
    auto dialog = made();
    dialog->onDismiss(note("onDismiss", *dialog));
    dialog->addRightButton("Ajukan", note("right", *dialog));
    present(dialog);

    // Inside the box, away from the buttons: the recognizer never hears of it.
    driver.tap(*dialog->dialogTitleLabel());
    driver.tap(*dialog->emptyView());
    EventDriver::advance(0.3);
    EXPECT_TRUE(isShown(*dialog));
    UITapGestureRecognizer& tap = *dialog->tapGesture();
    EXPECT_EQ(tap.view(), dialog->backgroundView().get());
    EXPECT_EQ(tap.delegate().get(), static_cast<UIGestureRecognizerDelegate*>(dialog.get()));

    dialog->setDismissOnTapOutside(false);
    tapOutside();
    EventDriver::advance(0.3);
    EXPECT_TRUE(isShown(*dialog));
    EXPECT_TRUE(log.empty());

    // The buttons still close it, without onDismiss.
    driver.tap(*dialog->rightActionButton());
    EventDriver::advance(0.25);
    EXPECT_EQ(log, (Log{"right gone"}));
}

TEST_F(DialogTest, TheDelegateAnswersByWhereTheTouchIs) {
    auto dialog = made();
    present(dialog);
    CGRect box = dialog->dialogView()->frame();
    const CGPoint points[] = {{CGRectGetMidX(box), CGRectGetMidY(box)},
                              {CGRectGetMinX(box) + 1, CGRectGetMaxY(box) - 1},
                              {195, 80},
                              {10, CGRectGetMidY(box)}};
    for (CGPoint point : points) {
        auto touch = UITouchAccess::make(*window, window->hitTest(point, nullptr), point, 1);
        bool outside = !CGRectContainsPoint(box, point);
        EXPECT_EQ(dialog->gestureRecognizerShouldReceiveTouch(*dialog->tapGesture(), *touch),
                  outside);
        KeyValue byName = dialog->performSelector("gestureRecognizer:shouldReceiveTouch:",
                                                  {dialog->tapGesture(), touch});
        EXPECT_EQ(byName.as<bool>(), outside);
    }
}

TEST_F(DialogTest, RequestsMadeDuringTheSlideOutJoinItAndNothingRunsTwice) {
    auto dialog = made();
    dialog->addRightButton("Ajukan", note("right", *dialog));
    dialog->onDismiss(note("onDismiss", *dialog));
    present(dialog);

    driver.tap(*dialog->rightActionButton());
    EventDriver::advance(0.1);
    // The toolkit's own calls by name, and the host, while the box is on its way out.
    dialog->performSelector("rightActionButtonTapped:", {dialog->rightActionButton()});
    dialog->performSelector("handleTapOffModal:", {dialog->tapGesture()});
    dialog->dismissViewControllerAnimated(true, note("host", *dialog));
    root->dismissViewControllerAnimated(false, note("presenter", *dialog));
    // One slide: it is not restarted, nor cut short.
    EventDriver::advance(0.05);
    EXPECT_EQ(dialog->view()->window(), window.get());
    EXPECT_GT(shownFrame(*dialog->dialogView()).origin.y,
              dialog->dialogView()->frame().origin.y - 120);
    EXPECT_TRUE(log.empty());
    EventDriver::advance(0.1);
    EXPECT_EQ(log, (Log{"right gone", "host gone", "presenter gone"}));

    // Once it has left there is nothing to slide and nothing to dismiss.
    dialog->dismissViewControllerAnimated(true, note("late", *dialog));
    dialog->performSelector("leftActionButtonTapped:", {});
    EventDriver::runUntilIdle();
    EXPECT_EQ(log, (Log{"right gone", "host gone", "presenter gone"}));

    // A completion may bring the dialog straight back; nothing left over from the joined
    // requests takes it away again.
    dialog->addRightButton("Ajukan",
                           [this, &dialog] { root->presentViewController(dialog, true); });
    present(dialog);
    driver.tap(*dialog->rightActionButton());
    EventDriver::advance(0.1);
    dialog->dismissViewControllerAnimated(true);
    EventDriver::advance(1);
    EXPECT_TRUE(isShown(*dialog));

    // A dialog never presented does not even load its view.
    auto idle = made();
    idle->dismissViewControllerAnimated(true, [&] { log.push_back("idle"); });
    EventDriver::runUntilIdle();
    EXPECT_FALSE(idle->isViewLoaded());
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(DialogTest, AButtonClosureMayPresentTheNextDialogAndTheFirstIsReleased) {
    auto first = made("Pinjaman disetujui");
    std::shared_ptr<PelmoraDialog> second;
    std::weak_ptr<PelmoraDialog> weakFirst = first;
    first->addRightButton("Lanjut", [this, &second] {
        second = made("Tanda tangani kontrak");
        root->presentViewController(second, true);
    });
    present(first);
    driver.tap(*first->rightActionButton());
    first.reset(); // the host lets go while the box slides out
    EventDriver::advance(0.25);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(root->presentedViewController(), second.get());
    EXPECT_TRUE(weakFirst.expired());
    EventDriver::advance(0.6);
    EXPECT_TRUE(isShown(*second));

    // An onDismiss that drops the last reference does not stop the dialog leaving.
    std::weak_ptr<PelmoraDialog> weakSecond = second;
    second->onDismiss([&second] { second.reset(); });
    tapOutside();
    EventDriver::advance(0.25);
    EXPECT_TRUE(weakSecond.expired());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(DialogTest, WhatTheDialogPresentsIsDismissedFirstAndTheBoxStays) {
    auto dialog = made();
    present(dialog);
    auto sheet = UIViewController::makeWithNibName();
    sheet->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    dialog->presentViewController(sheet, false);
    ASSERT_EQ(dialog->presentedViewController(), sheet.get());

    bool done = false;
    dialog->dismissViewControllerAnimated(true, [&] { done = true; });
    EventDriver::advance(0.4);
    EXPECT_TRUE(done);
    EXPECT_EQ(sheet->viewIfLoaded()->window(), nullptr);
    EXPECT_EQ(root->presentedViewController(), dialog.get());
    EXPECT_TRUE(isShown(*dialog));
    // The dialog itself still closes the usual way.
    tapOutside();
    EventDriver::advance(0.25);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(DialogTest, DismissedWhileFadingInItLeavesWithoutShowingTheBoxAndCanComeBack) {
    auto dialog = made();
    int done = 0;
    root->presentViewController(dialog, true);
    EventDriver::advance(0.1);
    dialog->dismissViewControllerAnimated(true, [&] { ++done; });
    for (int frame = 0; frame < 30; ++frame) {
        EventDriver::advance(0.02);
        if (dialog->view()->window()) {
            EXPECT_EQ(shownFrame(*dialog->dialogView()).origin.y, kScreenHeight);
        }
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(dialog->bottomConstraint()->isActive());

    present(dialog);
    EXPECT_TRUE(isShown(*dialog));
    driver.tap(*dialog->leftActionButton()); // untitled, still there to tap
    EventDriver::advance(0.25);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(done, 1);
}
