#include "platform/uikit/controls/UIButton.h"

#include "platform/uikit/view/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

NS_DEFINE_CLASS(UIButton, [](NSClass& c) {
    c.property("adjustsImageWhenHighlighted", &UIButton::setAdjustsImageWhenHighlighted,
               &UIButton::adjustsImageWhenHighlighted)
        .property("adjustsImageWhenDisabled", &UIButton::setAdjustsImageWhenDisabled,
                  &UIButton::adjustsImageWhenDisabled);
})

namespace {

// A system button's content while a finger is on it.
constexpr CGFloat kHighlightedFade = 0.2;
// What a pressed custom button's image keeps of its brightness.
constexpr double kHighlightedDarkening = 0.6;

CGFloat snapToPixel(CGFloat value) {
    CGFloat scale = UIScreen::mainScreen()->scale();
    return std::round(value * scale) / scale;
}

CGRect snapped(CGRect r) {
    return {{snapToPixel(r.origin.x), snapToPixel(r.origin.y)}, r.size};
}

bool sameAttributedText(const NSAttributedStringRef& a, const NSAttributedStringRef& b) {
    if (!a || !b) return !a && !b;
    return a->isEqual(*b);
}

} // namespace

namespace pelmora::detail {

UIImageRef darkenedImage(const UIImage& image, const UIColorRef& tint) {
    const CGImageRef& source = image.CGImage();
    if (!source) return nullptr;
    auto out = std::make_shared<::CGImage>(*source);
    bool isTemplate = image.renderingMode() == UIImageRenderingMode::alwaysTemplate;
    ::CGColor t = tint ? tint->CGColor() : ::CGColor{0, 0, 0, 1};
    for (int y = 0; y < out->height; ++y) {
        auto* row = out->pixels.data() + static_cast<std::size_t>(y) * out->stride;
        for (int x = 0; x < out->width; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + x * 4, 4);
            double a = (p >> 24) & 0xFF;
            double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (isTemplate) {
                // Premultiplied: the tint's colour at the source's coverage and the tint's alpha.
                a *= t.alpha;
                r = t.red * a;
                g = t.green * a;
                b = t.blue * a;
            }
            auto channel = [](double v) {
                return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
            };
            p = channel(a) << 24 | channel(r * kHighlightedDarkening) << 16 |
                channel(g * kHighlightedDarkening) << 8 | channel(b * kHighlightedDarkening);
            std::memcpy(row + x * 4, &p, 4);
        }
    }
    return UIImage::imageWithCGImage(out, image.scale(), UIImageRenderingMode::alwaysOriginal);
}

} // namespace pelmora::detail

void UIButton::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    updateContent();
}

void UIButton::initWithCoder(NSCoder& coder) {
    if (auto type = coder.decode<long>("buttonType"))
        buttonType_ = static_cast<UIButtonType>(*type);
    super::initWithCoder(coder);
    if (auto title = coder.decode<std::string>("title")) setTitle(*title, UIControlStateNormal);
    if (auto color = coder.decode<UIColorRef>("titleColor"); color && *color)
        setTitleColor(*color, UIControlStateNormal);
    updateContent();
}

// Per-state content.

const UIButton::StateContent* UIButton::own(unsigned long state) const {
    auto it = content_.find(state);
    return it == content_.end() ? nullptr : &it->second;
}

void UIButton::setTitle(std::optional<std::string> title, unsigned long state) {
    content_[state].title = std::move(title);
    updateContent();
    invalidateIntrinsicContentSize();
}

void UIButton::setTitleColor(UIColorRef color, unsigned long state) {
    content_[state].titleColor = std::move(color);
    updateContent();
}

void UIButton::setImage(UIImageRef image, unsigned long state) {
    content_[state].image = std::move(image);
    updateContent();
    invalidateIntrinsicContentSize();
}

void UIButton::setAttributedTitle(NSAttributedStringRef title, unsigned long state) {
    content_[state].attributedTitle = title ? title->copy() : nullptr;
    updateContent();
    invalidateIntrinsicContentSize();
}

