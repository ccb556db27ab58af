#include "PelmoraDesignSystem/controls/SelectionControl.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"

#include <algorithm>
#include <limits>

NS_DEFINE_CLASS(SelectionControl, nullptr)
NS_DEFINE_CLASS(PelmoraCheckbox, nullptr)
NS_DEFINE_CLASS(PelmoraRadioButton, nullptr)

namespace {

constexpr CGFloat kIconSide = 24;
constexpr CGFloat kTitleLineSpacing = 4;

NSParagraphStyleRef titleSpacing() {
    auto style = NSMutableParagraphStyle::create();
    style->setLineSpacing(kTitleLineSpacing);
    return style;
}

// Whether the attributed title carries nothing but the set-up's line spacing.
bool isOnlySpacing(const NSAttributedString& title) {
    for (const auto& run : title.runs()) {
        if (run.attributes.size() != 1) return false;
        auto style = run.attributes.begin()->second.as<NSParagraphStyleRef>();
        if (run.attributes.begin()->first != NSParagraphStyleAttributeName || !style || !*style ||
            !(*style)->isEqual(*titleSpacing()))
            return false;
    }
    return true;
}

} // namespace

// Creation and set-up.

void SelectionControl::init() {
    // The plain initialiser of a button is the custom type's frame initialiser.
    initWithFrame(CGRectZero);
    setupView();
}

void SelectionControl::awakeFromNib() {
    super::awakeFromNib();
    setupView();
}

void SelectionControl::prepareForInterfaceBuilder() {
    setupView();
}

void SelectionControl::setupView() {
    UILabel& label = *titleLabel();
    if (!label.attributedText()) {
        setAttributedTitle(
            NSAttributedString::create(label.text().value_or(""),
                                       {{NSParagraphStyleAttributeName, titleSpacing()}}),
            UIControlStateNormal);
    }

    updateIcon();
    label.setFont(PelmoraFonts::regular(16));
    setTitleColor(PelmoraColors::text80(), UIControlStateNormal);
    setContentHorizontalAlignment(UIControlContentHorizontalAlignment::left);
    label.setNumberOfLines(0);
    label.setLineBreakMode(NSLineBreakMode::byWordWrapping);
    UIImageView& icon = *imageView();
    NSLayoutConstraint::activateConstraints({
        icon.widthAnchor().constraintEqualToConstant(kIconSide),
        icon.heightAnchor().constraintEqualToConstant(kIconSide),
    });

    // The image moves 4 left and the title 4 right: 8 between them, 4 more on the outer sides.
    setImageEdgeInsets({0, -4, 0, 4});
    setTitleEdgeInsets({0, 4, 0, -4});
    setContentEdgeInsets({0, 4, 0, 4});
}

UIImageRef SelectionControl::bundleImage(const char* name) {
    return UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
}

UIImageRef SelectionControl::selectedIcon() const {
    return NSObject::make<UIImage>();
}

UIImageRef SelectionControl::unselectedIcon() const {
    return NSObject::make<UIImage>();
}

// State.

void SelectionControl::updateIcon() {
    setImage(isSelected() ? selectedIcon() : unselectedIcon(), UIControlStateNormal);
}

void SelectionControl::setSelected(bool selected) {
    super::setSelected(selected);
    updateIcon();
}

void SelectionControl::setTitle(std::optional<std::string> title, unsigned long state) {
    super::setTitle(title, state);
    if (state != UIControlStateNormal) return;
    // An attributed title wins over a plain one, so the set-up's spacing-only title would
    // hide every title the host sets; carry the spacing over to the new text instead.
    NSAttributedStringRef attributed = attributedTitleForState(UIControlStateNormal);
    if (attributed && isOnlySpacing(*attributed)) {
        setAttributedTitle(
            NSAttributedString::create(title.value_or(""),
                                       {{NSParagraphStyleAttributeName, titleSpacing()}}),
            UIControlStateNormal);
    }
}

void SelectionControl::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    // A disabled control takes no part in touches; its touches only pass through it.
    if (isEnabled()) setSelected(!isSelected());
    super::touchesEnded(touches, event);
}

// Size.

CGFloat SelectionControl::titleHeight() const {
    const UILabel* label = existingTitleLabel();
    CGFloat width = frame().size.width;
    CGFloat height =
        label ? label->sizeThatFits({width - 32, std::numeric_limits<CGFloat>::max()}).height : 0;
    return std::max(height, kIconSide);
}

CGSize SelectionControl::intrinsicContentSize() const {
    return {super::intrinsicContentSize().width, titleHeight()};
}

void SelectionControl::layoutSubviews() {
    // Where the intrinsic height sizes the control, a one-line title sits centred on the icon
    // and a wrapped one starts at its top; set before the toolkit places them at this width.
    if (!translatesAutoresizingMaskIntoConstraints()) {
        auto alignment = titleHeight() > kIconSide ? UIControlContentVerticalAlignment::top
                                                   : UIControlContentVerticalAlignment::center;
        if (contentVerticalAlignment() != alignment) setContentVerticalAlignment(alignment);
    }
    super::layoutSubviews();
    // Only a new width can change the wrapped height; asking again for the same width would
    // only make layout run another round.
    CGFloat width = bounds().size.width;
    if (width != invalidatedForWidth_) {
        invalidatedForWidth_ = width;
        invalidateIntrinsicContentSize();
    }
}

// The two controls.

UIImageRef PelmoraCheckbox::selectedIcon() const {
    return bundleImage("ic_checkbox_selected");
}

UIImageRef PelmoraCheckbox::unselectedIcon() const {
    return bundleImage("ic_checkbox_unselected");
}

UIImageRef PelmoraRadioButton::selectedIcon() const {
    return bundleImage("ic_radio_selected");
}

UIImageRef PelmoraRadioButton::unselectedIcon() const {
    return bundleImage("ic_radio_unselected");
}
