#include "platform/uikit/controls/UIButton.h"
#include "support/EventDriver.h"

#include <cstring>
#include <gtest/gtest.h>

using pelmora::test::WindowTest;

namespace {

// An opaque image of one colour, `w` × `h` points at scale 1.
UIImageRef solidImage(int w, int h, std::uint32_t argb = 0xFFFF0000,
                      UIImageRenderingMode mode = UIImageRenderingMode::automatic) {
    auto image = std::make_shared<CGImage>();
    image->width = w;
    image->height = h;
    image->stride = w * 4;
    image->pixels.resize(static_cast<std::size_t>(image->stride) * h);
    for (int i = 0; i < w * h; ++i)
        std::memcpy(image->pixels.data() + i * 4, &argb, 4);
    return UIImage::imageWithCGImage(image, 1, mode);
}

std::uint32_t firstPixel(const UIImageRef& image) {
    std::uint32_t p = 0;
    std::memcpy(&p, image->CGImage()->pixels.data(), 4);
    return p;
}

class ButtonTest : public WindowTest {
protected:
    // A button placed by frame in the window and laid out.
    std::shared_ptr<UIButton> place(std::shared_ptr<UIButton> button, CGRect frame) {
        button->setFrame(frame);
        window->addSubview(button);
        window->layoutIfNeeded();
        return button;
    }
    std::shared_ptr<UIButton> custom() { return UIButton::buttonWithType(UIButtonType::custom); }
    std::shared_ptr<UIButton> system() { return UIButton::buttonWithType(UIButtonType::system); }
};

} // namespace

TEST_F(ButtonTest, PerStateValuesFallBackToTheNormalState) {
    auto button = custom();
    auto red = UIColor::colorWithRed(1, 0, 0, 1), blue = UIColor::colorWithRed(0, 0, 1, 1);
    auto normalImage = solidImage(10, 10), selectedImage = solidImage(12, 12);
    button->setTitle("Kirim", UIControlStateNormal);
    button->setTitle("Mengirim", UIControlStateHighlighted);
    button->setTitleColor(red, UIControlStateNormal);
    button->setTitleColor(blue, UIControlStateSelected);
    button->setImage(normalImage, UIControlStateNormal);
    button->setImage(selectedImage, UIControlStateSelected);

    struct Case {
        unsigned long state;
        const char* title;
        UIColorRef color;
        UIImageRef image;
    };
    const Case cases[] = {
        {UIControlStateNormal, "Kirim", red, normalImage},
        {UIControlStateHighlighted, "Mengirim", red, normalImage},
        {UIControlStateSelected, "Kirim", blue, selectedImage},
        {UIControlStateDisabled, "Kirim", red, normalImage},
        // A combination without values of its own falls back to normal, not to a part of it.
        {UIControlStateSelected | UIControlStateHighlighted, "Kirim", red, normalImage},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button->titleForState(c.state), c.title) << c.state;
        EXPECT_TRUE(UIColorEqual(button->titleColorForState(c.state), c.color)) << c.state;
        EXPECT_EQ(button->imageForState(c.state), c.image) << c.state;
    }

    // What is shown follows the state.
    place(button, {{20, 100}, {200, 44}});
    button->setSelected(true);
    EXPECT_EQ(button->titleLabel()->text(), "Kirim");
    EXPECT_TRUE(UIColorEqual(button->titleLabel()->textColor(), blue));
    EXPECT_EQ(button->imageView()->image(), selectedImage);
    button->setSelected(false);
    driver.touchDown(driver.centerOf(*button));
    EXPECT_EQ(button->titleLabel()->text(), "Mengirim");
    driver.touchUp(driver.centerOf(*button));
    EXPECT_EQ(button->titleLabel()->text(), "Kirim");

    // Removing a state's own value falls back again.
    button->setTitle(std::nullopt, UIControlStateHighlighted);
    EXPECT_EQ(button->titleForState(UIControlStateHighlighted), "Kirim");
}

