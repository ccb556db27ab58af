#pragma once

#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class PelmoraButton;

/// A modal panel anchored to the bottom edge of the screen over a darkened backdrop: a drag
/// handle, an optional 220 × 148 illustration, a bold title, a body text and one full-width
/// filled button.
///
/// The host creates it, fills it and presents it itself; the dialog chooses its own
/// presentation (over full screen, cross-dissolve) and keeps its root view clear:
///
///     auto dialog = PelmoraBottomDialog::create();
///     dialog->setImage(UIImage::imageNamed("ilustrasi", bundle)); // before the view loads
///     dialog->setTitle("Pengajuan terkirim");
///     dialog->setContent("Kami akan mengabari Anda dalam 1 x 24 jam.");
///     dialog->setAction("Mengerti", [] { /* after the dialog has left */ });
///     root->presentViewController(dialog, true);
///
/// Once it has appeared the panel slides up from below the screen in 0.2 s while the backdrop
/// darkens. It slides out again (0.2 s) on every dismissal, whoever starts it: its button, a
/// tap on the backdrop (when `dismissOnTapOutside`), a drag of 50 points or more downward, or
/// the host. The button's closure runs after a dismissal the button started; the close
/// closure after one that a backdrop tap or a drag started; neither after the host's own.
///
/// While one slide-out is under way a further dismissal is dropped (its completion does not
/// run), as the platform drops a second dismissal of a controller being dismissed.
///
/// Reachable by name: "dismissOnTapOutside" (Boolean), the actions `actionButtonTapped:`,
/// `handlePanGesture:`, `closeTapOutsideAction:` and the recognizer delegate's
/// `gestureRecognizer:shouldReceiveTouch:`.
class PELMORA_EXPORT PelmoraBottomDialog : public UIViewController,
                                           public UIGestureRecognizerDelegate {
    NS_OBJECT(PelmoraBottomDialog, UIViewController)
public:
    /// Whether the panel shows an illustration above its texts.
    enum class DialogStyle { normal, withImage };

    /// A dialog made with `init()`.
    static std::shared_ptr<PelmoraBottomDialog> create();

    /// Defaults, the base initialiser with no nib name and no bundle, then over-full-screen
    /// presentation with a cross-dissolve transition.
    void init() override;
    /// Defaults and the base decoding; the presentation and transition styles stay the
    /// toolkit's (or the file's).
    void initWithCoder(NSCoder& coder) override;
    /// Not offered: stops the program with the platform's report of an unimplemented
    /// initialiser.
    void initWithNibName(const std::optional<std::string>& nibName,
                         const NSBundleRef& bundle) override;

    /// Whether a tap on the backdrop dismisses the dialog (true at first).
    bool dismissOnTapOutside() const { return dismissOnTapOutside_; }
    void setDismissOnTapOutside(bool dismiss) { dismissOnTapOutside_ = dismiss; }

    // Filling. Each takes effect at once, before or after the view has loaded, except the
    // illustration.
    /// The controller's own `title` (an optional string), as on every controller. The title
    /// label copies it once, when the label is made.
    using UIViewController::setTitle;
    /// The text of the title label, at any time (a plain string; an optional one sets the
    /// controller's `title`).
    void setTitle(const std::string& title);
    void setTitle(const char* title) { setTitle(std::string(title ? title : "")); }
    /// The illustration, and the image style. Only a call made before the view loads puts the
    /// illustration into the panel; a null image keeps its 220 × 148 space, empty.
    void setImage(UIImageRef image);
    /// The body text.
    void setContent(const std::string& text);
    void setContent(const NSMutableAttributedStringRef& attributedText);
    /// The button's title (normal state), and the closure run after a dismissal that the
    /// button started; it replaces the earlier one.
    void setAction(const std::string& title, std::function<void()> action);
    /// The closure run after a dismissal that a backdrop tap or a drag started; it replaces the
    /// earlier one.
    void setCloseAction(std::function<void()> action);

    /// Slides the panel out (0.2 s, whatever `animated` says), then lets the platform dismiss
    /// the dialog at once and run `completion`. A dismissal meant for a controller that the
    /// dialog presents, or a dialog that nothing presents, goes straight to the platform.
    void dismissViewControllerAnimated(bool animated,
                                       std::function<void()> completion = nullptr) override;

    /// For both recognizers: only touches that land on the recognizer's own view (the backdrop
    /// itself, the panel's own surface) reach them.
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                             UITouch& touch) override;

    // The controller's life.
    /// Builds the view tree and attaches the two recognizers.
    void viewDidLoad() override;
    /// Measures the panel; until the dialog has appeared (and while it slides out) keeps its
    /// top edge on the screen's bottom edge.
    void viewDidLayoutSubviews() override;
    /// The slide-in.
    void viewDidAppear(bool animated) override;

    // Actions, as the toolkit calls them.
    /// "actionButtonTapped:": dismisses, then runs the button's closure.
    void actionButtonTapped(std::shared_ptr<NSObject> sender);
    /// "handlePanGesture:": the panel follows the finger downward; released less than 50
    /// points down it springs back, otherwise the dialog is dismissed and the close closure
    /// runs.
    void handlePanGesture(std::shared_ptr<UIPanGestureRecognizer> gesture);
    /// "closeTapOutsideAction:": dismisses and runs the close closure when
    /// `dismissOnTapOutside`; otherwise nothing.
    void closeTapOutsideAction(std::shared_ptr<UITapGestureRecognizer> gesture);

    // The parts, made on first use and then kept.
    /// Clear at first; black at alpha 0.45384738 once shown.
    const UIViewRef& backgroundView();
    /// White, its top corners rounded (16) by a mask.
    const UIViewRef& dialogView();
    /// The handle: two neutrals60 bars, 4 high and 2 apart, 40 wide.
    const std::shared_ptr<UIStackView>& bottomSheetIndicator();
    /// 220 × 148.
    const std::shared_ptr<UIImageView>& iconImageView();
    /// Bold 20, text100, as many lines as needed; starts with the controller's `title`.
    const std::shared_ptr<UILabel>& titleLabel();
    /// Regular 14, text80, as many lines as needed.
    const std::shared_ptr<UILabel>& contentLabel();
    /// The title above the body, 4 apart.
    const std::shared_ptr<UIStackView>& contentStackView();
    /// Medium, filled.
    const std::shared_ptr<PelmoraButton>& actionButton();
    /// The texts above the button, 16 apart.
    const std::shared_ptr<UIStackView>& stackView();
    const std::shared_ptr<UIPanGestureRecognizer>& panGesture();
    const std::shared_ptr<UITapGestureRecognizer>& closeTapGesture();

