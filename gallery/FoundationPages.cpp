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

// One rhythm on every page: the gap under the heading and between samples.
constexpr CGFloat kSampleGap = 20;

// Views stacked top to bottom, `spacing` apart, across the page's width.
std::shared_ptr<UIStackView> column(std::vector<UIViewRef> views, CGFloat spacing) {
    auto stack = UIStackView::makeWithArrangedSubviews(std::move(views));
    stack->setAxis(UILayoutConstraintAxis::vertical);
    stack->setSpacing(spacing);
    stack->setAlignment(UIStackViewAlignment::fill);
    return stack;
}

// Samples with their caption under them, closer to them than to the next sample.
std::shared_ptr<UIStackView> captioned(std::vector<UIViewRef> samples, const std::string& text,
                                       CGFloat spacing) {
    auto label = caption(text);
    label->setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                   UILayoutConstraintAxis::vertical);
    return column({column(std::move(samples), spacing), label}, 6);
}

// A swatch of the colour; a translucent one over a checkerboard, so that it shows as such.
UIViewRef swatchOf(const UIColorRef& color) {
    auto chip = box(nullptr, {24, 24});
    chip->layer().setCornerRadius(4);
    chip->layer().setMasksToBounds(true);
    if (color->alpha() < 1) {
        constexpr CGFloat kSquare = 6;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                if ((x + y) % 2 == 0) continue;
                auto square =
                    UIView::makeWithFrame({{x * kSquare, y * kSquare}, {kSquare, kSquare}});
                square->setBackgroundColor(PelmoraColors::text80());
                chip->addSubview(square);
            }
    }
    auto fill = UIView::makeWithFrame({{0, 0}, {24, 24}});
    fill->setBackgroundColor(color);
    fill->layer().setBorderWidth(1);
    fill->layer().setBorderColor(PelmoraColors::neutrals40()->CGColor());
    fill->layer().setCornerRadius(4);
    chip->addSubview(fill);
    return chip;
}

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
        {"transparent", PelmoraColors::transparent, "neutrals40 at 0.6"},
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
    content.setSpacing(kSampleGap);
    std::vector<UIViewRef> rows;
    for (const auto& s : swatches) {
        UIColorRef color = s.color();
        auto chip = swatchOf(color);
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
        rows.push_back(row({chip, name, hex, alias}, 12));
    }
    content.addArrangedSubview(column(rows, 2));
}

void buildTypeScale(UIStackView& content) {
    content.setSpacing(kSampleGap);
    std::vector<UIViewRef> registered, fallback;
    for (PelmoraTypography token : PelmoraTypographyAllCases) {
        auto label = PelmoraLabel::make(token);
        label->setTextColor(PelmoraColors::text100());
        label->setNumberOfLines(0);
        label->setText(rawValue(token) + "  Rp 1.500.000");
        registered.push_back(label);
    }
    for (PelmoraTypography token : PelmoraTypographyAllCases) {
        UIFontRef face = font(token);
        std::string raw = rawValue(token);
        UIFontWeight weight = raw.rfind("heading", 0) == 0 || raw.rfind("bold", 0) == 0
                                  ? UIFontWeightBold
                              : raw.rfind("medium", 0) == 0 ? UIFontWeightMedium
                                                            : UIFontWeightRegular;
        auto label = UIView::makeWithFrame<UILabel>();
        label->setFont(UIFont::systemFontOfSize(face->pointSize(), weight));
        label->setTextColor(PelmoraColors::text80());
        label->setNumberOfLines(0);
        label->setText(raw + "  Rp 1.500.000");
        fallback.push_back(label);
    }
    content.addArrangedSubview(captioned(registered, "The nine tokens in the registered faces", 6));
    content.addArrangedSubview(
        captioned(fallback, "The same sizes and weights in the fallback family", 6));
}

void buildSpacing(UIStackView& content) {
    content.setSpacing(kSampleGap);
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
    content.setSpacing(kSampleGap);
    std::vector<UIViewRef> cards;
    auto standard = UIView::makeWithFrame();
    standard->layer().setCornerRadius(8);
    applyStandardShadow(standard->layer());
    cards.push_back(cardWithText(
        standard, "Standard shadow: black, opacity 0.2, offset (0, 2), blur 8, spread 0", 72));

    cards.push_back(cardWithText(
        UIView::makeWithFrame<CardView>(),
        "CardView defaults: shadow #007DBC at 0.3, offset (0, 0), radius 4; corner radius 4", 88));

    auto rounded = UIView::makeWithFrame<CardView>();
    rounded->setCornerRadius(12);
    cards.push_back(cardWithText(rounded, "CardView with corner radius 12", 72));

    auto grey = UIView::makeWithFrame<CardView>();
    grey->setShadowColor(UIColor::blackColor());
    grey->setShadowOffset({0, 4});
    grey->setShadowRadius(8);
    grey->setShadowOpacity(0.25f);
    cards.push_back(cardWithText(
        grey, "CardView through its setters: black, offset (0, 4), radius 8, opacity 0.25", 72));

    // White cards read as cards on a tinted ground, as in the app's screens.
    auto ground = UIView::makeWithFrame();
    ground->setBackgroundColor(PelmoraColors::bgColor());
    ground->layer().setCornerRadius(8);
    auto stack = column(cards, 24);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    ground->addSubview(stack);
    NSLayoutConstraint::activateConstraints({
        stack->topAnchor().constraintEqualToAnchor(ground->topAnchor(), 20),
        stack->bottomAnchor().constraintEqualToAnchor(ground->bottomAnchor(), -20),
        stack->leadingAnchor().constraintEqualToAnchor(ground->leadingAnchor(), 16),
        stack->trailingAnchor().constraintEqualToAnchor(ground->trailingAnchor(), -16),
    });
    content.addArrangedSubview(ground);
}

void buildLabels(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto fromCode = PelmoraLabel::make(PelmoraTypography::bold16);
    fromCode->setTextColor(PelmoraColors::text100());
    fromCode->setText("bold16, set from code with make(.bold16)");
    content.addArrangedSubview(fromCode);

    auto fromString = PelmoraLabel::make(PelmoraTypography::regular14);
    fromString->setValueForKey("typography", std::string("medium16"));
    fromString->setTextColor(PelmoraColors::text100());
    fromString->setText("medium16, set by name as an interface file would");
    content.addArrangedSubview(fromString);

    auto unknown = PelmoraLabel::make(PelmoraTypography::heading24);
    unknown->setTypography("display32");
    unknown->setTextColor(PelmoraColors::text100());
    unknown->setNumberOfLines(0);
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
    italic->setTextColor(PelmoraColors::text100());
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
                     "and its properties changed through their setters.",
                     buildShadows});
    pages.push_back({"labels", "Foundations", "PelmoraLabel",
                     "Typography set from code and from a string, the regular14 fallback, "
                     "wrapping.",
                     buildLabels});
}

} // namespace gallery
