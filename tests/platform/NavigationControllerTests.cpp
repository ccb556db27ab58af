#include "platform/uikit/bars/UIBarButtonItem.h"
#include "platform/uikit/bars/UINavigationBar.h"
#include "platform/uikit/bars/UINavigationBarAppearance.h"
#include "platform/uikit/bars/UINavigationItem.h"
#include "platform/uikit/controllers/UINavigationController.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/drawing/UIGraphicsImageRenderer.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

using Log = std::vector<std::string>;

class Screen : public UIViewController {
    NS_OBJECT(Screen, UIViewController)
public:
    static std::shared_ptr<Screen> named(const std::string& name, Log* log = nullptr) {
        auto screen = UIViewController::makeWithNibName<Screen>();
        screen->setTitle(name);
        screen->log = log;
        return screen;
    }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void note(const std::string& what) {
        if (log) log->push_back(*title() + " " + what);
    }
    Log* log = nullptr;
};

class Target : public NSObject {
    NS_OBJECT(Target, NSObject)
public:
    void tapped(std::shared_ptr<NSObject> sender) { senders.push_back(sender.get()); }
    std::vector<NSObject*> senders;
};

} // namespace

NS_DEFINE_CLASS(Screen, nullptr)
NS_DEFINE_CLASS(Target, [](NSClass& c) { c.method("tapped:", &Target::tapped); })

namespace {

CGRect shownFrame(const UIView& view) {
    auto presentation = view.layer().presentationLayer();
    return presentation ? presentation->frame() : view.frame();
}

template <class T> std::vector<T*> find(UIView& root) {
    std::vector<T*> found;
    for (auto& sub : root.subviews()) {
        if (auto* match = dynamic_cast<T*>(sub.get())) found.push_back(match);
        for (T* deeper : find<T>(*sub))
            found.push_back(deeper);
    }
    return found;
}

// The bar's back button: the button with the back indicator at its left edge.
UIButton* backButton(UINavigationBar& bar) {
    bar.layoutIfNeeded();
    for (UIButton* button : find<UIButton>(bar))
        if (button->frame().origin.x == 8 && button->imageForState(UIControlStateNormal))
            if (!button->isHidden() && button->alpha() > 0) return button;
    return nullptr;
}

class NavigationTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UINavigationBar::appearance() = {};
    }
    void TearDown() override {
        UINavigationBar::appearance() = {};
        WindowTest::TearDown();
    }
    // A controller shown as the window's root, its view laid out.
    std::shared_ptr<UINavigationController> show(std::vector<UIViewControllerRef> stack) {
        auto navigation = NSObject::make<UINavigationController>();
        navigation->setViewControllers(std::move(stack));
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        EventDriver::runTurn();
        return navigation;
    }
    Log log;
};

TEST_F(NavigationTest, BarSitsBelowTheStatusBarAndTheContentBelowTheBar) {
    auto root = Screen::named("Home");
    auto navigation = show({root});
    CGFloat top = window->safeAreaInsets().top;
    CGFloat width = window->bounds().size.width;
    EXPECT_EQ(navigation->navigationBar()->frame(), CGRectMake(0, top, width, 44));
    EXPECT_EQ(navigation->navigationBar()->backgroundExtension(), top);
    EXPECT_EQ(root->view()->frame().origin.y, top + 44);
    EXPECT_EQ(CGRectGetMaxY(root->view()->frame()), window->bounds().size.height);
    // The content's own safe area leaves out the bar but keeps the home indicator.
    EXPECT_EQ(root->view()->safeAreaInsets().top, 0);
    EXPECT_EQ(root->view()->safeAreaInsets().bottom, window->safeAreaInsets().bottom);
    EXPECT_EQ(root->navigationController(), navigation.get());
    EXPECT_EQ(navigation->navigationController(), nullptr);

    navigation->setNavigationBarHidden(true);
    EXPECT_EQ(root->view()->frame().origin.y, 0);
}

