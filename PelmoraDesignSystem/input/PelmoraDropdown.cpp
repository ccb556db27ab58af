#include "PelmoraDesignSystem/input/PelmoraDropdown.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"

NS_DEFINE_CLASS(PelmoraDropdown, [](NSClass& c) {
    c.property("isEnabled", &PelmoraDropdown::setIsEnabled, &PelmoraDropdown::isEnabled);
})

namespace {

constexpr CGFloat kTriggerHeight = 48;
constexpr CGFloat kFieldHeight = 84;

} // namespace

// Creation.

void PelmoraDropdown::setDefaults() {
    items_.clear();
    isEnabled_ = true;
    delegate_.reset();
}

void PelmoraDropdown::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraDropdown::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

const std::shared_ptr<DropdownView>& PelmoraDropdown::dropdownView() const {
    if (!dropdownView_) {
        dropdownView_ = NSObject::make<DropdownView>();
        // Copied once: a later placeholder does not reach the trigger.
        dropdownView_->setPlaceholder(placeholder());
        dropdownView_->setupPlaceholder();
        dropdownView_->heightAnchor().constraintEqualToConstant(kTriggerHeight)->setActive(true);
    }
    return dropdownView_;
}

// Set-up.

void PelmoraDropdown::setupView() {
    const bool first = !isViewBuilt();
    super::setupView();
    if (!first) return;
    UIStackView& column = *container();
    column.addArrangedSubview(titleLabel());
    column.addArrangedSubview(dropdownView());
    column.addArrangedSubview(helperLabel());
    // The trigger outlives nothing here: it holds the component weakly.
    std::weak_ptr<PelmoraDropdown> weak = weakSelf<PelmoraDropdown>();
    dropdownView()->onItemChanged = [weak] {
        if (auto dropdown = weak.lock()) dropdown->reportChange();
    };
}

// Items and the choice.

void PelmoraDropdown::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    dropdownView()->updateItems(items_, text());
}

std::optional<std::string> PelmoraDropdown::text() const {
    std::optional<std::string> selected = dropdownView()->selectedItem();
    if (selected == placeholder()) return std::string();
    return selected;
}

void PelmoraDropdown::setText(std::optional<std::string> text) {
    DropdownView& trigger = *dropdownView();
    trigger.setSelectedItem(text);
    trigger.setupPlaceholder();
    trigger.updateItems(items_, text);
}

NSInteger PelmoraDropdown::selectedIndex() const {
    return dropdownView()->selectedIndex();
}

void PelmoraDropdown::setSelectedIndex(NSInteger index) {
    dropdownView()->setSelectedIndex(index);
}

void PelmoraDropdown::setIsEnabled(bool enabled) {
    isEnabled_ = enabled;
    DropdownView& trigger = *dropdownView();
    trigger.setIsEnabled(enabled);
    trigger.setBackgroundColor(enabled ? PelmoraColors::neutrals00() : PelmoraColors::neutrals20());
}

// Delegate.

void PelmoraDropdown::reportChange() {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    // The delegate may drop its last reference to the dropdown while it runs.
    auto keep = self<PelmoraDropdown>();
    delegate->dropdownItemChanged(*this);
}

// Error line.

void PelmoraDropdown::showError(const std::string& errorMessage) {
    UILabel& helper = *helperLabel();
    helper.setText(errorMessage);
    helper.setTextColor(PelmoraColors::red50());
    dropdownView()->layer().setBorderColor(PelmoraColors::red50()->CGColor());
}

void PelmoraDropdown::hideError() {
    super::hideError();
    dropdownView()->layer().setBorderColor(PelmoraColors::neutrals60()->CGColor());
}

CGSize PelmoraDropdown::intrinsicContentSize() const {
    return {frame().size.width, kFieldHeight};
}
