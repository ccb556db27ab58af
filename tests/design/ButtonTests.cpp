/*
 * Checks PelmoraButton from its raw values up to its drawn look. Buttons are built in two ways, by
 * setters as code does it and by decoding as an interface file does it, because the set-up step
 * runs at a different moment in each. The colours a style paints are gathered into one value, so a
 * test can compare them together and see which one differs. Tests of properties need no window;
 * those of frames, touches and drawing add the button to the fixture's window and lay it out
 * first.
 */
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "support/EventDriver.h"
#include "support/Snapshot.h"

#include <gtest/gtest.h>

using pelmora::test::WindowTest;
using Style = PelmoraButton::ButtonStyle;
using Size = PelmoraButton::ButtonSize;

namespace {

// Counts the button's touch-up-inside actions and what the button looked like at that moment.
class ButtonTapTarget : public NSObject {
    NS_OBJECT(ButtonTapTarget, NSObject)
public:
    void tapped(std::shared_ptr<PelmoraButton> sender) {
        // A call without a sender is not counted, so a count of 1 also shows that the button was
        // passed along.
        if (sender) ++taps;
    }
    int taps = 0;
};

// What a style paints. The border is optional because a layer with no border colour must not pass
// for one whose border is clear.
struct Look {
    UIColorRef background, title;
    std::optional<CGColor> border;
    UIColorRef tint;
};

Look lookOf(PelmoraButton& b) {
    return {b.backgroundColor(), b.titleColorForState(UIControlStateNormal),
            b.layer().borderColor(), b.tintColor()};
}

::testing::AssertionResult looksLike(PelmoraButton& b, const Look& expected) {
    // Read once, then compared field by field; the message names the first field that differs and
    // gives its actual value.
    Look actual = lookOf(b);
    if (!UIColorEqual(actual.background, expected.background))
        return ::testing::AssertionFailure() << "background " << actual.background->description();
    if (!UIColorEqual(actual.title, expected.title))
        return ::testing::AssertionFailure() << "title " << actual.title->description();
    // A missing border is printed as a default CGColor, since the message needs some value to
    // show.
    if (actual.border != expected.border)
        return ::testing::AssertionFailure() << "border " << actual.border.value_or(CGColor{});
    if (!UIColorEqual(actual.tint, expected.tint))
        return ::testing::AssertionFailure() << "tint " << actual.tint->description();
    return ::testing::AssertionSuccess();
}

// The tint is a parameter because disabling a button leaves its tint as it was. The result refers
// to one static object refilled on each call, so use it at once and do not hold on to two of them.
const Look& disabledLook(UIColorRef tint) {
    static Look look;
    look = {PelmoraColors::neutrals40(), PelmoraColors::text10(),
            PelmoraColors::neutrals40()->CGColor(), std::move(tint)};
    return look;
}

// As the library's own components make it.
std::shared_ptr<PelmoraButton> componentButton(long size, long style) {
    // Size and style are plain numbers here, so tests can pass values that name no case.
    auto b = PelmoraButton::create();
    b->setSize(size);
    b->setStyle(style);
    b->setTitle("Lanjutkan", UIControlStateNormal);
    return b;
}

// As an interface file makes it: decode, attributes by name, awake.
std::shared_ptr<PelmoraButton> decodedButton(std::map<std::string, KeyValue> attributes) {
    auto coder = NSCoder::coderWithValues({{"buttonType", 1L}});
    auto b = UIView::makeWithCoder<PelmoraButton>(*coder);
    // A std::map hands its entries over sorted by key, so "iconSide" is set before "style"
    // whatever order the test wrote them in.
    for (auto& [key, value] : attributes)
        EXPECT_TRUE(b->setValueForKey(key, value)) << key;
    // Last, because the set-up it runs reads the icon's side and separation; attributes set
    // afterwards would come too late for it.
    b->awakeFromNib();
    return b;
}

UIImageRef icon() {
    return UIImage::imageNamed("ic_next", UIPelmoraBaseView::bundle());
}

} // namespace

// Makes the method reachable by name. The string given to addTarget must match this one.
NS_DEFINE_CLASS(ButtonTapTarget, [](NSClass& c) { c.method("tapped:", &ButtonTapTarget::tapped); })