TEST_F(NavigationTest, PushSlidesInFromTheRightAndPopReverses) {
    auto home = Screen::named("Home", &log);
    auto detail = Screen::named("Detail", &log);
    auto navigation = show({home});
    log.clear();
    CGFloat width = window->bounds().size.width;

    navigation->pushViewController(detail, true);
    EXPECT_TRUE(navigation->isTransitioning());
    EXPECT_EQ(navigation->topViewController(), detail.get());
    EXPECT_EQ(log, (Log{"Detail willAppear", "Home willDisappear"}));
    EventDriver::advance(0.175);
    CGFloat incoming = shownFrame(*detail->view()).origin.x;
    CGFloat outgoing = shownFrame(*home->view()).origin.x;
    EXPECT_GT(incoming, 0);
    EXPECT_LT(incoming, width);
    EXPECT_LT(outgoing, 0);
    EXPECT_GT(outgoing, -width / 3);
    EventDriver::advance(0.3);
    EXPECT_FALSE(navigation->isTransitioning());
    EXPECT_EQ(log, (Log{"Detail willAppear", "Home willDisappear", "Home didDisappear",
                        "Detail didAppear"}));
    EXPECT_EQ(shownFrame(*detail->view()).origin.x, 0);
    EXPECT_EQ(home->view()->superview(), nullptr);
    EXPECT_EQ(detail->parentViewController(), navigation.get());

    log.clear();
    auto popped = navigation->popViewControllerAnimated(true);
    EXPECT_EQ(popped, detail);
    EventDriver::advance(0.175);
    EXPECT_GT(shownFrame(*detail->view()).origin.x, 0);
    EXPECT_LT(shownFrame(*home->view()).origin.x, 0);
    EventDriver::advance(0.3);
    EXPECT_EQ(log, (Log{"Home willAppear", "Detail willDisappear", "Detail didDisappear",
                        "Home didAppear"}));
    EXPECT_EQ(detail->view()->superview(), nullptr);
    EXPECT_EQ(detail->parentViewController(), nullptr);
    EXPECT_EQ(shownFrame(*home->view()).origin.x, 0);
    // The root stays.
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, StackChangesOutsideAWindowOrDuringATransition) {
    auto a = Screen::named("A"), b = Screen::named("B"), c = Screen::named("C");
    auto navigation = UINavigationController::makeWithRootViewController(a);
    navigation->pushViewController(b, true); // not in a window: at once
    navigation->pushViewController(b, true); // already on the stack
    navigation->pushViewController(nullptr, true);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<UIViewControllerRef>{a, b}));
    EXPECT_EQ(navigation->navigationBar()->items().size(), 2u);
    EXPECT_EQ(navigation->navigationBar()->topItem(), b->navigationItem().get());

    // An ancestor of the controller (itself included) is never put on its stack.
    auto outer = UINavigationController::makeWithRootViewController(navigation);
    navigation->pushViewController(outer, false);
    navigation->setViewControllers({navigation, a, b});
    EXPECT_EQ(navigation->viewControllers(), (std::vector<UIViewControllerRef>{a, b}));

    navigation->setViewControllers({c, a, c, nullptr});
    EXPECT_EQ(navigation->viewControllers(), (std::vector<UIViewControllerRef>{c, a}));
    EXPECT_EQ(b->parentViewController(), nullptr);

    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    navigation->pushViewController(b, true);
    navigation->pushViewController(Screen::named("D"), true); // waits for the first
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EventDriver::advance(0.4);
    EXPECT_EQ(navigation->viewControllers().size(), 4u);
    EventDriver::advance(0.4);
    EXPECT_FALSE(navigation->isTransitioning());
    auto popped = navigation->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 3u);
    EXPECT_EQ(navigation->topViewController(), c.get());
    EXPECT_EQ(c->view()->superview(), navigation->view().get());
}

TEST_F(NavigationTest, BackButtonTitleComesFromTheItemBelow) {
    struct Case {
        std::optional<std::string> backItemTitle, backButtonTitle, title;
        std::string shown;
    };
    const Case cases[] = {
        {"Prev", "Named", "Home", "Prev"},
        {std::nullopt, "Named", "Home", "Named"},
        {std::nullopt, std::nullopt, "Home", "Home"},
        {std::nullopt, std::nullopt, std::nullopt, "Back"},
        {"", std::nullopt, "Home", ""},
    };
    for (const Case& c : cases) {
        auto below = UINavigationItem::makeWithTitle(c.title);
        if (c.backItemTitle)
            below->setBackBarButtonItem(UIBarButtonItem::makeWithTitle(
                c.backItemTitle, UIBarButtonItemStyle::plain, nullptr, std::nullopt));
        below->setBackButtonTitle(c.backButtonTitle);
        auto bar = UIView::makeWithFrame<UINavigationBar>(CGRectMake(0, 0, 390, 44));
        bar->setItems({below, UINavigationItem::makeWithTitle("Top")});
        bar->layoutIfNeeded();
        EXPECT_EQ(bar->backButtonTitle(), c.shown);
        UIButton* back = backButton(*bar);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->titleForState(UIControlStateNormal).value_or(""), c.shown);
    }
}

