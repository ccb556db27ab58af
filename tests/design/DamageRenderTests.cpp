// Catalogue pages redrawn from their damage: after a control changes, the old frame brought up
// to date by `renderDamage` must be the frame a full render of the new state draws, pixel for
// pixel, and the part redrawn must stay small.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/graphics/CGImagePNG.h"
#include "platform/render/CARenderer.h"
#include "support/EventDriver.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using pelmora::test::EventDriver;

namespace {

template <class T> std::vector<T*> findAll(UIView& view) {
    std::vector<T*> found;
    if (auto* match = dynamic_cast<T*>(&view)) found.push_back(match);
    for (auto& subview : view.subviews())
        for (T* inner : findAll<T>(*subview))
            found.push_back(inner);
    return found;
}

std::shared_ptr<UIWindow> pageWindow(const std::string& id) {
    for (const auto& page : gallery::allPages())
        if (page.id == id) return gallery::buildWindow(page);
    ADD_FAILURE() << "no page " << id;
    return UIWindow::makeOnMainScreen();
}

// One frame kept up to date from damage beside a full render of the same tree, compared after
// every change.
class DamagedFrame {
public:
    DamagedFrame(UIWindow& window, CGFloat scale)
        : window_(window) {
        damage_->setScale(scale);
        full_->setScale(scale);
        damage_->render(window, frame_);
    }

    // Redraws the damage and compares with the full render. `what` names the step.
    ::testing::AssertionResult update(const std::string& what,
                                      CADamageRenderResult* out = nullptr) {
        window_.layoutIfNeeded();
        CADamageRenderResult result = damage_->renderDamage(window_, frame_);
        if (out) *out = result;
        if (!result) return ::testing::AssertionFailure() << what << ": " << result.message;
        if (result.full) return ::testing::AssertionFailure() << what << ": drawn in full";
        CGImage expected;
        full_->render(window_, expected);
        if (expected.width != frame_.width || expected.height != frame_.height)
            return ::testing::AssertionFailure() << what << ": sizes differ";
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < frame_.height; ++y)
            for (int x = 0; x < frame_.width; ++x)
                if (CGImageGetPixel(frame_, x, y) != CGImageGetPixel(expected, x, y)) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
        if (differing == 0) return ::testing::AssertionSuccess();
        namespace fs = std::filesystem;
        fs::path dir = fs::path(PELMORA_TEST_OUTPUT_DIR) / "damage";
        fs::create_directories(dir);
        CGImageWritePNG(frame_, (dir / (what + "-damaged.png")).string());
        CGImageWritePNG(expected, (dir / (what + "-full.png")).string());
        std::ostringstream rects;
        for (const CGRect& r : result.drawnRects)
            rects << ' ' << r;
        return ::testing::AssertionFailure()
               << what << ": " << differing << " pixels differ, the first at (" << firstX << ", "
               << firstY << ") " << std::hex << CGImageGetPixel(frame_, firstX, firstY)
               << " instead of " << CGImageGetPixel(expected, firstX, firstY) << std::dec
               << "; redrawn:" << rects.str() << " (images in " << dir.string() << ")";
    }

    double framePixels() const { return double(frame_.width) * frame_.height; }

private:
    UIWindow& window_;
    std::shared_ptr<CARenderer> damage_ = CARenderer::renderer();
    std::shared_ptr<CARenderer> full_ = CARenderer::renderer();
    CGImage frame_;
};

class DamageRender : public pelmora::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        PelmoraFonts::registerPelmoraFont();
    }
};

} // namespace

TEST_F(DamageRender, APressedButtonRedrawsItselfAlone) {
    for (CGFloat scale : {1.0, 3.0}) {
        auto window = pageWindow("buttons");
        DamagedFrame frame(*window, scale);
        auto buttons = findAll<PelmoraButton>(*window);
        ASSERT_GT(buttons.size(), 10u);
        EventDriver driver(window.get());
        std::ostringstream at;
        at << "@" << scale;
        for (PelmoraButton* button : {buttons.front(), buttons[4], buttons.back()}) {
            if (!button->isEnabled()) continue;
            driver.touchDown(driver.centerOf(*button));
            ASSERT_TRUE(button->isHighlighted());
            CADamageRenderResult pressed;
            EXPECT_TRUE(frame.update("pressed" + at.str(), &pressed));
            EXPECT_GT(pressed.drawnPixels(), 0);
            EXPECT_LT(pressed.drawnPixels(), frame.framePixels() / 20);
            driver.touchUp(driver.centerOf(*button));
            EXPECT_TRUE(frame.update("released" + at.str()));
        }
        CADamageRenderResult idle;
        EXPECT_TRUE(frame.update("idle" + at.str(), &idle));
        EXPECT_TRUE(idle.drawnRects.empty());
    }
}

TEST_F(DamageRender, ASwitchSlidesFrameByFrame) {
    for (CGFloat scale : {1.0, 3.0}) {
        std::ostringstream at;
        at << "@" << scale;
        auto window = pageWindow("switch");
        // The page stops its third switch in the middle of its slide.
        DamagedFrame frame(*window, scale);
        for (int i = 0; i < 8; ++i) {
            EventDriver::advance(1.0 / 60);
            EXPECT_TRUE(frame.update("rest of the page's slide " + std::to_string(i) + at.str()));
        }
        auto switches = findAll<PelmoraSwitch>(*window);
        ASSERT_EQ(switches.size(), 4u); // the fourth is disabled
        EventDriver driver(window.get());
        driver.tap(*switches.front());
        ASSERT_TRUE(switches.front()->isOn());
        CADamageRenderResult result;
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(frame.update("slide frame " + std::to_string(i) + at.str(), &result));
            EXPECT_LT(result.drawnPixels(), frame.framePixels() / 50) << i;
            EventDriver::advance(1.0 / 60);
        }
        EXPECT_TRUE(frame.update("after the slide" + at.str()));
        EXPECT_TRUE(frame.update("idle" + at.str(), &result));
        EXPECT_TRUE(result.drawnRects.empty());
    }
}

TEST_F(DamageRender, ALabelsNewTextRedrawsWhatTheLayoutMoved) {
    auto window = pageWindow("switch");
    EventDriver::runUntilIdle();
    DamagedFrame frame(*window, 2);
    auto labels = findAll<UILabel>(*window);
    ASSERT_GT(labels.size(), 2u);
    // A caption beside a switch: a longer text, then a shorter one.
    UILabel* caption = labels.back();
    caption->setText("Now with a longer caption than before");
    EXPECT_TRUE(frame.update("longer caption"));
    caption->setText("Short");
    CADamageRenderResult result;
    EXPECT_TRUE(frame.update("shorter caption", &result));
    EXPECT_LT(result.drawnPixels(), frame.framePixels() / 10);
    // The heading, whose height moves everything below it.
    labels.front()->setText("A heading long enough to wrap onto a second line of the page");
    labels.front()->setNumberOfLines(0);
    EXPECT_TRUE(frame.update("heading"));
}
