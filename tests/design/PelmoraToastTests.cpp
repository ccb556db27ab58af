#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;
using ToastType = PelmoraToast::ToastType;
using ToastDuration = PelmoraToast::ToastDuration;

namespace {

// The frame as drawn now: the presentation's while an animation runs.
CGRect shownFrame(UIView& view) {
    CALayerRef shown = view.layer().presentationLayer();
    return shown ? shown->frame() : view.frame();
}

// Icons compare by their pixels: each lookup reads the file again.
bool sameImage(const UIImageRef& a, const UIImageRef& b) {
    return a && b && a->CGImage() && b->CGImage() && a->CGImage()->pixels == b->CGImage()->pixels;
}

// Layout puts edges on whole pixels of the 3× screen.
constexpr CGFloat kPixel = 1.0 / 3 + 1e-9;

// Advances the virtual clock to `t` seconds after the test began.
void advanceTo(double t) {
    EventDriver::advance(t - EventDriver::now());
}

class TapCounter : public NSObject {
    NS_OBJECT(TapCounter, NSObject)
public:
    void tapped() { ++taps; }
    int taps = 0;
};

// A phone screen (390 × 844, safe area 47 at the top and 34 at the bottom) whose root view is
// the host the toasts are shown on.
class ToastTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        savedVersion = UIDevice::currentDevice()->systemVersion();
        root = UIViewController::makeWithNibName();
        window->setRootViewController(root);
        window->layoutIfNeeded();
        host = root->view();
    }
    void TearDown() override {
        UIDevice::currentDevice()->setSystemVersion(savedVersion);
        host.reset();
        root.reset();
        WindowTest::TearDown();
    }

    static std::shared_ptr<PelmoraToast> toast(std::string message = "Data berhasil disimpan",
                                               ToastDuration duration = ToastDuration::short_,
                                               CGFloat marginBottom = 16,
                                               ToastType type = ToastType::success) {
        return PelmoraToast::create(type, std::move(message), duration, marginBottom);
    }

    std::string savedVersion;
    std::shared_ptr<UIViewController> root;
    UIViewRef host;
};

constexpr CGFloat kRestingBottom = 844 - 16 - 34; // host height, margin, bottom safe area

} // namespace

NS_DEFINE_CLASS(TapCounter, [](NSClass& c) { c.method("tapped", &TapCounter::tapped); })

TEST(ToastRawValues, OnlyTheExactRawValuesMakeCases) {
    EXPECT_EQ(rawValue(ToastType::success), "ic_toast_success");
    EXPECT_EQ(rawValue(ToastType::error), "ic_toast_error");
    EXPECT_EQ(PelmoraToast::ToastTypeFromRawValue("ic_toast_success"), ToastType::success);
    EXPECT_EQ(PelmoraToast::ToastTypeFromRawValue("ic_toast_error"), ToastType::error);
    for (const char* other : {"", "success", "error", "IC_toast_success", "ic_toast_error "})
        EXPECT_EQ(PelmoraToast::ToastTypeFromRawValue(other), std::nullopt) << other;

    EXPECT_EQ(rawValue(ToastDuration::short_), 2.0);
    EXPECT_EQ(rawValue(ToastDuration::long_), 4.0);
    EXPECT_EQ(PelmoraToast::ToastDurationFromRawValue(2.0), ToastDuration::short_);
    EXPECT_EQ(PelmoraToast::ToastDurationFromRawValue(4.0), ToastDuration::long_);
    for (double other : {0.0, 1.0, 2.0000001, 3.0, -2.0, std::nan("")})
        EXPECT_EQ(PelmoraToast::ToastDurationFromRawValue(other), std::nullopt) << other;
}

