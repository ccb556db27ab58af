// The designer's shadow, as drawn: the blur given to applyShadow reaches the renderer as a
// Gaussian of half that blur, the convention of design tools and CSS.
#include "PelmoraDesignSystem/foundations/LayerShadow.h"
#include "platform/render/CARenderer.h"
#include "platform/render/ShadowBlur.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Where, below `fromRow`, the coverage of a black shadow on white first falls through `level`,
// in device pixels (a row's sample sits at its centre).
double crossing(const CGImage& image, int x, int fromRow, double level) {
    auto coverage = [&](int y) { return 1 - (CGImageGetPixel(image, x, y) >> 16 & 0xFF) / 255.0; };
    for (int y = fromRow; y + 1 < image.height; ++y) {
        double a = coverage(y), b = coverage(y + 1);
        if (a >= level && b < level) return y + 0.5 + (a - level) / (a - b);
    }
    return NAN;
}

} // namespace

TEST(LayerShadow, DesignersBlurIsDrawnAsAGaussianOfHalfTheBlur) {
    // Designer blurs from a hairline to a deep elevation, at the screens' scales.
    struct Case {
        CGFloat blur, scale;
    } cases[] = {{2, 3}, {8, 1}, {8, 3}, {24, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blur " << c.blur << " at " << c.scale << "x");
        // A white card much wider and taller than the blur, casting its shadow far enough down
        // that the shadow's lower edge fades in the open, on both sides of the edge.
        CGFloat sigma = c.blur / 2, height = 100 + 8 * sigma, offset = 4 * sigma + 4;
        CGFloat width = 16 * sigma + 40;
        auto root = CALayer::layer();
        root->setFrame({{0, 0}, {width, height + offset + 5 * sigma + 10}});
        auto card = CALayer::layer();
        card->setFrame({{0, 0}, {width, height}});
        card->setBackgroundColor(CGColor{1, 1, 1, 1});
        applyShadow(*card, UIColor::blackColor(), 1, 0, offset, c.blur, 0);
        root->addSublayer(card);

        double rule = pelmora::detail::shadowSigmaForRadius(card->shadowRadius());
        EXPECT_DOUBLE_EQ(rule, c.blur / 2);

        auto renderer = CARenderer::renderer();
        renderer->setScale(c.scale);
        CGImage image;
        ASSERT_TRUE(renderer->render(*root, image));
        // Across an edge a Gaussian of sigma s falls from 84.1 % to 15.9 % over 2 s.
        int x = image.width / 2, below = static_cast<int>(std::ceil(height * c.scale)) + 2;
        double from = crossing(image, x, below, 0.8413447),
               to = crossing(image, x, below, 0.1586553);
        double drawn = (to - from) / 2, expected = rule * c.scale;
        EXPECT_NEAR(drawn, expected, 0.05 * expected + 0.1);
        EXPECT_NEAR(crossing(image, x, below, 0.5), (height + offset) * c.scale, 0.25);
    }
}