protected:
    PelmoraBottomDialog() = default;

private:
    void setDefaults();
    void setupView();
    /// The slide-in's block, also the spring-back's: darkens the backdrop and lays out.
    void showAnimateDialog();
    /// The mask that rounds the panel's top corners, as large as the controller's view.
    void updateMask();
    /// Asks for a dismissal by name, as a button or gesture of the toolkit would.
    void requestDismissal(bool animated, const std::function<void()>& completion);
    /// Back to the state of a dialog not yet shown, once the platform has dismissed it.
    void endSlideOut();

    // The gesture delegate's answer by name.
    bool shouldReceiveTouchValue(std::shared_ptr<UIGestureRecognizer> recognizer,
                                 std::shared_ptr<UITouch> touch);

    bool dismissOnTapOutside_ = true;
    std::function<void()> onActionButtonTapped_;
    std::function<void()> onCloseButtonTapped_;
    DialogStyle style_ = DialogStyle::normal;
    NSLayoutConstraintRef bottomConstraint_;
    CGFloat currentDialogHeight_ = 0;
    // Where the dialog is in its life: from the slide-in on, layout passes leave the panel
    // where it is; from the slide-out on, further dismissals and drags are ignored.
    bool hasAppeared_ = false;
    bool isDismissing_ = false;
    bool decoding_ = false;

    UIViewRef backgroundView_;
    UIViewRef dialogView_;
    std::shared_ptr<UIStackView> bottomSheetIndicator_;
    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UILabel> contentLabel_;
    std::shared_ptr<UIStackView> contentStackView_;
    std::shared_ptr<PelmoraButton> actionButton_;
    std::shared_ptr<UIStackView> stackView_;
    std::shared_ptr<UIPanGestureRecognizer> panGesture_;
    std::shared_ptr<UITapGestureRecognizer> closeTapGesture_;
    std::shared_ptr<CAShapeLayer> maskLayer_;
};