namespace {
// Takes the tapped button off the screen, as a dismiss or close action does.
class RemovingTarget : public NSObject {
    NS_OBJECT(RemovingTarget, NSObject)
public:
    void remove(std::shared_ptr<PelmoraButton> sender) {
        // Runs while the button is still delivering its own touch, so the button leaves the window
        // in the middle of that event. The sender argument holds a reference to it meanwhile.
        if (sender) sender->removeFromSuperview();
    }
};
} // namespace

NS_DEFINE_CLASS(RemovingTarget, [](NSClass& c) { c.method("remove:", &RemovingTarget::remove); })

TEST(PelmoraButtonEnums, RawAndTotalConstructors) {
    // The raw columns are empty where the number names no case; the other two columns hold what
    // the total conversion falls back to.
    struct Case {
        long value;
        std::optional<Style> rawStyle;
        Style style;
        std::optional<Size> rawSize;
        Size size;
    };
    // For 3, -1 and 7 the raw forms give nothing, while the total ones give filled and medium. The
    // fallback is thus raw 0 for a style but raw 1 for a size.
    const Case cases[] = {
        {0, Style::filled, Style::filled, Size::small, Size::small},
        {1, Style::unfilled, Style::unfilled, Size::medium, Size::medium},
        {2, Style::naked, Style::naked, Size::large, Size::large},
        {3, std::nullopt, Style::filled, std::nullopt, Size::medium},
        {-1, std::nullopt, Style::filled, std::nullopt, Size::medium},
        {7, std::nullopt, Style::filled, std::nullopt, Size::medium},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PelmoraButton::ButtonStyleFromRawValue(c.value), c.rawStyle) << c.value;
        EXPECT_EQ(PelmoraButton::ButtonStyleFromValue(c.value), c.style) << c.value;
        EXPECT_EQ(PelmoraButton::ButtonSizeFromRawValue(c.value), c.rawSize) << c.value;
        EXPECT_EQ(PelmoraButton::ButtonSizeFromValue(c.value), c.size) << c.value;
    }
    EXPECT_EQ(rawValue(Style::naked), 2);
    EXPECT_EQ(rawValue(Size::small), 0);
}

TEST(PelmoraButton, AFrameButtonIsSetUpButKeepsTheToolkitLook) {
    // No style is set in this test. The getters already report style 0 and size 1, yet nothing has
    // been painted, so both colours are still null at the end.
    auto b = UIView::makeWithFrame<PelmoraButton>({{0, 0}, {100, 40}});
    EXPECT_EQ(b->buttonType(), UIButtonType::custom);
    EXPECT_EQ(b->style(), 0);
    EXPECT_EQ(b->size(), 1);
    EXPECT_FALSE(b->isIconSeparated());
    EXPECT_EQ(b->iconSide(), "left");
    EXPECT_FALSE(b->adjustsImageWhenHighlighted());
    // The 16 on either side make up the 32 that the intrinsic width adds to the toolkit's.
    EXPECT_EQ(b->titleEdgeInsets(), (UIEdgeInsets{0, 16, 0, 16}));
    // The gap of 8 lies on the right of the icon, towards the title, as the icon side is "left".
    EXPECT_EQ(b->imageEdgeInsets(), (UIEdgeInsets{0, 0, 0, 8}));
    EXPECT_EQ(b->semanticContentAttribute(), UISemanticContentAttribute::forceLeftToRight);
    EXPECT_EQ(b->layer().borderWidth(), 0);
    EXPECT_EQ(b->layer().cornerRadius(), 0);
    EXPECT_EQ(b->backgroundColor(), nullptr);
    EXPECT_EQ(b->titleColorForState(UIControlStateNormal), nullptr);
}

