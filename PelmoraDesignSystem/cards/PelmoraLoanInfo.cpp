#include "PelmoraDesignSystem/cards/PelmoraLoanInfo.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"

NS_DEFINE_CLASS(PelmoraLoanInfo, [](NSClass& c) {
    c.property("loanId", &PelmoraLoanInfo::setLoanId, &PelmoraLoanInfo::loanId)
        .property("amount", &PelmoraLoanInfo::setAmount, &PelmoraLoanInfo::amount)
        .property("period", &PelmoraLoanInfo::setPeriod, &PelmoraLoanInfo::period);
})

namespace {

constexpr CGFloat kInset = 16;
constexpr CGFloat kSpacing = 16;
constexpr CGFloat kSeparatorHeight = 1;

UIViewRef separator() {
    auto line = UIView::makeWithFrame();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(PelmoraColors::neutrals10());
    line->heightAnchor().constraintEqualToConstant(kSeparatorHeight)->setActive(true);
    return line;
}

} // namespace

// Creation.

void PelmoraLoanInfo::setDefaults() {
    loanId_.clear();
    amount_.clear();
    period_.clear();
}

void PelmoraLoanInfo::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraLoanInfo::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraLoanInfo::awakeFromNib() {
    super::awakeFromNib();
    setupView();
}

void PelmoraLoanInfo::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    setupView();
}

// Values: shown at once.

void PelmoraLoanInfo::setLoanId(std::string loanId) {
    loanId_ = std::move(loanId);
    loanIdRow()->contentLabel()->setText(loanId_);
}

void PelmoraLoanInfo::setAmount(std::string amount) {
    amount_ = std::move(amount);
    amountRow()->contentLabel()->setText(amount_);
}

void PelmoraLoanInfo::setPeriod(std::string period) {
    period_ = std::move(period);
    periodRow()->contentLabel()->setText(period_);
}

// The subviews.

const std::shared_ptr<UIStackView>& PelmoraLoanInfo::containerStackView() {
    if (!containerStackView_) {
        containerStackView_ = UIView::makeWithFrame<UIStackView>();
        containerStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        containerStackView_->setAxis(UILayoutConstraintAxis::vertical);
        containerStackView_->setSpacing(kSpacing);
        containerStackView_->setDistribution(UIStackViewDistribution::fill);
    }
    return containerStackView_;
}

const std::shared_ptr<LoanInfoRow>& PelmoraLoanInfo::loanIdRow() {
    if (!loanIdRow_) {
        loanIdRow_ = LoanInfoRow::make("No. Pinjaman", loanId_);
        loanIdRow_->setTranslatesAutoresizingMaskIntoConstraints(false);
        // The loan number leads the block: larger and in the brand's green.
        loanIdRow_->titleLabel()->setFont(font(PelmoraTypography::bold16));
        loanIdRow_->contentLabel()->setFont(font(PelmoraTypography::heading20));
        loanIdRow_->contentLabel()->setTextColor(PelmoraColors::primaryColor());
    }
    return loanIdRow_;
}

const std::shared_ptr<LoanInfoRow>& PelmoraLoanInfo::amountRow() {
    if (!amountRow_) {
        amountRow_ = LoanInfoRow::make("Jumlah Pinjaman", amount_);
        amountRow_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return amountRow_;
}

const std::shared_ptr<LoanInfoRow>& PelmoraLoanInfo::periodRow() {
    if (!periodRow_) {
        periodRow_ = LoanInfoRow::make("Lama Pinjaman", period_);
        periodRow_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return periodRow_;
}

// Set-up.

void PelmoraLoanInfo::setupView() {
    // A second wake would append a second set of rows' lines and constraints.
    if (isBuilt_) return;
    isBuilt_ = true;

    setBackgroundColor(UIColor::whiteColor());
    UIStackView& stack = *containerStackView();
    addSubview(containerStackView());
    NSLayoutConstraint::activateConstraints({
        stack.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), kInset),
        stack.topAnchor().constraintEqualToAnchor(topAnchor(), kInset),
        stack.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kInset),
        stack.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -kInset),
    });
    setupLoanContent();
}

void PelmoraLoanInfo::setupLoanContent() {
    UIStackView& stack = *containerStackView();
    stack.addArrangedSubview(loanIdRow());
    stack.addArrangedSubview(separator());
    stack.addArrangedSubview(amountRow());
    stack.addArrangedSubview(separator());
    stack.addArrangedSubview(periodRow());
}

// Size.

void PelmoraLoanInfo::layoutSubviews() {
    super::layoutSubviews();
    invalidateIntrinsicContentSize();
}

CGSize PelmoraLoanInfo::intrinsicContentSize() const {
    // Inside a layout pass this asks for nothing more and reads the stack as it is.
    if (containerStackView_) containerStackView_->layoutIfNeeded();
    return {frame().size.width, containerStackView_ ? containerStackView_->frame().size.height : 0};
}
