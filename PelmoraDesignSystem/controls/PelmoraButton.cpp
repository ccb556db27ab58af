#include "PelmoraDesignSystem/controls/PelmoraButton.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"

NS_DEFINE_CLASS(PelmoraButton, [](NSClass& c) {
    // Interface files carry the raw values.
    c.property("style", static_cast<void (PelmoraButton::*)(long)>(&PelmoraButton::setStyle),
               &PelmoraButton::style)
        .property("size", static_cast<void (PelmoraButton::*)(long)>(&PelmoraButton::setSize),
                  &PelmoraButton::size)
        .property("isIconSeparated", &PelmoraButton::setIsIconSeparated,
                  &PelmoraButton::isIconSeparated)
        .property("iconSide", &PelmoraButton::setIconSide, &PelmoraButton::iconSide)
        .property("isEnabled", &PelmoraButton::setEnabled,
                  static_cast<bool (PelmoraButton::*)() const>(&UIControl::isEnabled));
})

// The two enumerations.

std::optional<PelmoraButton::ButtonStyle> PelmoraButton::ButtonStyleFromRawValue(long rawValue) {
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<ButtonStyle>(rawValue);
}

std::optional<PelmoraButton::ButtonSize> PelmoraButton::ButtonSizeFromRawValue(long rawValue) {
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<ButtonSize>(rawValue);
}

PelmoraButton::ButtonStyle PelmoraButton::ButtonStyleFromValue(long value) {
    return ButtonStyleFromRawValue(value).value_or(ButtonStyle::filled);
}

PelmoraButton::ButtonSize PelmoraButton::ButtonSizeFromValue(long value) {
    return ButtonSizeFromRawValue(value).value_or(ButtonSize::medium);
}

long rawValue(PelmoraButton::ButtonStyle style) {
    return static_cast<long>(style);
}

long rawValue(PelmoraButton::ButtonSize size) {
    return static_cast<long>(size);
}

// Creation.

std::shared_ptr<PelmoraButton> PelmoraButton::create(UIButtonType type) {
    return UIButton::buttonWithType<PelmoraButton>(type);
}

void PelmoraButton::setDefaults() {
    style_ = 0;
    size_ = 1;
    isIconSeparated_ = false;
    iconSide_ = "left";
}

void PelmoraButton::initWithFrame(CGRect frame) {
    // The view's coder initialiser starts with the frame initialiser; a decoded button is set
    // up only when it wakes.
    if (decoding_) return super::initWithFrame(frame);
    setDefaults();
    super::initWithFrame(frame);
    setupView();
}

void PelmoraButton::initWithCoder(NSCoder& coder) {
    setDefaults();
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
}

void PelmoraButton::awakeFromNib() {
    super::awakeFromNib();
    setupView();
}

void PelmoraButton::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    setupView();
}

void PelmoraButton::setupView() {
    setAdjustsImageWhenHighlighted(false);
    UIEdgeInsets title = titleEdgeInsets();
    title.left = 16;
    setTitleEdgeInsets(title);
    title = titleEdgeInsets();
    title.right = 16;
    setTitleEdgeInsets(title);

    bool left = iconSide_ == "left";
    if (!isIconSeparated_) {
        // Beside the title: the order comes from the layout direction, the gap from the inset.
        UIEdgeInsets image = imageEdgeInsets();
        (left ? image.right : image.left) = 8;
        setImageEdgeInsets(image);
        setSemanticContentAttribute(left ? UISemanticContentAttribute::forceLeftToRight
                                         : UISemanticContentAttribute::forceRightToLeft);
        return;
    }
    // Pinned to an edge: the image view leaves the button's own layout for constraints.
    UIImageView& icon = *imageView();
    icon.setTranslatesAutoresizingMaskIntoConstraints(false);
    NSLayoutConstraint::activateConstraints({
        icon.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
        left ? icon.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 16)
             : icon.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -16),
    });
    icon.setContentMode(left ? UIViewContentMode::left : UIViewContentMode::right);
    // With a 24-point icon the −8 inset centres the title in the button.
    title = titleEdgeInsets();
    title.left = -8;
    setTitleEdgeInsets(title);
}

