#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "platform/uikit/bars/UIBarButtonItem.h"
#include "platform/uikit/bars/UINavigationBar.h"
#include "platform/uikit/bars/UINavigationBarAppearance.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

class Page : public UIViewController {
    NS_OBJECT(Page, UIViewController)
public:
    static std::shared_ptr<Page> named(const std::string& title) {
        auto page = UIViewController::makeWithNibName<Page>();
        page->setTitle(title);
        return page;
    }
};

class Host : public NSObject {
    NS_OBJECT(Host, NSObject)
public:
    void bellTapped(std::shared_ptr<NSObject> sender) { senders.push_back(sender.get()); }
    std::vector<NSObject*> senders;
};

} // namespace

NS_DEFINE_CLASS(Page, nullptr)
NS_DEFINE_CLASS(Host, [](NSClass& c) { c.method("bellTapped:", &Host::bellTapped); })

namespace {

template <class T> std::vector<T*> find(UIView& root) {
    std::vector<T*> found;
    for (auto& sub : root.subviews()) {
        if (auto* match = dynamic_cast<T*>(sub.get())) found.push_back(match);
        for (T* deeper : find<T>(*sub))
            found.push_back(deeper);
    }
    return found;
}

UIButton* backButton(UINavigationBar& bar) {
    bar.layoutIfNeeded();
    for (UIButton* button : find<UIButton>(bar))
        if (button->frame().origin.x == 8 && !button->isHidden() && button->alpha() > 0)
            return button;
    return nullptr;
}

template <class T>
std::optional<T> attribute(const NSAttributes& attributes, const std::string& key) {
    auto found = attributes.find(key);
    return found == attributes.end() ? std::nullopt : found->second.as<T>();
}

std::uint32_t alphaAt(const CGImage& bitmap, int x, int y) {
    std::uint32_t pixel;
    std::memcpy(&pixel, bitmap.pixels.data() + y * bitmap.stride + x * 4, 4);
    return pixel >> 24;
}

class TopBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UINavigationBar::appearance() = {};
    }
    void TearDown() override {
        UINavigationBar::appearance() = {};
        UIDevice::currentDevice()->setSystemVersion("17.0");
        WindowTest::TearDown();
    }
    std::shared_ptr<PelmoraTopBar> show(const UIViewControllerRef& root) {
        auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(root);
        window->setRootViewController(topBar);
        window->layoutIfNeeded();
        EventDriver::runTurn();
        return topBar;
    }
};

TEST_F(TopBarTest, StylesSetBarTintAndTitleColourAndKeepTheMediumFont) {
    struct Case {
        PelmoraTopBar::Style style;
        UIColorRef bar, tint, title;
    };
    auto topBar = show(Page::named("Pinjaman"));
    const Case cases[] = {
        {PelmoraTopBar::Style::regular, PelmoraColors::blue50(), UIColor::whiteColor(),
         UIColor::whiteColor()},
        {PelmoraTopBar::Style::defaultStyle, PelmoraColors::neutrals20(), PelmoraColors::blue50(),
         PelmoraColors::text100()},
    };
    UIFontRef medium16 = font(PelmoraTypography::medium16);
    auto check = [&](const Case& c) {
        const auto& bar = *topBar->navigationBar();
        EXPECT_TRUE(bar.barTintColor()->isEqual(*c.bar));
        EXPECT_TRUE(bar.tintColor()->isEqual(*c.tint));
        auto attributes = bar.titleTextAttributes();
        auto colour = attribute<UIColorRef>(attributes, NSForegroundColorAttributeName);
        ASSERT_TRUE(colour);
        EXPECT_TRUE((*colour)->isEqual(*c.title));
        auto titleFont = attribute<UIFontRef>(attributes, NSFontAttributeName);
        ASSERT_TRUE(titleFont);
        EXPECT_EQ((*titleFont)->fontName(), medium16->fontName());
        EXPECT_EQ((*titleFont)->pointSize(), 16);
    };
    check(cases[1]); // a fresh top bar
    for (const Case& c : cases) {
        topBar->changeStyle(c.style);
        check(c);
    }
    // Waking from an interface file runs the set-up again.
    topBar->changeStyle(PelmoraTopBar::Style::regular);
    topBar->awakeFromNib();
    check(cases[1]);

    auto decoded = UIViewController::makeWithCoder<PelmoraTopBar>(*NSCoder::coderWithValues({}));
    EXPECT_TRUE(decoded->navigationBar()->barTintColor()->isEqual(*PelmoraColors::neutrals20()));
    EXPECT_DEATH(UIViewController::makeWithNibName<PelmoraTopBar>(),
                 "init\\(nibName:bundle:\\).*PelmoraDesignSystem\\.PelmoraTopBar");
}

