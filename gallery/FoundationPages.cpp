// Pages of the foundations: palette, type scale, spacing, shadow and cards, labels.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/CardView.h"
#include "PelmoraDesignSystem/foundations/LayerShadow.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/foundations/PelmoraSpacing.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"

#include <cmath>
#include <cstdio>

namespace gallery {
namespace {

struct Swatch {
    const char* name;
    UIColorRef (*color)();
    const char* aliasOf;
};

std::string hexOf(const UIColorRef& c) {
    char text[32];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", int(std::lround(c->red() * 255)),
                  int(std::lround(c->green() * 255)), int(std::lround(c->blue() * 255)));
    std::string hex = text;
    if (c->alpha() < 1) {
        std::snprintf(text, sizeof text, " @ %.1f", c->alpha());
        hex += text;
    }
    return hex;
}

void buildPalette(UIStackView& content) {
    const Swatch swatches[] = {
        {"neutrals40", PelmoraColors::neutrals40, nullptr},
        {"neutrals00", PelmoraColors::neutrals00, nullptr},
        {"neutrals10", PelmoraColors::neutrals10, nullptr},
        {"neutrals20", PelmoraColors::neutrals20, nullptr},
        {"neutrals60", PelmoraColors::neutrals60, nullptr},
        {"neutrals100", PelmoraColors::neutrals100, nullptr},
        {"transparent", PelmoraColors::transparent, "neutrals40 at 0.6, not clear"},
        {"primaryColor", PelmoraColors::primaryColor, nullptr},
        {"secondaryColor", PelmoraColors::secondaryColor, nullptr},
        {"bgColor", PelmoraColors::bgColor, nullptr},
        {"green10", PelmoraColors::green10, nullptr},
        {"green50", PelmoraColors::green50, nullptr},
        {"green60", PelmoraColors::green60, nullptr},
        {"text100", PelmoraColors::text100, "alias of neutrals100"},
        {"text80", PelmoraColors::text80, nullptr},
        {"text00", PelmoraColors::text00, "alias of neutrals00"},
        {"text10", PelmoraColors::text10, "alias of neutrals10"},
        {"text20", PelmoraColors::text20, "alias of neutrals20"},
        {"text50", PelmoraColors::text50, "alias of neutrals40"},
        {"blue10", PelmoraColors::blue10, nullptr},
        {"blue50", PelmoraColors::blue50, nullptr},
        {"red10", PelmoraColors::red10, nullptr},
        {"red50", PelmoraColors::red50, nullptr},
        {"yellow10", PelmoraColors::yellow10, nullptr},
        {"yellow50", PelmoraColors::yellow50, nullptr},
    };
    content.setSpacing(4);
    for (const auto& s : swatches) {
        UIColorRef color = s.color();
        auto chip = box(color, {24, 24});
        chip->layer().setCornerRadius(4);
        chip->layer().setBorderWidth(1);
        chip->layer().setBorderColor(PelmoraColors::neutrals40()->CGColor());
        auto name = UIView::makeWithFrame<UILabel>();
        name->setFont(PelmoraFonts::medium(14));
        name->setTextColor(PelmoraColors::text100());
        name->setText(s.name);
        name->setContentHuggingPriority(UILayoutPriorityDefaultHigh,
                                        UILayoutConstraintAxis::horizontal);
        auto hex = caption(hexOf(color));
        hex->setNumberOfLines(1);
        hex->setContentHuggingPriority(UILayoutPriorityDefaultHigh,
                                       UILayoutConstraintAxis::horizontal);
        auto alias = caption(s.aliasOf ? s.aliasOf : "");
        alias->setNumberOfLines(1);
        alias->setTextColor(PelmoraColors::secondaryColor());
        content.addArrangedSubview(row({chip, name, hex, alias}, 12));
    }
}

void buildTypeScale(UIStackView& content) {
    content.setSpacing(6);
    content.addArrangedSubview(caption("The nine tokens in the registered faces"));
    for (PelmoraTypography token : PelmoraTypographyAllCases) {
        auto label = PelmoraLabel::make(token);
        label->setTextColor(PelmoraColors::text100());
        label->setText(rawValue(token) + "  Pinjaman Rp 1.500.000");
        content.addArrangedSubview(label);
    }
    content.addArrangedSubview(caption("The same sizes and weights in the fallback family"));
    for (PelmoraTypography token : PelmoraTypographyAllCases) {
        UIFontRef registered = font(token);
        std::string raw = rawValue(token);
        UIFontWeight weight = raw.rfind("heading", 0) == 0 || raw.rfind("bold", 0) == 0
                                  ? UIFontWeightBold
                              : raw.rfind("medium", 0) == 0 ? UIFontWeightMedium
                                                            : UIFontWeightRegular;
        auto label = UIView::makeWithFrame<UILabel>();
        label->setFont(UIFont::systemFontOfSize(registered->pointSize(), weight));
        label->setTextColor(PelmoraColors::text80());
        label->setText(raw + "  Pinjaman Rp 1.500.000");
        content.addArrangedSubview(label);
    }
}

void buildSpacing(UIStackView& content) {
    content.setSpacing(16);
    const std::pair<const char*, PelmoraSpacing> steps[] = {
        {"tiny", PelmoraSpacing::tiny},   {"small", PelmoraSpacing::small},
        {"base", PelmoraSpacing::base},   {"medium", PelmoraSpacing::medium},
        {"large", PelmoraSpacing::large}, {"extraLarge", PelmoraSpacing::extraLarge},
    };
    for (auto [name, step] : steps) {
        CGFloat points = rawValue(step);
        auto bar = box(PelmoraColors::secondaryColor(), {points, 24});
        auto text = caption(std::string(name) + " · " + std::to_string(int(points)) + " pt", 14);
        text->setNumberOfLines(1);
        auto holder = UIView::makeWithFrame();
        holder->setTranslatesAutoresizingMaskIntoConstraints(false);
        holder->addSubview(bar);
        NSLayoutConstraint::activateConstraints({
            holder->widthAnchor().constraintEqualToConstant(56),
            holder->heightAnchor().constraintEqualToConstant(24),
            bar->leadingAnchor().constraintEqualToAnchor(holder->leadingAnchor()),
            bar->centerYAnchor().constraintEqualToAnchor(holder->centerYAnchor()),
        });
        content.addArrangedSubview(row({holder, text}, 16));
    }
}

UIViewRef cardWithText(UIViewRef card, const std::string& text, CGFloat height) {
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->setBackgroundColor(PelmoraColors::neutrals00());
    auto label = caption(text, 14);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->addSubview(label);
    NSLayoutConstraint::activateConstraints({
        card->heightAnchor().constraintEqualToConstant(height),
        label->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 16),
        label->trailingAnchor().constraintEqualToAnchor(card->trailingAnchor(), -16),
        label->centerYAnchor().constraintEqualToAnchor(card->centerYAnchor()),
    });
    return card;
}

