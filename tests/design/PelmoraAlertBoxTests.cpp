#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/text/UITextLayout.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;
using AlertType = PelmoraAlertBox::AlertType;

namespace {

// A host's delegate through the C++ protocol: each report with what the screen showed then.
class Spy : public PelmoraAlertBoxDelegate {
public:
    void alertBoxDismissTapped(PelmoraAlertBox& box) override {
        dismissals.push_back(box.isHidden());
        if (onDismiss) onDismiss(box);
    }
    void alertBoxActionTapped(PelmoraAlertBox& box) override { actions.push_back(box.isHidden()); }
    std::vector<bool> dismissals; // the box's hidden flag at each report
    std::vector<bool> actions;
    std::function<void(PelmoraAlertBox&)> onDismiss;
};

// A host's delegate through the message dispatch that implements only the close report.
class DismissOnly : public NSObject {
    NS_OBJECT(DismissOnly, NSObject)
public:
    void dismissed(std::shared_ptr<PelmoraAlertBox> box) { boxes.push_back(box.get()); }
    std::vector<PelmoraAlertBox*> boxes;
};

UIImageRef bundleImage(const char* name) {
    return UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
}

CGRect frameIn(const UIView& view, const UIView& ancestor) {
    return view.convertRectToView(view.bounds(), &ancestor);
}

class AlertBoxTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A screen column as a host lays one out: the box above a line of text.
        screen = UIStackView::makeWithArrangedSubviews({});
        screen->setAxis(UILayoutConstraintAxis::vertical);
        screen->setSpacing(12);
        screen->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(screen);
        NSLayoutConstraint::activateConstraints({
            screen->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            screen->trailingAnchor().constraintEqualToAnchor(window->trailingAnchor(), -16),
            screen->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        });
        below = UIView::makeWithFrame<UILabel>();
        below->setText("Sisa tagihan");
        screen->addArrangedSubview(below);
    }

    // Made in code the way the box expects: settings, wake, then into the screen.
    std::shared_ptr<PelmoraAlertBox>
    made(const std::function<void(PelmoraAlertBox&)>& settings = nullptr) {
        auto box = UIView::makeWithFrame<PelmoraAlertBox>();
        box->setTranslatesAutoresizingMaskIntoConstraints(false);
        box->setMessage("Pembayaran Anda jatuh tempo besok");
        if (settings) settings(*box);
        box->awakeFromNib();
        box->setDelegate(spy);
        screen->insertArrangedSubview(box, screen->arrangedSubviews().size() - 1);
        window->layoutIfNeeded();
        return box;
    }

    std::shared_ptr<UIStackView> screen;
    std::shared_ptr<UILabel> below;
    std::shared_ptr<Spy> spy = std::make_shared<Spy>();
};

} // namespace

NS_DEFINE_CLASS(DismissOnly, [](NSClass& c) {
    c.method("alertBoxDismissTappedWithAlertBox:", &DismissOnly::dismissed);
})

// Building.