TEST(PelmoraButton, StylesPaintTheirTableAndTheDisabledLookReplacesThem) {
    // Rows follow the field order of Look: background, title, border, tint. Style 2 differs from
    // style 1 only in its clear border.
    const std::pair<long, Look> styles[] = {
        {0,
         {PelmoraColors::primaryColor(), PelmoraColors::text00(),
          PelmoraColors::primaryColor()->CGColor(), PelmoraColors::neutrals00()}},
        {1,
         {UIColor::clearColor(), PelmoraColors::primaryColor(),
          PelmoraColors::primaryColor()->CGColor(), PelmoraColors::primaryColor()}},
        {2,
         {UIColor::clearColor(), PelmoraColors::primaryColor(), UIColor::clearColor()->CGColor(),
          PelmoraColors::primaryColor()}},
    };
    for (const auto& [style, look] : styles) {
        auto b = componentButton(1, style);
        EXPECT_TRUE(looksLike(*b, look)) << style;
        EXPECT_EQ(b->layer().cornerRadius(), 4);
        // One point wide for all three styles, even where the border is clear.
        EXPECT_EQ(b->layer().borderWidth(), 1);

        // Disabled: grey, tint untouched; enabled again: the style comes back.
        b->setEnabled(false);
        EXPECT_TRUE(looksLike(*b, disabledLook(look.tint))) << style;
        EXPECT_EQ(b->layer().cornerRadius(), 4);
        b->setEnabled(true);
        EXPECT_TRUE(looksLike(*b, look)) << style;
        // No other state has a title colour of its own.
        for (unsigned long state :
             {UIControlStateHighlighted, UIControlStateSelected, UIControlStateDisabled})
            EXPECT_TRUE(UIColorEqual(b->titleColorForState(state), look.title));
    }
}

TEST(PelmoraButton, AStyleSetWhileDisabledPaintsGreyWithAWhiteTint) {
    // Nothing has been painted on this button before. A style set while it is disabled gives the
    // grey look with the tint neutrals00, not the primaryColor that style 1 has when enabled.
    auto b = UIView::makeWithFrame<PelmoraButton>();
    b->setEnabled(false);
    b->setStyle(1);
    EXPECT_TRUE(looksLike(*b, disabledLook(PelmoraColors::neutrals00())));
    EXPECT_EQ(b->layer().cornerRadius(), 0); // left as they were
    EXPECT_EQ(b->layer().borderWidth(), 0);
    // Enabling paints the stored style in full, including the corner radius that was passed over
    // while disabled.
    b->setEnabled(true);
    EXPECT_TRUE(
        looksLike(*b, {UIColor::clearColor(), PelmoraColors::primaryColor(),
                       PelmoraColors::primaryColor()->CGColor(), PelmoraColors::primaryColor()}));
    EXPECT_EQ(b->layer().cornerRadius(), 4);
}

TEST(PelmoraButton, OutOfRangeValuesAreKeptAndGiveTheDefaults) {
    // Size -3 and style 7 come back from the getters unchanged, while the look is that of filled
    // and the font and height are those of medium, 16 and 48.
    auto b = componentButton(-3, 7);
    EXPECT_EQ(b->style(), 7);
    EXPECT_EQ(b->size(), -3);
    EXPECT_TRUE(
        looksLike(*b, {PelmoraColors::primaryColor(), PelmoraColors::text00(),
                       PelmoraColors::primaryColor()->CGColor(), PelmoraColors::neutrals00()}));
    EXPECT_TRUE(UIFontEqual(b->titleLabel()->font(), PelmoraFonts::medium(16)));
    EXPECT_EQ(b->intrinsicContentSize().height, 48);
    // Interface files carry them as integers, by name.
    EXPECT_TRUE(b->setValueForKey("style", 2L));
    // Setting by name takes effect at once: the font goes from 16 to 14 with no further call.
    EXPECT_TRUE(b->setValueForKey("size", 0L));
    EXPECT_EQ(b->valueForKey("style").as<long>(), 2);
    EXPECT_TRUE(UIFontEqual(b->titleLabel()->font(), PelmoraFonts::medium(14)));
}

TEST(PelmoraButton, IntrinsicSizeAddsThirtyTwoToTheWidthAndTakesTheSizesHeight) {
    auto b = componentButton(2, 0);
    // The qualified call bypasses PelmoraButton's override and gives the toolkit's own size to
    // compare with.
    CGSize toolkit = b->UIButton::intrinsicContentSize();
    // With a toolkit width of 0 the sum below would be 32 and could pass for a button that
    // measures nothing.
    ASSERT_GT(toolkit.width, 0);
    // The height depends on the size alone. 5 names no size and gets medium's 48.
    const std::pair<long, CGFloat> heights[] = {{0, 32}, {1, 48}, {2, 56}, {5, 48}};
    for (auto [size, height] : heights) {
        b->setSize(size);
        // Measured again for each size, because the font changes with it and so does the title's
        // width.
        toolkit = b->UIButton::intrinsicContentSize();
        EXPECT_EQ(b->intrinsicContentSize(), (CGSize{toolkit.width + 32, height})) << size;
    }
    // Medium and large share a font; small is 14.
    b->setSize(1);
    EXPECT_TRUE(UIFontEqual(b->titleLabel()->font(), PelmoraFonts::medium(16)));
    b->setSize(2);
    EXPECT_TRUE(UIFontEqual(b->titleLabel()->font(), PelmoraFonts::medium(16)));
}

