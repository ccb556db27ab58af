#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"

#include "PelmoraDesignSystem/foundations/LayerShadow.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"

NS_DEFINE_CLASS(PelmoraSwitch, [](NSClass& c) {
    c.property("isOn", &PelmoraSwitch::setIsOn, &PelmoraSwitch::isOn)
        .method("switchTappedAction", &PelmoraSwitch::switchTappedAction);
})

namespace {

constexpr double kSlideDuration = 0.2;

UIViewRef makePart() {
    auto view = UIView::makeWithFrame();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

} // namespace

// Creation.

void PelmoraSwitch::setDefaults() {
    isOn_ = false;
    sliderLeftConstraint_ = nullptr;
    sliderRightConstraint_ = nullptr;
    tapGesture_ = NSObject::make<UITapGestureRecognizer>();
}

void PelmoraSwitch::initWithFrame(CGRect frame) {
    setDefaults();
    super::initWithFrame(frame);
}

void PelmoraSwitch::initWithCoder(NSCoder& coder) {
    setDefaults();
    super::initWithCoder(coder);
}

void PelmoraSwitch::awakeFromNib() {
    super::awakeFromNib();
    wake();
}

void PelmoraSwitch::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    wake();
}

void PelmoraSwitch::wake() {
    setUserInteractionEnabled(true);
    // Waking again (design time) replaces the recognizer rather than stacking a second one.
    if (tapGesture_ && tapGesture_->view() == this) removeGestureRecognizer(tapGesture_.get());
    tapGesture_ =
        UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "switchTappedAction");
    addGestureRecognizer(tapGesture_);
    setupView();
    changeSelectedState(false);
}

// The parts.

const UIViewRef& PelmoraSwitch::sliderBackground() {
    if (!sliderBackground_) {
        sliderBackground_ = makePart();
        // neutrals40's grey, as a colour literal.
        sliderBackground_->setBackgroundColor(
            UIColor::colorWithRed(0.8028156, 0.816656, 0.8393634, 1));
        sliderBackground_->layer().setCornerRadius(7);
    }
    return sliderBackground_;
}

const UIViewRef& PelmoraSwitch::sliderView() {
    if (!sliderView_) {
        sliderView_ = makePart();
        sliderView_->setBackgroundColor(UIColor::whiteColor());
        sliderView_->layer().setCornerRadius(10);
        applyStandardShadow(sliderView_->layer());
    }
    return sliderView_;
}

const UIViewRef& PelmoraSwitch::indicatorView() {
    if (!indicatorView_) {
        indicatorView_ = makePart();
        indicatorView_->setBackgroundColor(PelmoraColors::primaryColor());
        indicatorView_->layer().setCornerRadius(7);
    }
    return indicatorView_;
}

void PelmoraSwitch::setupView() {
    setBackgroundColor(UIColor::clearColor());
    UIView& track = *sliderBackground();
    UIView& knob = *sliderView();
    UIView& fill = *indicatorView();
    addSubview(sliderBackground());
    addSubview(sliderView());
    addSubview(indicatorView());
    bringSubviewToFront(&knob);
    // The constraints are made once: a second wake keeps the first set.
    if (sliderLeftConstraint_) return;
    NSLayoutConstraint::activateConstraints({
        track.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        track.trailingAnchor().constraintEqualToAnchor(trailingAnchor()),
        track.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
        track.heightAnchor().constraintEqualToConstant(14),
        knob.widthAnchor().constraintEqualToConstant(20),
        knob.heightAnchor().constraintEqualToConstant(20),
        knob.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
        // The fill ends under the knob's middle, so it hides under the knob when off.
        fill.leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        fill.trailingAnchor().constraintEqualToAnchor(knob.leadingAnchor(), 10),
        fill.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
        fill.heightAnchor().constraintEqualToConstant(14),
    });
    sliderLeftConstraint_ = knob.leadingAnchor().constraintEqualToAnchor(leadingAnchor());
    sliderRightConstraint_ = knob.trailingAnchor().constraintEqualToAnchor(trailingAnchor());
}

// State.

void PelmoraSwitch::setIsOn(bool on) {
    isOn_ = on;
    changeSelectedState(true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void PelmoraSwitch::switchTappedAction() {
    setIsOn(!isOn_);
    changeSelectedState(true);
}

void PelmoraSwitch::changeSelectedState(bool isAnimated) {
    // The other end lets go first, so the two are never required at once.
    const NSLayoutConstraintRef& to = isOn_ ? sliderRightConstraint_ : sliderLeftConstraint_;
    const NSLayoutConstraintRef& from = isOn_ ? sliderLeftConstraint_ : sliderRightConstraint_;
    if (from) from->setActive(false);
    if (to) to->setActive(true);
    if (!isAnimated) return;
    auto keep = self<PelmoraSwitch>();
    UIView::animateWithDuration(kSlideDuration, [keep] { keep->layoutIfNeeded(); });
}
