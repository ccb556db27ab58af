#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/overlays/PelmoraFullDialog.h"
#include "platform/foundation/NSAttributedString.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

using Log = std::vector<std::string>;

// The platform version is process-wide: each test that changes it puts it back.
class SystemVersion {
public:
    explicit SystemVersion(std::string version)
        : saved_(UIDevice::currentDevice()->systemVersion()) {
        UIDevice::currentDevice()->setSystemVersion(std::move(version));
    }
    ~SystemVersion() { UIDevice::currentDevice()->setSystemVersion(saved_); }
    SystemVersion(const SystemVersion&) = delete;
    SystemVersion& operator=(const SystemVersion&) = delete;

private:
    std::string saved_;
};

// The cover-vertical transition takes 0.3 s each way.
constexpr double kTransition = 0.3;
constexpr double kPastTransition = 0.35;

class FullDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        root = UIViewController::makeWithNibName();
        window->setRootViewController(root);
        window->layoutIfNeeded();
    }

    // A page filled as a host fills it, every closure writing into the log.
    std::shared_ptr<PelmoraFullDialog> makePage(std::optional<std::string> title = "Syarat") {
        auto page = PelmoraFullDialog::create(std::move(title));
        page->setContent("Dengan melanjutkan, Anda menyetujui syarat pinjaman.");
        page->addLeftButton("Tolak", note("left"));
        page->addRightButton("Setuju", note("right"));
        page->setCloseAction(note("close"));
        return page;
    }
    // A closure that logs its name, whether the page it belonged to was still on screen, and
    // whether the presenter was free again.
    std::function<void()> note(std::string name) {
        return [this, name] {
            bool presenting = root->presentedViewController() != nullptr;
            log.push_back(name + (presenting ? " while presented" : ""));
        };
    }
    void present(const std::shared_ptr<PelmoraFullDialog>& page) {
        root->presentViewController(page, true);
        EventDriver::advance(kPastTransition);
        window->layoutIfNeeded();
    }
    static CGRect frameInWindow(UIView& view) {
        return view.convertRectToView(view.bounds(), view.window());
    }

    std::shared_ptr<UIViewController> root;
    Log log;
};

} // namespace

TEST_F(FullDialogTest, CreationAsksForTheFullScreenCoverVerticalPresentation) {
    auto page = PelmoraFullDialog::create("Syarat");
    EXPECT_EQ(page->modalPresentationStyle(), UIModalPresentationStyle::fullScreen);
    EXPECT_EQ(page->modalTransitionStyle(), UIModalTransitionStyle::coverVertical);
    EXPECT_EQ(page->title(), "Syarat");
    EXPECT_TRUE(page->dismissOnTapOutside());
    EXPECT_FALSE(page->isViewLoaded());
    EXPECT_EQ(PelmoraFullDialog::create(std::nullopt)->title(), std::nullopt);

    // From a layout: the toolkit's defaults and the layout's own title; nothing of ours.
    auto empty = NSCoder::coderWithValues({});
    auto decoded = UIViewController::makeWithCoder<PelmoraFullDialog>(*empty);
    EXPECT_EQ(decoded->modalPresentationStyle(), UIModalPresentationStyle::automatic);
    EXPECT_EQ(decoded->title(), std::nullopt);
    auto titled = NSCoder::coderWithValues({{"title", std::string("Dari layout")}});
    EXPECT_EQ(UIViewController::makeWithCoder<PelmoraFullDialog>(*titled)->title(), "Dari layout");
    EXPECT_EQ(NSClassFromString("PelmoraFullDialog"), &PelmoraFullDialog::staticClass());
}

TEST(FullDialogDeathTest, TheNibInitialiserIsNotOffered) {
    const char* report = "Fatal error: Use of unimplemented initializer "
                         "'init\\(nibName:bundle:\\)' for class "
                         "'PelmoraDesignSystem.PelmoraFullDialog'";
    EXPECT_DEATH(UIViewController::makeWithNibName<PelmoraFullDialog>(), report);
    EXPECT_DEATH(NSObject::make<PelmoraFullDialog>(), report);
}