TEST_F(ButtonTest, AnAttributedTitleWinsOverThePlainOne) {
    auto button = custom();
    button->setTitle("plain", UIControlStateNormal);
    button->setAttributedTitle(NSAttributedString::create("attributed"), UIControlStateNormal);
    button->setTitle("plain again", UIControlStateNormal);
    EXPECT_EQ(button->titleLabel()->text(), "attributed");
    button->setAttributedTitle(nullptr, UIControlStateNormal);
    EXPECT_EQ(button->titleLabel()->text(), "plain again");
}

TEST_F(ButtonTest, IntrinsicSizeIsImageAndTitleSideBySidePlusContentInsets) {
    auto button = custom();
    button->setTitle("Pinjam sekarang", UIControlStateNormal);
    button->setImage(solidImage(24, 30), UIControlStateNormal);
    CGSize title = button->titleLabel()->intrinsicContentSize();
    ASSERT_GT(title.width, 0);
    EXPECT_EQ(button->intrinsicContentSize(),
              (CGSize{24 + title.width, std::max<CGFloat>(30, title.height)}));

    button->setContentEdgeInsets({2, 3, 4, 5});
    CGSize expected{24 + title.width + 8, std::max<CGFloat>(30, title.height) + 6};
    EXPECT_EQ(button->intrinsicContentSize(), expected);
    EXPECT_EQ(button->sizeThatFits({1000, 1000}), expected);

    // Title and image insets move the content but leave the size alone.
    button->setTitleEdgeInsets({0, 16, 0, 16});
    button->setImageEdgeInsets({5, 0, 0, 8});
    EXPECT_EQ(button->intrinsicContentSize(), expected);

    // A bigger font reaches layout through the title label.
    place(button, CGRectZero);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->layoutIfNeeded();
    CGFloat before = button->frame().size.width;
    button->titleLabel()->setFont(UIFont::systemFontOfSize(30));
    window->layoutIfNeeded();
    EXPECT_GT(button->frame().size.width, before);
    EXPECT_EQ(button->frame().size, button->intrinsicContentSize());
}

TEST_F(ButtonTest, TheSemanticAttributeDecidesWhetherTheImageComesFirst) {
    auto button = custom();
    button->setTitle("Lanjut", UIControlStateNormal);
    button->setImage(solidImage(20, 20), UIControlStateNormal);
    place(button, {{0, 100}, {240, 48}});
    CGRect image = button->imageView()->frame(), title = button->titleLabel()->frame();
    EXPECT_EQ(CGRectGetMaxX(image), CGRectGetMinX(title));

    button->setSemanticContentAttribute(UISemanticContentAttribute::forceRightToLeft);
    window->layoutIfNeeded();
    image = button->imageView()->frame();
    title = button->titleLabel()->frame();
    EXPECT_EQ(CGRectGetMaxX(title), CGRectGetMinX(image));
    // Still centred as a pair.
    EXPECT_NEAR(CGRectGetMinX(title) + CGRectGetMaxX(image), 240, 0.5);
}

