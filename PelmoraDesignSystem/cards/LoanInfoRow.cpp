#include "PelmoraDesignSystem/cards/LoanInfoRow.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"

NS_DEFINE_CLASS(LoanInfoRow, [](NSClass&) {})

std::shared_ptr<LoanInfoRow> LoanInfoRow::make(const std::string& title,
                                               const std::string& content) {
    auto row = UIView::makeWithFrame<LoanInfoRow>();
    row->titleLabel()->setText(title);
    row->contentLabel()->setText(content);
    row->setupView();
    return row;
}

void LoanInfoRow::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    setupView();
}

// The subviews.

const std::shared_ptr<UIStackView>& LoanInfoRow::containerView() {
    if (!containerView_) {
        containerView_ = UIView::makeWithFrame<UIStackView>();
        containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerView_->setAxis(UILayoutConstraintAxis::horizontal);
        containerView_->setDistribution(UIStackViewDistribution::equalSpacing);
    }
    return containerView_;
}

const std::shared_ptr<UILabel>& LoanInfoRow::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = UIView::makeWithFrame<UILabel>();
        titleLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        titleLabel_->setFont(font(PelmoraTypography::regular16));
        // A grey of its own, between text80 and text100.
        titleLabel_->setTextColor(UIColor::colorWithRed(100 / 255.0, 104 / 255.0, 110 / 255.0, 1));
    }
    return titleLabel_;
}

const std::shared_ptr<UILabel>& LoanInfoRow::contentLabel() {
    if (!contentLabel_) {
        contentLabel_ = UIView::makeWithFrame<UILabel>();
        contentLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentLabel_->setFont(font(PelmoraTypography::bold16));
        contentLabel_->setTextColor(PelmoraColors::text100());
    }
    return contentLabel_;
}

// Set-up and size.

void LoanInfoRow::setupView() {
    UIStackView& stack = *containerView();
    addSubview(containerView());
    NSLayoutConstraint::activateConstraints({
        stack.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        stack.topAnchor().constraintEqualToAnchor(topAnchor()),
        stack.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        stack.bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
    });
    stack.addArrangedSubview(titleLabel());
    stack.addArrangedSubview(contentLabel());
}

void LoanInfoRow::layoutSubviews() {
    super::layoutSubviews();
    invalidateIntrinsicContentSize();
}

CGSize LoanInfoRow::intrinsicContentSize() const {
    // Inside a layout pass this asks for nothing more and reads the stack as it is.
    if (containerView_) containerView_->layoutIfNeeded();
    return {frame().size.width, containerView_ ? containerView_->frame().size.height : 0};
}
