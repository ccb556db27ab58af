#include "PelmoraDesignSystem/input/DropdownItemView.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIViewAnimation.h"

#include <algorithm>

NS_DEFINE_CLASS(DropdownItemView, [](NSClass& c) {
    c.method("cancelButtonTapped:", &DropdownItemView::cancelButtonTapped)
        .method("chooseButtonTapped:", &DropdownItemView::chooseButtonTapped)
        .method("numberOfComponentsInPickerView:", &DropdownItemView::numberOfComponentsValue)
        .method("pickerView:numberOfRowsInComponent:", &DropdownItemView::numberOfRowsValue)
        .method("pickerView:titleForRow:forComponent:", &DropdownItemView::titleValue);
})

namespace {

constexpr CGFloat kHeaderHeight = 40;
constexpr CGFloat kButtonHeight = 24;
constexpr CGFloat kMargin = 16;
constexpr double kSlideDuration = 0.3;

} // namespace

// Creation.

std::shared_ptr<DropdownItemView>
DropdownItemView::create(std::vector<std::string> items, std::optional<std::string> selectedItem) {
    auto panel = NSObject::alloc<DropdownItemView>();
    panel->initWithItems(std::move(items), std::move(selectedItem));
    return panel;
}

NSInteger DropdownItemView::rowOf(const std::vector<std::string>& items,
                                  const std::optional<std::string>& selectedItem) {
    const std::string wanted = selectedItem.value_or(std::string());
    auto found = std::find(items.begin(), items.end(), wanted);
    return found == items.end() ? 0 : static_cast<NSInteger>(found - items.begin());
}

void DropdownItemView::initWithItems(std::vector<std::string> items,
                                     std::optional<std::string> selectedItem) {
    screenSize_ = UIScreen::mainScreen()->bounds();
    super::initWithFrame(CGRectMake(0, 0, screenSize_.size.width, screenSize_.size.height));
    items_ = std::move(items);
    selectedItem_ = std::move(selectedItem);
    setupLayout();
    setupPickerView();
}

void DropdownItemView::initWithFrame(CGRect frame) {
    // The view's coder initialiser starts with the frame initialiser; the coder path builds
    // the panel itself afterwards.
    if (decoding_) return super::initWithFrame(frame);
    initWithItems({}, std::nullopt);
}

void DropdownItemView::initWithCoder(NSCoder& coder) {
    screenSize_ = UIScreen::mainScreen()->bounds();
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
    items_.clear();
    selectedItem_.reset();
    setupLayout();
    setupPickerView();
}

// The parts.

const UIViewRef& DropdownItemView::containerView() {
    if (!containerView_) {
        containerView_ = UIView::makeWithFrame(
            CGRectMake(0, screenSize_.size.height, screenSize_.size.width, containerHeight));
        containerView_->setBackgroundColor(PelmoraColors::neutrals00());
    }
    return containerView_;
}

