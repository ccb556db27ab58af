#pragma once

#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/events/UIGestureRecognizer.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// The library's centred modal dialog: a white box with rounded corners over a darkened
/// screen, holding an optional bold title, a body (a text, or a view the host supplies) and up
/// to two text buttons at its bottom right.
///
/// The host creates it, fills it and presents it itself; the dialog chooses its own
/// presentation (over the full screen, cross-dissolving in, its root view transparent):
///
///     auto dialog = PelmoraDialog::create("Ajukan pinjaman?");
///     dialog->setContent("Dana akan dikirim ke rekening Anda.");
///     dialog->addLeftButton("Batal", nullptr);
///     dialog->addRightButton("Ajukan", [] { /* runs once the dialog has left */ });
///     host->presentViewController(dialog, true);
///
/// Once it has appeared the box slides up from below the screen to the vertical centre over
/// 0.2 s while the backdrop darkens; every dismissal, whoever asks for it, slides the box out
/// again over 0.2 s before the dialog leaves. A button's closure runs after the dialog has
/// left; the `onDismiss` closure runs when a tap outside the box starts the dismissal, before
/// the box moves.
///
/// The title and the type decide the view tree once, when the view loads; texts, button
/// titles, closures and custom content views may be set at any time and take effect at once.
///
/// Reachable by name: "dismissOnTapOutside" (Boolean), the actions `handleTapOffModal:`,
/// `leftActionButtonTapped:`, `rightActionButtonTapped:` and the recognizer delegate's
/// `gestureRecognizer:shouldReceiveTouch:`.
class PELMORA_EXPORT PelmoraDialog : public UIViewController, public UIGestureRecognizerDelegate {
    NS_OBJECT(PelmoraDialog, UIViewController)
public:
    /// What the body of the box is.
    enum class DialogType {
        normal, ///< the text label `dialogContentLabel`
        custom, ///< the container `customContentView`
    };

    /// `init(title:type:)`: a dialog with that title (none gives no title row) and body.
    static std::shared_ptr<PelmoraDialog> create(std::optional<std::string> title,
                                                 DialogType type = DialogType::normal);

    /// Initial values, the toolkit's initialiser without nib or bundle, then over-full-screen
    /// presentation with a cross-dissolve, the title and the type.
    virtual void initWithTitle(std::optional<std::string> title, DialogType type);
    /// Initial values (type normal) and the toolkit's decoding: the layout's title and styles,
    /// else the toolkit's default presentation and transition.
    void initWithCoder(NSCoder& coder) override;
    /// Not offered: stops the program with the platform's report of an unimplemented
    /// initialiser (so does `init()`, which goes through it).
    void initWithNibName(const std::optional<std::string>& nibName,
                         const NSBundleRef& bundle) override;

    DialogType dialogType() const { return dialogType_; }

    /// Whether a tap on the darkened area outside the box dismisses the dialog (true at first).
    bool dismissOnTapOutside() const { return dismissOnTapOutside_; }
    void setDismissOnTapOutside(bool dismiss) { dismissOnTapOutside_ = dismiss; }

    /// The body container of a `custom` dialog: a plain view, made on first use. Replacing it
    /// before the view loads makes the new view the body; afterwards nothing on screen changes.
    const UIViewRef& customContentView();
    void setCustomContentView(UIViewRef view);

    /// The body text (or attributed text) of a `normal` dialog.
    void setContent(const std::string& text);
    void setContent(const NSMutableAttributedStringRef& attributedText);
    /// Puts `view` into `customContentView`, pinned to its four edges. A null view, or one
    /// that cannot go there (the container itself or one of its ancestors), is ignored.
    void setContent(const UIViewRef& view);

    /// The left or right button's title, and the closure run after the dismissal it starts
    /// (replacing any earlier one). A button whose title was never set shows no text.
    void addLeftButton(const std::string& title, std::function<void()> action);
    void addRightButton(const std::string& title, std::function<void()> action);
    /// The closure run when a tap outside the box dismisses the dialog, before the slide-out.
    /// The dialog is still presented while it runs.
    void onDismiss(std::function<void()> action);

