/*
 * Checks the color tokens, layer shadows, base view, card view and stack view helper against
 * literal expected values. A test builds a layer or view, applies an operation and reads the state
 * back, in places after first putting the object in a state the operation has to undo. Views and
 * layers last only as long as their test, but the main screen is shared by the process and the
 * bundle lookup works on real folders, so those tests prepare what they read before they read it.
 * The palette table drives a loop whose failures name the token.
 */
#include "PelmoraDesignSystem/foundations/CardView.h"
#include "PelmoraDesignSystem/foundations/LayerShadow.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/drawing/UIBezierPath.h"
#include "platform/uikit/view/UIScreen.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// One palette row. The accessor is kept as a function pointer, not as a color, so that the test
// can call it twice and compare the two results. Components run from 0 to 255, alpha from 0 to 1.
struct Token {
    const char* name;
    UIColorRef (*read)();
    int red, green, blue;
    double alpha;
};

const Token kPalette[] = {
    {"neutrals40", PelmoraColors::neutrals40, 205, 208, 214, 1.0},
    {"neutrals00", PelmoraColors::neutrals00, 255, 255, 255, 1.0},
    {"neutrals10", PelmoraColors::neutrals10, 250, 250, 250, 1.0},
    {"neutrals20", PelmoraColors::neutrals20, 240, 240, 241, 1.0},
    {"neutrals60", PelmoraColors::neutrals60, 161, 168, 174, 1.0},
    {"neutrals100", PelmoraColors::neutrals100, 37, 40, 43, 1.0},
    {"transparent", PelmoraColors::transparent, 205, 208, 214, 0.6},
    {"primaryColor", PelmoraColors::primaryColor, 72, 168, 0, 1.0},
    {"secondaryColor", PelmoraColors::secondaryColor, 0, 95, 255, 1.0},
    {"bgColor", PelmoraColors::bgColor, 232, 233, 235, 1.0},
    {"green10", PelmoraColors::green10, 238, 255, 219, 1.0},
    {"green50", PelmoraColors::green50, 8, 184, 0, 1.0},
    {"green60", PelmoraColors::green60, 4, 142, 15, 1.0},
    {"text100", PelmoraColors::text100, 37, 40, 43, 1.0},
    {"text80", PelmoraColors::text80, 109, 114, 120, 1.0},
    {"text00", PelmoraColors::text00, 255, 255, 255, 1.0},
    {"text10", PelmoraColors::text10, 250, 250, 250, 1.0},
    {"text20", PelmoraColors::text20, 240, 240, 241, 1.0},
    {"text50", PelmoraColors::text50, 205, 208, 214, 1.0},
    {"blue10", PelmoraColors::blue10, 227, 246, 255, 1.0},
    {"blue50", PelmoraColors::blue50, 0, 121, 255, 1.0},
    {"red10", PelmoraColors::red10, 255, 240, 240, 1.0},
    {"red50", PelmoraColors::red50, 221, 23, 23, 1.0},
    {"yellow10", PelmoraColors::yellow10, 255, 252, 219, 1.0},
    {"yellow50", PelmoraColors::yellow50, 255, 213, 0, 1.0},
};

} // namespace

TEST(Palette, EveryTokenHasItsComponents) {
    for (const auto& token : kPalette) {
        auto color = token.read();
        // Compared exactly, without a tolerance, so the expected value is formed by the same
        // division: 205 becomes 205 / 255.0. A token written as a rounded decimal such as 0.804
        // would fail.
        EXPECT_EQ(color->CGColor(), (CGColor{token.red / 255.0, token.green / 255.0,
                                             token.blue / 255.0, token.alpha}))
            << token.name;
        auto again = token.read();
        // This compares the references, the next check the values: two reads give distinct but
        // equal objects, so callers must compare tokens with isEqual.
        EXPECT_NE(color, again) << token.name << ": tokens are not cached";
        EXPECT_TRUE(color->isEqual(*again)) << token.name;
    }
}