TEST_F(TopBarTest, BackArrowIsPaddedFourPointsOnTheLeftAndTinted) {
    auto topBar = show(Page::named("Beranda"));
    const auto& bar = *topBar->navigationBar();
    UIImageRef arrow = UIImage::imageNamed("ic_back", UIPelmoraBaseView::bundle());
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->size(), CGSizeMake(12, 20));
    UIImageRef padded = bar.backIndicatorImage();
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->size(), CGSizeMake(16, 20));
    EXPECT_EQ(padded->scale(), arrow->scale());
    EXPECT_EQ(padded->renderingMode(), UIImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(bar.backIndicatorTransitionMaskImage(), padded);

    // The arrow's pixels, moved right by four points; nothing in the margin.
    const CGImage& out = *padded->CGImage();
    const CGImage& in = *arrow->CGImage();
    int inset = static_cast<int>(4 * arrow->scale());
    ASSERT_EQ(out.width, in.width + inset);
    int drawn = 0;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < inset; ++x)
            ASSERT_EQ(alphaAt(out, x, y), 0u) << x << "," << y;
        for (int x = 0; x < in.width; ++x) {
            ASSERT_EQ(alphaAt(out, x + inset, y), alphaAt(in, x, y)) << x << "," << y;
            drawn += alphaAt(in, x, y) > 0;
        }
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(TopBarTest, PushedControllersGetAnEmptyBackTitleSoTheBackButtonShowsTheArrowOnly) {
    auto home = Page::named("Beranda");
    auto detail = Page::named("Rincian");
    auto topBar = show(home);
    auto& bar = *topBar->navigationBar();
    topBar->pushViewController(detail, true);
    EventDriver::advance(0.5);
    auto back = detail->navigationItem()->backBarButtonItem();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->title(), "");
    EXPECT_EQ(back->style(), UIBarButtonItemStyle::plain);
    EXPECT_EQ(back->target().get(), topBar.get());
    EXPECT_EQ(back->action(), std::nullopt);
    // The root went through the push as well.
    ASSERT_NE(home->navigationItem()->backBarButtonItem(), nullptr);
    EXPECT_EQ(bar.backButtonTitle(), "");
    UIButton* button = backButton(bar);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), std::nullopt);
    EXPECT_EQ(button->imageForState(UIControlStateNormal)->size(), CGSizeMake(16, 20));

    driver.tap(*button);
    EventDriver::advance(0.5);
    EXPECT_EQ(topBar->topViewController(), home.get());
}

TEST_F(TopBarTest, OnBackTappedDecidesWhetherTheBackTapAndSwipePop) {
    auto home = Page::named("Beranda");
    auto topBar = show(home);
    int asked = 0;
    bool allow = false;
    topBar->setOnBackTapped([&] {
        ++asked;
        return allow;
    });
    topBar->pushViewController(Page::named("Rincian"), false);
    driver.tap(*backButton(*topBar->navigationBar()));
    EventDriver::advance(0.5);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(topBar->viewControllers().size(), 2u);
    driver.dragFrom({5, 400}, {300, 0}, 10, 0.3);
    EventDriver::advance(0.5);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(topBar->viewControllers().size(), 2u);

    allow = true;
    driver.tap(*backButton(*topBar->navigationBar()));
    EventDriver::advance(0.5);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(topBar->topViewController(), home.get());
}

