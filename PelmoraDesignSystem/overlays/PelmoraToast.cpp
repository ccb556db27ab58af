#include "PelmoraDesignSystem/overlays/PelmoraToast.h"

#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIViewAnimation.h"

#include <algorithm>
#include <cmath>

NS_DEFINE_CLASS(PelmoraToast, nullptr)

namespace {

constexpr double kSlideDuration = 0.1;
constexpr CGFloat kInitialMarginBottom = 16;
constexpr CGFloat kIconSide = 24;

} // namespace

// Raw values.

std::optional<PelmoraToast::ToastType> PelmoraToast::ToastTypeFromRawValue(std::string_view raw) {
    for (ToastType type : {ToastType::success, ToastType::error})
        if (raw == rawValue(type)) return type;
    return std::nullopt;
}

std::optional<PelmoraToast::ToastDuration> PelmoraToast::ToastDurationFromRawValue(double seconds) {
    for (ToastDuration duration : {ToastDuration::short_, ToastDuration::long_})
        if (seconds == rawValue(duration)) return duration;
    return std::nullopt;
}

std::string rawValue(PelmoraToast::ToastType type) {
    switch (type) {
    case PelmoraToast::ToastType::success:
        return "ic_toast_success";
    case PelmoraToast::ToastType::error:
        return "ic_toast_error";
    }
    return "";
}

double rawValue(PelmoraToast::ToastDuration duration) {
    return duration == PelmoraToast::ToastDuration::long_ ? 4.0 : 2.0;
}

// Creation.

std::shared_ptr<PelmoraToast> PelmoraToast::create(ToastType type, std::string message,
                                                   ToastDuration duration, CGFloat marginBottom) {
    auto toast = NSObject::alloc<PelmoraToast>();
    toast->initWithType(type, std::move(message), duration, marginBottom);
    return toast;
}

void PelmoraToast::setDefaults() {
    type_ = ToastType::success;
    message_.reset();
    duration_ = ToastDuration::short_;
    marginBottom_ = kInitialMarginBottom;
}

void PelmoraToast::initWithType(ToastType type, std::string message, ToastDuration duration,
                                CGFloat marginBottom) {
    setDefaults();
    super::initWithFrame({{0, 0}, {0, 100}});
    type_ = type;
    message_ = std::move(message);
    duration_ = duration;
    // A margin of NaN or infinity would carry into the frame and the layout of the host.
    if (std::isfinite(marginBottom)) marginBottom_ = marginBottom;
    setupView();
}

void PelmoraToast::initWithCoder(NSCoder& coder) {
    setDefaults();
    // The view's coder initialiser starts with the frame initialiser, which is refused to
    // everyone else.
    decoding_ = true;
    super::initWithCoder(coder);
    decoding_ = false;
}

void PelmoraToast::initWithFrame(CGRect frame) {
    if (decoding_) return super::initWithFrame(frame);
    unavailableInitializer("PelmoraDesignSystem.PelmoraToast", "init(frame:)");
}

// The parts.