TEST(PelmoraButton, OnlyTheExactWordLeftPutsTheIconOnTheLeft) {
    // The word is compared as it stands: a capital letter or a trailing space is enough to put the
    // icon on the right.
    const std::pair<const char*, bool> sides[] = {
        {"left", true}, {"right", false}, {"Left", false}, {"", false}, {"left ", false}};
    for (auto [side, left] : sides) {
        auto b = decodedButton({{"iconSide", std::string(side)}});
        // The side is expressed as a forced reading direction. Right to left puts the image after
        // the title without moving any view by hand.
        EXPECT_EQ(b->semanticContentAttribute(), left
                                                     ? UISemanticContentAttribute::forceLeftToRight
                                                     : UISemanticContentAttribute::forceRightToLeft)
            << '"' << side << '"';
        // The gap of 8 changes sides along with the icon, so that it still faces the title.
        EXPECT_EQ(b->imageEdgeInsets(),
                  left ? (UIEdgeInsets{0, 0, 0, 8}) : (UIEdgeInsets{0, 8, 0, 0}))
            << '"' << side << '"';
    }
    // Read once: a later change does nothing.
    auto b = decodedButton({{"iconSide", std::string("left")}});
    b->setIconSide("right");
    // Also too late: the image view still translates its autoresizing mask, whereas a button
    // separated before awakeFromNib has that turned off.
    b->setIsIconSeparated(true);
    EXPECT_EQ(b->semanticContentAttribute(), UISemanticContentAttribute::forceLeftToRight);
    EXPECT_TRUE(b->imageView()->translatesAutoresizingMaskIntoConstraints());
}

TEST(PelmoraButton, InitWithCoderWaitsForAwakeFromNib) {
    auto coder = NSCoder::coderWithValues({{"buttonType", 1L}});
    auto b = UIView::makeWithCoder<PelmoraButton>(*coder);
    // Zero insets show that decoding alone does not run the set-up; a button made with a frame has
    // them from the start.
    EXPECT_EQ(b->titleEdgeInsets(), UIEdgeInsetsZero);
    EXPECT_TRUE(b->setValueForKey("style", 1L)); // the attributes paint at once
    EXPECT_TRUE(UIColorEqual(b->backgroundColor(), UIColor::clearColor()));
    b->awakeFromNib();
    EXPECT_EQ(b->titleEdgeInsets(), (UIEdgeInsets{0, 16, 0, 16}));
}

// Adds nothing of its own. It gives the layout tests a suite name and takes the window and the
// event driver from WindowTest.
class PelmoraButtonLayout : public WindowTest {};

TEST_F(PelmoraButtonLayout, ASeparatedIconIsPinnedSixteenFromItsEdgeAndTheTitleCentred) {
    for (const char* side : {"left", "right"}) {
        // Written out instead of using decodedButton, so that the image and the title are in place
        // too when awakeFromNib runs.
        auto coder = NSCoder::coderWithValues({{"buttonType", 1L}});
        auto b = UIView::makeWithCoder<PelmoraButton>(*coder);
        b->setValueForKey("iconSide", std::string(side));
        b->setValueForKey("isIconSeparated", true);
        b->setImage(icon(), UIControlStateNormal);
        b->setValueForKey("size", 1L);
        b->setValueForKey("style", 0L);
        b->setTitle("Lanjut", UIControlStateNormal);
        b->awakeFromNib();
        bool left = std::string(side) == "left";
        EXPECT_FALSE(b->imageView()->translatesAutoresizingMaskIntoConstraints());
        EXPECT_EQ(b->imageView()->contentMode(),
                  left ? UIViewContentMode::left : UIViewContentMode::right);
        // The same for both sides, unlike the insets of a joined icon. The reading direction is
        // left unspecified as well, since constraints place the icon here.
        EXPECT_EQ(b->titleEdgeInsets(), (UIEdgeInsets{0, -8, 0, 16}));
        EXPECT_EQ(b->semanticContentAttribute(), UISemanticContentAttribute::unspecified);

        window->addSubview(b);
        // No height is given, so the 48 checked below comes from the medium button's intrinsic
        // size.
        NSLayoutConstraint::activateConstraints({
            b->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
            b->widthAnchor().constraintEqualToConstant(300),
            b->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
        });
        window->layoutIfNeeded();
        EXPECT_EQ(b->frame().size, (CGSize{300, 48}));
        CGRect image = b->imageView()->frame();
        EXPECT_EQ(image.size, (CGSize{24, 24}));
        // On the left the icon starts 16 in. On the right it starts at 300 - 16 - 24 = 260 and so
        // ends at 284, which is 16 short of the edge.
        EXPECT_EQ(image.origin.x, left ? 16 : 300 - 16 - 24) << side;
        EXPECT_EQ(CGRectGetMidY(image), 24);
        // 150 is the middle of the 300 wide button: the title is centred in the whole button, not
        // in the space the icon leaves.
        EXPECT_NEAR(CGRectGetMidX(b->titleLabel()->frame()), 150, 0.5) << side;
        // Taken out so that the next side is laid out with no other button in the window.
        b->removeFromSuperview();
    }
}