std::optional<std::string> UIButton::titleForState(unsigned long state) const {
    if (auto c = own(state); c && c->title) return c->title;
    if (auto c = own(UIControlStateNormal)) return c->title;
    return std::nullopt;
}

UIColorRef UIButton::titleColorForState(unsigned long state) const {
    if (auto c = own(state); c && c->titleColor) return c->titleColor;
    if (auto c = own(UIControlStateNormal)) return c->titleColor;
    return nullptr;
}

UIImageRef UIButton::imageForState(unsigned long state) const {
    if (auto c = own(state); c && c->image) return c->image;
    if (auto c = own(UIControlStateNormal)) return c->image;
    return nullptr;
}

NSAttributedStringRef UIButton::attributedTitleForState(unsigned long state) const {
    if (auto c = own(state); c && c->attributedTitle) return c->attributedTitle;
    if (auto c = own(UIControlStateNormal)) return c->attributedTitle;
    return nullptr;
}

UIColorRef UIButton::currentTitleColor() const {
    if (auto color = titleColorForState(state())) return color;
    if (buttonType_ == UIButtonType::custom) return UIColor::whiteColor();
    if (!isEnabled()) return UIColor::colorWithWhite(0.6, 1);
    return tintColor();
}

// Subviews.

const std::shared_ptr<UILabel>& UIButton::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setFont(UIFont::systemFontOfSize(15));
        titleLabel_->setLineBreakMode(NSLineBreakMode::byTruncatingMiddle);
        addSubview(titleLabel_);
        updateContent();
    }
    return titleLabel_;
}

const std::shared_ptr<UIImageView>& UIButton::imageView() {
    if (!imageView_) {
        imageView_ = UIView::makeWithFrame<UIImageView>();
        // Below the title, so that a title moved over the image stays readable.
        insertSubviewAtIndex(imageView_, 0);
        updateContent();
    }
    return imageView_;
}

UIImageRef UIButton::displayedImage(const UIImageRef& source) {
    if (!source) return nullptr;
    UIImageRef image = source;
    // A system button draws its images as templates unless they ask to be drawn as they are.
    if (buttonType_ != UIButtonType::custom &&
        source->renderingMode() == UIImageRenderingMode::automatic) {
        if (templateSource_ != source) {
            templateSource_ = source;
            templateImage_ = source->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate);
        }
        image = templateImage_;
    }
    const bool ownImage = own(state()) && own(state())->image;
    if (buttonType_ == UIButtonType::custom && isHighlighted() && adjustsImageWhenHighlighted_ &&
        !ownImage) {
        UIColorRef tint = tintColor();
        if (darkSource_ != image || !UIColorEqual(darkTint_, tint)) {
            darkSource_ = image;
            darkTint_ = tint;
            darkImage_ = pelmora::detail::darkenedImage(*image, tint);
        }
        if (darkImage_) image = darkImage_;
    }
    return image;
}

void UIButton::updateContent() {
    NSAttributedStringRef attributed = currentAttributedTitle();
    std::optional<std::string> title = currentTitle();
    if (titleLabel_ || attributed || title) {
        UILabel& label = *titleLabel();
        if (attributed) {
            if (!sameAttributedText(label.attributedText(), attributed))
                label.setAttributedText(attributed);
        } else if (label.text() != title) {
            label.setText(title);
        }
        UIColorRef color = currentTitleColor();
        bool ownHighlightColor = own(state()) && own(state())->titleColor;
        if (buttonType_ != UIButtonType::custom && isHighlighted() && !ownHighlightColor)
            color = color->colorWithAlphaComponent(color->alpha() * kHighlightedFade);
        if (!UIColorEqual(label.textColor(), color)) label.setTextColor(color);
    }
    UIImageRef source = currentImage();
    if (imageView_ || source) {
        UIImageView& view = *imageView();
        view.setImage(displayedImage(source));
        // An image of the state's own is shown as it is; the normal one stands in adjusted.
        const bool ownImage = own(state()) && own(state())->image;
        CGFloat alpha = 1;
        if (!ownImage && !isEnabled() && adjustsImageWhenDisabled_)
            alpha = kDisabledImageAlpha;
        else if (!ownImage && buttonType_ != UIButtonType::custom && isHighlighted() &&
                 adjustsImageWhenHighlighted_)
            alpha = kHighlightedFade;
        view.setAlpha(alpha);
        // Sized at once, so that constraints on the image view's size agree with its frame
        // before the first layout pass.
        if (view.translatesAutoresizingMaskIntoConstraints()) {
            CGRect f = view.frame();
            view.setFrame({f.origin, imageSize()});
        }
    }
    setNeedsLayout();
}

