// The catalogue's measurement overlay as a designer reads it: which views get a tag, what the
// tags say, where they go, and that the page under the overlay still works.
#include "MeasureOverlay.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "platform/uikit/scroll/UIScrollView.h"
#include "platform/uikit/view/UIScreen.h"
#include "support/EventDriver.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace {

using gallery::hideMeasureOverlay;
using gallery::isShowingMeasureOverlay;
using gallery::measureOverlayView;
using gallery::showMeasureOverlay;

struct Tag {
    std::string text;
    CGRect frame; // of the pill, in the root's coordinates
};

void collectTags(const UIView& view, const UIView& root, std::vector<Tag>& into) {
    if (auto* label = dynamic_cast<const UILabel*>(&view)) {
        const UIView* pill = label->superview();
        into.push_back(
            {label->text().value_or(""), pill->convertRectToView(pill->bounds(), &root)});
    }
    for (const auto& subview : view.subviews())
        collectTags(*subview, root, into);
}

std::vector<Tag> tags(const UIView& root) {
    std::vector<Tag> found;
    if (const UIView* overlay = measureOverlayView(root)) collectTags(*overlay, root, found);
    return found;
}

/// The rectangles outlined, in the root's coordinates.
void collectOutlines(const UIView& view, const UIView& root, std::vector<CGRect>& into) {
    if (view.layer().borderWidth() > 0)
        into.push_back(view.convertRectToView(view.bounds(), &root));
    for (const auto& subview : view.subviews())
        collectOutlines(*subview, root, into);
}

std::vector<CGRect> outlines(const UIView& root) {
    std::vector<CGRect> found;
    if (const UIView* overlay = measureOverlayView(root)) collectOutlines(*overlay, root, found);
    return found;
}

/// The one tag whose text has `fragment` (empty when none or several do).
std::string tagWith(const UIView& root, const std::string& fragment) {
    std::string match;
    int count = 0;
    for (const Tag& tag : tags(root))
        if (tag.text.find(fragment) != std::string::npos) {
            match = tag.text;
            ++count;
        }
    return count == 1 ? match : "";
}

// A small phone: crowding and the screen's edges come sooner.
class MeasureOverlay : public pelmora::test::WindowTest {
protected:
    void SetUp() override {
        resetEnvironment();
        PelmoraFonts::registerPelmoraFont();
        UIScreen::mainScreen()->setBounds({{0, 0}, {320, 480}});
        window = UIWindow::makeOnMainScreen();
        window->makeKeyAndVisible();
        driver = pelmora::test::EventDriver(window.get());
    }
    void TearDown() override {
        WindowTest::TearDown();
        UIScreen::mainScreen()->reset();
    }

    /// A plain container (no look of its own) holding a filled large button and a heading.
    void buildScreen() {
        auto container = UIView::makeWithFrame({{0, 20}, {320, 200}});
        window->addSubview(container);
        button = PelmoraButton::create();
        button->setTitle("Bayar", UIControlStateNormal);
        button->setStyle(PelmoraButton::ButtonStyle::filled);
        button->setSize(PelmoraButton::ButtonSize::large);
        button->setFrame({{16, 60}, {288, 56}});
        container->addSubview(button);
        label = PelmoraLabel::make(PelmoraTypography::heading20);
        label->setText("Tagihan");
        label->setTextColor(PelmoraColors::text100());
        label->setFrame({{16, 16}, {200, 24}});
        container->addSubview(label);
        window->layoutIfNeeded();
    }

    std::shared_ptr<PelmoraButton> button;
    std::shared_ptr<PelmoraLabel> label;
};