TEST_F(NavigationTest, TappingBackPopsAndHidingTheBackButtonRemovesIt) {
    auto home = Screen::named("Home");
    auto detail = Screen::named("Detail");
    auto navigation = show({home, detail});
    auto& bar = *navigation->navigationBar();
    UIButton* back = backButton(bar);
    ASSERT_NE(back, nullptr);
    driver.tap(*back);
    EventDriver::advance(0.5);
    EXPECT_EQ(navigation->topViewController(), home.get());
    EXPECT_EQ(bar.items().size(), 1u);
    EXPECT_EQ(backButton(bar), nullptr);

    navigation->pushViewController(detail, false);
    detail->navigationItem()->setHidesBackButton(true, true);
    EventDriver::advance(0.3);
    EXPECT_EQ(backButton(bar), nullptr);
    detail->navigationItem()->setHidesBackButton(false, false);
    bar.layoutIfNeeded();
    EXPECT_NE(backButton(bar), nullptr);
}

TEST_F(NavigationTest, BackSwipeFollowsTheFingerAndCompletesOrCancels) {
    auto home = Screen::named("Home", &log);
    auto detail = Screen::named("Detail", &log);
    auto navigation = show({home, detail});
    CGFloat width = window->bounds().size.width;
    CGFloat y = 400;

    // A slow drag to a quarter of the width is let go: the top view slides back.
    log.clear();
    driver.dragFrom({5, y}, {width / 4, 0}, 20, 1.0, false);
    EXPECT_TRUE(navigation->isTransitioning());
    EXPECT_NEAR(detail->view()->frame().origin.x, width / 4, 1);
    EXPECT_LT(home->view()->frame().origin.x, 0);
    EventDriver::advance(0.2);
    driver.touchUp({5 + width / 4, y});
    EventDriver::advance(0.5);
    EXPECT_EQ(navigation->topViewController(), detail.get());
    EXPECT_EQ(detail->view()->frame().origin.x, 0);
    EXPECT_EQ(home->view()->superview(), nullptr);
    EXPECT_EQ(log, (Log{"Home willAppear", "Detail willDisappear", "Detail willAppear",
                        "Home willDisappear", "Home didDisappear", "Detail didAppear"}));

    // A drag that starts away from the edge does nothing.
    driver.dragFrom({100, y}, {200, 0}, 10, 0.3);
    EventDriver::advance(0.5);
    EXPECT_EQ(navigation->topViewController(), detail.get());

    // A quick flick completes the pop even when short.
    driver.dragFrom({5, y}, {80, 0}, 4, 0.05);
    EventDriver::advance(0.5);
    EXPECT_EQ(navigation->topViewController(), home.get());
    EXPECT_EQ(detail->view()->superview(), nullptr);
    EXPECT_EQ(home->view()->frame().origin.x, 0);

    // Past half the width, a slow release completes; with the root alone nothing moves.
    navigation->pushViewController(detail, false);
    driver.dragFrom({5, y}, {width * 0.6, 0}, 20, 1.0, false);
    EventDriver::advance(0.3);
    driver.touchUp({5 + width * 0.6, y});
    EventDriver::advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    driver.dragFrom({5, y}, {width * 0.6, 0}, 20, 0.5);
    EXPECT_FALSE(navigation->isTransitioning());
}

TEST_F(NavigationTest, RightItemsRunFromTheRightEdgeAndSendTheirActions) {
    auto home = Screen::named("Home");
    auto target = NSObject::make<Target>();
    auto first =
        UIBarButtonItem::makeWithTitle("First", UIBarButtonItemStyle::plain, target, "tapped:");
    auto second =
        UIBarButtonItem::makeWithTitle("Second", UIBarButtonItemStyle::done, target, "tapped:");
    home->navigationItem()->setRightBarButtonItems({first, nullptr, second});
    auto navigation = show({home});
    EXPECT_EQ(home->navigationItem()->rightBarButtonItem(), first);
    std::vector<UIButton*> buttons = find<UIButton>(*navigation->navigationBar());
    ASSERT_EQ(buttons.size(), 2u);
    UIButton* firstButton = buttons[0]->titleForState(0) == "First" ? buttons[0] : buttons[1];
    UIButton* secondButton = firstButton == buttons[0] ? buttons[1] : buttons[0];
    CGFloat width = window->bounds().size.width;
    EXPECT_EQ(CGRectGetMaxX(firstButton->frame()), width - 8);
    EXPECT_LE(CGRectGetMaxX(secondButton->frame()), firstButton->frame().origin.x - 8);
    driver.tap(*secondButton);
    driver.tap(*firstButton);
    EXPECT_EQ(target->senders, (std::vector<NSObject*>{second.get(), first.get()}));
    second->setEnabled(false);
    buttons = find<UIButton>(*navigation->navigationBar());
    for (UIButton* button : buttons)
        if (button->titleForState(0) == "Second") driver.tap(*button);
    EXPECT_EQ(target->senders.size(), 2u);
}

