#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"

#include "platform/uikit/events/UITouch.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIViewAnimation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

NS_DEFINE_CLASS(PelmoraBottomSheet, [](NSClass& c) {
    c.property("isExpandable", &PelmoraBottomSheet::setIsExpandable,
               &PelmoraBottomSheet::isExpandable)
        .method("handlePanGesture:", &PelmoraBottomSheet::handlePanGesture)
        .method("backgroundTapped:", &PelmoraBottomSheet::backgroundTapped)
        .method("gestureRecognizer:shouldReceiveTouch:",
                &PelmoraBottomSheet::shouldReceiveTouchValue);
})

namespace {

// The expanded sheet leaves this much of the screen uncovered at the top.
constexpr CGFloat kTopGap = 30;
// The handle's bars: 8 + 4 + 2 + 4.
constexpr CGFloat kHandleHeight = 18;
constexpr CGFloat kCornerRadius = 16;
constexpr double kRiseDuration = 0.1;
constexpr double kExpandDuration = 0.2;
constexpr double kSpringDuration = 0.3;
constexpr double kSpringDamping = 0.8;
constexpr double kSpringVelocity = 0.5;
// Released with no more than this share of its resting height showing, the sheet closes.
constexpr CGFloat kCloseDivisor = 1.5;
// The darkened backdrop's alpha, a single-precision value.
const double kBackdropAlpha = static_cast<double>(0.31082344f);

CGFloat screenHeight() {
    return UIScreen::mainScreen()->bounds().size.height;
}

} // namespace

// Creation.

std::shared_ptr<PelmoraBottomSheet> PelmoraBottomSheet::create(const std::string& title,
                                                               UIViewControllerRef viewController,
                                                               CGFloat height) {
    auto sheet = NSObject::alloc<PelmoraBottomSheet>();
    sheet->initWithTitle(title, std::move(viewController), height);
    return sheet;
}

void PelmoraBottomSheet::setDefaults() {
    isExpandable_ = true;
    fullHeight_ = std::max<CGFloat>(0, screenHeight() - kTopGap);
    state_ = BottomSheetState::initial;
    hasAppeared_ = false;
    isClosing_ = false;
}

void PelmoraBottomSheet::initWithTitle(const std::string& title, UIViewControllerRef viewController,
                                       CGFloat height) {
    setDefaults();
    // Without content the sheet still needs a view to show under its handle.
    viewController_ =
        viewController ? std::move(viewController) : UIViewController::makeWithNibName();
    // A sheet taller than its expanded height would leave a gap under it; a negative or
    // undefined one could never be seen.
    contentHeight_ = std::isfinite(height) ? std::clamp<CGFloat>(height, 0, fullHeight_) : 0;
    currentHeight_ = contentHeight_;
    // The base's designated initialiser, not this class's refusal of it.
    UIViewController::initWithNibName(std::nullopt, nullptr);
    setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
    sheetView()->setTitle(title);
    // Loads the view, which builds the sheet.
    view()->setBackgroundColor(UIColor::colorWithWhite(1, 0));
}

void PelmoraBottomSheet::initWithCoder(NSCoder& /*coder*/) {
    isExpandable_ = true;
    fullHeight_ = screenHeight() - kTopGap;
    fatalError("init(coder:) has not been implemented: file PelmoraBottomSheet");
}

void PelmoraBottomSheet::initWithNibName(const std::optional<std::string>& /*nibName*/,
                                         const NSBundleRef& /*bundle*/) {
    unavailableInitializer("PelmoraDesignSystem.PelmoraBottomSheet", "init(nibName:bundle:)");
}

// The parts.

