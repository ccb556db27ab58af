#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"

#include "PelmoraDesignSystem/foundations/LayerShadow.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"

#include <algorithm>

NS_DEFINE_CLASS(PelmoraDecorativeCard, [](NSClass& c) {
    c.property("title", &PelmoraDecorativeCard::setTitle, &PelmoraDecorativeCard::title)
        .property("subtitle", &PelmoraDecorativeCard::setSubtitle, &PelmoraDecorativeCard::subtitle)
        .property("icon", &PelmoraDecorativeCard::setIcon, &PelmoraDecorativeCard::icon)
        .method("cardTapped:", &PelmoraDecorativeCard::cardTapped);
})

namespace {

constexpr CGFloat kInset = 16;
constexpr CGFloat kIconSide = 64;
constexpr CGFloat kCornerRadius = 8;
constexpr CGFloat kSubtitleGap = 1;

// What a wrapping label needs at the width layout gave it: its plain intrinsic size only
// knows one unbroken line.
CGFloat heightAtLaidOutWidth(const UILabel& label) {
    return label.intrinsicContentSizeForWidth(label.frame().size.width).height;
}

} // namespace

// Creation.

void PelmoraDecorativeCard::setDefaults() {
    title_.clear();
    subtitle_.clear();
    icon_ = NSObject::make<UIImage>();
    delegate_.reset();
}

void PelmoraDecorativeCard::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraDecorativeCard::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraDecorativeCard::awakeFromNib() {
    super::awakeFromNib();
    build();
}

void PelmoraDecorativeCard::prepareForInterfaceBuilder() {
    build();
}

void PelmoraDecorativeCard::build() {
    // A second wake would add a second recognizer (two reports per tap) and a second set of
    // constraints.
    if (isBuilt_) return;
    isBuilt_ = true;
    setupAppearance();
    setupLayout();
    addGestureRecognizer(
        UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "cardTapped:"));
}

// Texts and icon: shown at once.

void PelmoraDecorativeCard::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel()->setText(title_);
}

void PelmoraDecorativeCard::setSubtitle(std::string subtitle) {
    subtitle_ = std::move(subtitle);
    subtitleLabel()->setText(subtitle_);
}

void PelmoraDecorativeCard::setIcon(UIImageRef icon) {
    icon_ = std::move(icon);
    iconImageView()->setImage(icon_);
}

// The subviews.

const std::shared_ptr<UIImageView>& PelmoraDecorativeCard::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = UIView::makeWithFrame<UIImageView>();
        iconImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            iconImageView_->widthAnchor().constraintEqualToConstant(kIconSide),
            iconImageView_->heightAnchor().constraintEqualToConstant(kIconSide),
        });
    }
    return iconImageView_;
}

const std::shared_ptr<PelmoraLabel>& PelmoraDecorativeCard::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = PelmoraLabel::make(PelmoraTypography::medium16);
        titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        titleLabel_->setTextColor(PelmoraColors::neutrals100());
    }
    return titleLabel_;
}

const std::shared_ptr<PelmoraLabel>& PelmoraDecorativeCard::subtitleLabel() {
    if (!subtitleLabel_) {
        subtitleLabel_ = PelmoraLabel::make(PelmoraTypography::regular14);
        subtitleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        subtitleLabel_->setTextColor(PelmoraColors::text80());
    }
    return subtitleLabel_;
}

// Set-up.

void PelmoraDecorativeCard::setupAppearance() {
    setBackgroundColor(PelmoraColors::neutrals00());
    layer().setCornerRadius(kCornerRadius);
    applyStandardShadow(layer());
}

void PelmoraDecorativeCard::setupLayout() {
    UIImageView& icon = *iconImageView();
    UILabel& title = *titleLabel();
    UILabel& subtitle = *subtitleLabel();
    addSubview(iconImageView());
    addSubview(titleLabel());
    addSubview(subtitleLabel());
    // Nothing is pinned to the bottom: the height is the intrinsic one.
    NSLayoutConstraint::activateConstraints({
        icon.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kInset),
        icon.topAnchor().constraintEqualToAnchor(topAnchor(), kInset),
        title.leadingAnchor().constraintEqualToAnchor(icon.trailingAnchor(), kInset),
        title.topAnchor().constraintEqualToAnchor(topAnchor(), kInset),
        title.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
        subtitle.topAnchor().constraintEqualToAnchor(title.bottomAnchor(), kSubtitleGap),
        subtitle.leadingAnchor().constraintEqualToAnchor(icon.trailingAnchor(), kInset),
        subtitle.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
    });
}

// Size.

void PelmoraDecorativeCard::layoutSubviews() {
    super::layoutSubviews();
    invalidateIntrinsicContentSize();
}

CGSize PelmoraDecorativeCard::intrinsicContentSize() const {
    // Inside a layout pass this asks for nothing more (the pass is running) and reads the
    // labels' widths from it; asked from outside, it lays the tree out first.
    const_cast<PelmoraDecorativeCard*>(this)->layoutIfNeeded();
    CGFloat texts = 0;
    if (titleLabel_) texts += heightAtLaidOutWidth(*titleLabel_);
    if (subtitleLabel_) texts += heightAtLaidOutWidth(*subtitleLabel_);
    // The 1-point gap between the texts is not counted.
    return {frame().size.width, std::max(texts, kIconSide) + 2 * kInset};
}

// Taps.

void PelmoraDecorativeCard::cardTapped(std::shared_ptr<UIGestureRecognizer> /*sender*/) {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // The delegate may take the card off the screen and drop the host's last reference to it.
    auto keep = self<PelmoraDecorativeCard>();
    delegate->decorativeCardTapped(*this);
}