TEST_F(PelmoraButtonLayout, AJoinedIconSitsBesideTheTitleOnItsSide) {
    for (const char* side : {"left", "right"}) {
        // Only the side is set before awakeFromNib. The icon stays joined, and image and title may
        // follow later.
        auto b = decodedButton({{"iconSide", std::string(side)}});
        b->setImage(icon(), UIControlStateNormal);
        b->setSize(1);
        b->setStyle(0);
        b->setTitle("Lanjut", UIControlStateNormal);
        // Lets the frame set on the next line decide position and size in place of constraints.
        b->setTranslatesAutoresizingMaskIntoConstraints(true);
        b->setFrame({{16, 100}, b->intrinsicContentSize()});
        window->addSubview(b);
        window->layoutIfNeeded();
        CGRect image = b->imageView()->frame(), title = b->titleLabel()->frame();
        // Centred content: the inset of 8 moves the image 4 away from the title.
        if (std::string(side) == "left") {
            // The button is 32 wider than its content, which leaves 16 on either side; the shift
            // of 4 then puts the icon at 12.
            EXPECT_EQ(image.origin.x, 16 - 4);
            EXPECT_EQ(CGRectGetMinX(title) - CGRectGetMaxX(image), 4);
        } else {
            // The mirror case: the icon ends 16 before the right edge and is moved 4 further out,
            // so it ends 12 before it.
            EXPECT_EQ(CGRectGetMaxX(image), b->frame().size.width - 16 + 4);
            EXPECT_EQ(CGRectGetMinX(image) - CGRectGetMaxX(title), 4);
        }
        b->removeFromSuperview();
    }
}