const std::shared_ptr<BottomSheetView>& PelmoraBottomSheet::sheetView() {
    if (!sheetView_) {
        sheetView_ = BottomSheetView::create(viewController_, self<PelmoraBottomSheet>());
        sheetView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return sheetView_;
}

const std::shared_ptr<UIPanGestureRecognizer>& PelmoraBottomSheet::panGesture() {
    if (!panGesture_) {
        panGesture_ = NSObject::make<UIPanGestureRecognizer>();
        panGesture_->setDelegate(self<PelmoraBottomSheet>());
        panGesture_->addTarget(self(), "handlePanGesture:");
    }
    return panGesture_;
}

const std::shared_ptr<UITapGestureRecognizer>& PelmoraBottomSheet::tapGesture() {
    if (!tapGesture_) {
        tapGesture_ = UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(
            self(), "backgroundTapped:");
        tapGesture_->setDelegate(self<PelmoraBottomSheet>());
    }
    return tapGesture_;
}

// Set-up.

void PelmoraBottomSheet::viewDidLoad() {
    super::viewDidLoad();
    view()->setBackgroundColor(UIColor::colorWithWhite(1, 0));
    setupSheetView();
    setupGesture();
}

void PelmoraBottomSheet::setupSheetView() {
    UIView& root = *view();
    UIView& sheet = *sheetView();
    root.addSubview(sheetView());
    topConstraint_ = sheet.topAnchor().constraintEqualToAnchor(root.bottomAnchor(), 0);
    NSLayoutConstraint::activateConstraints({
        sheet.heightAnchor().constraintEqualToConstant(fullHeight_),
        sheet.leadingAnchor().constraintEqualToAnchor(root.leadingAnchor()),
        sheet.trailingAnchor().constraintEqualToAnchor(root.trailingAnchor()),
        topConstraint_,
    });
    root.layoutIfNeeded();
    sheetView_->roundCorners(kCALayerMinXMinYCorner | kCALayerMaxXMinYCorner, kCornerRadius);
}

void PelmoraBottomSheet::setupGesture() {
    view()->addGestureRecognizer(tapGesture());
    view()->setUserInteractionEnabled(true);
    sheetView()->setUserInteractionEnabled(true);
    sheetView()->addGestureRecognizer(panGesture());
}

// The controller's life.

void PelmoraBottomSheet::viewDidLayoutSubviews() {
    super::viewDidLayoutSubviews();
    // The mask was cut for the sheet's first size; a wider screen would lose its right side.
    CALayerRef mask = sheetView_ ? sheetView_->layer().mask() : nullptr;
    auto shape = std::dynamic_pointer_cast<CAShapeLayer>(mask);
    if (shape && shape->path() && shape->path()->boundingBox().size != sheetView_->bounds().size)
        sheetView_->roundCorners(kCALayerMinXMinYCorner | kCALayerMaxXMinYCorner, kCornerRadius);
}

void PelmoraBottomSheet::viewDidAppear(bool animated) {
    super::viewDidAppear(animated);
    // A close asked for while the presentation was still coming on screen wins.
    if (isClosing_) return;
    hasAppeared_ = true;
    calculateDynamicContentHeight();
    riseToContentHeight();
}

void PelmoraBottomSheet::viewDidDisappear(bool animated) {
    super::viewDidDisappear(animated);
    hasAppeared_ = false;
    state_ = BottomSheetState::initial;
    currentHeight_ = contentHeight_;
    auto self = this->self<PelmoraBottomSheet>();
    UIView::performWithoutAnimation([self] {
        self->view()->setBackgroundColor(UIColor::colorWithWhite(1, 0));
        if (self->topConstraint_) self->topConstraint_->setConstant(0);
        self->view()->layoutIfNeeded();
    });
}

void PelmoraBottomSheet::adjustBottomSheetHeight() {
    if (isClosing_) return;
    calculateDynamicContentHeight();
    // Before its appearance the sheet stays below the screen; the appearance rises to the
    // height measured now.
    if (!hasAppeared_) return;
    // Wherever it was, the sheet now rests at its content height, and a drag starts there.
    currentHeight_ = contentHeight_;
    state_ = BottomSheetState::initial;
    riseToContentHeight();
}

void PelmoraBottomSheet::calculateDynamicContentHeight() {
    auto* content = dynamic_cast<BottomSheetContent*>(viewController_.get());
    if (!content) return;
    std::optional<CGSize> wanted = content->getDynamicContentSize();
    if (!wanted || !std::isfinite(wanted->height)) return;
    BottomSheetView& sheet = *sheetView();
    // The title's height as laid out now, not as it was at the last pass.
    view()->layoutIfNeeded();
    const CGFloat containerHeight = sheet.titleContainer()->frame().size.height;
    const CGFloat header =
        kHandleHeight +
        (sheet.titleContainerTopAnchor() ? sheet.titleContainerTopAnchor()->constant() : 0) +
        containerHeight;
    // A wanted height below zero still shows the handle and the title.
    const CGFloat total = header + std::max<CGFloat>(wanted->height, 0);
    contentHeight_ = total < fullHeight_ ? total : fullHeight_;
    currentHeight_ = contentHeight_;
}

void PelmoraBottomSheet::riseToContentHeight() {
    auto self = this->self<PelmoraBottomSheet>();
    UIView::animateWithDuration(kRiseDuration, [self] {
        self->view()->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, kBackdropAlpha));
        if (self->topConstraint_) self->topConstraint_->setConstant(-self->contentHeight_);
        self->view()->layoutIfNeeded();
    });
}