TEST_F(TopBarTest, AddedActionsGoRightToLeftAndSendTheirSelector) {
    auto home = Page::named("Beranda");
    auto topBar = show(home);
    auto host = NSObject::make<Host>();
    topBar->addAction(std::string("Bantuan"), host, "bellTapped:");
    topBar->addAction(std::string("Keluar"), host, "bellTapped:");
    UIImageRef bell = UIImage::imageNamed("ic_close", UIPelmoraBaseView::bundle());
    topBar->addAction(bell, host, "bellTapped:");
    const auto& items = home->navigationItem()->rightBarButtonItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->title(), "Bantuan");
    EXPECT_EQ(items[1]->title(), "Keluar");
    EXPECT_EQ(items[2]->image(), bell);
    for (auto& item : items) {
        EXPECT_EQ(item->style(), UIBarButtonItemStyle::plain);
        EXPECT_EQ(item->action(), "bellTapped:");
    }
    window->layoutIfNeeded();
    std::vector<UIButton*> buttons = find<UIButton>(*topBar->navigationBar());
    ASSERT_EQ(buttons.size(), 3u);
    std::sort(buttons.begin(), buttons.end(),
              [](UIButton* a, UIButton* b) { return a->frame().origin.x > b->frame().origin.x; });
    EXPECT_EQ(buttons[0]->titleForState(UIControlStateNormal), "Bantuan");
    EXPECT_EQ(buttons[1]->titleForState(UIControlStateNormal), "Keluar");
    EXPECT_EQ(buttons[2]->imageForState(UIControlStateNormal) != nullptr, true);
    driver.tap(*buttons[1]);
    driver.tap(*buttons[2]);
    EXPECT_EQ(host->senders, (std::vector<NSObject*>{items[1].get(), items[2].get()}));

    // On the next controller the actions start again.
    auto next = Page::named("Rincian");
    topBar->pushViewController(next, false);
    EXPECT_TRUE(next->navigationItem()->rightBarButtonItems().empty());
}

TEST_F(TopBarTest, ShowImagePutsTheLogoInPlaceOfTheTitleAndHidesTheBackButton) {
    auto empty = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(nullptr);
    empty->showImage();
    empty->hideBackButton();
    empty->addAction(std::string("Bantuan"), nullptr, "bellTapped:");
    EXPECT_TRUE(empty->viewControllers().empty());
    EXPECT_TRUE(empty->navigationBar()->items().empty());

    auto home = Page::named("Beranda");
    auto detail = Page::named("Rincian");
    auto topBar = show(home);
    topBar->pushViewController(detail, false);
    topBar->showImage();
    const auto& item = detail->navigationItem();
    auto* logo = dynamic_cast<UIImageView*>(item->titleView().get());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->frame().size, CGSizeMake(129, 36));
    ASSERT_NE(logo->image(), nullptr);
    EXPECT_EQ(logo->image()->size(), CGSizeMake(129, 36)); // the "ic_pelmora" logo
    EXPECT_TRUE(item->hidesBackButton());
    EXPECT_EQ(home->navigationItem()->titleView(), nullptr);
    window->layoutIfNeeded();
    EXPECT_EQ(backButton(*topBar->navigationBar()), nullptr);
    EXPECT_NEAR(logo->convertPointToView({64.5, 18}, window.get()).x,
                window->bounds().size.width / 2, 1);

    auto third = Page::named("Lagi");
    topBar->pushViewController(third, false);
    topBar->hideBackButton();
    EXPECT_TRUE(third->navigationItem()->hidesBackButton());
}

TEST_F(TopBarTest, AppWideAppearanceIsInstalledFromVersionFifteenOn) {
    struct Case {
        std::string version;
        bool installs;
    };
    for (const Case& c : {Case{"14.8", false}, Case{"15.0", true}, Case{"17.2", true}}) {
        UINavigationBar::appearance() = {};
        UIDevice::currentDevice()->setSystemVersion(c.version);
        auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(Page::named("A"));
        auto& proxy = UINavigationBar::appearance();
        if (!c.installs) {
            EXPECT_EQ(proxy.standardAppearance, nullptr) << c.version;
            EXPECT_EQ(proxy.scrollEdgeAppearance, nullptr) << c.version;
            continue;
        }
        ASSERT_NE(proxy.standardAppearance, nullptr) << c.version;
        EXPECT_EQ(proxy.standardAppearance, proxy.scrollEdgeAppearance);
        EXPECT_EQ(proxy.standardAppearance->background(),
                  UINavigationBarAppearance::Background::opaque);
        // Every bar of the app picks it up, not only the top bar's.
        auto other = UIView::makeWithFrame<UINavigationBar>();
        EXPECT_EQ(other->currentAppearance(), proxy.standardAppearance);
        // The top bar's own colours still show.
        EXPECT_TRUE(topBar->navigationBar()->barTintColor()->isEqual(*PelmoraColors::neutrals20()));
    }
}

} // namespace
