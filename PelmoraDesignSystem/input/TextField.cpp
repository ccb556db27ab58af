#include "PelmoraDesignSystem/input/TextField.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/input/InputRules.h"

NS_DEFINE_CLASS(TextField, [](NSClass& c) {
    c.method("textChangedWithTextField:", &TextField::textChanged)
        .method("textField:shouldChangeCharactersInRange:replacementString:",
                &TextField::shouldChangeByName)
        .method("textFieldDidBeginEditing:", &TextField::didBeginByName)
        .method("textFieldDidEndEditing:", &TextField::didEndByName);
})

namespace {

constexpr CGFloat kEmptySlotWidth = 16;
constexpr CGFloat kSlotHeight = 48;
constexpr CGFloat kImageSide = 24;

UIViewRef makeSlotContainer() {
    auto view = UIView::makeWithFrame();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    CALayer& layer = view->layer();
    layer.setCornerRadius(4);
    layer.setBorderWidth(1);
    layer.setBorderColor(UIColor::clearColor()->CGColor());
    return view;
}

std::shared_ptr<UIStackView> makeSlotStack() {
    auto stack = UIView::makeWithFrame<UIStackView>();
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    return stack;
}

std::shared_ptr<UIImageView> makeSlotImage() {
    auto image = UIView::makeWithFrame<UIImageView>();
    image->setTranslatesAutoresizingMaskIntoConstraints(false);
    NSLayoutConstraint::activateConstraints({
        image->widthAnchor().constraintEqualToConstant(kImageSide),
        image->heightAnchor().constraintEqualToConstant(kImageSide),
    });
    return image;
}

// A slot: 16 wide while empty, else the stack's content with `lead` before it and 8 after.
// Returns the empty width, active.
NSLayoutConstraintRef setupSlot(UIView& slot, const std::shared_ptr<UIStackView>& stack,
                                CGFloat lead) {
    auto emptyWidth = slot.widthAnchor().constraintEqualToConstant(kEmptySlotWidth);
    slot.addSubview(stack);
    // An empty stack cannot be 16 − lead − 8 wide (sizes are never negative), so while the
    // slot is empty its width wins over the stack's end without a constraint being broken;
    // with content nothing opposes the end, and the slot follows the stack.
    auto end = stack->trailingAnchor().constraintEqualToAnchor(slot.trailingAnchor(), -8);
    end->setPriority(UILayoutPriorityRequired - 1);
    NSLayoutConstraint::activateConstraints({
        emptyWidth,
        slot.heightAnchor().constraintEqualToConstant(kSlotHeight),
        stack->leadingAnchor().constraintEqualToAnchor(slot.leadingAnchor(), lead),
        end,
        stack->centerYAnchor().constraintEqualToAnchor(slot.centerYAnchor()),
    });
    return emptyWidth;
}

void setBorder(UIView& view, TextFieldState state) {
    view.layer().setBorderColor(TextFieldBorderColor(state)->CGColor());
}

} // namespace

// Creation.

void TextField::setDefaults() {
    prefix_.reset();
    prefixIcon_ = nullptr;
    icon_ = nullptr;
    inputType_ = PelmoraInputType::text;
    maxLength_ = 0;
    textDidChange = nullptr;
    textFieldState_ = TextFieldState::idle;
    textInsets_ = {0, 16, 0, 16};
    leftViewWidthConstraint_ = nullptr;
    rightViewWidthConstraint_ = nullptr;
}

void TextField::initWithFrame(CGRect frame) {
    // The view's coder initialiser starts with the frame initialiser; a decoded field is set up
    // once, when its own attributes are in.
    if (decoding_) return super::initWithFrame(frame);
    setDefaults();
    super::initWithFrame(frame);
    setupView();
}

void TextField::initWithCoder(NSCoder& coder) {
    setDefaults();
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
    setupView();
}

// The slots' parts.

const std::shared_ptr<UILabel>& TextField::prefixLabel() {
    if (!prefixLabel_) {
        prefixLabel_ = UIView::makeWithFrame<UILabel>();
        prefixLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
        prefixLabel_->setFont(::font(PelmoraTypography::regular16));
    }
    return prefixLabel_;
}

const UIViewRef& TextField::leftViewContainer() {
    if (!leftViewContainer_) leftViewContainer_ = makeSlotContainer();
    return leftViewContainer_;
}

const std::shared_ptr<UIStackView>& TextField::leftViewStackView() {
    if (!leftViewStackView_) leftViewStackView_ = makeSlotStack();
    return leftViewStackView_;
}

const std::shared_ptr<UIImageView>& TextField::leftViewImageView() {
    if (!leftViewImageView_) leftViewImageView_ = makeSlotImage();
    return leftViewImageView_;
}

const UIViewRef& TextField::rightViewContainer() {
    if (!rightViewContainer_) rightViewContainer_ = makeSlotContainer();
    return rightViewContainer_;
}

const std::shared_ptr<UIStackView>& TextField::rightViewStackView() {
    if (!rightViewStackView_) rightViewStackView_ = makeSlotStack();
    return rightViewStackView_;
}