void buildShadows(UIStackView& content) {
    content.setSpacing(28);
    auto standard = UIView::makeWithFrame();
    standard->layer().setCornerRadius(8);
    applyStandardShadow(standard->layer());
    content.addArrangedSubview(cardWithText(
        standard, "Standard shadow: black, opacity 0.2, offset (0, 2), blur 8, spread 0", 72));

    content.addArrangedSubview(cardWithText(
        UIView::makeWithFrame<CardView>(),
        "CardView defaults: shadow #007DBC at 0.3, offset (0, 0), radius 4; corner radius 4", 88));

    auto rounded = UIView::makeWithFrame<CardView>();
    rounded->setCornerRadius(12);
    content.addArrangedSubview(cardWithText(rounded, "CardView with corner radius 12", 72));

    auto grey = UIView::makeWithFrame<CardView>();
    grey->setShadowColor(UIColor::blackColor());
    grey->setShadowOffset({0, 4});
    grey->setShadowRadius(8);
    grey->setShadowOpacity(0.25f);
    content.addArrangedSubview(
        cardWithText(grey, "CardView set by name: black, offset (0, 4), radius 8, 0.25", 72));
}

void buildLabels(UIStackView& content) {
    content.setSpacing(14);
    auto fromCode = PelmoraLabel::make(PelmoraTypography::bold16);
    fromCode->setText("bold16, set from code with make(.bold16)");
    content.addArrangedSubview(fromCode);

    auto fromString = PelmoraLabel::make(PelmoraTypography::regular14);
    fromString->setValueForKey("typography", std::string("medium16"));
    fromString->setText("medium16, set by name as an interface file would");
    content.addArrangedSubview(fromString);

    auto unknown = PelmoraLabel::make(PelmoraTypography::heading24);
    unknown->setTypography("display32");
    unknown->setText("\"display32\" names no token: regular14, the string is kept");
    content.addArrangedSubview(unknown);

    auto wrapping = PelmoraLabel::make(PelmoraTypography::regular16);
    wrapping->setTextColor(PelmoraColors::text80());
    wrapping->setText("Labels wrap: number of lines 0. Pengajuan pinjaman Anda sedang kami proses "
                      "dan dana akan dikirim ke rekening Anda dalam 1 x 24 jam.");
    content.addArrangedSubview(wrapping);

    auto coloured = PelmoraLabel::make(PelmoraTypography::heading20);
    coloured->setTextColor(PelmoraColors::primaryColor());
    coloured->setText("heading20 in primaryColor");
    content.addArrangedSubview(coloured);

    auto italic = UIView::makeWithFrame<UILabel>();
    italic->setFont(PelmoraFonts::regularItalic(14));
    italic->setText("regularItalic(14): the face no token uses");
    content.addArrangedSubview(italic);
}

} // namespace

void addFoundationPages(std::vector<Page>& pages) {
    pages.push_back({"colours", "Foundations", "Colour palette",
                     "All 25 tokens with their hex values; the five aliases are marked.",
                     buildPalette});
    pages.push_back({"typography", "Foundations", "Type scale",
                     "The nine typography tokens in the registered faces, then the same sizes "
                     "and weights in the fallback system family.",
                     buildTypeScale});
    pages.push_back({"spacing", "Foundations", "Spacing scale",
                     "PelmoraSpacing from tiny (4) to extraLarge (48).", buildSpacing});
    pages.push_back({"shadows", "Foundations", "Shadow and cards",
                     "The standard shadow, CardView with its defaults, a changed corner radius, "
                     "and properties set by name.",
                     buildShadows});
    pages.push_back({"labels", "Foundations", "PelmoraLabel",
                     "Typography set from code and from a string, the regular14 fallback, "
                     "wrapping.",
                     buildLabels});
}

} // namespace gallery
