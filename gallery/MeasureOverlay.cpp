#include "MeasureOverlay.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/text/UITextField.h"
#include "platform/uikit/text/UITextView.h"
#include "platform/uikit/view/UIView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace gallery {

namespace {

constexpr const char* kOverlayIdentifier = "gallery.measureOverlay";
constexpr CGColor kOutlineColour{1, 0, 1, 0.7};
constexpr CGFloat kTagFontSize = 9;
constexpr CGFloat kTagPaddingX = 3;
constexpr CGFloat kTagPaddingY = 1.5;
constexpr CGFloat kTagMaxWidth = 260;
constexpr CGFloat kTagGap = 1;

// ---- Colour names -----------------------------------------------------------------------

struct Token {
    const char* name;
    UIColorRef (*make)();
};

// Shared colours have two names; which one a designer expects depends on the role: text is
// specified with the text aliases, fills and borders with the neutrals.
constexpr std::array<Token, 25> kFillTokens = {{
    {"neutrals00", &PelmoraColors::neutrals00},
    {"neutrals10", &PelmoraColors::neutrals10},
    {"neutrals20", &PelmoraColors::neutrals20},
    {"neutrals40", &PelmoraColors::neutrals40},
    {"neutrals60", &PelmoraColors::neutrals60},
    {"neutrals100", &PelmoraColors::neutrals100},
    {"transparent", &PelmoraColors::transparent},
    {"primaryColor", &PelmoraColors::primaryColor},
    {"secondaryColor", &PelmoraColors::secondaryColor},
    {"bgColor", &PelmoraColors::bgColor},
    {"green10", &PelmoraColors::green10},
    {"green50", &PelmoraColors::green50},
    {"green60", &PelmoraColors::green60},
    {"text80", &PelmoraColors::text80},
    {"blue10", &PelmoraColors::blue10},
    {"blue50", &PelmoraColors::blue50},
    {"red10", &PelmoraColors::red10},
    {"red50", &PelmoraColors::red50},
    {"yellow10", &PelmoraColors::yellow10},
    {"yellow50", &PelmoraColors::yellow50},
    {"text00", &PelmoraColors::text00},
    {"text10", &PelmoraColors::text10},
    {"text20", &PelmoraColors::text20},
    {"text50", &PelmoraColors::text50},
    {"text100", &PelmoraColors::text100},
}};

constexpr std::array<Token, 6> kTextAliases = {{
    {"text00", &PelmoraColors::text00},
    {"text10", &PelmoraColors::text10},
    {"text20", &PelmoraColors::text20},
    {"text50", &PelmoraColors::text50},
    {"text80", &PelmoraColors::text80},
    {"text100", &PelmoraColors::text100},
}};

enum class Role { fill, text };

int level(CGFloat component) {
    if (!(component > 0)) return 0;
    if (component >= 1) return 255;
    return static_cast<int>(std::lround(component * 255));
}

bool sameRGB(const CGColor& a, const CGColor& b) {
    return level(a.red) == level(b.red) && level(a.green) == level(b.green) &&
           level(a.blue) == level(b.blue);
}

std::string percent(CGFloat alpha) {
    return std::to_string(std::lround(std::clamp<CGFloat>(alpha, 0, 1) * 100)) + "%";
}

template <std::size_t N>
const char* find(const std::array<Token, N>& tokens, const CGColor& colour, bool exactAlpha) {
    for (const Token& token : tokens) {
        const CGColor candidate = token.make()->CGColor();
        if (!sameRGB(candidate, colour)) continue;
        if (exactAlpha && level(candidate.alpha) != level(colour.alpha)) continue;
        // "transparent" is a colour of its own only at its own alpha; at another alpha the
        // colour is neutrals40's.
        if (!exactAlpha && level(candidate.alpha) != 255) continue;
        return token.name;
    }
    return nullptr;
}

/// The palette name of a colour, else its hex; a translucent colour says its opacity.
std::string colourName(const CGColor& colour, Role role) {
    if (level(colour.alpha) == 0) return "clear";
    const char* name = nullptr;
    if (role == Role::text) name = find(kTextAliases, colour, true);
    if (!name) name = find(kFillTokens, colour, true);
    if (name) return name;
    if (role == Role::text) name = find(kTextAliases, colour, false);
    if (!name) name = find(kFillTokens, colour, false);
    if (name) return std::string(name) + " @ " + percent(colour.alpha);
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", level(colour.red), level(colour.green),
                  level(colour.blue));
    if (level(colour.alpha) == 255) return hex;
    return std::string(hex) + " @ " + percent(colour.alpha);
}

