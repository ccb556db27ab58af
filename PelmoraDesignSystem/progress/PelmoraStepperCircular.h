#pragma once

#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/view/UIView.h"

#include <cstddef>
#include <memory>
#include <string>

class PelmoraStepperCircular;

/// What a `PelmoraStepperCircular` tells its host.
class PELMORA_EXPORT PelmoraStepperCircularDelegate {
public:
    /// The stepper was tapped, anywhere on it.
    virtual void stepperTapped(PelmoraStepperCircular& stepper) = 0;

protected:
    ~PelmoraStepperCircularDelegate() = default;
};

/// A tappable summary of a process of several steps: at the left a 50 × 50 progress ring with
/// the step counter ("2 / 5") in its centre, in the middle the step's name and description,
/// at the right a "next" arrow. A tap anywhere on it goes to the delegate, typically to open
/// the full list of steps.
///
/// Built for interface files: the view tree and the tap handling are made by `awakeFromNib`
/// (or `prepareForInterfaceBuilder`). The setters work before that; a host that makes the
/// stepper in code sets what it likes and wakes it:
///
///     auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
///     stepper->setStepName("Verifikasi data");
///     stepper->awakeFromNib();
///
/// Interface-file attributes: "stepName", "stepDescription" (strings), "percentage" (number),
/// "stepCount", "currentStep" (integers).
class PELMORA_EXPORT PelmoraStepperCircular : public UIView {
    NS_OBJECT(PelmoraStepperCircular, UIView)
public:
    /// Empty texts, no arc, a counter of nothing and a recognizer without target; builds
    /// nothing.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// The view tree (once) and the tap handling over the whole stepper.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    void layoutSubviews() override;
    /// The frame's width; the height of the row laid out now, plus 16 above and below.
    CGSize intrinsicContentSize() const override;

    // Each setter stores its value and shows it at once.
    const std::string& stepName() const { return stepName_; }
    void setStepName(std::string name);
    const std::string& stepDescription() const { return stepDescription_; }
    void setStepDescription(std::string description);
    /// Percent done, 0–100: the ring animates to `percentage / 100` of the circle. Not clamped.
    CGFloat percentage() const { return percentage_; }
    void setPercentage(CGFloat percentage);
    /// Writes the counter with a space on each side of the slash ("2 / 5").
    long stepCount() const { return stepCount_; }
    void setStepCount(long count);
    /// Writes the counter without spaces ("2/5"): the form follows whichever was set last.
    long currentStep() const { return currentStep_; }
    void setCurrentStep(long step);

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<PelmoraStepperCircularDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraStepperCircularDelegate> delegate() const { return delegate_.lock(); }

    /// The tap action ("stepperTapped"): tells the delegate while it lives.
    void stepperTapped();

    // The parts, made on first use.
    /// 50 × 50, ring radius 21, line width 8.
    const std::shared_ptr<PelmoraCircularProgressView>& circularView();
    /// regular14 in neutrals100, centred in the ring; letter-spaced by 1.
    const std::shared_ptr<PelmoraLabel>& stepLabel();
    /// bold16 in text80.
    const std::shared_ptr<PelmoraLabel>& stepNameLabel();
    /// regular14 in text80.
    const std::shared_ptr<PelmoraLabel>& stepDescriptionLabel();
    /// Vertical, 4 apart: name over description.
    const std::shared_ptr<UIStackView>& titleContainer();
    /// "ic_next" from the library's bundle, 24 × 24.
    const std::shared_ptr<UIImageView>& iconImageView();
    /// Horizontal, 10 apart, centred: ring, texts, arrow; 4 in from the sides, 16 from top and
    /// bottom.
    const std::shared_ptr<UIStackView>& containerView();
    const std::shared_ptr<UITapGestureRecognizer>& tapGesture() const { return tapGesture_; }

protected:
    PelmoraStepperCircular() = default;

private:
    void setDefaults();
    void wake();
    void setupView();
    /// The counter text, set plainly and then letter-spaced.
    void writeCounter(const std::string& separator);

    std::string stepName_;
    std::string stepDescription_;
    CGFloat percentage_ = 0;
    long stepCount_ = 0;
    long currentStep_ = 0;
    std::weak_ptr<PelmoraStepperCircularDelegate> delegate_;
    std::shared_ptr<UITapGestureRecognizer> tapGesture_;
    bool isBuilt_ = false;

    std::shared_ptr<PelmoraCircularProgressView> circularView_;
    std::shared_ptr<PelmoraLabel> stepLabel_;
    std::shared_ptr<PelmoraLabel> stepNameLabel_;
    std::shared_ptr<PelmoraLabel> stepDescriptionLabel_;
    std::shared_ptr<UIStackView> titleContainer_;
    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UIStackView> containerView_;
};