// Style and size.

// The raw setters forward every value: the enumerations have `long` as their fixed type, so a
// raw value out of range is still a value of theirs, kept as given and painted as the default.

void PelmoraButton::setStyle(long style) {
    setStyle(static_cast<ButtonStyle>(style));
}

void PelmoraButton::setStyle(ButtonStyle style) {
    style_ = rawValue(style);
    paintStyle(ButtonStyleFromValue(style_));
    invalidateIntrinsicContentSize();
}

void PelmoraButton::setSize(long size) {
    setSize(static_cast<ButtonSize>(size));
}

void PelmoraButton::setSize(ButtonSize size) {
    size_ = rawValue(size);
    applySizeFont(ButtonSizeFromValue(size_));
    invalidateIntrinsicContentSize();
}

void PelmoraButton::applyDisabledColors() {
    setTitleColor(PelmoraColors::text10(), UIControlStateNormal);
    setBackgroundColor(PelmoraColors::neutrals40());
    layer().setBorderColor(PelmoraColors::neutrals40()->CGColor());
}

void PelmoraButton::paintStyle(ButtonStyle style) {
    if (!isEnabled()) {
        applyDisabledColors();
        setTintColor(PelmoraColors::neutrals00());
    } else {
        layer().setCornerRadius(4);
        layer().setBorderWidth(1);
        switch (style) {
        case ButtonStyle::filled:
            setBackgroundColor(PelmoraColors::primaryColor());
            setTitleColor(PelmoraColors::text00(), UIControlStateNormal);
            layer().setBorderColor(PelmoraColors::primaryColor()->CGColor());
            setTintColor(PelmoraColors::neutrals00());
            break;
        case ButtonStyle::unfilled:
            setBackgroundColor(UIColor::clearColor());
            setTitleColor(PelmoraColors::primaryColor(), UIControlStateNormal);
            layer().setBorderColor(PelmoraColors::primaryColor()->CGColor());
            setTintColor(PelmoraColors::primaryColor());
            break;
        case ButtonStyle::naked:
            setBackgroundColor(UIColor::clearColor());
            setTitleColor(PelmoraColors::primaryColor(), UIControlStateNormal);
            layer().setBorderColor(UIColor::clearColor()->CGColor());
            setTintColor(PelmoraColors::primaryColor());
            break;
        }
    }
    // An icon already shown is drawn in the tint from now on.
    if (UIImageRef shown = currentImage())
        setImage(shown->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate),
                 UIControlStateNormal);
}

void PelmoraButton::applySizeFont(ButtonSize size) {
    titleLabel()->setFont(size == ButtonSize::small ? PelmoraFonts::medium(14)
                                                    : PelmoraFonts::medium(16));
}

void PelmoraButton::setEnabled(bool enabled) {
    super::setEnabled(enabled);
    if (!isEnabled()) {
        applyDisabledColors();
    } else {
        paintStyle(ButtonStyleFromValue(style_));
    }
}

CGSize PelmoraButton::intrinsicContentSize() const {
    CGFloat height = 48;
    switch (ButtonSizeFromRawValue(size_).value_or(ButtonSize::medium)) {
    case ButtonSize::small:
        height = 32;
        break;
    case ButtonSize::medium:
        height = 48;
        break;
    case ButtonSize::large:
        height = 56;
        break;
    }
    return {super::intrinsicContentSize().width + 32, height};
}

void PelmoraButton::setCustomColor(std::optional<CGColor> border, UIColorRef backgroundColor,
                                   UIColorRef titleColor, UIColorRef tintColor) {
    if (border) layer().setBorderColor(*border);
    if (backgroundColor) setBackgroundColor(std::move(backgroundColor));
    if (titleColor) setTitleColor(std::move(titleColor), UIControlStateNormal);
    if (tintColor) setTintColor(std::move(tintColor));
}
