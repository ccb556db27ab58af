#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIViewAnimation.h"
#include "support/EventDriver.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

using Log = std::vector<std::string>;

// Writes every lifecycle call into a shared log under its name.
class LifecycleScreen : public UIViewController {
    NS_OBJECT(LifecycleScreen, UIViewController)
public:
    void loadView() override {
        note("loadView");
        super::loadView();
    }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void viewWillLayoutSubviews() override { ++willLayouts; }
    void viewDidLayoutSubviews() override { ++didLayouts; }
    void note(const std::string& what) {
        if (log) log->push_back(name + " " + what);
    }
    std::string name;
    Log* log = nullptr;
    int willLayouts = 0, didLayouts = 0;
};

// Slides its panel out before letting the platform dismiss it, whoever asks, as the dialogs do.
class SlidingOverlay : public LifecycleScreen {
    NS_OBJECT(SlidingOverlay, LifecycleScreen)
public:
    void dismissViewControllerAnimated(bool, std::function<void()> completion) override {
        note("slide out");
        ++dismissals;
        auto self = this->self<SlidingOverlay>();
        UIView::animateWithDuration(
            0.2, [self] { self->view()->setAlpha(0); },
            [self, completion](bool) {
                self->note("slid out");
                self->UIViewController::dismissViewControllerAnimated(false, completion);
            });
    }
    int dismissals = 0;
};

// Offers only its own initialiser, as the overlays do.
class InitOnlySheet : public UIViewController {
    NS_OBJECT(InitOnlySheet, UIViewController)
public:
    void initWithNibName(const std::optional<std::string>&, const NSBundleRef&) override {
        unavailableInitializer("PelmoraDesignSystem.InitOnlySheet", "init(nibName:bundle:)");
    }
};

} // namespace

NS_DEFINE_CLASS(LifecycleScreen, nullptr)
NS_DEFINE_CLASS(SlidingOverlay, nullptr)
NS_DEFINE_CLASS(InitOnlySheet, nullptr)

class Controllers : public WindowTest {
protected:
    template <class T = LifecycleScreen> std::shared_ptr<T> make(std::string name) {
        auto controller = UIViewController::makeWithNibName<T>();
        controller->name = std::move(name);
        controller->log = &log;
        return controller;
    }
    void SetUp() override {
        WindowTest::SetUp();
        root = make("root");
        window->setRootViewController(root);
        log.clear();
    }
    void TearDown() override {
        root->log = nullptr;
        WindowTest::TearDown();
    }
    static UIView* containerOf(UIViewController& controller) {
        return controller.view()->superview();
    }

    Log log;
    std::shared_ptr<LifecycleScreen> root;
};

TEST_F(Controllers, TheViewLoadsOnFirstUse) {
    auto screen = make("screen");
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_EQ(screen->viewIfLoaded(), nullptr);
    const UIViewRef& view = screen->view();
    ASSERT_NE(view, nullptr);
    screen->view();
    EXPECT_EQ(log, (Log{"screen loadView", "screen viewDidLoad"}));
    EXPECT_EQ(view->frame(), UIScreen::mainScreen()->bounds());
    EXPECT_EQ(view->owningViewController(), screen.get());

    // The root view's layout passes are announced around layoutSubviews.
    window->layoutIfNeeded();
    int before = root->didLayouts;
    root->view()->setNeedsLayout();
    root->view()->layoutIfNeeded();
    EXPECT_EQ(root->didLayouts, before + 1);
    EXPECT_EQ(root->willLayouts, root->didLayouts);
    EXPECT_EQ(root->view()->frame(), window->bounds());
}