TEST_F(NavigationTest, TitleFollowsTheControllerAndTheBarAttributes) {
    auto home = Screen::named("Home");
    auto navigation = show({home});
    auto& bar = *navigation->navigationBar();
    home->setTitle("Renamed");
    bar.setTitleTextAttributes({{NSForegroundColorAttributeName, UIColor::whiteColor()},
                                {NSFontAttributeName, UIFont::systemFontOfSize(16)}});
    window->layoutIfNeeded();
    std::vector<UILabel*> labels = find<UILabel>(bar);
    UILabel* title = nullptr;
    for (UILabel* label : labels)
        if (label->text() == "Renamed") title = label;
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->textColor()->isEqual(*UIColor::whiteColor()));
    EXPECT_EQ(title->font()->pointSize(), 16);
    EXPECT_NEAR(CGRectGetMidX(title->frame()), window->bounds().size.width / 2, 1);

    auto logo = UIView::makeWithFrame(CGRectMake(0, 0, 129, 36));
    home->navigationItem()->setTitleView(logo);
    window->layoutIfNeeded();
    EXPECT_EQ(logo->superview() ? logo->superview()->superview() : nullptr, &bar);
    EXPECT_EQ(logo->frame().size, CGSizeMake(129, 36));
    EXPECT_NEAR(CGRectGetMidX(logo->frame()), window->bounds().size.width / 2, 1);
}

TEST_F(NavigationTest, AppearanceComesFromTheItemTheBarOrTheProxy) {
    auto bar = UIView::makeWithFrame<UINavigationBar>(CGRectMake(0, 0, 390, 44));
    auto item = UINavigationItem::makeWithTitle("Top");
    bar->setItems({item});
    EXPECT_EQ(bar->currentAppearance(), nullptr);

    auto proxyStandard = UINavigationBarAppearance::make();
    proxyStandard->configureWithOpaqueBackground();
    UINavigationBar::appearance().standardAppearance = proxyStandard;
    EXPECT_EQ(bar->currentAppearance(), proxyStandard);
    auto own = UINavigationBarAppearance::make();
    bar->setStandardAppearance(own);
    EXPECT_EQ(bar->currentAppearance(), own);
    auto proxyEdge = proxyStandard->copy();
    EXPECT_NE(proxyEdge, proxyStandard);
    EXPECT_EQ(proxyEdge->background(), UINavigationBarAppearance::Background::opaque);
    UINavigationBar::appearance().scrollEdgeAppearance = proxyEdge;
    EXPECT_EQ(bar->currentAppearance(), proxyEdge); // at the scroll edge
    auto mine = UINavigationBarAppearance::make();
    mine->configureWithTransparentBackground();
    item->setScrollEdgeAppearance(mine);
    EXPECT_EQ(bar->currentAppearance(), mine);
    EXPECT_EQ(mine->shadowColor(), nullptr);
}

TEST_F(NavigationTest, ImageRendererPadsAnImageIntoALargerTransparentOne) {
    // A solid 12 x 20 point image at 2x.
    UIGraphicsImageRenderer solid({12, 20}, {.scale = 2, .opaque = true});
    UIImageRef arrow = solid.imageWithActions(nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->size(), CGSizeMake(12, 20));

    UIGraphicsImageRenderer padded({16, 20}, {.scale = arrow->scale()});
    UIImageRef image = padded.imageWithActions([&](UIGraphicsImageRendererContext& context) {
        context.drawImage(arrow, {4, 0});
    });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(16, 20));
    EXPECT_EQ(image->scale(), 2);
    const auto& bitmap = *image->CGImage();
    auto alphaAt = [&](int x, int y) {
        std::uint32_t pixel;
        std::memcpy(&pixel, bitmap.pixels.data() + y * bitmap.stride + x * 4, 4);
        return pixel >> 24;
    };
    EXPECT_EQ(alphaAt(7, 20), 0u);   // the 4-point margin, in pixels 0 to 7
    EXPECT_EQ(alphaAt(8, 20), 255u); // the image from 4 points on
    EXPECT_EQ(alphaAt(31, 39), 255u);

    for (CGSize bad :
         {CGSizeMake(0, 10), CGSizeMake(-1, 5), CGSizeMake(1e9, 1), CGSizeMake(NAN, 2)})
        EXPECT_EQ(UIGraphicsImageRenderer(bad).imageWithActions(nullptr), nullptr);
    EXPECT_EQ(UIGraphicsImageRenderer({10, 10}).scale(), UIScreen::mainScreen()->scale());
}

} // namespace