TEST_F(FullDialogTest, ThePageIsLaidOutFromTheSafeAreaOrFixedMarginsOnOlderSystems) {
    // The phone's safe area is 47 at the top and 34 at the bottom; systems before 11 have none
    // and the page keeps fixed margins from the edges of the view instead.
    struct Case {
        const char* version;
        CGFloat headerTop;
        CGFloat buttonsBottom;
    };
    for (const Case& c : {Case{"17.0", 47 + 16, 844 - 34 - 8}, Case{"11.0", 47 + 16, 802},
                          Case{"10.3", 32, 844 - 8}}) {
        SCOPED_TRACE(c.version);
        SystemVersion version(c.version);
        auto page = makePage();
        present(page);

        CGRect close = frameInWindow(*page->closeButton());
        EXPECT_EQ(close, CGRectMake(16, c.headerTop, 24, 24));
        CGRect title = frameInWindow(*page->titleLabel());
        EXPECT_EQ(title.origin.x, 16 + 24 + 8);
        EXPECT_EQ(CGRectGetMaxX(title), 390 - 16);
        CGRect separator = frameInWindow(*page->separatorView());
        EXPECT_EQ(separator, CGRectMake(0, CGRectGetMaxY(close) + 16, 390, 1));
        CGRect body = frameInWindow(*page->contentLabel());
        EXPECT_EQ(body.origin.x, 16);
        EXPECT_EQ(body.size.width, 390 - 32);
        EXPECT_EQ(body.origin.y, CGRectGetMaxY(separator) + 16);

        // The buttons at the bottom right, 8 apart, pushed there by the spacer.
        CGRect right = frameInWindow(*page->rightActionButton());
        CGRect left = frameInWindow(*page->leftActionButton());
        EXPECT_EQ(CGRectGetMaxX(right), 390 - 8);
        EXPECT_EQ(CGRectGetMaxY(right), c.buttonsBottom);
        EXPECT_EQ(CGRectGetMaxX(left) + 8, right.origin.x);
        EXPECT_EQ(frameInWindow(*page->emptyView()).origin.x, 0);
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(FullDialogTest, TitlesAndButtonsShowWhatTheHostGave) {
    struct Case {
        const char* name;
        std::optional<std::string> title;
    };
    const std::string longTitle =
        "Ringkasan pinjaman dan seluruh ketentuan pembayaran cicilan bulanan Anda";
    for (const Case& c : {Case{"none", std::nullopt}, Case{"empty", ""}, Case{"long", longTitle}}) {
        SCOPED_TRACE(c.name);
        auto page = PelmoraFullDialog::create(c.title);
        present(page);
        UILabel& title = *page->titleLabel();
        EXPECT_EQ(title.text().value_or(""), c.title.value_or(""));
        EXPECT_EQ(title.superview(), page->headerContainer().get()); // present even when empty
        EXPECT_EQ(title.numberOfLines(), 1);
        // One line, cut at the header's right margin; the close button keeps its square.
        EXPECT_LE(title.frame().size.height, PelmoraFonts::bold(20)->lineHeight() + 1);
        EXPECT_EQ(CGRectGetMaxX(frameInWindow(title)), 390 - 16);
        EXPECT_EQ(page->closeButton()->frame().size, CGSizeMake(24, 24));

        // Buttons never given a title are in the tree and show no text.
        for (auto* button : {page->leftActionButton().get(), page->rightActionButton().get()}) {
            EXPECT_EQ(button->window(), window.get());
            EXPECT_EQ(button->currentTitle().value_or(""), "");
        }
        root->dismissViewControllerAnimated(false);
    }

    // Texts given after the page is on screen show at once; a long body wraps.
    auto page = makePage();
    present(page);
    page->addRightButton("Lanjutkan", nullptr);
    EXPECT_EQ(page->rightActionButton()->currentTitle(), "Lanjutkan");
    CGFloat oneLine = page->contentLabel()->frame().size.height;
    auto body = NSMutableAttributedString::create(std::string(400, 'a') + " b");
    page->setContent(body);
    window->layoutIfNeeded();
    EXPECT_EQ(page->contentLabel()->attributedText()->string(), body->string());
    EXPECT_GT(page->contentLabel()->frame().size.height, oneLine * 2);
}

TEST_F(FullDialogTest, EveryButtonDismissesFirstThenRunsItsOwnClosure) {
    struct Case {
        const char* name;
        std::function<UIView&(PelmoraFullDialog&)> button;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"close", [](PelmoraFullDialog& p) -> UIView& { return *p.closeButton(); }, {"close"}},
        {"left", [](PelmoraFullDialog& p) -> UIView& { return *p.leftActionButton(); }, {"left"}},
        {"right",
         [](PelmoraFullDialog& p) -> UIView& { return *p.rightActionButton(); },
         {"right"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto page = makePage();
        present(page);
        driver.tap(c.button(*page));

        // Half way down the screen with the toolkit's own transition, nothing run yet.
        EventDriver::advance(kTransition / 2);
        UIView* container = page->view()->superview();
        ASSERT_NE(container, nullptr);
        EXPECT_NEAR(container->layer().presentationLayer()->affineTransform().ty, 844 / 2.0, 1);
        EXPECT_TRUE(log.empty());

        EventDriver::advance(kTransition);
        EXPECT_EQ(log, c.expected); // after the page has gone, and only its own closure
        EXPECT_EQ(page->view()->window(), nullptr);
        EXPECT_EQ(page->presentingViewController(), nullptr);
        EXPECT_EQ(root->view()->window(), window.get());
    }

    // Without closures every button still dismisses the page.
    auto bare = PelmoraFullDialog::create("Tanpa aksi");
    present(bare);
    driver.tap(*bare->closeButton());
    EventDriver::advance(kPastTransition);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(FullDialogTest, TheHostsOwnDismissalRunsNoButtonClosure) {
    auto page = makePage();
    present(page);
    bool done = false;
    root->dismissViewControllerAnimated(true, [&] { done = true; });
    EventDriver::advance(kPastTransition);
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.empty());
}

TEST_F(FullDialogTest, TapsAwayFromTheButtonsDoNothingWhateverDismissOnTapOutsideSays) {
    for (bool dismiss : {true, false}) {
        SCOPED_TRACE(dismiss);
        auto page = makePage();
        EXPECT_TRUE(page->setValueForKey("dismissOnTapOutside", dismiss));
        EXPECT_EQ(page->valueForKey("dismissOnTapOutside").as<bool>(), dismiss);
        present(page);
        driver.tap(*page->contentLabel());
        driver.tap(*page->separatorView());
        driver.tapAt({195, 600}); // the empty middle of the page
        EventDriver::advance(kPastTransition);
        EXPECT_EQ(root->presentedViewController(), page.get());
        EXPECT_TRUE(log.empty());
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(FullDialogTest, ADismissalAlreadyUnderWayIsNotStartedAgain) {
    auto page = makePage();
    present(page);
    driver.tap(*page->rightActionButton());
    // The sliding page takes no touches, and requests by name or from the host are dropped.
    driver.tap(*page->leftActionButton());
    page->performSelector("closeButtonTapped:");
    page->performSelector("rightActionButtonTapped:");
    bool hostCompletion = false;
    page->dismissViewControllerAnimated(true, [&] { hostCompletion = true; });
    EventDriver::advance(kPastTransition);
    EXPECT_EQ(log, Log{"right"});
    EXPECT_FALSE(hostCompletion);

    // Once dismissed, a further request finds nothing to dismiss, and the page can be shown
    // again and works as before.
    page->performSelector("rightActionButtonTapped:");
    EventDriver::advance(kPastTransition);
    EXPECT_EQ(log, Log{"right"});
    present(page);
    EXPECT_EQ(page->view()->window(), window.get());
    driver.tap(*page->leftActionButton());
    EventDriver::advance(kPastTransition);
    EXPECT_EQ(log, (Log{"right", "left"}));
}

TEST_F(FullDialogTest, AClosureMayPresentTheNextDialog) {
    auto next = PelmoraFullDialog::create("Berikutnya");
    auto page = PelmoraFullDialog::create("Pertama");
    page->addRightButton("Lanjut", [this, next] { root->presentViewController(next, true); });
    present(page);
    driver.tap(*page->rightActionButton());
    EventDriver::advance(kPastTransition);
    EXPECT_EQ(root->presentedViewController(), next.get());
    EventDriver::advance(kPastTransition);
    EXPECT_EQ(next->view()->window(), window.get());
    EXPECT_EQ(page->view()->window(), nullptr);

    driver.tap(*next->closeButton());
    EventDriver::advance(kPastTransition);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->view()->window(), window.get());
}

TEST_F(FullDialogTest, APageNobodyHoldsIsReleasedAfterItsDismissal) {
    std::weak_ptr<PelmoraFullDialog> weak;
    int ran = 0;
    {
        auto page = makePage();
        page->addRightButton("Setuju", [&ran] { ++ran; });
        weak = page;
        present(page);
        driver.tap(*page->rightActionButton());
    }
    EXPECT_FALSE(weak.expired()); // kept by its presentation until it has gone
    EventDriver::advance(kPastTransition);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(weak.expired());
}