TEST_F(ToastTest, TheInitialiserBuildsAPillJustWideEnoughForAShortMessage) {
    struct Case {
        ToastType type;
        const char* icon;
    };
    for (const Case& c :
         {Case{ToastType::success, "ic_toast_success"}, Case{ToastType::error, "ic_toast_error"}}) {
        SCOPED_TRACE(c.icon);
        auto t = toast("Data berhasil disimpan", ToastDuration::short_, 16, c.type);
        EXPECT_EQ(t->frame(), (CGRect{{0, 0}, {0, 100}}));
        EXPECT_EQ(t->backgroundColor(), nullptr);

        // Pill, stack, icon and message, in that nesting and order.
        ASSERT_EQ(t->subviews().size(), 1u);
        EXPECT_EQ(t->subviews()[0], t->containerView());
        EXPECT_EQ(t->contentStackView()->superview(), t->containerView().get());
        const auto& arranged = t->contentStackView()->arrangedSubviews();
        ASSERT_EQ(arranged.size(), 2u);
        EXPECT_EQ(arranged[0], t->iconImageView());
        EXPECT_EQ(arranged[1], t->messageLabel());

        UIStackView& stack = *t->contentStackView();
        EXPECT_EQ(stack.axis(), UILayoutConstraintAxis::horizontal);
        EXPECT_EQ(stack.distribution(), UIStackViewDistribution::fill);
        EXPECT_EQ(stack.alignment(), UIStackViewAlignment::center);
        EXPECT_EQ(stack.spacing(), 8);

        UILabel& label = *t->messageLabel();
        EXPECT_EQ(label.text(), "Data berhasil disimpan");
        EXPECT_TRUE(label.font()->isEqual(*PelmoraFonts::regular(14)));
        EXPECT_TRUE(UIColorEqual(label.textColor(), PelmoraColors::text00()));
        EXPECT_EQ(label.numberOfLines(), 0);

        UIImageView& icon = *t->iconImageView();
        EXPECT_TRUE(
            sameImage(icon.image(), UIImage::imageNamed(c.icon, UIPelmoraBaseView::bundle())));
        EXPECT_EQ(icon.frame().size, (CGSize{24, 24}));

        // Icon 24, spacing 8 and 2 to spare beside the one-line text; margins 8 and 10 around.
        const CGSize natural = label.intrinsicContentSize();
        const CGRect pill = t->containerView()->frame();
        EXPECT_NEAR(stack.frame().size.width, natural.width + 34, kPixel);
        EXPECT_EQ(label.frame().size.height, natural.height);
        EXPECT_EQ(stack.frame().origin, (CGPoint{8, 8}));
        EXPECT_NEAR(pill.size.width, natural.width + 34 + 18, kPixel);
        EXPECT_EQ(pill.size.height, std::max<CGFloat>(24, natural.height) + 16);
        EXPECT_TRUE(
            UIColorEqual(t->containerView()->backgroundColor(), PelmoraColors::neutrals100()));
        EXPECT_EQ(t->containerView()->layer().cornerRadius(), pill.size.height / 2);
        // Centred on the toast, which is 0 wide and 100 high until it is shown.
        EXPECT_NEAR(CGRectGetMidX(pill), 0, kPixel);
        EXPECT_EQ(CGRectGetMidY(pill), 50);
    }
}

TEST_F(ToastTest, AMessageTooWideForTheScreenWrapsInsideTheWidestPill) {
    const std::string longMessage =
        "Pengajuan pinjaman Anda sedang kami proses. Kami akan mengirim "
        "pemberitahuan setelah dana dicairkan ke rekening Anda.";
    for (CGFloat screenWidth : {390.0, 320.0}) {
        SCOPED_TRACE(screenWidth);
        UIScreen::mainScreen()->setBounds({{0, 0}, {screenWidth, 844}});
        auto t = toast(longMessage);
        UILabel& label = *t->messageLabel();
        const CGRect pill = t->containerView()->frame();
        ASSERT_GT(label.intrinsicContentSize().width + 34, screenWidth - 64);
        EXPECT_EQ(t->contentStackView()->frame().size.width, screenWidth - 64);
        EXPECT_EQ(pill.size.width, screenWidth - 64 + 18);
        EXPECT_EQ(label.frame().size.width, screenWidth - 64 - 32);
        // More than two lines of 14-point text, and the pill grows with them.
        EXPECT_GT(label.frame().size.height, 2 * label.intrinsicContentSize().height);
        EXPECT_EQ(pill.size.height, label.frame().size.height + 16);
        EXPECT_EQ(t->containerView()->layer().cornerRadius(), pill.size.height / 2);
    }
}