bool shows(const std::optional<CGColor>& colour) {
    return colour && level(colour->alpha) > 0;
}

// ---- Numbers and fonts ------------------------------------------------------------------

std::string points(CGFloat value) {
    if (!std::isfinite(value)) return "?";
    const CGFloat rounded = std::round(value);
    if (std::fabs(value - rounded) < 0.05) return std::to_string(static_cast<long long>(rounded));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

/// The typography token a font is, else its face and size ("Roboto-Regular 15").
std::string fontName(const UIFontRef& font) {
    if (!font) return {};
    for (PelmoraTypography token : PelmoraTypographyAllCases) {
        const UIFontRef tokenFont = ::font(token);
        if (tokenFont && tokenFont->fontName() == font->fontName() &&
            std::fabs(tokenFont->pointSize() - font->pointSize()) < 0.01)
            return rawValue(token);
    }
    return font->fontName() + " " + points(font->pointSize());
}

// ---- What a view shows ------------------------------------------------------------------

/// The lines of one view's tag; empty when the view adds nothing worth a tag.
struct Measurement {
    std::vector<std::string> fills; // background, border, tint, strokes
    std::vector<std::string> text;  // text colour and font
    bool drawsSomething = false;
};

// The text line reads as a text style: the font first, then the colour ("medium16 · text00").
void addText(Measurement& m, const UIColorRef& colour, const UIFontRef& font) {
    if (font) m.text.push_back(fontName(font));
    if (colour) m.text.push_back(colourName(colour->CGColor(), Role::text));
    m.drawsSomething = true;
}

bool isComponent(const UIView& view) {
    // The design system's own views, as opposed to the platform's plain ones.
    const std::string& name = view.className();
    if (name.find("Pelmora") != std::string::npos) return true;
    return !(name.starts_with("UI") || name.starts_with("CA") || name.starts_with("NS"));
}

bool labelShowsText(const UILabel& label) {
    const auto text = label.text();
    return text && !text->empty();
}

void addTint(Measurement& m, const UIView& view) {
    const auto& layer = view.layer();
    if (layer.contents() && shows(layer.contentsTint()))
        m.fills.push_back("tint " + colourName(*layer.contentsTint(), Role::fill));
}

/// A button's title and image are its own look: told in its tag.
void addButtonContent(Measurement& m, const UIButton& button) {
    for (const auto& subview : button.subviews()) {
        if (subview->isHidden()) continue;
        if (auto* label = dynamic_cast<const UILabel*>(subview.get())) {
            if (labelShowsText(*label)) addText(m, label->textColor(), label->font());
        } else if (auto* image = dynamic_cast<const UIImageView*>(subview.get())) {
            if (image->image()) {
                addTint(m, *image);
                m.drawsSomething = true;
            }
        }
    }
}

void addShape(Measurement& m, const CALayer& layer) {
    auto* shape = dynamic_cast<const CAShapeLayer*>(&layer);
    if (!shape || !shape->path() || shape->path()->isEmpty()) return;
    if (shows(shape->strokeColor()) && shape->lineWidth() > 0) {
        m.fills.push_back("stroke " + colourName(*shape->strokeColor(), Role::fill));
        m.drawsSomething = true;
    }
    if (shows(shape->fillColor())) {
        m.fills.push_back("fill " + colourName(*shape->fillColor(), Role::fill));
        m.drawsSomething = true;
    }
}

bool isButtonPart(const UIView& view) {
    return dynamic_cast<const UIButton*>(view.superview()) &&
           (dynamic_cast<const UILabel*>(&view) || dynamic_cast<const UIImageView*>(&view));
}

Measurement measure(const UIView& view) {
    Measurement m;
    const CALayer& layer = view.layer();
    const bool background = shows(layer.backgroundColor());
    const bool border = layer.borderWidth() > 0 && shows(layer.borderColor());
    const std::string backgroundName =
        background ? colourName(*layer.backgroundColor(), Role::fill) : "";
    const std::string borderName = border ? colourName(*layer.borderColor(), Role::fill) : "";
    if (background && border && backgroundName == borderName) {
        m.fills.push_back("bg + border " + points(layer.borderWidth()) + " " + backgroundName);
    } else {
        if (background) m.fills.push_back("bg " + backgroundName);
        if (border) m.fills.push_back("border " + points(layer.borderWidth()) + " " + borderName);
    }
    if (background || border) m.drawsSomething = true;
    // A corner radius shows only through a fill, a border or clipped content; alone it rounds
    // nothing that is drawn.
    if (layer.cornerRadius() > 0 && layer.masksToBounds()) m.drawsSomething = true;

    if (auto* button = dynamic_cast<const UIButton*>(&view)) {
        addButtonContent(m, *button);
    } else if (auto* label = dynamic_cast<const UILabel*>(&view)) {
        if (labelShowsText(*label)) addText(m, label->textColor(), label->font());
    } else if (auto* field = dynamic_cast<const UITextField*>(&view)) {
        addText(m, field->textColor(), field->font());
    } else if (auto* textView = dynamic_cast<const UITextView*>(&view)) {
        addText(m, textView->textColor(), textView->font());
    } else if (auto* image = dynamic_cast<const UIImageView*>(&view)) {
        if (image->image()) {
            addTint(m, *image);
            m.drawsSomething = true;
        }
    }

    // Rings and ticks drawn by shape layers: the view's own layer, or sublayers of its own
    // (not its subviews' layers).
    addShape(m, layer);
    for (const auto& sublayer : layer.sublayers())
        if (!sublayer->delegate() && !sublayer->isHidden()) addShape(m, *sublayer);
    m.fills.erase(std::unique(m.fills.begin(), m.fills.end()), m.fills.end());

    if (isComponent(view)) m.drawsSomething = true;
    return m;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out += " · ";
        out += part;
    }
    return out;
}