TEST_F(ButtonTest, AlignmentAndInsetsMoveTheContent) {
    using H = UIControlContentHorizontalAlignment;
    auto button = custom();
    button->setTitle("Ok", UIControlStateNormal);
    button->setImage(solidImage(24, 24), UIControlStateNormal);
    button->setTitleEdgeInsets({0, 16, 0, 0});
    place(button, {{0, 100}, {200, 50}});
    const CGFloat tw = button->titleLabel()->intrinsicContentSize().width;
    const CGFloat row = 24 + tw;
    struct Case {
        H alignment;
        UISemanticContentAttribute direction;
        CGFloat imageX, titleX;
    };
    const auto ltr = UISemanticContentAttribute::forceLeftToRight;
    const auto rtl = UISemanticContentAttribute::forceRightToLeft;
    const Case cases[] = {
        // Centred, a left inset of 16 moves the title by 8; left-aligned, by 16.
        {H::center, ltr, (200 - row) / 2, (200 - row) / 2 + 24 + 8},
        {H::left, ltr, 0, 24 + 16},
        {H::right, ltr, 200 - row, 200 - tw},
        {H::leading, ltr, 0, 24 + 16},
        {H::trailing, ltr, 200 - row, 200 - tw},
        // Right to left: the title comes first, and leading is the right edge.
        {H::leading, rtl, 200 - 24, 200 - row},
        {H::trailing, rtl, tw, 16},
    };
    auto pixel = [](CGFloat v) { return std::round(v * 3) / 3; };
    for (const auto& c : cases) {
        button->setSemanticContentAttribute(c.direction);
        button->setContentHorizontalAlignment(c.alignment);
        window->layoutIfNeeded();
        EXPECT_NEAR(button->imageView()->frame().origin.x, pixel(c.imageX), 1e-9)
            << static_cast<long>(c.alignment) << " " << static_cast<long>(c.direction);
        EXPECT_NEAR(button->titleLabel()->frame().origin.x, pixel(c.titleX), 1e-9)
            << static_cast<long>(c.alignment) << " " << static_cast<long>(c.direction);
    }

    // Fill gives the title all the room the image leaves.
    button->setSemanticContentAttribute(ltr);
    button->setContentHorizontalAlignment(H::fill);
    window->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame().size.width, 200 - 16 - 24);

    // Vertically, with a top inset of 10 on the image.
    button->setContentHorizontalAlignment(H::center);
    button->setImageEdgeInsets({10, 0, 0, 0});
    using V = UIControlContentVerticalAlignment;
    const std::pair<V, CGFloat> vertical[] = {
        {V::center, 10 + (40 - 24) / 2.0}, {V::top, 10}, {V::bottom, 50 - 24}, {V::fill, 10}};
    for (auto [alignment, y] : vertical) {
        button->setContentVerticalAlignment(alignment);
        window->layoutIfNeeded();
        EXPECT_EQ(button->imageView()->frame().origin.y, y) << static_cast<long>(alignment);
    }
    EXPECT_EQ(button->imageView()->frame().size.height, 40); // fill
}