TEST_F(MeasureOverlay, TagsTellSizeRadiusColourAndFontTokens) {
    buildScreen();
    // Not measured: hidden, zero-sized, and plain containers.
    auto hidden = UIView::makeWithFrame({{10, 300}, {50, 50}});
    hidden->setBackgroundColor(PelmoraColors::red50());
    hidden->setHidden(true);
    window->addSubview(hidden);
    auto empty = UIView::makeWithFrame({{10, 360}, {0, 40}});
    empty->setBackgroundColor(PelmoraColors::red50());
    window->addSubview(empty);

    showMeasureOverlay(*window);
    ASSERT_TRUE(isShowingMeasureOverlay(*window));

    const std::vector<Tag> all = tags(*window);
    ASSERT_EQ(all.size(), 2u) << "the button (its title folded in) and the heading";
    EXPECT_EQ(tagWith(*window, "288 × 56"),
              "288 × 56 · r 4\nbg + border 1 primaryColor\nmedium16 · text00");
    EXPECT_EQ(tagWith(*window, "200 × 24"), "200 × 24\nheading20 · text100");
    EXPECT_TRUE(tagWith(*window, "red50").empty());

    // Each measured view is outlined where it is, in the root's coordinates.
    const std::vector<CGRect> frames = outlines(*window);
    ASSERT_EQ(frames.size(), 2u);
    const CGRect buttonFrame = button->convertRectToView(button->bounds(), window.get());
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                            [&](const CGRect& r) { return r == buttonFrame; }));
}

TEST_F(MeasureOverlay, TouchesPassThroughToThePage) {
    buildScreen();
    int taps = 0;
    button->addAction([&](UIControl&) { ++taps; }, UIControlEventTouchUpInside);
    showMeasureOverlay(*window);

    const CGPoint centre = driver.centerOf(*button);
    EXPECT_EQ(window->hitTest(centre, nullptr), button.get());
    driver.tapAt(centre);
    EXPECT_EQ(taps, 1);
}

TEST_F(MeasureOverlay, ShowReplacesAndHideRemoves) {
    buildScreen();
    hideMeasureOverlay(*window); // none yet: nothing happens
    EXPECT_FALSE(isShowingMeasureOverlay(*window));

    showMeasureOverlay(*window);
    const std::size_t subviews = window->subviews().size();
    const std::size_t tagCount = tags(*window).size();
    // A second show measures the page anew, not the first overlay's own tags.
    label->setText("Tagihan bulan ini");
    label->setFrame({{16, 16}, {240, 24}});
    showMeasureOverlay(*window);
    EXPECT_EQ(window->subviews().size(), subviews);
    EXPECT_EQ(tags(*window).size(), tagCount);
    EXPECT_FALSE(tagWith(*window, "240 × 24").empty());
    EXPECT_TRUE(tagWith(*window, "200 × 24").empty());

    hideMeasureOverlay(*window);
    EXPECT_FALSE(isShowingMeasureOverlay(*window));
    EXPECT_EQ(measureOverlayView(*window), nullptr);
    EXPECT_EQ(window->subviews().size(), subviews - 1);
}

struct ColourCase {
    const char* what;
    UIColorRef colour;
    bool asText; // a label's text colour, else a view's background
    const char* shown;
};

TEST_F(MeasureOverlay, ColoursReadAsPaletteTokensElseHex) {
    const ColourCase cases[] = {
        {"a fill prefers the neutrals name", PelmoraColors::text50(), false, "bg neutrals40"},
        {"text prefers the text alias", PelmoraColors::neutrals40(), true, "regular14 · text50"},
        {"text80 has no twin", PelmoraColors::text80(), true, "regular14 · text80"},
        {"transparent is a token", PelmoraColors::transparent(), false, "bg transparent"},
        {"a token at another alpha", PelmoraColors::neutrals100()->colorWithAlphaComponent(0.4),
         false, "bg neutrals100 @ 40%"},
        {"outside the palette", UIColor::colorWithRed(0.1, 0.2, 0.3, 1), false, "bg #1A334D"},
        {"outside the palette, as text", UIColor::colorWithRed(1, 0.5, 0, 1), true,
         "regular14 · #FF8000"},
        {"black is no token", UIColor::blackColor()->colorWithAlphaComponent(0.45), false,
         "bg #000000 @ 45%"},
    };
    for (const ColourCase& c : cases) {
        auto view = UIView::makeWithFrame({{20, 100}, {100, 40}});
        if (c.asText) {
            auto text = PelmoraLabel::make(PelmoraTypography::regular14);
            text->setText("Jatuh tempo");
            text->setTextColor(c.colour);
            view = text;
            view->setFrame({{20, 100}, {100, 40}});
        } else {
            view->setBackgroundColor(c.colour);
        }
        window->addSubview(view);
        showMeasureOverlay(*window);
        EXPECT_EQ(tagWith(*window, "100 × 40"), std::string("100 × 40\n") + c.shown) << c.what;
        hideMeasureOverlay(*window);
        view->removeFromSuperview();
    }
}