TEST_F(Controllers, OverFullScreenCrossDissolveKeepsThePresenterUnderneath) {
    auto overlay = make("overlay");
    overlay->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    overlay->setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
    bool done = false;
    root->presentViewController(overlay, true, [&] {
        log.push_back("completion");
        done = true;
    });
    EXPECT_EQ(root->presentedViewController(), overlay.get());
    EXPECT_EQ(overlay->presentingViewController(), root.get());
    EXPECT_TRUE(overlay->isBeingPresented());
    UIView* container = containerOf(*overlay);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->superview(), window.get());
    EXPECT_EQ(container->frame(), window->bounds());
    EXPECT_EQ(overlay->view()->frame(), window->bounds());

    EventDriver::advance(0.15); // half way through the fade
    EXPECT_NEAR(container->layer().presentationLayer()->opacity(), 0.5, 0.01);
    EXPECT_FALSE(done);
    EventDriver::advance(0.2);
    EXPECT_TRUE(done);
    EXPECT_FALSE(overlay->isBeingPresented());
    EXPECT_EQ(root->view()->window(), window.get()); // still underneath
    // A rotation: the presented view follows the window through its container.
    CGRect portrait = window->frame();
    window->setFrame(CGRectMake(0, 0, portrait.size.height, portrait.size.width));
    window->layoutIfNeeded();
    EXPECT_EQ(overlay->view()->frame(), window->bounds());
    window->setFrame(portrait);
    window->layoutIfNeeded();
    EXPECT_EQ(overlay->view()->frame(), window->bounds());
    EXPECT_EQ(log, (Log{"overlay loadView", "overlay viewDidLoad", "overlay willAppear",
                        "overlay didAppear", "completion"}));

    log.clear();
    overlay->dismissViewControllerAnimated(true, [&] { log.push_back("completion"); });
    EventDriver::advance(0.15);
    EXPECT_EQ(log, (Log{"overlay willDisappear"}));
    EXPECT_EQ(overlay->view()->window(), window.get()); // still fading out
    EventDriver::advance(0.2);
    EXPECT_EQ(log, (Log{"overlay willDisappear", "overlay didDisappear", "completion"}));
    EXPECT_EQ(overlay->view()->window(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(overlay->presentingViewController(), nullptr);
    EXPECT_EQ(window->subviews().size(), 1u); // the container is gone
}

TEST_F(Controllers, FullScreenCoverVerticalReplacesThePresenterAfterTheTransition) {
    auto page = make("page");
    page->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    root->presentViewController(page, true, [&] { log.push_back("completion"); });
    UIView* container = containerOf(*page);
    EventDriver::advance(0.15);
    // Sliding up from below the bottom edge: half way with the default ease in, ease out.
    auto shown = container->layer().presentationLayer();
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->affineTransform().ty, 844 / 2.0, 1);
    EXPECT_EQ(root->view()->window(), window.get()); // not yet removed
    EventDriver::advance(0.2);
    EXPECT_EQ(root->view()->superview(), nullptr);
    EXPECT_EQ(log,
              (Log{"page loadView", "page viewDidLoad", "page willAppear", "root willDisappear",
                   "root didDisappear", "page didAppear", "completion"}));

    log.clear();
    page->dismissViewControllerAnimated(true, [&] { log.push_back("completion"); });
    EXPECT_EQ(root->view()->superview(), window.get()); // back underneath at once
    EXPECT_EQ(window->subviews().front(), root->view());
    EventDriver::advance(0.35);
    EXPECT_EQ(log, (Log{"page willDisappear", "root willAppear", "page didDisappear",
                        "root didAppear", "completion"}));
    EXPECT_EQ(window->subviews(), (std::vector<UIViewRef>{root->view()}));
}