TEST_F(ButtonTest, SystemButtonsDrawInTheTintAndFadeWhileHighlighted) {
    auto button = place(system(), {{20, 100}, {120, 44}});
    button->setTitle("Batal", UIControlStateNormal);
    button->setImage(solidImage(16, 16), UIControlStateNormal);
    auto tint = UIColor::colorWithRed(0.2, 0.6, 0.1, 1);
    button->setTintColor(tint);
    EXPECT_TRUE(UIColorEqual(button->titleLabel()->textColor(), tint));
    // Automatic images are drawn as templates, in the tint.
    EXPECT_EQ(button->imageView()->image()->renderingMode(), UIImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(button->imageForState(UIControlStateNormal)->renderingMode(),
              UIImageRenderingMode::automatic);

    driver.touchDown(driver.centerOf(*button));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(
        UIColorEqual(button->titleLabel()->textColor(), tint->colorWithAlphaComponent(0.2)));
    EXPECT_EQ(button->imageView()->alpha(), 0.2f);
    driver.touchUp(driver.centerOf(*button));
    EXPECT_TRUE(UIColorEqual(button->titleLabel()->textColor(), tint));
    EXPECT_EQ(button->imageView()->alpha(), 1);

    // A title colour wins over the tint; one for the highlighted state is shown undimmed.
    auto red = UIColor::colorWithRed(1, 0, 0, 1);
    button->setTitleColor(red, UIControlStateNormal);
    button->setTitleColor(UIColor::blackColor(), UIControlStateHighlighted);
    EXPECT_TRUE(UIColorEqual(button->titleLabel()->textColor(), red));
    button->setHighlighted(true);
    EXPECT_TRUE(UIColorEqual(button->titleLabel()->textColor(), UIColor::blackColor()));
    button->setHighlighted(false);

    // Without any title colour, a disabled system button is grey.
    auto plain = system();
    plain->setTitle("Batal", UIControlStateNormal);
    plain->setEnabled(false);
    EXPECT_TRUE(UIColorEqual(plain->titleLabel()->textColor(), UIColor::colorWithWhite(0.6, 1)));
}

TEST_F(ButtonTest, CustomButtonsDarkenTheirImageWhileHighlightedUnlessTurnedOff) {
    auto button = place(custom(), {{20, 100}, {120, 44}});
    auto image = solidImage(16, 16, 0xFFFF0000, UIImageRenderingMode::alwaysOriginal);
    button->setImage(image, UIControlStateNormal);
    EXPECT_TRUE(UIColorEqual(button->currentTitleColor(), UIColor::whiteColor()));

    driver.touchDown(driver.centerOf(*button));
    ASSERT_NE(button->imageView()->image(), image);
    std::uint32_t dark = firstPixel(button->imageView()->image());
    EXPECT_EQ(dark >> 24, 0xFFu);          // opacity kept
    EXPECT_LT((dark >> 16) & 0xFF, 0xFFu); // red darkened
    driver.touchUp(driver.centerOf(*button));
    EXPECT_EQ(button->imageView()->image(), image);

    button->setAdjustsImageWhenHighlighted(false);
    driver.touchDown(driver.centerOf(*button));
    EXPECT_EQ(button->imageView()->image(), image);
    driver.touchUp(driver.centerOf(*button));
}

TEST_F(ButtonTest, AConstrainedImageViewIsLeftToLayoutAndSizedByItsConstraints) {
    auto button = custom();
    button->setTitle("Ok", UIControlStateNormal);
    button->setImage(solidImage(10, 10), UIControlStateNormal);
    UIImageView& icon = *button->imageView();
    NSLayoutConstraint::activateConstraints({
        icon.widthAnchor().constraintEqualToConstant(24),
        icon.heightAnchor().constraintEqualToConstant(24),
    });
    EXPECT_EQ(button->intrinsicContentSize().width,
              24 + button->titleLabel()->intrinsicContentSize().width);
    place(button, {{0, 100}, {200, 50}});
    EXPECT_EQ(icon.frame().size, (CGSize{24, 24}));

    // Handed to constraints, the image view is placed by them alone.
    auto pinned = custom();
    pinned->setTitle("Ok", UIControlStateNormal);
    pinned->setImage(solidImage(10, 10), UIControlStateNormal);
    UIImageView& pinnedIcon = *pinned->imageView();
    pinnedIcon.setTranslatesAutoresizingMaskIntoConstraints(false);
    NSLayoutConstraint::activateConstraints({
        pinnedIcon.leadingAnchor().constraintEqualToAnchor(pinned->leadingAnchor(), 4),
        pinnedIcon.topAnchor().constraintEqualToAnchor(pinned->topAnchor(), 3),
    });
    place(pinned, {{0, 200}, {200, 50}});
    EXPECT_EQ(pinnedIcon.frame(), (CGRect{{4, 3}, {10, 10}}));
    // The title is still placed as if the image stood beside it.
    CGFloat tw = pinned->titleLabel()->frame().size.width;
    EXPECT_EQ(pinned->titleLabel()->frame().origin.x,
              std::round(((200 - 10 - tw) / 2 + 10) * 3) / 3);
}

TEST_F(ButtonTest, TheTypeFactoryMakesTheRequestedClassAndType) {
    auto button = UIButton::buttonWithType(UIButtonType::system);
    EXPECT_EQ(button->buttonType(), UIButtonType::system);
    EXPECT_EQ(UIView::makeWithFrame<UIButton>()->buttonType(), UIButtonType::custom);
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 15);

    auto coder = NSCoder::coderWithValues({{"buttonType", 1L}, {"title", std::string("Ya")}});
    auto decoded = UIView::makeWithCoder<UIButton>(*coder);
    EXPECT_EQ(decoded->buttonType(), UIButtonType::system);
    EXPECT_EQ(decoded->currentTitle(), "Ya");
}
