#include "PelmoraDesignSystem/input/DropdownView.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/view/UIViewAnimation.h"
#include "platform/uikit/view/UIWindow.h"

NS_DEFINE_CLASS(DropdownView,
                [](NSClass& c) { c.method("showItemsWithSender:", &DropdownView::showItems); })

namespace {

constexpr CGFloat kIconSize = 24;
constexpr double kSlideDuration = 0.3;
// The dimmed backdrop's alpha, a single-precision value.
const double kBackdropAlpha = static_cast<double>(0.39776862f);

UIWindow* firstKeyWindow() {
    for (UIWindow* window : UIApplication::sharedApplication()->windows())
        if (window && window->isKeyWindow()) return window;
    return nullptr;
}

} // namespace

// Creation.

void DropdownView::setDefaults() {
    placeholder_.reset();
    selectedItem_.reset();
    selectedIndex_ = 0;
    onItemChanged = nullptr;
    isEnabled_ = true;
}

void DropdownView::initWithFrame(CGRect frame) {
    // The view's coder initialiser starts with the frame initialiser; the coder path sets the
    // trigger up itself once the view's attributes are decoded.
    if (decoding_) return super::initWithFrame(frame);
    setDefaults();
    super::initWithFrame(frame);
    build();
}

void DropdownView::initWithCoder(NSCoder& coder) {
    setDefaults();
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
    build();
}

// The steps after the toolkit's initialiser, in order.
void DropdownView::build() {
    setupLayout();
    tapGesture_ =
        UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "showItemsWithSender:");
    addGestureRecognizer(tapGesture_);
    setupPlaceholder();
}

// The parts.

const std::shared_ptr<UILabel>& DropdownView::textLabel() {
    if (!textLabel_) {
        textLabel_ = UIView::makeWithFrame<UILabel>();
        textLabel_->setFont(font(PelmoraTypography::regular16));
        textLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return textLabel_;
}

const std::shared_ptr<UIImageView>& DropdownView::dropdownImageView() {
    if (!dropdownImageView_) {
        dropdownImageView_ = UIImageView::makeWithImage(
            UIImage::imageNamed("ic_dropdown", UIPelmoraBaseView::bundle()));
        dropdownImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            dropdownImageView_->widthAnchor().constraintEqualToConstant(kIconSize),
            dropdownImageView_->heightAnchor().constraintEqualToConstant(kIconSize),
        });
    }
    return dropdownImageView_;
}

const std::shared_ptr<DropdownItemView>& DropdownView::dropdownItemView() {
    if (!dropdownItemView_) dropdownItemView_ = DropdownItemView::create({}, std::nullopt);
    return dropdownItemView_;
}

// Set-up.

void DropdownView::setupLayout() {
    CALayer& frame = layer();
    frame.setBorderColor(PelmoraColors::neutrals60()->CGColor());
    frame.setCornerRadius(4);
    frame.setBorderWidth(1);
    UIImageView& chevron = *dropdownImageView();
    UILabel& label = *textLabel();
    addSubview(dropdownImageView());
    NSLayoutConstraint::activateConstraints({
        chevron.trailingAnchor().constraintEqualToAnchor(trailingAnchor(), -8),
        chevron.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
    });
    addSubview(textLabel());
    NSLayoutConstraint::activateConstraints({
        label.leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 16),
        label.trailingAnchor().constraintEqualToAnchor(chevron.leadingAnchor(), -8),
        label.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
    });
}

void DropdownView::setupPlaceholder() {
    UILabel& label = *textLabel();
    if (selectedItem_ && !selectedItem_->empty()) {
        label.setText(*selectedItem_);
        label.setTextColor(PelmoraColors::text100());
    } else {
        label.setText(placeholder_);
        label.setTextColor(PelmoraColors::text50());
    }
}

// Items and choices.

void DropdownView::updateItems(const std::vector<std::string>& items,
                               const std::optional<std::string>& selectedItem) {
    selectedIndex_ = DropdownItemView::rowOf(items, selectedItem);
    // The window keeps a panel that is on screen: it stays until it is closed.
    dropdownItemView_ = DropdownItemView::create(items, selectedItem);
    std::weak_ptr<DropdownView> weak = weakSelf<DropdownView>();
    dropdownItemView_->onItemSelectedAction = [weak](const std::string& item, NSInteger row) {
        if (auto trigger = weak.lock()) trigger->itemSelected(item, row);
    };
}

void DropdownView::itemSelected(const std::string& item, NSInteger row) {
    selectedItem_ = item;
    setupPlaceholder();
    selectedIndex_ = row;
    // The host's delegate runs inside and may drop the dropdown or reassign this closure.
    auto keep = self<DropdownView>();
    if (auto changed = onItemChanged) changed();
}

// Opening.

void DropdownView::showItems(std::shared_ptr<UITapGestureRecognizer> /*sender*/) {
    // A disabled field takes no input: it shows its grey look and stays closed.
    if (!isEnabled_) return;
    // Without a key window there is nowhere to show the panel; it stays below the screen,
    // ready for the next tap.
    UIWindow* window = firstKeyWindow();
    if (!window) return;
    std::shared_ptr<DropdownItemView> panel = dropdownItemView();
    window->addSubview(panel);
    window->bringSubviewToFront(panel.get());
    const CGFloat top = panel->screenSize().size.height - DropdownItemView::containerHeight;
    UIView::animateWithDuration(kSlideDuration, [panel, top] {
        panel->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, kBackdropAlpha));
        UIView& container = *panel->containerView();
        const CGSize size = container.frame().size;
        container.setFrame(CGRectMake(0, top, size.width, size.height));
    });
}