const std::shared_ptr<UIImageView>& TextField::rightViewImageView() {
    if (!rightViewImageView_) rightViewImageView_ = makeSlotImage();
    return rightViewImageView_;
}

// Set-up.

void TextField::setupView() {
    setDelegate(self<TextField>());
    addTarget(self(), "textChangedWithTextField:", UIControlEventEditingChanged);

    leftViewWidthConstraint_ = setupSlot(*leftViewContainer(), leftViewStackView(), 16);
    rightViewWidthConstraint_ = setupSlot(*rightViewContainer(), rightViewStackView(), 8);

    setLeftViewMode(UITextFieldViewMode::always);
    setLeftView(leftViewContainer());
    setRightViewMode(UITextFieldViewMode::always);
    setRightView(rightViewContainer());

    setupStyle();
    setupIcon();
}

void TextField::setupStyle() {
    layer().setBorderColor(PelmoraColors::neutrals60()->CGColor());
    layer().setCornerRadius(kTextFieldCornerRadius);
    layer().setBorderWidth(kTextFieldBorderWidth);
    setFont(::font(PelmoraTypography::regular16));
}

// Slots.

void TextField::setPrefix(std::optional<std::string> prefix) {
    prefix_ = std::move(prefix);
    setupPrefix();
    layer().setNeedsDisplay();
}

void TextField::setPrefixIcon(UIImageRef icon) {
    prefixIcon_ = std::move(icon);
    setupPrefix();
    layer().setNeedsDisplay();
}

void TextField::setIcon(UIImageRef icon) {
    icon_ = std::move(icon);
    setupIcon();
    layer().setNeedsDisplay();
}

void TextField::setupPrefix() {
    if (prefix_ && !prefix_->empty()) {
        prefixLabel()->setText(prefix_);
        leftViewStackView()->addArrangedSubview(prefixLabel());
        if (leftViewWidthConstraint_) leftViewWidthConstraint_->setActive(false);
        // The text moves with the slot: lay out again so the insets follow.
        setNeedsLayout();
    }
    if (prefixIcon_) {
        leftViewImageView()->setImage(prefixIcon_);
        leftViewStackView()->addArrangedSubview(leftViewImageView());
        if (leftViewWidthConstraint_) leftViewWidthConstraint_->setActive(false);
        setNeedsLayout();
    }
}

void TextField::setupIcon() {
    if (!icon_) return;
    rightViewImageView()->setImage(icon_);
    rightViewStackView()->addArrangedSubview(rightViewImageView());
    if (rightViewWidthConstraint_) rightViewWidthConstraint_->setActive(false);
    setNeedsLayout();
}

// Look.

void TextField::setEnabled(bool enabled) {
    super::setEnabled(enabled);
    setBackgroundColor(TextFieldBackgroundColor(enabled));
}

// Geometry.

void TextField::layoutSubviews() {
    super::layoutSubviews();
    UIView& left = *leftViewContainer();
    UIView& right = *rightViewContainer();
    left.layoutIfNeeded();
    right.layoutIfNeeded();
    textInsets_.left = left.frame().size.width;
    textInsets_.right = right.frame().size.width;
}

CGRect TextField::textRectForBounds(CGRect bounds) const {
    return UIEdgeInsetsInsetRect(bounds, textInsets_);
}

CGRect TextField::placeholderRectForBounds(CGRect bounds) const {
    return UIEdgeInsetsInsetRect(bounds, textInsets_);
}

CGRect TextField::editingRectForBounds(CGRect bounds) const {
    return UIEdgeInsetsInsetRect(bounds, textInsets_);
}

// Editing.

bool TextField::textFieldShouldChangeCharactersInRange(UITextField& /*textField*/, NSRange range,
                                                       const std::string& replacement) {
    return InputRules::acceptsSingleLineEdit(text(), range, replacement, maxLength_);
}

void TextField::textFieldDidBeginEditing(UITextField& /*textField*/) {
    if (textFieldState_ == TextFieldState::error) return;
    textFieldState_ = TextFieldState::focused;
    setBorder(*this, textFieldState_);
}

void TextField::textFieldDidEndEditing(UITextField& /*textField*/) {
    if (textFieldState_ == TextFieldState::error) return;
    textFieldState_ = TextFieldState::idle;
    setBorder(*this, textFieldState_);
}

void TextField::textChanged(const std::shared_ptr<UITextField>& /*textField*/) {
    if (inputType_ == PelmoraInputType::currency) setText(InputRules::regroupCurrency(text()));
    // The callback may let the last reference to the component go; keep this field alive.
    auto keep = self<TextField>();
    if (textDidChange) {
        auto report = textDidChange;
        report();
    }
}

bool TextField::shouldChangeByName(std::shared_ptr<UITextField> textField, NSRange range,
                                   std::string replacement) {
    return textFieldShouldChangeCharactersInRange(textField ? *textField : *this, range,
                                                  replacement);
}

void TextField::didBeginByName(std::shared_ptr<UITextField> textField) {
    textFieldDidBeginEditing(textField ? *textField : *this);
}

void TextField::didEndByName(std::shared_ptr<UITextField> textField) {
    textFieldDidEndEditing(textField ? *textField : *this);
}