TEST_F(MeasureOverlay, FontsOutsideTheTypeScaleReadAsFaceAndSize) {
    auto text = UIView::makeWithFrame<UILabel>({{20, 100}, {120, 30}});
    text->setText("Rp 5.000.000");
    text->setTextColor(PelmoraColors::text100());
    text->setFont(UIFont::systemFontOfSize(15));
    window->addSubview(text);
    auto large = PelmoraLabel::make(PelmoraTypography::bold16);
    large->setText("Rp 5.000.000");
    large->setFont(PelmoraFonts::bold(32)); // the face of a token, at no token's size
    large->setFrame({{20, 200}, {200, 40}});
    window->addSubview(large);

    showMeasureOverlay(*window);
    EXPECT_EQ(tagWith(*window, "120 × 30"),
              "120 × 30\n" + text->font()->fontName() + " 15 · text100");
    EXPECT_EQ(tagWith(*window, "200 × 40"), "200 × 40\nSFProText-Bold 32 · #000000");
}

TEST_F(MeasureOverlay, CrowdedTagsAreNudgedApartAndStayOnScreen) {
    // Six chips in two tight rows, the last one against the screen's right edge.
    for (int i = 0; i < 6; ++i) {
        auto chip = UIView::makeWithFrame(
            {{16.0 + (i % 3) * 100, 40.0 + (i / 3) * 36}, {i % 3 == 2 ? 104.0 : 96.0, 32}});
        chip->setBackgroundColor(PelmoraColors::green10());
        chip->layer().setBorderWidth(1);
        chip->layer().setBorderColor(PelmoraColors::green50()->CGColor());
        chip->layer().setCornerRadius(16);
        window->addSubview(chip);
    }
    showMeasureOverlay(*window);

    const std::vector<Tag> all = tags(*window);
    ASSERT_EQ(all.size(), 6u);
    const CGRect screen = window->bounds();
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(CGRectContainsRect(screen, all[i].frame)) << all[i].frame;
        for (std::size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE(CGRectIntersectsRect(all[i].frame, all[j].frame))
                << all[i].frame << " and " << all[j].frame;
    }
}

TEST_F(MeasureOverlay, ScrolledRootMeasuresWhatShowsWhereItShows) {
    auto scroll = UIView::makeWithFrame<UIScrollView>({{0, 0}, {320, 200}});
    scroll->setContentSize({320, 1200});
    scroll->setClipsToBounds(true);
    window->addSubview(scroll);
    auto shown = UIView::makeWithFrame({{16, 350}, {100, 40}});
    shown->setBackgroundColor(PelmoraColors::blue10());
    scroll->addSubview(shown);
    auto below = UIView::makeWithFrame({{16, 560}, {100, 40}}); // on the screen, not in view
    below->setBackgroundColor(PelmoraColors::red10());
    scroll->addSubview(below);
    scroll->setContentOffset({0, 300});
    window->layoutIfNeeded();

    // Measured from the window: the scroll view clips what lies below its visible part.
    showMeasureOverlay(*window);
    EXPECT_FALSE(tagWith(*window, "blue10").empty());
    EXPECT_TRUE(tagWith(*window, "red10").empty());
    const std::vector<CGRect> windowOutlines = outlines(*window);
    const CGRect onScreen = shown->convertRectToView(shown->bounds(), window.get());
    EXPECT_EQ(onScreen.origin.y, 50);
    EXPECT_TRUE(std::any_of(windowOutlines.begin(), windowOutlines.end(),
                            [&](const CGRect& r) { return r == onScreen; }));

    // Measured from the scroll view itself: the overlay covers its visible part.
    showMeasureOverlay(*scroll);
    UIView* overlay = measureOverlayView(*scroll);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->frame(), scroll->bounds());
    const std::vector<CGRect> scrollOutlines = outlines(*scroll);
    ASSERT_EQ(scrollOutlines.size(), 1u);
    EXPECT_EQ(scrollOutlines.front(), shown->frame());
    for (const Tag& tag : tags(*scroll))
        EXPECT_TRUE(CGRectContainsRect(scroll->bounds(), tag.frame)) << tag.frame;
}