TEST(Palette, AliasesMatchTheirNeutrals) {
    EXPECT_TRUE(PelmoraColors::text50()->isEqual(*PelmoraColors::neutrals40()));
    EXPECT_TRUE(PelmoraColors::text100()->isEqual(*PelmoraColors::neutrals100()));
    EXPECT_TRUE(PelmoraColors::text00()->isEqual(*PelmoraColors::neutrals00()));
    // The token is a gray at alpha 0.6, not a fully clear color.
    EXPECT_FALSE(PelmoraColors::transparent()->isEqual(*UIColor::clearColor()));
    // Blue is 241 where red and green are 240, so the token is not a pure gray.
    EXPECT_FALSE(PelmoraColors::neutrals20()->isEqual(*UIColor::colorWithWhite(240 / 255.0, 1)));
}

TEST(Shadow, StandardShadowState) {
    auto layer = CALayer::layer();
    // Masking and a leftover path are set first, so the checks below fail if the function merely
    // leaves them alone.
    layer->setMasksToBounds(true);
    layer->setBounds(CGRectMake(0, 0, 100, 40));
    layer->setShadowPath(CGPath::rect(CGRectMake(0, 0, 1, 1)));
    applyStandardShadow(*layer);
    EXPECT_FALSE(layer->masksToBounds());
    EXPECT_EQ(layer->shadowColor(), (CGColor{0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(layer->shadowOpacity(), 0.2f);
    EXPECT_EQ(layer->shadowOffset(), CGSizeMake(0, 2));
    EXPECT_EQ(layer->shadowRadius(), 4);
    EXPECT_FALSE(layer->shadowPath().has_value()); // spread 0 removes an earlier path
}

TEST(Shadow, SpreadMakesARectangularPathFromTheBoundsOfTheMoment) {
    // The bounds grow by the spread on every side: with 3, the origin moves to -3 and 100 x 40
    // becomes 106 x 46; with -3 they shrink to 94 x 34.
    const std::pair<CGFloat, CGRect> table[] = {
        {3, CGRectMake(-3, -3, 106, 46)},
        {-3, CGRectMake(3, 3, 94, 34)},
    };
    for (auto [spread, expected] : table) {
        auto layer = CALayer::layer();
        layer->setBounds(CGRectMake(0, 0, 100, 40));
        applyShadow(*layer, UIColor::blackColor(), 0.5f, 1, 2, 0, spread);
        ASSERT_TRUE(layer->shadowPath().has_value());
        EXPECT_EQ(*layer->shadowPath(), CGPath::rect(expected)) << spread;
        EXPECT_EQ(layer->shadowRadius(), 0);
        layer->setBounds(CGRectMake(0, 0, 300, 300)); // the path does not follow
        EXPECT_EQ(layer->shadowPath()->boundingBox(), expected);
    }
}

TEST(BaseView, CapturesTheScreenAndAddsWindowViews) {
    auto screen = UIScreen::mainScreen();
    screen->setBounds(CGRectMake(0, 0, 320, 568));
    // The frame differs from the screen bounds, so a size taken from the frame would not pass for
    // the screen's.
    auto view = UIView::makeWithFrame<UIPelmoraBaseView>(CGRectMake(0, 0, 10, 10));
    // Resetting before the read shows that the view holds its own copy of the bounds.
    screen->reset();
    EXPECT_EQ(view->screenSize(), CGRectMake(0, 0, 320, 568)); // captured once
    EXPECT_TRUE(view->shouldSetupConstraints);
    EXPECT_EQ(view->windowView, nullptr);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_STREQ(UIPelmoraBaseView::colorHex, "#25282b");

    view->setFrameWindow(PelmoraColors::red50());
    // Kept so that the test can show the second call adds a view on top without detaching this
    // one.
    auto first = view->windowView;
    view->setFrameWindow(PelmoraColors::blue50());
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->windowView, view->subviews()[1]);
    EXPECT_EQ(first->superview(), view.get());
    // The call gives the new view a color but no size.
    EXPECT_EQ(view->windowView->frame(), CGRectZero);
    EXPECT_TRUE(view->windowView->backgroundColor()->isEqual(*PelmoraColors::blue50()));
}

TEST(BaseView, BundleIsTheNestedOneWhenPresentElseTheCodeBundle) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(PELMORA_TEST_OUTPUT_DIR) / "bundle-lookup";
    // The folder name is fixed, so leftovers of an earlier run are removed; a stale nested bundle
    // under "without" would change the result.
    fs::remove_all(root);
    fs::create_directories(root / "with" / "PelmoraDesignSystem.bundle");
    fs::create_directories(root / "without");
    fs::create_directories(root / "file");
    // A plain file bearing the bundle's name must not be taken for the bundle. The temporary
    // stream closes at the end of the statement, so the file is on disk before the lookup.
    std::ofstream(root / "file" / "PelmoraDesignSystem.bundle") << "not a folder";

    auto with = NSBundle::bundleWithPath((root / "with").string());
    auto nested = UIPelmoraBaseView::bundleIn(with);
    EXPECT_EQ(fs::path(nested->bundlePath()).filename(), "PelmoraDesignSystem.bundle");
    auto without = NSBundle::bundleWithPath((root / "without").string());
    // With nothing nested, the very bundle passed in comes back, not another one for the same
    // path.
    EXPECT_EQ(UIPelmoraBaseView::bundleIn(without), without);
    auto file = NSBundle::bundleWithPath((root / "file").string());
    EXPECT_EQ(UIPelmoraBaseView::bundleIn(file), file);

    // The library itself is built with its nested bundle beside it.
    auto real = UIPelmoraBaseView::bundle();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(fs::path(real->bundlePath()).filename(), "PelmoraDesignSystem.bundle");
}

TEST(CardView, DefaultsReachTheLayerAndSettersCopyAtOnce) {
    auto card = UIView::makeWithFrame<CardView>(CGRectMake(0, 0, 100, 100));
    EXPECT_FLOAT_EQ(card->layer().shadowOpacity(), 0.3f);
    EXPECT_EQ(card->layer().shadowColor(), (CGColor{0, 125 / 255.0, 188 / 255.0, 1}));
    EXPECT_EQ(card->layer().shadowOffset(), CGSizeMake(0, 0));
    EXPECT_EQ(card->layer().shadowRadius(), 4);
    EXPECT_EQ(card->layer().cornerRadius(), 4);
    card->setCornerRadius(12);
    EXPECT_EQ(card->layer().cornerRadius(), 12);
    // Keys are looked up by name and report success, so a renamed property shows up here. The
    // integer 1 given for the opacity below arrives as the float 1.0.
    EXPECT_TRUE(card->setValueForKey("shadowOffset", CGSizeMake(1, 3)));
    EXPECT_TRUE(card->setValueForKey("shadowOpacity", 1));
    EXPECT_TRUE(card->respondsToSelector("setShadowRadius:"));
    EXPECT_EQ(card->layer().shadowOffset(), CGSizeMake(1, 3));
    EXPECT_EQ(card->layer().shadowOpacity(), 1.0f);

    // A change made to the layer behind the card's back is overwritten by the next set-up.
    card->layer().setCornerRadius(0);
    card->prepareForInterfaceBuilder();
    EXPECT_EQ(card->layer().cornerRadius(), 12);
}

TEST(CardView, DecodedCardsGetDefaultsThenAttributes) {
    // Only the frame is encoded, so the corner radius of 4 has to come from the card's defaults.
    // The attribute is set after decoding and must win over them.
    auto coder = NSCoder::coderWithValues({{"frame", CGRectMake(0, 0, 50, 50)}});
    auto card = UIView::makeWithCoder<CardView>(*coder);
    EXPECT_EQ(card->cornerRadius(), 4);
    EXPECT_TRUE(card->setValueForKey("cornerRadius", 8));
    EXPECT_EQ(card->layer().cornerRadius(), 8);
}

#include "PelmoraDesignSystem/foundations/StackViewExtensions.h"

TEST(StackViewExtensions, RemoveAllArrangedSubViewsEmptiesTheStackAndTheTree) {
    auto stack = UIStackView::makeWithArrangedSubviews(
        {UIView::makeWithFrame(), UIView::makeWithFrame(), UIView::makeWithFrame()});
    // Held here so that the views can still be examined once the stack has let go of them.
    auto views = stack->arrangedSubviews();
    removeAllArrangedSubViews(*stack);
    EXPECT_TRUE(stack->arrangedSubviews().empty());
    // In UIKit, taking a view out of the arranged list leaves it among the subviews, so both lists
    // are checked.
    EXPECT_TRUE(stack->subviews().empty());
    for (auto& view : views)
        EXPECT_EQ(view->superview(), nullptr);
    removeAllArrangedSubViews(*stack); // an empty stack stays as it is
    EXPECT_TRUE(stack->subviews().empty());
}
