#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"

#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"

namespace {

struct Style {
    PelmoraTypography typography;
    const char* raw;
    UIFontRef (*face)(CGFloat);
    CGFloat size;
};

constexpr Style kStyles[] = {
    {PelmoraTypography::heading20, "heading20", &PelmoraFonts::bold, 20},
    {PelmoraTypography::heading24, "heading24", &PelmoraFonts::bold, 24},
    {PelmoraTypography::bold14, "bold14", &PelmoraFonts::bold, 14},
    {PelmoraTypography::bold16, "bold16", &PelmoraFonts::bold, 16},
    {PelmoraTypography::medium14, "medium14", &PelmoraFonts::medium, 14},
    {PelmoraTypography::medium16, "medium16", &PelmoraFonts::medium, 16},
    {PelmoraTypography::regular14, "regular14", &PelmoraFonts::regular, 14},
    {PelmoraTypography::regular16, "regular16", &PelmoraFonts::regular, 16},
    {PelmoraTypography::caption12, "caption12", &PelmoraFonts::regular, 12},
};

const Style* styleOf(PelmoraTypography typography) {
    for (const Style& style : kStyles)
        if (style.typography == typography) return &style;
    return nullptr;
}

} // namespace

std::optional<PelmoraTypography> PelmoraTypographyFromRawValue(std::string_view raw) {
    for (const Style& style : kStyles)
        if (raw == style.raw) return style.typography;
    return std::nullopt;
}

std::string rawValue(PelmoraTypography typography) {
    const Style* style = styleOf(typography);
    return style ? style->raw : "";
}

UIFontRef font(PelmoraTypography typography) {
    const Style* style = styleOf(typography);
    if (!style) return PelmoraFonts::regular(14);
    return style->face(style->size);
}
