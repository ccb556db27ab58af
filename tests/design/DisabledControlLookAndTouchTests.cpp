// Disabled controls of the library as a person meets them: a disabled switch does not toggle,
// a disabled button's icon is drawn dimmed, and the switch's grey and its hidden fill come out
// as drawn.
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/render/CARenderer.h"
#include "support/EventDriver.h"

#include <cstdlib>
#include <gtest/gtest.h>

using pelmora::test::EventDriver;
using pelmora::test::WindowTest;

namespace {

class Flips : public NSObject {
    NS_OBJECT(Flips, NSObject)
public:
    void changed(std::shared_ptr<NSObject>) { ++count; }
    int count = 0;
};

struct Pixel {
    int r, g, b;
};
Pixel at(const CGImage& image, int x, int y) {
    std::uint32_t p = CGImageGetPixel(image, x, y);
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

CGImage render(UIView& view, CGFloat scale = 2) {
    auto renderer = CARenderer::renderer();
    renderer->setScale(scale);
    renderer->setBackgroundColor(CGColor{1, 1, 1, 1});
    CGImage image;
    EXPECT_TRUE(renderer->render(view.layer(), view.bounds().size, image).ok());
    return image;
}

// How many pixels are the primary green, give or take a few levels.
int primaryPixels(const CGImage& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Pixel p = at(image, x, y);
            n += std::abs(p.r - 72) <= 8 && std::abs(p.g - 168) <= 8 && std::abs(p.b) <= 8;
        }
    return n;
}

class DisabledControls : public WindowTest {
protected:
    std::shared_ptr<PelmoraSwitch> placedSwitch(bool on) {
        auto toggle = UIView::makeWithFrame<PelmoraSwitch>(CGRectMake(40, 100, 36, 20));
        toggle->setIsOn(on);
        toggle->awakeFromNib();
        window->addSubview(toggle);
        window->layoutIfNeeded();
        EventDriver::runUntilIdle();
        toggle->addTarget(flips, "changed:", UIControlEventValueChanged);
        return toggle;
    }
    std::shared_ptr<Flips> flips = NSObject::make<Flips>();
};

} // namespace

NS_DEFINE_CLASS(Flips, [](NSClass& c) { c.method("changed:", &Flips::changed); })

TEST_F(DisabledControls, ADisabledSwitchIgnoresTapsAndTakesThemAgainWhenEnabled) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        auto toggle = placedSwitch(on);
        toggle->setEnabled(false);
        driver.tap(*toggle);
        EventDriver::runUntilIdle();
        EXPECT_EQ(toggle->isOn(), on);
        EXPECT_EQ(flips->count, 0);

        toggle->setEnabled(true);
        driver.tap(*toggle);
        EventDriver::runUntilIdle();
        EXPECT_EQ(toggle->isOn(), !on);
        EXPECT_GE(flips->count, 1);
        flips->count = 0;
        toggle->removeFromSuperview();
    }
}

TEST_F(DisabledControls, ADisabledButtonDimsItsIcon) {
    // Unfilled and naked buttons keep the green tint when disabled: the icon is what shows it.
    for (long style : {1L, 2L}) {
        SCOPED_TRACE(style);
        auto coder = NSCoder::coderWithValues({{"buttonType", 1L}});
        auto button = UIView::makeWithCoder<PelmoraButton>(*coder);
        button->setImage(UIImage::imageNamed("ic_close", UIPelmoraBaseView::bundle()),
                         UIControlStateNormal);
        button->setSize(1);
        button->setStyle(style);
        button->awakeFromNib();
        button->setFrame(CGRectMake(0, 0, 120, 48));
        window->addSubview(button);
        window->layoutIfNeeded();
        ASSERT_GT(primaryPixels(render(*button)), 20); // the icon, enabled
        button->setEnabled(false);
        window->layoutIfNeeded();
        EXPECT_EQ(primaryPixels(render(*button)), 0);
        button->removeFromSuperview();
    }
}

TEST_F(DisabledControls, TheSwitchTrackIsThePaletteGreyAndTheOffFillStaysUnderTheKnob) {
    auto toggle = placedSwitch(false);
    CGImage image = render(*toggle, 2);
    // The middle of the track's right half: the grey of the palette, to the level.
    Pixel track = at(image, 2 * 30, 2 * 10);
    EXPECT_EQ(track.r, 205);
    EXPECT_EQ(track.g, 208);
    EXPECT_EQ(track.b, 214);
    // Off, the fill lies under the knob: along the knob's left edge no pixel is more green than
    // the knob's antialiased rim over it.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < 2 * 4; ++x) {
            Pixel p = at(image, x, y);
            EXPECT_LT(p.g - p.r, 30) << "at " << x << ", " << y;
        }
}
