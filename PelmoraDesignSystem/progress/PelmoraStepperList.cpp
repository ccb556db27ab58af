#include "PelmoraDesignSystem/progress/PelmoraStepperList.h"

#include "PelmoraDesignSystem/foundations/StackViewExtensions.h"
#include "PelmoraDesignSystem/progress/StepperListRow.h"

NS_DEFINE_CLASS(PelmoraStepperList, nullptr)

namespace {

// What a design tool shows before the host has given any stages.
std::vector<StepperItem> previewItems() {
    const char* description = "Step description";
    const char* duration = "When was it started/will it finish?";
    return {
        {"Done Step Name", description, duration, StepperItem::Status::done},
        {"Ongoing Step Name", description, duration, StepperItem::Status::process},
        {"Next Step Name", description, duration, StepperItem::Status::waiting},
        {"Last Step or Next Journey", description, duration, StepperItem::Status::waiting},
    };
}

} // namespace

// Creation.

void PelmoraStepperList::setDefaults() {
    items_.clear();
    container_ = UIView::makeWithFrame<UIStackView>();
    container_->setAxis(UILayoutConstraintAxis::vertical);
    container_->setSpacing(0);
    container_->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void PelmoraStepperList::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraStepperList::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraStepperList::awakeFromNib() {
    super::awakeFromNib();
    setupView();
}

void PelmoraStepperList::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    setupView();
    setItems(previewItems());
}

void PelmoraStepperList::setupView() {
    // Once: a second wake would only stack a second set of the same constraints.
    if (isBuilt_) return;
    isBuilt_ = true;
    UIStackView& column = *container_;
    addSubview(container_);
    NSLayoutConstraint::activateConstraints({
        column.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        column.topAnchor().constraintEqualToAnchor(topAnchor()),
        column.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        column.bottomAnchor().constraintEqualToAnchor(bottomAnchor()),
    });
}

// Size.

void PelmoraStepperList::layoutSubviews() {
    super::layoutSubviews();
    invalidateIntrinsicContentSize();
}

CGSize PelmoraStepperList::intrinsicContentSize() const {
    // The height the rows need at the list's width. The column is pinned to the list, whose
    // height comes from here, so its frame alone would keep a height the rows no longer need
    // (all of it, for an empty list).
    container_->layoutIfNeeded();
    const CGFloat width = frame().size.width;
    const CGSize rows = container_->systemLayoutSizeFittingSize(
        {width, 0}, UILayoutPriorityRequired, UILayoutPriorityFittingSizeLevel);
    return {width, rows.height};
}

// Rows.

void PelmoraStepperList::setItems(std::vector<StepperItem> items) {
    items_ = std::move(items);
    removeAllArrangedSubViews(*container_);
    const std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const StepperItem& item = items_[i];
        auto row = UIView::makeWithFrame<StepperListRow>(CGRectZero);
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        row->titleLabel()->setText(item.title);
        row->descriptionLabel()->setText(item.description);
        row->durationLabel()->setText(item.duration);
        row->adjustLayout(item.status, i, count);
        row->invalidateIntrinsicContentSize();
        container_->addArrangedSubview(row);
    }
    invalidateIntrinsicContentSize();
}