// ---- Building the overlay ---------------------------------------------------------------

bool finite(CGRect r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

bool isOverlay(const UIView& view) {
    return view.accessibilityIdentifier() == kOverlayIdentifier;
}

/// One tag to be: a view, or a few views drawn as one (a cell and its content view of the same
/// frame; a label filling a chip's height).
struct Found {
    CGRect frame; // in the root's coordinates
    CGSize size;  // the view's own, untransformed
    CGFloat radius = 0;
    Measurement m;
};

bool near(CGFloat a, CGFloat b) {
    return std::fabs(a - b) < 0.5;
}

bool sameFrame(CGRect a, CGRect b) {
    return near(a.origin.x, b.origin.x) && near(a.origin.y, b.origin.y) &&
           near(a.size.width, b.size.width) && near(a.size.height, b.size.height);
}

void append(std::vector<std::string>& into, const std::vector<std::string>& parts) {
    for (const auto& part : parts)
        if (std::find(into.begin(), into.end(), part) == into.end()) into.push_back(part);
}

std::string tagText(const Found& item) {
    std::string text = points(item.size.width) + " × " + points(item.size.height);
    if (item.radius > 0) text += " · r " + points(item.radius);
    if (!item.m.fills.empty()) text += "\n" + join(item.m.fills);
    if (!item.m.text.empty()) text += "\n" + join(item.m.text);
    return text;
}

/// Walks the tree front to back in drawing order. `owner` is the tag of the nearest measured
/// ancestor (-1 for none): views that would only repeat it are told in it instead.
void collect(const UIView& view, const UIView& root, CGRect clip, long owner,
             std::vector<Found>& into) {
    if (view.isHidden() || view.alpha() < 0.01 || isOverlay(view)) return;
    const CGRect frame = view.convertRectToView(view.bounds(), &root);
    if (!finite(frame)) return;
    const bool visible = CGRectIntersectsRect(frame, clip);
    if (&view != &root && visible && frame.size.width > 0 && frame.size.height > 0 &&
        !isButtonPart(view)) {
        Measurement m = measure(view);
        if (m.drawsSomething) {
            Found* parent = owner >= 0 ? &into[static_cast<std::size_t>(owner)] : nullptr;
            const CGFloat radius = view.layer().cornerRadius();
            if (parent && sameFrame(parent->frame, frame)) {
                // A cell and its content view, a wrapper and its card: one rectangle, one tag.
                append(parent->m.fills, m.fills);
                append(parent->m.text, m.text);
                if (parent->radius <= 0) parent->radius = radius;
            } else if (parent && m.fills.empty() && radius <= 0 && !m.text.empty() &&
                       parent->m.text.empty() &&
                       near(parent->frame.size.height, frame.size.height) &&
                       CGRectContainsRect(CGRectInset(parent->frame, -0.5, -0.5), frame)) {
                // The title of a chip or a pill: its text style belongs to the pill's tag.
                parent->m.text = m.text;
            } else {
                into.push_back({frame, view.bounds().size, radius, std::move(m)});
                owner = static_cast<long>(into.size()) - 1;
            }
        }
    }
    if (view.clipsToBounds()) clip = CGRectIntersection(clip, frame);
    if (CGRectIsEmpty(clip)) return;
    for (const auto& subview : view.subviews())
        collect(*subview, root, clip, owner, into);
}

UIViewRef makeOutline(CGRect frame) {
    auto outline = UIView::makeWithFrame(frame);
    outline->setUserInteractionEnabled(false);
    outline->layer().setBorderWidth(1);
    outline->layer().setBorderColor(kOutlineColour);
    return outline;
}

UIViewRef makeTag(const std::string& text) {
    auto label = UIView::makeWithFrame<UILabel>();
    label->setFont(UIFont::systemFontOfSize(kTagFontSize, UIFontWeightMedium));
    label->setTextColor(UIColor::whiteColor());
    label->setNumberOfLines(0);
    label->setText(text);
    const CGSize fit = label->sizeThatFits({kTagMaxWidth, 1000});
    const CGSize size{std::ceil(std::min(fit.width, kTagMaxWidth)), std::ceil(fit.height)};
    label->setFrame({{kTagPaddingX, kTagPaddingY}, size});

    auto pill = UIView::makeWithFrame(
        {{0, 0}, {size.width + 2 * kTagPaddingX, size.height + 2 * kTagPaddingY}});
    pill->setUserInteractionEnabled(false);
    pill->setBackgroundColor(UIColor::colorWithRed(0.08, 0.06, 0.12, 0.78));
    pill->layer().setCornerRadius(3);
    pill->addSubview(label);
    return pill;
}

CGRect keptInside(CGRect rect, CGRect area) {
    rect.origin.x =
        std::max(area.origin.x, std::min(rect.origin.x, CGRectGetMaxX(area) - rect.size.width));
    rect.origin.y =
        std::max(area.origin.y, std::min(rect.origin.y, CGRectGetMaxY(area) - rect.size.height));
    return rect;
}

CGFloat overlap(CGRect rect, const std::vector<CGRect>& placed) {
    CGFloat area = 0;
    for (const CGRect& other : placed) {
        const CGRect common = CGRectIntersection(rect, other);
        area += common.size.width * common.size.height;
    }
    return area;
}

/// Where a tag goes: inside the view's top-left corner, else above it, inside its top-right
/// corner, below it, further down inside it, or beside it, whichever first misses the tags
/// already placed; when every place collides, the one that covers the least of them.
CGRect placeTag(CGRect view, CGSize tag, CGRect area, const std::vector<CGRect>& placed) {
    const CGFloat left = view.origin.x + kTagGap;
    const CGFloat top = view.origin.y + kTagGap;
    const CGFloat right = CGRectGetMaxX(view) - tag.width - kTagGap;
    const CGFloat above = view.origin.y - tag.height - kTagGap;
    const CGFloat below = CGRectGetMaxY(view) + kTagGap;
    std::vector<CGPoint> candidates = {
        {left, top},    {view.origin.x, above}, {right, top},
        {right, above}, {view.origin.x, below}, {right, below},
    };
    for (CGFloat down = top + tag.height + kTagGap; down + tag.height <= CGRectGetMaxY(view);
         down += tag.height + kTagGap)
        candidates.push_back({left, down});
    candidates.push_back({CGRectGetMaxX(view) + kTagGap, view.origin.y});
    candidates.push_back({view.origin.x - tag.width - kTagGap, view.origin.y});

    CGRect best = keptInside({candidates.front(), tag}, area);
    CGFloat bestOverlap = overlap(best, placed);
    for (const CGPoint& origin : candidates) {
        if (bestOverlap == 0) break;
        const CGRect rect = keptInside({origin, tag}, area);
        const CGFloat covered = overlap(rect, placed);
        if (covered < bestOverlap) {
            best = rect;
            bestOverlap = covered;
        }
    }
    return best;
}

} // namespace