TEST_F(Controllers, EveryDismissalPathReachesTheOverride) {
    struct Path {
        const char* name;
        std::function<void(LifecycleScreen& presenter, SlidingOverlay& overlay,
                           std::function<void()> done)>
            run;
    };
    const Path paths[] = {
        {"the presented controller dismisses itself",
         [](LifecycleScreen&, SlidingOverlay& o, auto done) {
             o.dismissViewControllerAnimated(true, done);
         }},
        {"the presenter dismisses what it presented",
         [](LifecycleScreen& p, SlidingOverlay&, auto done) {
             p.dismissViewControllerAnimated(true, done);
         }},
        {"by message dispatch",
         [](LifecycleScreen&, SlidingOverlay& o, auto done) {
             o.performSelector("dismissViewControllerAnimated:completion:",
                               {true, KeyValue(std::function<void()>(done))});
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        auto overlay = make<SlidingOverlay>("overlay");
        overlay->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
        overlay->setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
        root->presentViewController(overlay, false);
        EXPECT_EQ(overlay->view()->window(), window.get()); // unanimated: at once
        log.clear();
        path.run(*root, *overlay, [&] { log.push_back("completion"); });
        EXPECT_EQ(overlay->dismissals, 1);
        EventDriver::advance(0.1);
        EXPECT_EQ(overlay->view()->window(), window.get()); // still sliding out
        EventDriver::advance(0.15);
        EXPECT_EQ(log, (Log{"overlay slide out", "overlay slid out", "overlay willDisappear",
                            "overlay didDisappear", "completion"}));
        EXPECT_EQ(overlay->view()->window(), nullptr);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        overlay->log = nullptr;
    }
}

TEST_F(Controllers, PresentationsThatCannotHappenDoNothing) {
    auto first = make("first"), second = make("second");
    bool ran = false;
    auto offscreen = make("offscreen");
    offscreen->presentViewController(first, false, [&] { ran = true; }); // not in a window
    EXPECT_EQ(offscreen->presentedViewController(), nullptr);
    root->presentViewController(first, true);
    root->presentViewController(second, false, [&] { ran = true; }); // already presenting
    first->presentViewController(root, false, [&] { ran = true; });  // a cycle
    root->presentViewController(root, false, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(root->presentedViewController(), first.get());

    // A dismissal asked for during the presentation waits for it to finish.
    root->dismissViewControllerAnimated(true, [&] { ran = true; });
    EventDriver::advance(0.3);
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.back(), "first willDisappear");
    EventDriver::advance(0.3);
    EXPECT_TRUE(ran);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ran = false;
    root->dismissViewControllerAnimated(true, [&] { ran = true; }); // nothing to dismiss
    EventDriver::runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST_F(Controllers, AutomaticStyleIsAPageSheetOverThePresenter) {
    auto sheet = make("sheet");
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::automatic);
    root->presentViewController(sheet, true);
    EventDriver::runUntilIdle();
    EXPECT_EQ(sheet->view()->frame(), CGRectMake(0, 47 + 10, 390, 844 - 57));
    EXPECT_EQ(root->view()->window(), window.get());
    EXPECT_EQ(log.front(), "sheet loadView");
    EXPECT_EQ(std::count(log.begin(), log.end(), "root willDisappear"), 0);
    // Styles set by name take the platform's numbers; unknown numbers change nothing.
    sheet->setValueForKey("modalPresentationStyle", 5);
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    sheet->setValueForKey("modalPresentationStyle", 42);
    EXPECT_EQ(sheet->modalPresentationStyle(), UIModalPresentationStyle::overFullScreen);
    sheet->setValueForKey("modalTransitionStyle", 2);
    EXPECT_EQ(sheet->modalTransitionStyle(), UIModalTransitionStyle::crossDissolve);
}

TEST(ControllersDeathTest, AnInitialiserThatIsNotOfferedStops) {
    EXPECT_DEATH(UIViewController::makeWithNibName<InitOnlySheet>(),
                 "Fatal error: Use of unimplemented initializer 'init\\(nibName:bundle:\\)' for "
                 "class 'PelmoraDesignSystem.InitOnlySheet'");
    // The coder initialiser is another initialiser: it does not go through the refused one.
    auto sheet = UIViewController::makeWithCoder<InitOnlySheet>(
        *NSCoder::coderWithValues({{"title", "Hi"}}));
    EXPECT_EQ(sheet->title(), "Hi");
}
