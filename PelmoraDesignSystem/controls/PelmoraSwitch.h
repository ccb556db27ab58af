#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"

/// An on/off switch of plain views: a grey track, a green fill from the left edge to the knob,
/// and a round white knob with the standard shadow that slides between the ends in 0.2 s.
/// Hosts observe it with target-action on the value-changed event.
///
/// Built for interface files: the view tree and the tap handling are made by `awakeFromNib`
/// (or `prepareForInterfaceBuilder`). A host that makes the switch in code sets `isOn` if it
/// likes, then calls `awakeFromNib` itself:
///
///     auto toggle = UIView::makeWithFrame<PelmoraSwitch>();
///     toggle->awakeFromNib();
///
/// Its intrinsic size is 36 × 20, so the knob travels 16 points.
class PELMORA_EXPORT PelmoraSwitch : public UIControl {
    NS_OBJECT(PelmoraSwitch, UIControl)
public:
    /// Off, no views, no constraints, a recognizer without target; nothing is built.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Tap handling, the view tree, and the knob at the end of the current state, without
    /// animation.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    bool isOn() const { return isOn_; }
    /// Stores the state, slides the knob there, then sends value-changed: every assignment
    /// notifies the targets, even one that changes nothing.
    void setIsOn(bool on);

    /// The tap action ("switchTappedAction"): flips the state.
    void switchTappedAction();

    CGSize intrinsicContentSize() const override { return {36, 20}; }

    // The parts, made on first use.
    const UIViewRef& sliderBackground();
    const UIViewRef& indicatorView();
    const UIViewRef& sliderView();
    const NSLayoutConstraintRef& sliderLeftConstraint() const { return sliderLeftConstraint_; }
    const NSLayoutConstraintRef& sliderRightConstraint() const { return sliderRightConstraint_; }
    const std::shared_ptr<UITapGestureRecognizer>& tapGesture() const { return tapGesture_; }

protected:
    PelmoraSwitch() = default;

private:
    void setDefaults();
    void wake();
    void setupView();
    /// Activates the constraint of the state's end; animated, the knob slides there in 0.2 s.
    void changeSelectedState(bool isAnimated);

    bool isOn_ = false;
    UIViewRef sliderBackground_;
    UIViewRef indicatorView_;
    UIViewRef sliderView_;
    NSLayoutConstraintRef sliderLeftConstraint_;
    NSLayoutConstraintRef sliderRightConstraint_;
    std::shared_ptr<UITapGestureRecognizer> tapGesture_;
};