UIView* measureOverlayView(const UIView& root) {
    for (const auto& subview : root.subviews())
        if (isOverlay(*subview)) return subview.get();
    return nullptr;
}

void showMeasureOverlay(UIView& root) {
    hideMeasureOverlay(root);

    const CGRect area = root.bounds();
    std::vector<Found> found;
    collect(root, root, area, -1, found);

    auto overlay = UIView::makeWithFrame(area);
    overlay->setAccessibilityIdentifier(kOverlayIdentifier);
    overlay->setUserInteractionEnabled(false);
    overlay->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                 UIViewAutoresizingFlexibleHeight);
    // Outlines below all tags, so that no frame line crosses a tag's text.
    auto outlines = UIView::makeWithFrame({{0, 0}, area.size});
    auto tags = UIView::makeWithFrame({{0, 0}, area.size});
    for (auto& layer : {outlines, tags})
        layer->setUserInteractionEnabled(false);
    overlay->addSubview(outlines);
    overlay->addSubview(tags);

    // The overlay's own coordinates start at the root's bounds origin (a scrolled root).
    const CGRect local{{0, 0}, area.size};
    // Outlines are drawn in tree order; tags are placed small views first, since a small view
    // has few places near it and a large one many.
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const CGSize sa = found[a].frame.size, sb = found[b].frame.size;
        return sa.width * sa.height < sb.width * sb.height;
    });
    for (const Found& item : found)
        outlines->addSubview(makeOutline(CGRectOffset(item.frame, -area.origin.x, -area.origin.y)));
    std::vector<CGRect> placed;
    for (std::size_t index : order) {
        const Found& item = found[index];
        const CGRect frame = CGRectOffset(item.frame, -area.origin.x, -area.origin.y);
        UIViewRef tag = makeTag(tagText(item));
        const CGRect where = placeTag(frame, tag->bounds().size, local, placed);
        tag->setFrame(where);
        placed.push_back(where);
        tags->addSubview(tag);
    }
    root.addSubview(overlay);
}

void hideMeasureOverlay(UIView& root) {
    if (UIView* overlay = measureOverlayView(root)) {
        // The root holds the only reference: keep the overlay alive through its removal.
        UIViewRef kept = overlay->selfRef();
        kept->removeFromSuperview();
    }
}

bool isShowingMeasureOverlay(const UIView& root) {
    return measureOverlayView(root) != nullptr;
}

} // namespace gallery