const UIViewRef& PelmoraToast::containerView() {
    if (!containerView_) {
        containerView_ = UIView::makeWithFrame();
        containerView_->setBackgroundColor(PelmoraColors::neutrals100());
        containerView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return containerView_;
}

const std::shared_ptr<UIStackView>& PelmoraToast::contentStackView() {
    if (!contentStackView_) {
        contentStackView_ = UIView::makeWithFrame<UIStackView>();
        contentStackView_->setAxis(UILayoutConstraintAxis::horizontal);
        contentStackView_->setDistribution(UIStackViewDistribution::fill);
        contentStackView_->setAlignment(UIStackViewAlignment::center);
        contentStackView_->setSpacing(8);
        contentStackView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return contentStackView_;
}

const std::shared_ptr<UIImageView>& PelmoraToast::iconImageView() {
    if (!iconImageView_) {
        iconImageView_ = UIView::makeWithFrame<UIImageView>();
        iconImageView_->setImage(UIImage::imageNamed(rawValue(type_), UIPelmoraBaseView::bundle()));
        iconImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
        NSLayoutConstraint::activateConstraints({
            iconImageView_->widthAnchor().constraintEqualToConstant(kIconSide),
            iconImageView_->heightAnchor().constraintEqualToConstant(kIconSide),
        });
    }
    return iconImageView_;
}

const std::shared_ptr<UILabel>& PelmoraToast::messageLabel() {
    if (!messageLabel_) {
        messageLabel_ = UIView::makeWithFrame<UILabel>();
        messageLabel_->setFont(PelmoraFonts::regular(14));
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setTextColor(PelmoraColors::text00());
        messageLabel_->setText(message_);
    }
    return messageLabel_;
}

// The set-up step.

void PelmoraToast::setupView() {
    UIView& container = *containerView();
    addSubview(containerView());
    NSLayoutConstraint::activateConstraints({
        container.centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
        container.centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
    });

    UIStackView& stack = *contentStackView();
    container.addSubview(contentStackView());
    // As wide as the message on one line, with the icon (24), the spacing (8) and 2 to spare;
    // never wider than the screen less 64, where the message wraps instead.
    const CGFloat maximumWidth = UIScreen::mainScreen()->bounds().size.width - 64;
    const CGFloat messageWidth = messageLabel()->intrinsicContentSize().width + 34;
    NSLayoutConstraint::activateConstraints({
        stack.leadingAnchor().constraintEqualToAnchor(container.leadingAnchor(), 8),
        stack.topAnchor().constraintEqualToAnchor(container.topAnchor(), 8),
        stack.trailingAnchor().constraintEqualToAnchor(container.trailingAnchor(), -10),
        stack.bottomAnchor().constraintEqualToAnchor(container.bottomAnchor(), -8),
        stack.widthAnchor().constraintEqualToConstant(std::min(maximumWidth, messageWidth)),
    });
    stack.addArrangedSubview(iconImageView());
    stack.addArrangedSubview(messageLabel());

    layoutIfNeeded();
    container.layer().setCornerRadius(container.frame().size.height / 2);
}

// Behaviour.

void PelmoraToast::show(UIView* view) {
    // Each show is a run of its own; the slides of earlier runs see that they are stale and
    // stop, so that their ends do not take away, or pull down, the toast this run shows.
    const unsigned run = ++runs_;
    if (view) view->addSubview(selfRef());
    const CGFloat height = containerView()->frame().size.height;
    const CGRect host = view ? view->frame() : CGRectZero;
    setFrame({{0, host.size.height}, {host.size.width, height}});
    if (view) view->layoutIfNeeded();
    slide(run, slideOffset(), false);
}

CGFloat PelmoraToast::slideOffset() const {
    CGFloat offset = frame().size.height + marginBottom_;
    // The toast rests above the host's bottom safe-area edge and starts below the host's
    // bottom edge, so the inset that counts is the host's own: the toast's, measured while it
    // waits below the screen, would count the toast's own height again.
    if (UIDevice::currentDevice()->isOperatingSystemAtLeastVersion(11))
        if (UIView* host = superview()) offset += host->safeAreaInsets().bottom;
    return offset;
}

void PelmoraToast::slide(unsigned run, CGFloat offset, bool isHiding) {
    auto toast = self<PelmoraToast>();
    // The stay is the delay of the fall, not a timer of its own.
    const double delay = isHiding ? rawValue(duration_) : 0;
    UIView::animateWithDuration(
        kSlideDuration, delay, UIViewAnimationOptionCurveEaseIn,
        [toast, offset, isHiding] {
            CGRect frame = toast->frame();
            frame.origin.y += isHiding ? offset : -offset;
            toast->setFrame(frame);
            if (UIView* host = toast->superview()) host->layoutIfNeeded();
        },
        // Whatever the finished flag: a slide cut short still moves the run on.
        [toast, run, offset, isHiding](bool) {
            if (run != toast->runs_) return;
            if (isHiding) {
                toast->removeFromSuperview();
            } else {
                // The fall goes back the distance the rise came up, so the toast ends below
                // the host's edge where it started, even if the host's safe area changed
                // meanwhile (the host left the window, say).
                toast->slide(run, offset, true);
            }
        });
}