TEST(PelmoraButton, AnImageSetBeforeTheStyleBecomesATemplateInTheTint) {
    // The two halves differ only in the order of setImage and setStyle. The style converts the
    // image it finds and leaves nothing behind that would convert a later one.
    auto before = PelmoraButton::create(UIButtonType::custom);
    before->setImage(icon(), UIControlStateNormal);
    before->setStyle(1);
    EXPECT_EQ(before->imageForState(UIControlStateNormal)->renderingMode(),
              UIImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(before->imageView()->layer().contentsTint(),
              PelmoraColors::primaryColor()->CGColor());

    auto after = PelmoraButton::create(UIButtonType::custom);
    after->setStyle(1);
    after->setImage(icon(), UIControlStateNormal);
    EXPECT_EQ(after->imageForState(UIControlStateNormal)->renderingMode(),
              UIImageRenderingMode::automatic);
    // The image set after the style keeps its automatic mode, and its layer gets no tint although
    // the button has a style.
    EXPECT_EQ(after->imageView()->layer().contentsTint(), std::nullopt);
}

TEST(PelmoraButton, CustomColoursApplyOnceAndTheNextStylePaintsOverThem) {
    auto b = componentButton(1, 0);
    Look filled = lookOf(*b);
    auto red = UIColor::colorWithRed(1, 0, 0, 1);
    // The arguments are border, background, title and tint, in that order. An empty one leaves its
    // colour alone, so only the title turns red here.
    b->setCustomColor(std::nullopt, nullptr, red, nullptr);
    EXPECT_TRUE(looksLike(*b, {filled.background, red, filled.border, filled.tint}));

    auto blue = UIColor::colorWithRed(0, 0, 1, 1);
    b->setCustomColor(CGColor{0, 1, 0, 1}, blue, nullptr, red);
    // The title is still red from the first call, as this one passed nullptr for it; the red given
    // here went to the tint.
    EXPECT_TRUE(looksLike(*b, {blue, red, CGColor{0, 1, 0, 1}, red}));

    // The style was 0 all along, so setting it again shows that the setter repaints even when the
    // number does not change.
    b->setStyle(0);
    EXPECT_TRUE(looksLike(*b, filled));
}

TEST(PelmoraButton, EnabledIsSettableByNameThroughSetIsEnabled) {
    auto b = componentButton(1, 0);
    EXPECT_TRUE(b->respondsToSelector("setIsEnabled:"));
    EXPECT_TRUE(b->respondsToSelector("isEnabled"));
    // The grey look checked below shows that the call by name repaints the button as setEnabled
    // does, and does not merely store the flag.
    b->performSelector("setIsEnabled:", {false});
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(looksLike(*b, disabledLook(PelmoraColors::neutrals00())));
    EXPECT_EQ(b->valueForKey("isEnabled").as<bool>(), false);
    EXPECT_TRUE(b->setValueForKey("isEnabled", true));
    EXPECT_TRUE(UIColorEqual(b->backgroundColor(), PelmoraColors::primaryColor()));
}

TEST_F(PelmoraButtonLayout, ATapReachesTheTargetOnlyWhileEnabled) {
    auto b = componentButton(1, 0);
    auto target = NSObject::make<ButtonTapTarget>();
    b->addTarget(target, "tapped:", UIControlEventTouchUpInside);
    b->setFrame({{16, 100}, b->intrinsicContentSize()});
    window->addSubview(b);
    window->layoutIfNeeded();
    driver.tap(*b);
    EXPECT_EQ(target->taps, 1);
    b->setEnabled(false);
    // Same spot and same target as before, so the enabled state is the only difference; the count
    // must stay at 1.
    driver.tap(*b);
    EXPECT_EQ(target->taps, 1);
}

TEST_F(PelmoraButtonLayout, AButtonThatRemovesItselfLeavesTheRestOfTheScreenLaidOut) {
    // Fixed sizes elsewhere in the window, and a button tied to the screen by its edges.
    auto card = UIView::makeWithFrame();
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(card);
    auto b = componentButton(1, 0);
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(b);
    std::vector<NSLayoutConstraintRef> fixed = {
        card->heightAnchor().constraintEqualToConstant(48),
        card->widthAnchor().constraintEqualToConstant(200),
        card->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
        card->topAnchor().constraintEqualToAnchor(window->safeAreaLayoutGuide().topAnchor()),
    };
    // Both reach beyond the button, one to the window and one to the card, so both must be
    // inactive once it is removed.
    std::vector<NSLayoutConstraintRef> tying = {
        b->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
        b->topAnchor().constraintEqualToAnchor(card->bottomAnchor(), 24),
    };
    // Involves the button alone, so leaving the window gives no reason to deactivate it.
    auto own = b->heightAnchor().constraintEqualToConstant(56);
    NSLayoutConstraint::activateConstraints(fixed);
    NSLayoutConstraint::activateConstraints(tying);
    own->setActive(true);
    auto target = NSObject::make<RemovingTarget>();
    b->addTarget(target, "remove:", UIControlEventTouchUpInside);
    window->layoutIfNeeded();
    // The card hangs from the safe area's top, which is at 47 in this window. Its height of 48 and
    // the gap of 24 put the button at 119.
    ASSERT_EQ(b->frame().origin.y, 47 + 48 + 24);

    driver.tap(*b);
    EXPECT_EQ(b->superview(), nullptr);
    for (auto& c : fixed)
        EXPECT_TRUE(c->isActive()) << c->description();
    for (auto& c : tying)
        EXPECT_FALSE(c->isActive()) << c->description();
    EXPECT_TRUE(own->isActive()); // its own size goes with it
    // A fresh pass after the removal: the card must keep its place and size, which shows that no
    // constraint between other views went away with the button.
    window->layoutIfNeeded();
    EXPECT_EQ(card->frame(), CGRectMake(16, 47, 200, 48));
}

TEST_F(PelmoraButtonLayout, APressedButtonFadesItsTitleButNotItsIcon) {
    // Done before the buttons are built, because the snapshot compares drawn text and so depends
    // on the font.
    PelmoraFonts::registerPelmoraFont();
    // Has exactly the size of the snapshot, with a white ground behind the buttons.
    auto container = UIView::makeWithFrame({{0, 100}, {280, 64}});
    container->setBackgroundColor(UIColor::whiteColor());
    window->addSubview(container);
    std::shared_ptr<PelmoraButton> buttons[2];
    for (int i = 0; i < 2; ++i) {
        auto coder = NSCoder::coderWithValues({{"buttonType", 1L}});
        auto b = UIView::makeWithCoder<PelmoraButton>(*coder);
        b->setImage(icon(), UIControlStateNormal);
        b->setValueForKey("iconSide", std::string("right"));
        b->setValueForKey("size", 1L);
        b->setValueForKey("style", 0L);
        b->setTitle("Lanjut", UIControlStateNormal);
        b->awakeFromNib();
        b->setTranslatesAutoresizingMaskIntoConstraints(true);
        // The buttons start at 8 and 144, each 128 wide, leaving 16 between them and 8 at either
        // end of the 280. Writing 136.0 makes the sum a floating-point value; braces would reject
        // a narrowing from int.
        b->setFrame({{8 + 136.0 * i, 8}, {128, 48}});
        container->addSubview(b);
        buttons[i] = b;
    }
    window->layoutIfNeeded();
    // Only the second button is pressed, so the picture shows the normal look beside the pressed
    // one.
    driver.touchDown(driver.centerOf(*buttons[1]));
    ASSERT_TRUE(buttons[1]->isHighlighted());
    EXPECT_EQ(buttons[1]->imageView()->alpha(), 1); // dimming turned off by the set-up step
    EXPECT_TRUE(pelmora::test::matchesSnapshot(*container, {280, 64}, "controls", "buttonPressed"));
    // Ends the touch once the picture is taken, so the test does not finish with one still down.
    driver.touchUp(driver.centerOf(*buttons[1]));
}

TEST(PelmoraButton, TypedSettersDoWhatTheRawOnesDo) {
    // The casts make values that name no case, 7 and -3, to show that the typed setters hand them
    // on just as the raw ones do.
    const Style styles[] = {Style::filled, Style::unfilled, Style::naked, static_cast<Style>(7)};
    const Size sizes[] = {Size::small, Size::medium, Size::large, static_cast<Size>(-3)};
    for (int i = 0; i < 4; ++i) {
        // Two buttons with the same start, so a difference found below can only come from the kind
        // of setter used.
        auto typed = componentButton(1, 0), raw = componentButton(1, 0);
        typed->setStyle(styles[i]);
        typed->setSize(sizes[i]);
        raw->setStyle(rawValue(styles[i]));
        raw->setSize(rawValue(sizes[i]));
        EXPECT_EQ(typed->style(), rawValue(styles[i])) << i;
        EXPECT_EQ(typed->size(), rawValue(sizes[i])) << i;
        Look look = lookOf(*raw);
        EXPECT_TRUE(looksLike(*typed, look)) << i;
        EXPECT_TRUE(UIFontEqual(typed->titleLabel()->font(), raw->titleLabel()->font())) << i;
        EXPECT_EQ(typed->intrinsicContentSize(), raw->intrinsicContentSize()) << i;
    }
}

TEST_F(PelmoraButtonLayout, ATypedSizeChangeReachesTheLayout) {
    auto b = componentButton(1, 0);
    // Only the position is constrained below, so the height follows the intrinsic size and a
    // change of size can show in the frame.
    b->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(b);
    NSLayoutConstraint::activateConstraints({
        b->leadingAnchor().constraintEqualToAnchor(window->leadingAnchor(), 16),
        b->topAnchor().constraintEqualToAnchor(window->topAnchor(), 100),
    });
    window->layoutIfNeeded();
    ASSERT_EQ(b->frame().size.height, 48);
    // The test asks for no layout itself. The setter has to report the new intrinsic size, or the
    // next layoutIfNeeded would leave the height at 48.
    b->setSize(Size::large);
    window->layoutIfNeeded();
    EXPECT_EQ(b->frame().size.height, 56);
    b->setSize(Size::small);
    // Both changes share one pass: the height must be small's 32 and the background the clear one
    // of naked, so neither setter undoes the other.
    b->setStyle(Style::naked);
    window->layoutIfNeeded();
    EXPECT_EQ(b->frame().size.height, 32);
    EXPECT_TRUE(UIColorEqual(b->backgroundColor(), UIColor::clearColor()));
}