TEST_F(ToastTest, ItRisesStaysItsDurationFallsAndIsReleasedWithoutAHostReference) {
    for (auto [duration, stay] :
         {std::pair{ToastDuration::short_, 2.0}, std::pair{ToastDuration::long_, 4.0}}) {
        SCOPED_TRACE(stay);
        resetEnvironment();
        std::weak_ptr<PelmoraToast> weak;
        CGFloat height = 0;
        {
            auto t = toast("Data berhasil disimpan", duration);
            weak = t;
            height = t->containerView()->frame().size.height;
            t->show(host.get());
        }
        auto t = weak.lock();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->superview(), host.get());
        // Across the host's width, pill-high, just below its bottom edge.
        EXPECT_EQ(shownFrame(*t), (CGRect{{0, 844}, {390, height}}));
        EXPECT_NEAR(CGRectGetMidX(t->containerView()->frame()), 195, kPixel);

        advanceTo(0.05);
        const CGFloat midRise = shownFrame(*t).origin.y;
        EXPECT_LT(midRise, 844);
        EXPECT_GT(midRise, kRestingBottom - height);

        // Fully up from 0.1 s until the stay ends.
        for (double at : {0.1, 0.1 + stay / 2, 0.1 + stay - 0.005}) {
            advanceTo(at);
            EXPECT_NEAR(CGRectGetMaxY(shownFrame(*t)), kRestingBottom, 0.01) << at;
        }
        advanceTo(0.15 + stay);
        const CGFloat midFall = shownFrame(*t).origin.y;
        EXPECT_GT(midFall, kRestingBottom - height);
        EXPECT_LT(midFall, 844);
        EXPECT_EQ(t->superview(), host.get());

        advanceTo(0.2 + stay + 0.001);
        EXPECT_EQ(t->superview(), nullptr);
        EXPECT_TRUE(host->subviews().empty());
        t.reset();
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(ToastTest, TheRestingPlaceCountsTheMarginAndTheHostsSafeAreaFromVersion11) {
    struct Case {
        const char* version;
        CGFloat margin;
        CGRect hostFrame;
        CGFloat bottom; // the pill's resting bottom, in the host
    };
    const CGRect screen{{0, 0}, {390, 844}};
    const CGRect upper{{0, 0}, {390, 400}}; // ends well above the safe area's bottom
    for (const Case& c : {
             Case{"17.0", 16, screen, 844 - 16 - 34},
             Case{"11.0", 0, screen, 844 - 34},
             Case{"10.3", 16, screen, 844 - 16},
             Case{"10.3", 0, screen, 844},
             Case{"17.0", 24, upper, 400 - 24},
             Case{"17.0", -8, screen, 844 + 8 - 34},
         }) {
        SCOPED_TRACE(std::string(c.version) + " margin " + std::to_string(c.margin));
        resetEnvironment();
        UIDevice::currentDevice()->setSystemVersion(c.version);
        auto view = UIView::makeWithFrame(c.hostFrame);
        host->addSubview(view);
        auto t = toast("Data berhasil disimpan", ToastDuration::short_, c.margin);
        t->show(view.get());
        advanceTo(1);
        const CGRect pill =
            t->containerView()->convertRectToView(t->containerView()->bounds(), view.get());
        EXPECT_NEAR(CGRectGetMaxY(shownFrame(*t)), c.bottom, 0.01);
        EXPECT_EQ(pill.size.height, t->frame().size.height);
        view->removeFromSuperview();
    }
}

TEST_F(ToastTest, TapsReachTheScreenUnderTheToastWhileItIsUp) {
    auto counter = NSObject::make<TapCounter>();
    auto button = UIButton::buttonWithType(UIButtonType::system);
    button->setFrame({{0, 700}, {390, 144}}); // under the whole resting strip
    button->addTarget(counter, "tapped", UIControlEventTouchUpInside);
    host->addSubview(button);
    auto t = toast();
    t->show(host.get());
    advanceTo(1);
    ASSERT_NEAR(CGRectGetMaxY(shownFrame(*t)), kRestingBottom, 0.01);
    driver.tapAt({195, kRestingBottom - 10}); // on the pill
    driver.tapAt({10, kRestingBottom - 10});  // beside it
    EXPECT_EQ(counter->taps, 2);
    EXPECT_EQ(t->superview(), host.get());
}

TEST_F(ToastTest, TwoToastsOnOneViewOverlapAndEachLeavesOnItsOwnTime) {
    std::weak_ptr<PelmoraToast> first, second;
    {
        auto a = toast("Data berhasil disimpan", ToastDuration::short_);
        auto b = toast("Koneksi terputus", ToastDuration::long_, 16, ToastType::error);
        first = a;
        second = b;
        a->show(host.get());
        b->show(host.get());
    }
    advanceTo(1);
    auto a = first.lock(), b = second.lock();
    ASSERT_TRUE(a && b);
    // The same place; the later one in front.
    EXPECT_NEAR(CGRectGetMaxY(shownFrame(*a)), kRestingBottom, 0.01);
    EXPECT_NEAR(CGRectGetMaxY(shownFrame(*b)), kRestingBottom, 0.01);
    ASSERT_EQ(host->subviews().size(), 2u);
    EXPECT_EQ(host->subviews()[1], b);
    a.reset();
    b.reset();

    advanceTo(2.201);
    EXPECT_TRUE(first.expired());
    b = second.lock();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(CGRectGetMaxY(shownFrame(*b)), kRestingBottom, 0.01);
    b.reset();
    advanceTo(4.201);
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(ToastTest, AHostThatLeavesTheWindowMidRiseGetsTheWholeRunAndLetsTheToastGo) {
    // Away and back (a tab switch): the fall still goes all the way below the edge, although
    // the host had no safe area when the rise ended.
    auto view = UIView::makeWithFrame({{0, 0}, {390, 844}});
    host->addSubview(view);
    std::weak_ptr<PelmoraToast> weak;
    {
        auto t = toast();
        weak = t;
        t->show(view.get());
    }
    advanceTo(0.05);
    view->removeFromSuperview();
    advanceTo(1);
    host->addSubview(view);
    auto t = weak.lock();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->superview(), view.get());
    EXPECT_NEAR(CGRectGetMaxY(shownFrame(*t)), kRestingBottom, 0.01);
    EXPECT_EQ(t->frame().origin.y, 844); // where the fall ends
    advanceTo(2.195);
    EXPECT_GT(shownFrame(*t).origin.y, 830);
    t.reset();
    advanceTo(2.201);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(view->subviews().empty());

    // Gone for good: the host is dropped mid-rise and the toast plays out in no view.
    {
        auto other = UIView::makeWithFrame({{0, 0}, {390, 844}});
        host->addSubview(other);
        auto t2 = toast();
        weak = t2;
        t2->show(other.get());
        advanceTo(2.25);
        other->removeFromSuperview();
    }
    auto t2 = weak.lock();
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->superview(), nullptr);
    t2.reset();
    EXPECT_TRUE(EventDriver::runUntilIdle());
    EXPECT_TRUE(weak.expired());
}

