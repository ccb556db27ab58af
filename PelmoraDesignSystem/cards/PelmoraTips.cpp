#include "PelmoraDesignSystem/cards/PelmoraTips.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"

NS_DEFINE_CLASS(PelmoraTips, [](NSClass& c) {
    c.property("text", &PelmoraTips::setText, &PelmoraTips::text)
        .property("link", &PelmoraTips::setLink, &PelmoraTips::link)
        .method("linkTapped:", &PelmoraTips::linkTapped);
})

namespace {

constexpr CGFloat kInset = 16;
constexpr CGFloat kSpacing = 4;
constexpr CGFloat kBorderWidth = 1;
constexpr CGFloat kCornerRadius = 4;

} // namespace

// Creation.

void PelmoraTips::setDefaults() {
    text_.clear();
    link_.clear();
    delegate_.reset();
}

void PelmoraTips::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraTips::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraTips::awakeFromNib() {
    super::awakeFromNib();
    setupView();
}

void PelmoraTips::prepareForInterfaceBuilder() {
    setupView();
}

// Texts: shown at once.

void PelmoraTips::setText(std::string text) {
    text_ = std::move(text);
    textLabel()->setText(text_);
}

void PelmoraTips::setLink(std::string link) {
    link_ = std::move(link);
    linkLabel()->setHidden(link_.empty());
    linkLabel()->setText(link_);
}

// The subviews.

const std::shared_ptr<PelmoraLabel>& PelmoraTips::textLabel() {
    if (!textLabel_) {
        textLabel_ = PelmoraLabel::make(PelmoraTypography::regular14);
        textLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        textLabel_->setTextColor(PelmoraColors::text100());
    }
    return textLabel_;
}

const std::shared_ptr<PelmoraLabel>& PelmoraTips::linkLabel() {
    if (!linkLabel_) {
        linkLabel_ = PelmoraLabel::make(PelmoraTypography::regular14);
        linkLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        linkLabel_->setTextColor(PelmoraColors::blue50());
        linkLabel_->setUserInteractionEnabled(true);
    }
    return linkLabel_;
}

const std::shared_ptr<UIStackView>& PelmoraTips::containerStackView() {
    if (!containerStackView_) {
        containerStackView_ = UIView::makeWithFrame<UIStackView>();
        containerStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerStackView_->setAxis(UILayoutConstraintAxis::vertical);
        containerStackView_->setSpacing(kSpacing);
        containerStackView_->setDistribution(UIStackViewDistribution::fill);
    }
    return containerStackView_;
}

// Set-up.

void PelmoraTips::setupView() {
    // A second wake would add a second recognizer (two reports per tap) and more constraints.
    if (isBuilt_) return;
    isBuilt_ = true;
    setupLayout();
    setupAppearance();
    linkLabel()->addGestureRecognizer(
        UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "linkTapped:"));
}

void PelmoraTips::setupLayout() {
    UIStackView& stack = *containerStackView();
    addSubview(containerStackView());
    NSLayoutConstraint::activateConstraints({
        stack.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kInset),
        stack.topAnchor().constraintEqualToAnchor(topAnchor(), kInset),
        stack.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
        stack.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -kInset),
    });
    stack.addArrangedSubview(textLabel());
    stack.addArrangedSubview(linkLabel());
}

void PelmoraTips::setupAppearance() {
    CALayer& box = layer();
    box.setBackgroundColor(PelmoraColors::yellow10()->CGColor());
    box.setBorderColor(PelmoraColors::yellow50()->CGColor());
    box.setBorderWidth(kBorderWidth);
    box.setCornerRadius(kCornerRadius);
}

// Size.

void PelmoraTips::layoutSubviews() {
    super::layoutSubviews();
    invalidateIntrinsicContentSize();
}

CGSize PelmoraTips::intrinsicContentSize() const {
    if (!containerStackView_) return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    return containerStackView_->systemLayoutSizeFittingSize(UILayoutFittingCompressedSize);
}

// Taps.

void PelmoraTips::linkTapped(std::shared_ptr<UIGestureRecognizer> /*sender*/) {
    if (auto delegate = delegate_.lock()) {
        // The delegate may take the note off the screen and drop the host's last reference.
        auto keep = self<PelmoraTips>();
        delegate->tipsLinkTapped(*this);
    }
}