    /// Slides the box out over 0.2 s (whatever `animated` says), then lets the toolkit dismiss
    /// the dialog without animation and runs `completion`.
    ///
    /// - While a dismissal is under way, a further request joins it: no second slide, and its
    ///   completion runs after the first one's, once the dialog has left.
    /// - A dialog that presents another controller passes the request on to the toolkit, which
    ///   dismisses that controller; the dialog's own box stays where it is.
    /// - A dialog that is not presented has nothing to slide: the toolkit's dismissal decides.
    void dismissViewControllerAnimated(bool animated,
                                       std::function<void()> completion = nullptr) override;

    /// The tap recognizer only receives touches outside the box.
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                             UITouch& touch) override;

    /// Builds the tree and attaches the tap recognizer to the backdrop.
    void viewDidLoad() override;
    /// Keeps the box's top edge on the bottom edge of the screen while it is out of sight.
    void viewDidLayoutSubviews() override;
    /// Slides the box in and darkens the backdrop (not while a dismissal is under way).
    void viewDidAppear(bool animated) override;

    // The parts, made on first use and then kept.
    const UIViewRef& backgroundView();
    const UIViewRef& dialogView();
    const std::shared_ptr<UIStackView>& stackView();
    /// Its text is the dialog's title as it was when the label was made.
    const std::shared_ptr<UILabel>& dialogTitleLabel();
    const std::shared_ptr<UILabel>& dialogContentLabel();
    const std::shared_ptr<UIStackView>& actionStackView();
    const UIViewRef& emptyView();
    const std::shared_ptr<PelmoraButton>& leftActionButton();
    const std::shared_ptr<PelmoraButton>& rightActionButton();
    /// Made when the view loads.
    const std::shared_ptr<UITapGestureRecognizer>& tapGesture() const { return tapGesture_; }
    /// Box centre on backdrop centre: active while the dialog is shown. Made when the view
    /// loads.
    const NSLayoutConstraintRef& centerYConstraint() const { return centerYConstraint_; }
    /// Box bottom on backdrop bottom plus the box's height: active while the box is out of
    /// sight. Made when the view loads.
    const NSLayoutConstraintRef& bottomConstraint() const { return bottomConstraint_; }

protected:
    PelmoraDialog() = default;

private:
    void setDefaults();
    void setupView();
    // The actions the toolkit calls by name.
    void handleTapOffModal(std::shared_ptr<UITapGestureRecognizer> sender);
    void leftActionButtonTapped(std::shared_ptr<UIButton> sender);
    void rightActionButtonTapped(std::shared_ptr<UIButton> sender);
    bool shouldReceiveTouchByName(std::shared_ptr<UIGestureRecognizer> recognizer,
                                  std::shared_ptr<UITouch> touch);
    /// The slide-out has ended: the toolkit's dismissal, then the waiting completions.
    void finishSlideOut();
    void dismissalDidFinish();

    bool dismissOnTapOutside_ = true;
    UIViewRef customContentView_;
    std::function<void()> onLeftButtonTapped_;
    std::function<void()> onRightButtonTapped_;
    std::function<void()> onDismiss_;
    NSLayoutConstraintRef centerYConstraint_;
    NSLayoutConstraintRef bottomConstraint_;
    DialogType dialogType_ = DialogType::normal;

    UIViewRef backgroundView_;
    UIViewRef dialogView_;
    std::shared_ptr<UIStackView> stackView_;
    std::shared_ptr<UILabel> dialogTitleLabel_;
    std::shared_ptr<UILabel> dialogContentLabel_;
    std::shared_ptr<UIStackView> actionStackView_;
    UIViewRef emptyView_;
    std::shared_ptr<PelmoraButton> leftActionButton_;
    std::shared_ptr<PelmoraButton> rightActionButton_;
    std::shared_ptr<UITapGestureRecognizer> tapGesture_;

    // A dismissal under way, from the start of the slide-out until the toolkit has dismissed
    // the dialog, and the completions of every request it has taken, in order.
    bool dismissing_ = false;
    std::vector<std::function<void()>> pendingCompletions_;
    // Our own initialisers reach the toolkit's designated one; nothing else may.
    bool initialising_ = false;
};
