#include "PelmoraDesignSystem/navigation/TabCell.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"

NS_DEFINE_CLASS(TabCell, nullptr)

namespace {

constexpr CGFloat kIconSize = 24;
constexpr CGFloat kInset = 16;
constexpr CGFloat kSpacing = 4;
constexpr CGFloat kLineHeight = 2;
constexpr CGFloat kTitleSize = 14;

} // namespace

UIColorRef TabCell::selectedColor() {
    return PelmoraColors::secondaryColor();
}

UIColorRef TabCell::unselectedColor() {
    return PelmoraColors::text80();
}

// Creation.

void TabCell::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    // The view's coder initialiser starts with the frame initialiser; the coder path builds
    // once its own attributes are decoded.
    if (!decoding_) build();
}

void TabCell::initWithCoder(NSCoder& coder) {
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
    build();
}

const std::shared_ptr<UIImageView>& TabCell::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = UIView::makeWithFrame<UIImageView>();
        iconImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Just below required: a hidden icon is folded away by the stack, which holds its
        // height at 0, and a required 24 would fight that.
        auto height = iconImageView_->heightAnchor().constraintEqualToConstant(kIconSize);
        height->setPriority(UILayoutPriorityRequired - 1);
        NSLayoutConstraint::activateConstraints({
            iconImageView_->widthAnchor().constraintEqualToConstant(kIconSize),
            height,
        });
    }
    return iconImageView_;
}

const std::shared_ptr<UILabel>& TabCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setText("Home");
        titleLabel_->setFont(PelmoraFonts::medium(kTitleSize));
        titleLabel_->setTextAlignment(NSTextAlignment::center);
        titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return titleLabel_;
}

const std::shared_ptr<UIStackView>& TabCell::contentStackView() {
    if (!contentStackView_) {
        contentStackView_ = UIStackView::makeWithArrangedSubviews({iconImageView(), titleLabel()});
        contentStackView_->setAxis(UILayoutConstraintAxis::vertical);
        contentStackView_->setSpacing(kSpacing);
        contentStackView_->setAlignment(UIStackViewAlignment::center);
        contentStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return contentStackView_;
}

const UIViewRef& TabCell::lineView() {
    if (!lineView_) {
        lineView_ = UIView::makeWithFrame();
        lineView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return lineView_;
}

// Set-up.

void TabCell::build() {
    UIStackView& content = *contentStackView();
    addSubview(contentStackView());
    NSLayoutConstraint::activateConstraints({
        content.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kInset),
        content.topAnchor().constraintEqualToAnchor(topAnchor(), kInset),
        content.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
    });
    UIView& line = *lineView();
    addSubview(lineView());
    NSLayoutConstraint::activateConstraints({
        line.heightAnchor().constraintEqualToConstant(kLineHeight),
        line.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        line.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        line.bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
    });
}

// Filling.

void TabCell::updateData(const TabItem& item) {
    UIColorRef color = item.isSelected() ? selectedColor() : unselectedColor();
    UILabel& title = *titleLabel();
    UIImageView& icon = *iconImageView();
    title.setTextColor(color);
    icon.setTintColor(color);
    // An unselected tab's underline takes the cell's own background, so it does not show.
    lineView()->setBackgroundColor(item.isSelected() ? selectedColor() : backgroundColor());
    title.setText(item.title());
    if (!item.icon()) {
        icon.setHidden(true);
        return;
    }
    icon.setHidden(false);
    icon.setImage(item.icon()->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate));
}