TEST_F(MeasureOverlay, OffScreenFadedAndDegenerateViewsAreLeftOut) {
    const CGFloat inf = std::numeric_limits<CGFloat>::infinity();
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    for (CGRect frame : {CGRect{{10, 10}, {inf, 50}}, CGRect{{10, 10}, {50, nan}},
                         CGRect{{-5000, -5000}, {40, 40}}, CGRect{{330, 10}, {40, 40}}}) {
        auto view = UIView::makeWithFrame(frame);
        view->setBackgroundColor(PelmoraColors::red50());
        window->addSubview(view);
    }
    auto faded = UIView::makeWithFrame({{10, 10}, {50, 50}});
    faded->setBackgroundColor(PelmoraColors::red50());
    faded->setAlpha(0);
    window->addSubview(faded);

    showMeasureOverlay(*window);
    EXPECT_TRUE(isShowingMeasureOverlay(*window));
    for (const Tag& tag : tags(*window))
        ADD_FAILURE() << tag.text << " at " << tag.frame;

    auto nothing = UIView::makeWithFrame();
    showMeasureOverlay(*nothing); // a zero-sized root with nothing under it
    EXPECT_TRUE(isShowingMeasureOverlay(*nothing));
    EXPECT_TRUE(tags(*nothing).empty());
}

TEST_F(MeasureOverlay, NestedViewsOfOneShapeShareOneTag) {
    // A chip as collection cells build it: a cell, a content view of the same frame with the
    // look, and a title as tall as the chip.
    auto cell = UIView::makeWithFrame({{20, 100}, {108, 34}});
    window->addSubview(cell);
    auto content = UIView::makeWithFrame({{0, 0}, {108, 34}});
    content->layer().setCornerRadius(17);
    content->layer().setBorderWidth(1);
    content->layer().setBorderColor(PelmoraColors::primaryColor()->CGColor());
    cell->addSubview(content);
    auto title = PelmoraLabel::make(PelmoraTypography::bold14);
    title->setText("Liburan");
    title->setTextColor(PelmoraColors::primaryColor());
    title->setFrame({{16, 0}, {76, 34}});
    content->addSubview(title);
    // A label that is not the pill's height keeps a tag of its own.
    auto badge = UIView::makeWithFrame({{20, 200}, {120, 40}});
    badge->setBackgroundColor(PelmoraColors::red10());
    window->addSubview(badge);
    auto note = PelmoraLabel::make(PelmoraTypography::caption12);
    note->setText("Baru");
    note->setTextColor(PelmoraColors::red50());
    note->setFrame({{8, 4}, {40, 16}});
    badge->addSubview(note);

    showMeasureOverlay(*window);
    EXPECT_EQ(tagWith(*window, "108 × 34"),
              "108 × 34 · r 17\nborder 1 primaryColor\nbold14 · primaryColor");
    EXPECT_EQ(tagWith(*window, "120 × 40"), "120 × 40\nbg red10");
    EXPECT_EQ(tagWith(*window, "40 × 16"), "40 × 16\ncaption12 · red50");
    EXPECT_EQ(tags(*window).size(), 3u);
    EXPECT_EQ(outlines(*window).size(), 3u);
}

} // namespace