TEST_F(ToastTest, ShowingAgainStartsTheStayOverAndRemovesOnlyAtTheEnd) {
    auto t = toast();
    t->show(host.get());
    advanceTo(1);
    t->show(host.get()); // while it is up
    EXPECT_EQ(t->superview(), host.get());
    for (double at : {1.0, 1.1, 2.15, 2.5, 3.095}) {
        advanceTo(at);
        EXPECT_EQ(t->superview(), host.get()) << at;
        EXPECT_NEAR(CGRectGetMaxY(shownFrame(*t)), kRestingBottom, 0.01) << at;
    }
    advanceTo(3.201);
    EXPECT_EQ(t->superview(), nullptr);

    // Twice at once, and again once it has gone: one run each time, one removal at its end.
    t->show(host.get());
    t->show(host.get());
    advanceTo(3.3);
    EXPECT_EQ(t->superview(), host.get());
    advanceTo(5.3);
    EXPECT_NEAR(CGRectGetMaxY(shownFrame(*t)), kRestingBottom, 0.01);
    advanceTo(5.401);
    EXPECT_EQ(t->superview(), nullptr);
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(ToastTest, WithoutAViewOrWithoutATreeNothingShowsAndTheToastIsStillReleased) {
    std::weak_ptr<PelmoraToast> inNoView, decoded;
    {
        auto t = toast();
        inNoView = t;
        const CGFloat height = t->containerView()->frame().size.height;
        t->show(nullptr);
        EXPECT_EQ(t->superview(), nullptr);
        EXPECT_EQ(shownFrame(*t), (CGRect{{0, 0}, {0, height}}));

        auto coder = NSCoder::coderWithValues({});
        auto empty = UIView::makeWithCoder<PelmoraToast>(*coder);
        decoded = empty;
        EXPECT_TRUE(empty->subviews().empty());
        empty->show(host.get());
        EXPECT_EQ(empty->frame().size.height, 0);
    }
    advanceTo(1);
    EXPECT_FALSE(inNoView.expired());
    EXPECT_FALSE(decoded.expired());
    advanceTo(2.201);
    EXPECT_TRUE(inNoView.expired());
    EXPECT_TRUE(decoded.expired());
    EXPECT_TRUE(host->subviews().empty());

    // A margin that is no number keeps the initial 16.
    auto odd = toast("Data berhasil disimpan", ToastDuration::short_, std::nan(""));
    odd->show(host.get());
    advanceTo(3);
    EXPECT_NEAR(CGRectGetMaxY(shownFrame(*odd)), kRestingBottom, 0.01);
}

TEST(ToastDeathTest, TheFrameInitialiserIsNotOffered) {
    EXPECT_DEATH(UIView::makeWithFrame<PelmoraToast>(),
                 "Fatal error: Use of unimplemented initializer 'init\\(frame:\\)' for class "
                 "'PelmoraDesignSystem.PelmoraToast'");
}
