#include "PelmoraDesignSystem/foundations/PelmoraSpacing.h"

#include <array>
#include <utility>

namespace {
// The step from medium to large is 12, not 8 or 16: the scale is the designers', not a rule.
constexpr std::array<std::pair<PelmoraSpacing, CGFloat>, 6> kScale{{
    {PelmoraSpacing::tiny, 4},
    {PelmoraSpacing::small, 8},
    {PelmoraSpacing::base, 16},
    {PelmoraSpacing::medium, 24},
    {PelmoraSpacing::large, 36},
    {PelmoraSpacing::extraLarge, 48},
}};
} // namespace

CGFloat rawValue(PelmoraSpacing spacing) {
    for (const auto& [step, points] : kScale) {
        if (step == spacing) return points;
    }
    return 0;
}

std::optional<PelmoraSpacing> PelmoraSpacingFromRawValue(CGFloat points) {
    for (const auto& [step, value] : kScale) {
        if (value == points) return step;
    }
    return std::nullopt;
}