const UIViewRef& DropdownItemView::headerView() {
    if (!headerView_) {
        headerView_ = UIView::makeWithFrame();
        headerView_->setBackgroundColor(PelmoraColors::neutrals10());
        headerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return headerView_;
}

std::shared_ptr<UIButton> DropdownItemView::makeHeaderButton(const char* title,
                                                             const char* action) {
    auto button = UIButton::buttonWithType(UIButtonType::system);
    button->setTitle(std::string(title), UIControlStateNormal);
    button->titleLabel()->setFont(font(PelmoraTypography::regular16));
    button->setTitleColor(PelmoraColors::secondaryColor(), UIControlStateNormal);
    button->addTarget(self(), action, UIControlEventTouchUpInside);
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    return button;
}

const std::shared_ptr<UIButton>& DropdownItemView::cancelButton() {
    if (!cancelButton_) cancelButton_ = makeHeaderButton("Cancel", "cancelButtonTapped:");
    return cancelButton_;
}

const std::shared_ptr<UIButton>& DropdownItemView::chooseButton() {
    if (!chooseButton_) chooseButton_ = makeHeaderButton("Choose", "chooseButtonTapped:");
    return chooseButton_;
}

const std::shared_ptr<UIPickerView>& DropdownItemView::pickerView() {
    if (!pickerView_) {
        pickerView_ = UIView::makeWithFrame<UIPickerView>();
        // The picker holds both weakly: the panel owns the picker, not the other way round.
        auto panel = self<DropdownItemView>();
        pickerView_->setDelegate(panel);
        pickerView_->setDataSource(panel);
        pickerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return pickerView_;
}

// Set-up.

void DropdownItemView::setupLayout() {
    setBackgroundColor(UIColor::clearColor());
    UIView& container = *containerView();
    UIView& header = *headerView();
    UIButton& cancel = *cancelButton();
    UIButton& choose = *chooseButton();
    UIPickerView& picker = *pickerView();
    addSubview(containerView());
    container.addSubview(headerView());
    NSLayoutConstraint::activateConstraints({
        header.leadingAnchor().constraintEqualToAnchor(container.leadingAnchor()),
        header.topAnchor().constraintEqualToAnchor(container.topAnchor()),
        header.trailingAnchor().constraintEqualToAnchor(container.trailingAnchor()),
        header.heightAnchor().constraintEqualToConstant(kHeaderHeight),
    });
    header.addSubview(cancelButton());
    NSLayoutConstraint::activateConstraints({
        cancel.leadingAnchor().constraintEqualToAnchor(header.leadingAnchor(), kMargin),
        cancel.centerYAnchor().constraintEqualToAnchor(header.centerYAnchor()),
        cancel.heightAnchor().constraintEqualToConstant(kButtonHeight),
    });
    header.addSubview(chooseButton());
    NSLayoutConstraint::activateConstraints({
        choose.trailingAnchor().constraintEqualToAnchor(header.trailingAnchor(), -kMargin),
        choose.centerYAnchor().constraintEqualToAnchor(header.centerYAnchor()),
        choose.heightAnchor().constraintEqualToConstant(kButtonHeight),
    });
    // 200 - 40 - 16 - 16: the wheel is 128 high.
    container.addSubview(pickerView());
    NSLayoutConstraint::activateConstraints({
        picker.leadingAnchor().constraintEqualToAnchor(container.leadingAnchor()),
        picker.topAnchor().constraintEqualToAnchor(header.bottomAnchor(), kMargin),
        picker.trailingAnchor().constraintEqualToAnchor(container.trailingAnchor()),
        picker.bottomAnchor().constraintEqualToAnchor(container.bottomAnchor(), -kMargin),
    });
}

void DropdownItemView::setupPickerView() {
    const NSInteger row = rowOf(items_, selectedItem_);
    UIPickerView& picker = *pickerView();
    picker.reloadAllComponents();
    picker.selectRow(row, 0, true);
}

// The wheel's contents.

NSInteger DropdownItemView::numberOfComponentsInPickerView(UIPickerView& /*pickerView*/) {
    return 1;
}

NSInteger DropdownItemView::pickerViewNumberOfRowsInComponent(UIPickerView& /*pickerView*/,
                                                              NSInteger /*component*/) {
    return static_cast<NSInteger>(items_.size());
}

std::optional<std::string> DropdownItemView::pickerViewTitleForRow(UIPickerView& /*pickerView*/,
                                                                   NSInteger row,
                                                                   NSInteger /*component*/) {
    if (row < 0 || row >= static_cast<NSInteger>(items_.size())) return std::nullopt;
    return items_[static_cast<std::size_t>(row)];
}

NSInteger DropdownItemView::numberOfComponentsValue(std::shared_ptr<UIPickerView> /*pickerView*/) {
    return 1;
}

NSInteger DropdownItemView::numberOfRowsValue(std::shared_ptr<UIPickerView> /*pickerView*/,
                                              NSInteger /*component*/) {
    return static_cast<NSInteger>(items_.size());
}

std::optional<std::string> DropdownItemView::titleValue(std::shared_ptr<UIPickerView> pickerView,
                                                        NSInteger row, NSInteger component) {
    if (!pickerView) return std::nullopt;
    return pickerViewTitleForRow(*pickerView, row, component);
}

// The buttons.

void DropdownItemView::cancelButtonTapped(std::shared_ptr<NSObject> /*sender*/) {
    hide();
}

void DropdownItemView::chooseButtonTapped(std::shared_ptr<NSObject> /*sender*/) {
    if (items_.empty()) return;
    const NSInteger row = pickerView()->selectedRowInComponent(0);
    if (row < 0 || row >= static_cast<NSInteger>(items_.size())) return;
    // The host's delegate runs inside the action and may replace this panel (by assigning
    // the dropdown's items or text) or reassign the action: keep both alive until it returns.
    auto keep = self<DropdownItemView>();
    if (auto action = onItemSelectedAction) {
        const std::string item = items_[static_cast<std::size_t>(row)];
        action(item, row);
    }
    hide();
}

// Closing.

void DropdownItemView::hide() {
    auto keep = self<DropdownItemView>();
    const CGFloat below = screenSize_.size.height;
    UIView::animateWithDuration(
        kSlideDuration,
        [keep, below] {
            keep->setBackgroundColor(UIColor::clearColor());
            UIView& container = *keep->containerView();
            const CGSize size = container.frame().size;
            container.setFrame(CGRectMake(0, below, size.width, size.height));
        },
        [keep, below](bool /*finished*/) {
            // Opened again before the slide ended (the trigger moved the container back up):
            // the panel is shown, so it stays.
            if (keep->containerView()->frame().origin.y < below) return;
            keep->removeFromSuperview();
        });
}