// Insets and options.

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    contentEdgeInsets_ = insets;
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setAdjustsImageWhenHighlighted(bool adjusts) {
    adjustsImageWhenHighlighted_ = adjusts;
    updateContent();
}

void UIButton::setAdjustsImageWhenDisabled(bool adjusts) {
    adjustsImageWhenDisabled_ = adjusts;
    updateContent();
}

// State.

void UIButton::setEnabled(bool enabled) {
    super::setEnabled(enabled);
    updateContent();
}

void UIButton::setSelected(bool selected) {
    super::setSelected(selected);
    updateContent();
}

void UIButton::setHighlighted(bool highlighted) {
    if (highlighted == isHighlighted()) return;
    super::setHighlighted(highlighted);
    updateContent();
}

void UIButton::setSemanticContentAttribute(UISemanticContentAttribute attribute) {
    super::setSemanticContentAttribute(attribute);
    setNeedsLayout();
}

void UIButton::setContentHorizontalAlignment(UIControlContentHorizontalAlignment alignment) {
    super::setContentHorizontalAlignment(alignment);
    setNeedsLayout();
}

void UIButton::setContentVerticalAlignment(UIControlContentVerticalAlignment alignment) {
    super::setContentVerticalAlignment(alignment);
    setNeedsLayout();
}

void UIButton::tintColorDidChange() {
    super::tintColorDidChange();
    updateContent();
}

// Geometry.

bool UIButton::isRightToLeft() const {
    return semanticContentAttribute() == UISemanticContentAttribute::forceRightToLeft;
}

UIControlContentHorizontalAlignment UIButton::resolvedHorizontalAlignment() const {
    using A = UIControlContentHorizontalAlignment;
    switch (contentHorizontalAlignment()) {
    case A::leading:
        return isRightToLeft() ? A::right : A::left;
    case A::trailing:
        return isRightToLeft() ? A::left : A::right;
    case A::left:
    case A::right:
    case A::fill:
        return contentHorizontalAlignment();
    default:
        return A::center;
    }
}

CGSize UIButton::imageSize() const {
    if (!imageView_ || !imageView_->image()) return CGSizeZero;
    CGSize size = imageView_->image()->size();
    // A constraint on the image view's own size, to a constant, is held by the image view.
    for (const auto& c : imageView_->constraints()) {
        if (c->firstItem() != imageView_.get() || c->secondItem() ||
            c->relation() != NSLayoutRelation::equal || c->priority() < UILayoutPriorityRequired)
            continue;
        if (c->firstAttribute() == NSLayoutAttribute::width) size.width = c->constant();
        if (c->firstAttribute() == NSLayoutAttribute::height) size.height = c->constant();
    }
    return {std::max<CGFloat>(0, size.width), std::max<CGFloat>(0, size.height)};
}

CGSize UIButton::titleSize(CGSize room) const {
    if (!titleLabel_) return CGSizeZero;
    const auto& text = titleLabel_->attributedText();
    if (!text || text->length() == 0) return CGSizeZero;
    // Wrapping titles wrap at the room's width; a width of 0 leaves them on their own lines.
    CGFloat width = std::isfinite(room.width) && room.width > 0 ? room.width : 0;
    return titleLabel_->sizeThatFits({width, std::numeric_limits<CGFloat>::max()});
}

