#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {
NSBundleRef builtBundle() {
    auto path = std::filesystem::weakly_canonical(std::filesystem::path(PELMORA_TEST_OUTPUT_DIR) /
                                                  ".." / "lib" / "PelmoraDesignSystem.bundle");
    return NSBundle::bundleWithPath(path.string());
}
} // namespace

TEST(Image, NamedImagesComeAtTheScreensScaleWithASizeInPoints) {
    auto bundle = builtBundle();
    ASSERT_NE(bundle, nullptr);
    auto screen = UIScreen::mainScreen();
    for (CGFloat scale : {1.0, 2.0, 3.0}) {
        screen->setScale(scale);
        auto image = UIImage::imageNamed("ic_close", bundle);
        ASSERT_NE(image, nullptr) << scale;
        EXPECT_EQ(image->scale(), scale);
        EXPECT_EQ(image->size(), CGSizeMake(24, 24));
        EXPECT_EQ(image->CGImage()->width, static_cast<int>(24 * scale));
    }
    screen->reset();
    EXPECT_EQ(UIImage::imageNamed("ic_pelmora", bundle)->size(), CGSizeMake(129, 36));
    EXPECT_EQ(UIImage::imageNamed("ic_close.png", bundle)->size(), CGSizeMake(24, 24));
    for (const char* name :
         {"ic_missing", "", "../PelmoraDesignSystem.bundle/ic_close", "images/ic_close"}) {
        EXPECT_EQ(UIImage::imageNamed(name, bundle), nullptr) << name;
    }
}

TEST(Image, TemplateImagesAreTintedByTheirView) {
    auto image = UIImage::imageNamed("ic_dropdown", builtBundle());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->renderingMode(), UIImageRenderingMode::automatic);
    auto templ = image->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(templ->CGImage(), image->CGImage()); // the pixels are shared

    auto view = UIImageView::makeWithImage(templ);
    EXPECT_EQ(view->intrinsicContentSize(), CGSizeMake(24, 24));
    EXPECT_EQ(view->frame().size, CGSizeMake(24, 24));
    view->setTintColor(UIColor::colorWithRed(1, 0, 0, 1));
    EXPECT_EQ(view->layer().contentsTint(), (CGColor{1, 0, 0, 1}));
    view->setImage(image);
    EXPECT_FALSE(view->layer().contentsTint().has_value());
    view->setContentMode(UIViewContentMode::scaleAspectFit);
    EXPECT_EQ(view->layer().contentsGravity(), CALayerContentsGravity::resizeAspect);
    view->setImage(nullptr);
    EXPECT_EQ(view->intrinsicContentSize().width, UIViewNoIntrinsicMetric);
    EXPECT_EQ(view->layer().contents(), nullptr);
}