TEST_F(AlertBoxTest, BuildsIconMessageAndCloseButtonInATintedRoundedBox) {
    auto box = made([](PelmoraAlertBox& b) { b.setIcon(bundleImage("ic_success")); });
    EXPECT_TRUE(UIColorEqual(box->backgroundColor(), PelmoraColors::green10()));
    EXPECT_EQ(box->layer().cornerRadius(), 4);

    UIStackView& row = *box->container();
    const std::vector<UIViewRef> arranged = {box->iconImageView(), box->messageLabel(),
                                             box->dismissButton()};
    EXPECT_EQ(row.arrangedSubviews(), arranged);
    EXPECT_EQ(box->subviews(), std::vector<UIViewRef>{box->container()});
    EXPECT_EQ(box->actionButton()->superview(), nullptr);
    EXPECT_EQ(row.axis(), UILayoutConstraintAxis::horizontal);
    EXPECT_EQ(row.alignment(), UIStackViewAlignment::center);
    EXPECT_EQ(row.spacing(), 8);

    // 16 inside the box on every side; icon, message and button 8 apart, centred vertically.
    const CGFloat width = 390 - 32;
    const CGRect bounds = box->bounds();
    EXPECT_EQ(bounds.size.width, width);
    EXPECT_EQ(row.frame(), (CGRect{{16, 16}, {width - 32, bounds.size.height - 32}}));
    const CGRect icon = frameIn(*box->iconImageView(), *box);
    const CGRect message = frameIn(*box->messageLabel(), *box);
    const CGRect close = frameIn(*box->dismissButton(), *box);
    EXPECT_EQ(icon.size, (CGSize{16, 16}));
    EXPECT_EQ(close.size, (CGSize{16, 16}));
    EXPECT_EQ(icon.origin.x, 16);
    EXPECT_EQ(message.origin.x, 16 + 16 + 8);
    EXPECT_EQ(close.origin.x, width - 16 - 16);
    EXPECT_EQ(message.origin.x + message.size.width + 8, close.origin.x);
    for (const CGRect& part : {icon, message, close})
        EXPECT_NEAR(part.origin.y + part.size.height / 2, bounds.size.height / 2, 0.5);

    UILabel& label = *box->messageLabel();
    EXPECT_EQ(label.text(), "Pembayaran Anda jatuh tempo besok");
    EXPECT_TRUE(UIFontEqual(label.font(), PelmoraFonts::regular(12)));
    EXPECT_EQ(label.numberOfLines(), 0);
    // The icon and the close image are templates, so the type's colour draws them.
    ASSERT_TRUE(box->iconImageView()->image());
    EXPECT_EQ(box->iconImageView()->image()->renderingMode(), UIImageRenderingMode::alwaysTemplate);
    EXPECT_FALSE(box->iconImageView()->isHidden());
    UIButton& closeButton = *box->dismissButton();
    EXPECT_EQ(closeButton.buttonType(), UIButtonType::custom);
    ASSERT_TRUE(closeButton.imageForState(UIControlStateNormal));
    EXPECT_EQ(closeButton.imageForState(UIControlStateNormal)->renderingMode(),
              UIImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(closeButton.actionsForTarget(box.get(), UIControlEventTouchUpInside),
              std::vector<std::string>{"dismissButtonTapped:"});
}

TEST_F(AlertBoxTest, LongMessageWrapsInTheWidthTheButtonLeaves) {
    auto shortBox = made();
    const CGFloat oneLine = shortBox->frame().size.height;
    auto box = made([](PelmoraAlertBox& b) {
        b.setMessage("Pembayaran cicilan ketiga Anda sebesar Rp1.250.000 jatuh tempo besok. "
                     "Bayar sebelum pukul 23.59 agar tidak dikenai denda keterlambatan.");
    });
    const CGRect message = frameIn(*box->messageLabel(), *box);
    EXPECT_GT(box->frame().size.height, oneLine);
    EXPECT_EQ(box->frame().size.height, message.size.height + 32);
    EXPECT_LE(message.origin.x + message.size.width, box->frame().size.width - 16 - 16 - 8);
}

TEST_F(AlertBoxTest, ActionTextShowsATextButtonExactlyAsWideAsItsTextPlusOne) {
    auto box = made([](PelmoraAlertBox& b) {
        b.setType("info");
        b.setActionText("Bayar sekarang");
    });
    UIButton& action = *box->actionButton();
    EXPECT_EQ(box->container()->arrangedSubviews().back(), box->actionButton());
    EXPECT_EQ(box->dismissButton()->superview(), nullptr);

    const CGFloat measured = NSStringSizeWithAttributes(
                                 "Bayar sekarang", {{NSFontAttributeName, PelmoraFonts::bold(12)}})
                                 .width;
    EXPECT_GT(measured, 0);
    // The constraint holds the measure; frames land on the screen's pixel grid.
    std::vector<CGFloat> widths;
    for (const auto& constraint : action.constraints())
        if (constraint->firstItem() == &action && !constraint->secondItem() &&
            constraint->firstAttribute() == NSLayoutAttribute::width)
            widths.push_back(constraint->constant());
    EXPECT_EQ(widths, std::vector<CGFloat>{measured + 1});
    EXPECT_NEAR(action.frame().size.width, measured + 1, 0.5);
    EXPECT_DOUBLE_EQ(frameIn(action, *box).origin.x + action.frame().size.width,
                     box->frame().size.width - 16);
    EXPECT_EQ(action.currentTitle(), "Bayar sekarang");
    EXPECT_TRUE(UIFontEqual(action.titleLabel()->font(), PelmoraFonts::bold(12)));
    EXPECT_TRUE(
        UIColorEqual(action.titleColorForState(UIControlStateNormal), PelmoraColors::blue50()));
    EXPECT_EQ(action.contentEdgeInsets(), (UIEdgeInsets{0, 0.01, 0.01, 0}));
    EXPECT_EQ(action.actionsForTarget(box.get(), UIControlEventTouchUpInside),
              std::vector<std::string>{"actionButtonTapped:"});
}

TEST_F(AlertBoxTest, WithoutIconTheMessageStartsAtTheLeftMargin) {
    // The hidden icon gives way to the row's collapse without a broken-constraint report.
    testing::internal::CaptureStderr();
    auto box = made();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(box->iconImageView()->isHidden());
    EXPECT_EQ(box->iconImageView()->image(), nullptr);
    EXPECT_EQ(frameIn(*box->messageLabel(), *box).origin.x, 16);
}

TEST_F(AlertBoxTest, TypePicksTheColoursAndAnyOtherStringLooksLikeSuccess) {
    struct Case {
        const char* type;
        UIColorRef background, foreground;
    };
    const Case cases[] = {
        {"success", PelmoraColors::green10(), PelmoraColors::green50()},
        {"danger", PelmoraColors::red10(), PelmoraColors::red50()},
        {"warning", PelmoraColors::yellow10(), PelmoraColors::yellow50()},
        {"info", PelmoraColors::blue10(), PelmoraColors::blue50()},
        {"Danger", PelmoraColors::green10(), PelmoraColors::green50()},
        {"INFO", PelmoraColors::green10(), PelmoraColors::green50()},
        {" warning", PelmoraColors::green10(), PelmoraColors::green50()},
        {"", PelmoraColors::green10(), PelmoraColors::green50()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto box = UIView::makeWithFrame<PelmoraAlertBox>();
        box->setTranslatesAutoresizingMaskIntoConstraints(false);
        EXPECT_TRUE(box->setValueForKey("type", std::string(c.type)));
        box->setIcon(bundleImage("ic_success"));
        box->awakeFromNib();
        EXPECT_TRUE(UIColorEqual(box->backgroundColor(), c.background));
        EXPECT_TRUE(UIColorEqual(box->messageLabel()->textColor(), c.foreground));
        EXPECT_TRUE(UIColorEqual(box->iconImageView()->tintColor(), c.foreground));
        EXPECT_TRUE(UIColorEqual(box->dismissButton()->tintColor(), c.foreground));
        EXPECT_TRUE(UIColorEqual(box->actionButton()->titleColorForState(UIControlStateNormal),
                                 c.foreground));
        EXPECT_EQ(box->type(), c.type);
    }
    for (AlertType type :
         {AlertType::success, AlertType::danger, AlertType::warning, AlertType::info})
        EXPECT_EQ(PelmoraAlertBox::AlertTypeFromRawValue(rawValue(type)), type);
    EXPECT_EQ(PelmoraAlertBox::AlertTypeFromRawValue("Success"), std::nullopt);
}

// Taps.

TEST_F(AlertBoxTest, CloseTapHidesTheBoxBeforeTheDelegateHearsAndTheScreenClosesUp) {
    auto box = made();
    const CGFloat belowBefore = below->frame().origin.y;
    CGFloat belowAtReport = -1;
    spy->onDismiss = [&](PelmoraAlertBox&) { belowAtReport = below->frame().origin.y; };

    driver.tap(*box->dismissButton());
    EXPECT_EQ(spy->dismissals, std::vector<bool>{true});
    EXPECT_TRUE(spy->actions.empty());
    // Collapsed already when the delegate ran, not on some later pass.
    EXPECT_EQ(belowAtReport, 0);
    EXPECT_LT(belowAtReport, belowBefore);
    EXPECT_EQ(box->superview(), screen.get());

    // Hidden, not gone: the host can show it again.
    box->setHidden(false);
    window->layoutIfNeeded();
    EXPECT_EQ(below->frame().origin.y, belowBefore);
}

TEST_F(AlertBoxTest, ActionTapTellsTheDelegateAndTheBoxStays) {
    auto box = made([](PelmoraAlertBox& b) { b.setActionText("Lihat"); });
    driver.tap(*box->actionButton());
    driver.tap(*box->actionButton());
    EXPECT_EQ(spy->actions, (std::vector<bool>{false, false}));
    EXPECT_TRUE(spy->dismissals.empty());
    EXPECT_FALSE(box->isHidden());
}

TEST_F(AlertBoxTest, TapsAskTheDispatchDelegateWhatItAnswersAndWorkWithNone) {
    auto dismissOnly = NSObject::make<DismissOnly>();
    auto withAction = made([](PelmoraAlertBox& b) { b.setActionText("Lihat"); });
    withAction->setDelegate(dismissOnly);
    driver.tap(*withAction->actionButton());
    EXPECT_TRUE(dismissOnly->boxes.empty());
    EXPECT_FALSE(withAction->isHidden());

    withAction->removeFromSuperview();
    auto box = made();
    box->setDelegate(dismissOnly);
    driver.tap(*box->dismissButton());
    EXPECT_EQ(dismissOnly->boxes, std::vector<PelmoraAlertBox*>{box.get()});
    EXPECT_TRUE(spy->dismissals.empty());

    // No delegate at all: the close tap still does its own part.
    box->setHidden(false);
    box->setDelegate(nullptr);
    window->layoutIfNeeded();
    driver.tap(*box->dismissButton());
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(dismissOnly->boxes.size(), 1u);
}

// The interface-file path and lifetimes.

TEST_F(AlertBoxTest, NothingIsBuiltUntilWokenAndAttributesArriveByName) {
    auto coder = NSCoder::coderWithValues({});
    auto box = UIView::makeWithCoder<PelmoraAlertBox>(*coder);
    EXPECT_EQ(box->type(), "success");
    EXPECT_EQ(box->message(), std::nullopt);
    EXPECT_EQ(box->actionText(), "");
    EXPECT_EQ(box->icon(), nullptr);
    EXPECT_EQ(box->delegate(), nullptr);

    const std::pair<const char*, KeyValue> attributes[] = {
        {"type", std::string("warning")},
        {"message", std::string("Lengkapi data KTP Anda")},
        {"icon", bundleImage("ic_success")},
        {"actionText", std::string("Lengkapi")},
    };
    for (const auto& [key, value] : attributes)
        EXPECT_TRUE(box->setValueForKey(key, value)) << key;
    EXPECT_FALSE(box->setValueForKey("type", 2));
    EXPECT_TRUE(box->subviews().empty());
    screen->insertArrangedSubview(box, 0);
    window->layoutIfNeeded();
    EXPECT_EQ(box->frame().size.height, 0);

    box->awakeFromNib();
    window->layoutIfNeeded();
    EXPECT_EQ(box->subviews().size(), 1u);
    EXPECT_GT(box->frame().size.height, 32);
    EXPECT_TRUE(UIColorEqual(box->backgroundColor(), PelmoraColors::yellow10()));
    EXPECT_EQ(box->messageLabel()->text(), "Lengkapi data KTP Anda");
    EXPECT_FALSE(box->iconImageView()->isHidden());
    EXPECT_EQ(box->actionButton()->currentTitle(), "Lengkapi");
    EXPECT_EQ(box->valueForKey("message").as<std::string>(), "Lengkapi data KTP Anda");
    EXPECT_TRUE(box->setValueForKey("message", KeyValue()));
    EXPECT_EQ(box->message(), std::nullopt);
    for (const char* selector : {"setType:", "setMessage:", "setIcon:", "setActionText:",
                                 "dismissButtonTapped:", "actionButtonTapped:"})
        EXPECT_TRUE(box->respondsToSelector(selector)) << selector;
}

TEST_F(AlertBoxTest, WakingAgainOrChangingSettingsLeavesTheBuiltTreeAsItIs) {
    auto box = made();
    const auto boxConstraints = box->constraints().size();
    const auto rowConstraints = box->container()->constraints().size();
    box->setActionText("Bayar");
    box->setType("danger");
    box->setMessage("Lain");
    box->prepareForInterfaceBuilder();
    box->awakeFromNib();
    window->layoutIfNeeded();
    const std::vector<UIViewRef> arranged = {box->iconImageView(), box->messageLabel(),
                                             box->dismissButton()};
    EXPECT_EQ(box->container()->arrangedSubviews(), arranged);
    EXPECT_EQ(box->actionButton()->superview(), nullptr);
    EXPECT_EQ(box->constraints().size(), boxConstraints);
    EXPECT_EQ(box->container()->constraints().size(), rowConstraints);
    EXPECT_TRUE(UIColorEqual(box->backgroundColor(), PelmoraColors::green10()));
    EXPECT_EQ(box->messageLabel()->text(), "Pembayaran Anda jatuh tempo besok");
}

TEST_F(AlertBoxTest, BoxRemovedByItsDelegateDuringTheCloseReportIsReleased) {
    std::weak_ptr<PelmoraAlertBox> weak;
    std::weak_ptr<Spy> weakSpy = spy;
    std::shared_ptr<UIButton> close;
    {
        auto box = made();
        weak = box;
        close = box->dismissButton();
    }
    // The screen holds the box's last reference, and the delegate takes it away mid-report.
    bool aliveAfterRemoval = false;
    spy->onDismiss = [&](PelmoraAlertBox& b) {
        b.removeFromSuperview();
        aliveAfterRemoval = !weak.expired();
        EXPECT_TRUE(b.isHidden());
    };
    driver.tap(*close);
    EXPECT_EQ(spy->dismissals.size(), 1u);
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(weak.expired());
    window->layoutIfNeeded();
    EXPECT_EQ(below->frame().origin.y, 0);

    // Nor does a box keep its delegate alive.
    auto box = made();
    spy.reset();
    EXPECT_TRUE(weakSpy.expired());
    EXPECT_EQ(box->delegate(), nullptr);
    driver.tap(*box->dismissButton());
    EXPECT_TRUE(box->isHidden());
}
