#include "PelmoraDesignSystem/foundations/PelmoraSpacing.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(PelmoraSpacing, RawValuesRoundTrip) {
    const std::pair<PelmoraSpacing, CGFloat> table[] = {
        {PelmoraSpacing::tiny, 4},    {PelmoraSpacing::small, 8},  {PelmoraSpacing::base, 16},
        {PelmoraSpacing::medium, 24}, {PelmoraSpacing::large, 36}, {PelmoraSpacing::extraLarge, 48},
    };
    for (const auto& [step, points] : table) {
        EXPECT_EQ(rawValue(step), points);
        EXPECT_EQ(PelmoraSpacingFromRawValue(points), step);
    }
}

TEST(PelmoraSpacing, OtherNumbersGiveNoStep) {
    for (CGFloat points :
         {0.0, 12.0, 15.999, 16.0001, -16.0, 32.0, double(NAN), double(INFINITY)}) {
        EXPECT_FALSE(PelmoraSpacingFromRawValue(points).has_value()) << points;
    }
}
