// A button's image while disabled (drawn lighter) and while highlighted (darkened on a custom
// button, faded with the title on a system one), unless the state has an image of its own.
#include "platform/uikit/controls/UIButton.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

UIImageRef solidImage(std::uint32_t argb) {
    auto image = std::make_shared<CGImage>();
    image->width = image->height = 4;
    image->stride = 16;
    image->pixels.resize(64);
    for (int i = 0; i < 16; ++i)
        std::memcpy(image->pixels.data() + i * 4, &argb, 4);
    return UIImage::imageWithCGImage(image, 1, UIImageRenderingMode::alwaysOriginal);
}

std::uint32_t firstPixel(const UIImageRef& image) {
    std::uint32_t p = 0;
    std::memcpy(&p, image->CGImage()->pixels.data(), 4);
    return p;
}

enum class Pose { normal, highlighted, disabled };

struct Case {
    const char* name;
    UIButtonType type;
    Pose pose;
    bool adjusts;  // the property for that pose
    bool ownImage; // an image set for that pose itself
    CGFloat alpha; // of the image view
    bool darkened; // the image shown is a darkened copy
};

const Case kCases[] = {
    {"custom at rest", UIButtonType::custom, Pose::normal, true, false, 1, false},
    {"custom disabled", UIButtonType::custom, Pose::disabled, true, false, 0.4, false},
    {"custom disabled, not adjusting", UIButtonType::custom, Pose::disabled, false, false, 1,
     false},
    {"custom disabled, own image", UIButtonType::custom, Pose::disabled, true, true, 1, false},
    {"custom highlighted", UIButtonType::custom, Pose::highlighted, true, false, 1, true},
    {"custom highlighted, not adjusting", UIButtonType::custom, Pose::highlighted, false, false, 1,
     false},
    {"custom highlighted, own image", UIButtonType::custom, Pose::highlighted, true, true, 1,
     false},
    {"system disabled", UIButtonType::system, Pose::disabled, true, false, 0.4, false},
    {"system disabled, not adjusting", UIButtonType::system, Pose::disabled, false, false, 1,
     false},
    {"system disabled, own image", UIButtonType::system, Pose::disabled, true, true, 1, false},
    {"system highlighted", UIButtonType::system, Pose::highlighted, true, false, 0.2, false},
    {"system highlighted, own image", UIButtonType::system, Pose::highlighted, true, true, 1,
     false},
};

} // namespace

TEST(ButtonImageAdjustment, DisabledLighterHighlightedDarkerUnlessTheStateHasItsOwnImage) {
    const std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        auto button = UIButton::buttonWithType(k.type);
        const UIImageRef normal = solidImage(red), own = solidImage(blue);
        button->setImage(normal, UIControlStateNormal);
        const unsigned long state = k.pose == Pose::disabled      ? UIControlStateDisabled
                                    : k.pose == Pose::highlighted ? UIControlStateHighlighted
                                                                  : UIControlStateNormal;
        if (k.ownImage) button->setImage(own, state);
        if (k.pose == Pose::disabled) {
            button->setAdjustsImageWhenDisabled(k.adjusts);
            button->setEnabled(false);
        } else {
            button->setAdjustsImageWhenHighlighted(k.adjusts);
            if (k.pose == Pose::highlighted) button->setHighlighted(true);
        }
        const auto& view = *button->imageView();
        EXPECT_NEAR(view.alpha(), k.alpha, 1e-6);
        const std::uint32_t shown = firstPixel(view.image());
        if (k.ownImage)
            EXPECT_EQ(shown, blue);
        else if (k.darkened)
            EXPECT_EQ(shown, 0xFF990000u); // 60 % of its brightness
        else
            EXPECT_EQ(shown, red);
    }
}

TEST(ButtonImageAdjustment, TheImageComesBackWhenTheStateEnds) {
    auto button = UIButton::buttonWithType(UIButtonType::custom);
    button->setImage(solidImage(0xFF00FF00), UIControlStateNormal);
    EXPECT_TRUE(button->adjustsImageWhenDisabled()); // on by default, as on the platform
    button->setEnabled(false);
    EXPECT_NEAR(button->imageView()->alpha(), 0.4, 1e-6);
    button->setEnabled(true);
    EXPECT_NEAR(button->imageView()->alpha(), 1, 1e-6);
    // Turning the adjustment off while disabled shows the image whole at once.
    button->setEnabled(false);
    button->setAdjustsImageWhenDisabled(false);
    EXPECT_NEAR(button->imageView()->alpha(), 1, 1e-6);
}
