#include "PelmoraDesignSystem/progress/StepperListRow.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"

#include <string>

NS_DEFINE_CLASS(StepperListRow, nullptr)

namespace {

constexpr CGFloat kIndicatorSide = 24;
constexpr CGFloat kIndicatorBorder = 2;
constexpr CGFloat kLineWidth = 2;
constexpr CGFloat kTextGap = 16;
constexpr CGFloat kTextSpacing = 4;
constexpr CGFloat kTextTop = 1;
constexpr CGFloat kRowBottom = 24;

std::shared_ptr<UILabel> makeLabel(UIFontRef font, UIColorRef color, long lines) {
    auto label = UIView::makeWithFrame<UILabel>();
    label->setFont(std::move(font));
    label->setTextColor(std::move(color));
    label->setNumberOfLines(lines);
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    return label;
}

void constrainSquare(UIView& view, CGFloat side) {
    NSLayoutConstraint::activateConstraints({
        view.widthAnchor().constraintEqualToConstant(side),
        view.heightAnchor().constraintEqualToConstant(side),
    });
}

} // namespace

// Creation.

void StepperListRow::initWithFrame(CGRect frame) {
    super::initWithFrame(frame);
    setupView();
}

void StepperListRow::initWithCoder(NSCoder& coder) {
    super::initWithCoder(coder);
    setupView();
}

void StepperListRow::setupView() {
    UIStackView& column = *indicatorContainer();
    addSubview(indicatorContainer());
    NSLayoutConstraint::activateConstraints({
        column.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        column.topAnchor().constraintEqualToAnchor(topAnchor()),
        column.bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
        column.widthAnchor().constraintEqualToConstant(kIndicatorSide),
    });

    UIView& ring = *indicatorView();
    ring.addSubview(indicatorLabel());
    NSLayoutConstraint::activateConstraints({
        indicatorLabel()->centerXAnchor().constraintEqualToAnchor(ring.centerXAnchor()),
        indicatorLabel()->centerYAnchor().constraintEqualToAnchor(ring.centerYAnchor()),
    });

    // The indicator goes in front of the line once the status is known.
    column.addArrangedSubview(line());

    UIStackView& texts = *stepContainer();
    addSubview(stepContainer());
    NSLayoutConstraint::activateConstraints({
        texts.leadingAnchor().constraintEqualToAnchor(column.trailingAnchor(), kTextGap),
        texts.topAnchor().constraintEqualToAnchor(topAnchor(), kTextTop),
        texts.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -kTextGap),
        texts.bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -kRowBottom),
    });
}

// The parts.

const std::shared_ptr<UILabel>& StepperListRow::titleLabel() {
    if (!titleLabel_)
        titleLabel_ = makeLabel(PelmoraFonts::bold(16), PelmoraColors::neutrals100(), 1);
    return titleLabel_;
}

const std::shared_ptr<UILabel>& StepperListRow::descriptionLabel() {
    if (!descriptionLabel_)
        descriptionLabel_ = makeLabel(PelmoraFonts::regular(14), PelmoraColors::text80(), 0);
    return descriptionLabel_;
}

const std::shared_ptr<UILabel>& StepperListRow::durationLabel() {
    if (!durationLabel_)
        durationLabel_ = makeLabel(PelmoraFonts::regular(12), PelmoraColors::neutrals100(), 1);
    return durationLabel_;
}

const std::shared_ptr<UIStackView>& StepperListRow::stepContainer() {
    if (!stepContainer_) {
        stepContainer_ = UIStackView::makeWithArrangedSubviews(
            {titleLabel(), descriptionLabel(), durationLabel()});
        stepContainer_->setAxis(UILayoutConstraintAxis::vertical);
        stepContainer_->setSpacing(kTextSpacing);
        stepContainer_->setDistribution(UIStackViewDistribution::fill);
        stepContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return stepContainer_;
}

const std::shared_ptr<UIStackView>& StepperListRow::indicatorContainer() {
    if (!indicatorContainer_) {
        indicatorContainer_ = UIView::makeWithFrame<UIStackView>();
        indicatorContainer_->setAxis(UILayoutConstraintAxis::vertical);
        indicatorContainer_->setSpacing(0);
        indicatorContainer_->setAlignment(UIStackViewAlignment::center);
        indicatorContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return indicatorContainer_;
}

const UIViewRef& StepperListRow::line() {
    if (!line_) {
        line_ = UIView::makeWithFrame();
        line_->setBackgroundColor(PelmoraColors::secondaryColor());
        line_->setTranslatesAutoresizingMaskIntoConstraints(false);
        line_->widthAnchor().constraintEqualToConstant(kLineWidth)->setActive(true);
    }
    return line_;
}

const std::shared_ptr<UIImageView>& StepperListRow::indicatorImageView() {
    if (!indicatorImageView_) {
        indicatorImageView_ = UIView::makeWithFrame<UIImageView>();
        indicatorImageView_->setImage(
            UIImage::imageNamed("ic_success", UIPelmoraBaseView::bundle()));
        indicatorImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        constrainSquare(*indicatorImageView_, kIndicatorSide);
    }
    return indicatorImageView_;
}

const UIViewRef& StepperListRow::indicatorView() {
    if (!indicatorView_) {
        indicatorView_ = UIView::makeWithFrame();
        indicatorView_->layer().setBorderWidth(kIndicatorBorder);
        indicatorView_->layer().setBorderColor(PelmoraColors::secondaryColor()->CGColor());
        indicatorView_->layer().setCornerRadius(kIndicatorSide / 2);
        indicatorView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        constrainSquare(*indicatorView_, kIndicatorSide);
    }
    return indicatorView_;
}

const std::shared_ptr<UILabel>& StepperListRow::indicatorLabel() {
    if (!indicatorLabel_)
        indicatorLabel_ = makeLabel(PelmoraFonts::bold(12), PelmoraColors::secondaryColor(), 1);
    return indicatorLabel_;
}

// Status.

void StepperListRow::adjustLayout(StepperItem::Status status, std::size_t index,
                                  std::size_t totalItem) {
    indicatorView()->removeFromSuperview();
    indicatorImageView()->removeFromSuperview();
    const bool isLast = index + 1 == totalItem;
    switch (status) {
    case StepperItem::Status::waiting:
    case StepperItem::Status::process:
        // A stage in process looks like one still waiting: only done stages are coloured.
        indicatorLabel()->setText(std::to_string(index + 1));
        indicatorLabel()->setTextColor(PelmoraColors::neutrals40());
        indicatorView()->layer().setBorderColor(PelmoraColors::neutrals40()->CGColor());
        line()->setBackgroundColor(PelmoraColors::neutrals40());
        indicatorContainer()->insertArrangedSubview(indicatorView(), 0);
        break;
    case StepperItem::Status::done:
        indicatorLabel()->setTextColor(PelmoraColors::secondaryColor());
        line()->setBackgroundColor(PelmoraColors::secondaryColor());
        indicatorContainer()->insertArrangedSubview(indicatorImageView(), 0);
        break;
    }
    if (isLast) line()->setBackgroundColor(UIColor::whiteColor()->colorWithAlphaComponent(0));
}