void PelmoraBottomSheet::showFixedHeight(bool animated) {
    if (!topConstraint_) return;
    topConstraint_->setConstant(-contentHeight_);
    currentHeight_ = contentHeight_;
    auto self = this->self<PelmoraBottomSheet>();
    if (!animated) {
        view()->layoutIfNeeded();
        state_ = BottomSheetState::initial;
        return;
    }
    UIView::animateWithDuration(
        kSpringDuration, 0, kSpringDamping, kSpringVelocity, UIViewAnimationOptionCurveEaseIn,
        [self] { self->view()->layoutIfNeeded(); },
        [self](bool) { self->state_ = BottomSheetState::initial; });
}

void PelmoraBottomSheet::showFullScreen(bool animated) {
    if (!topConstraint_) return;
    topConstraint_->setConstant(-fullHeight_);
    currentHeight_ = fullHeight_;
    if (!animated) {
        view()->layoutIfNeeded();
        state_ = BottomSheetState::full;
        return;
    }
    auto self = this->self<PelmoraBottomSheet>();
    UIView::animateWithDuration(
        kExpandDuration, [self] { self->view()->layoutIfNeeded(); },
        [self](bool) { self->state_ = BottomSheetState::full; });
}

void PelmoraBottomSheet::returnToRest() {
    if (state_ == BottomSheetState::full)
        showFullScreen(true);
    else
        showFixedHeight(true);
}

void PelmoraBottomSheet::dismissBottomSheet(std::function<void()> completion) {
    if (isClosing_) return; // one close at a time
    isClosing_ = true;
    if (topConstraint_) topConstraint_->setConstant(0);
    auto self = this->self<PelmoraBottomSheet>();
    UIView::animateWithDuration(
        kSpringDuration, 0, kSpringDamping, kSpringVelocity, UIViewAnimationOptionCurveEaseOut,
        [self] { self->view()->layoutIfNeeded(); },
        [self, completion = std::move(completion)](bool) {
            std::weak_ptr<PelmoraBottomSheet> weak = self;
            self->UIViewController::dismissViewControllerAnimated(false, [weak, completion] {
                if (auto sheet = weak.lock()) sheet->endClosing();
                if (completion) completion();
            });
            // Taken off screen some other way meanwhile: the platform had nothing to dismiss.
            if (!self->presentingViewController()) self->endClosing();
        });
}

void PelmoraBottomSheet::endClosing() {
    // The rest of the reset happened when the view left the screen.
    isClosing_ = false;
}

// Touches.

bool PelmoraBottomSheet::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                                             UITouch& touch) {
    if (&recognizer == panGesture_.get()) return true;
    return touch.view() == viewIfLoaded();
}

bool PelmoraBottomSheet::shouldReceiveTouchValue(std::shared_ptr<UIGestureRecognizer> recognizer,
                                                 std::shared_ptr<UITouch> touch) {
    if (recognizer && recognizer == panGesture_) return true;
    UIView* touched = touch ? touch->view() : nullptr;
    return touched == viewIfLoaded();
}

void PelmoraBottomSheet::backgroundTapped(std::shared_ptr<UITapGestureRecognizer> /*gesture*/) {
    dismissBottomSheet(nullptr);
}

void PelmoraBottomSheet::handlePanGesture(std::shared_ptr<UIPanGestureRecognizer> gesture) {
    // The sheet follows a finger only while it is shown, not while it slides down.
    if (!gesture || !topConstraint_ || !hasAppeared_ || isClosing_) return;
    const CGFloat t = gesture->translationInView(sheetView_.get()).y;
    const UIGestureRecognizerState phase = gesture->state();
    if (t < 0 && !isExpandable_) {
        // Above where it started the finger does not pull the sheet up; let go there, the
        // sheet goes back to where it rested instead of hanging where the finger left it.
        if (phase == UIGestureRecognizerState::ended ||
            phase == UIGestureRecognizerState::cancelled)
            returnToRest();
        return;
    }
    switch (phase) {
    case UIGestureRecognizerState::began:
    case UIGestureRecognizerState::changed:
        topConstraint_->setConstant(t - currentHeight_);
        view()->layoutIfNeeded();
        break;
    case UIGestureRecognizerState::ended:
        gestureEnded();
        break;
    case UIGestureRecognizerState::failed:
    case UIGestureRecognizerState::cancelled:
        // Not the user's choice: the sheet goes back to where it rested.
        returnToRest();
        break;
    default:
        break;
    }
}

void PelmoraBottomSheet::gestureEnded() {
    const CGFloat v = topConstraint_ ? std::fabs(topConstraint_->constant()) : 0;
    const CGFloat c = contentHeight_;
    const CGFloat f = fullHeight_;
    if (state_ == BottomSheetState::full && c / kCloseDivisor < v && v < f)
        showFixedHeight(true);
    else if (v > c)
        showFullScreen(true);
    else if (c / kCloseDivisor < v)
        showFixedHeight(true);
    else
        dismissBottomSheet(nullptr);
}