CGSize UIButton::contentSize(CGFloat wrapWidth) const {
    const UIEdgeInsets& in = contentEdgeInsets_;
    CGSize image = imageSize();
    CGFloat room =
        wrapWidth > 0 ? std::max<CGFloat>(1, wrapWidth - in.left - in.right - image.width) : 0;
    CGSize title = titleSize({room, 0});
    return {image.width + title.width + in.left + in.right,
            std::max(image.height, title.height) + in.top + in.bottom};
}

CGSize UIButton::intrinsicContentSize() const {
    return contentSize(0);
}

CGSize UIButton::sizeThatFits(CGSize size) const {
    return contentSize(size.width);
}

CGRect UIButton::contentRectForBounds(CGRect bounds) const {
    return UIEdgeInsetsInsetRect(bounds, contentEdgeInsets_);
}

void UIButton::placeInContent(CGRect content, CGRect& imageRect, CGRect& titleRect) const {
    using H = UIControlContentHorizontalAlignment;
    using V = UIControlContentVerticalAlignment;
    CGRect titleArea = UIEdgeInsetsInsetRect(content, titleEdgeInsets_);
    CGRect imageArea = UIEdgeInsetsInsetRect(content, imageEdgeInsets_);
    CGSize image = imageSize();
    CGSize room{std::max<CGFloat>(0, titleArea.size.width - image.width),
                std::max<CGFloat>(0, titleArea.size.height)};
    CGSize title = titleSize(room);
    title.width = std::min(title.width, room.width);
    title.height = std::min(title.height, room.height);
    H horizontal = resolvedHorizontalAlignment();
    if (horizontal == H::fill) title.width = room.width;
    // Image and title form one row; each is placed in its own area at its offset in the row.
    CGFloat row = image.width + title.width;
    bool imageFirst = !isRightToLeft();
    auto x = [&](CGRect area, CGFloat before) {
        switch (horizontal) {
        case H::right:
            return CGRectGetMaxX(area) - row + before;
        case H::left:
        case H::fill:
            return CGRectGetMinX(area) + before;
        default:
            return CGRectGetMinX(area) + (area.size.width - row) / 2 + before;
        }
    };
    auto y = [&](CGRect area, CGFloat& height) {
        switch (contentVerticalAlignment()) {
        case V::top:
            return CGRectGetMinY(area);
        case V::bottom:
            return CGRectGetMaxY(area) - height;
        case V::fill:
            height = std::max<CGFloat>(0, area.size.height);
            return CGRectGetMinY(area);
        default:
            return CGRectGetMinY(area) + (area.size.height - height) / 2;
        }
    };
    imageRect.size = image;
    imageRect.origin.x = x(imageArea, imageFirst ? 0 : title.width);
    imageRect.origin.y = y(imageArea, imageRect.size.height);
    titleRect.size = title;
    titleRect.origin.x = x(titleArea, imageFirst ? image.width : 0);
    titleRect.origin.y = y(titleArea, titleRect.size.height);
}

CGRect UIButton::titleRectForContentRect(CGRect contentRect) const {
    CGRect image, title;
    placeInContent(contentRect, image, title);
    return title;
}

CGRect UIButton::imageRectForContentRect(CGRect contentRect) const {
    CGRect image, title;
    placeInContent(contentRect, image, title);
    return image;
}

void UIButton::layoutSubviews() {
    super::layoutSubviews();
    // A font or text change inside the title label reaches the button only as a layout
    // request; tell layout when it changed the content's size.
    CGSize content = contentSize(0);
    if (content != laidOutContentSize_) {
        laidOutContentSize_ = content;
        invalidateIntrinsicContentSize();
    }
    CGRect contentRect = contentRectForBounds(bounds());
    if (imageView_ && imageView_->translatesAutoresizingMaskIntoConstraints())
        imageView_->setFrame(snapped(imageRectForContentRect(contentRect)));
    if (titleLabel_ && titleLabel_->translatesAutoresizingMaskIntoConstraints())
        titleLabel_->setFrame(snapped(titleRectForContentRect(contentRect)));
}
