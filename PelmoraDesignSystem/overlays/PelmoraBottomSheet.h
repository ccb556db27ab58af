#pragma once

#include "PelmoraDesignSystem/overlays/BottomSheetContent.h"
#include "PelmoraDesignSystem/overlays/BottomSheetView.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/events/UIPanGestureRecognizer.h"
#include "platform/uikit/events/UITapGestureRecognizer.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// Shows a view controller of the host's in a sheet that rises from the bottom of the screen
/// over a darkened backdrop, under a drag handle and an optional bold title.
///
///     auto offers = NSObject::make<LoanOffers>(); // may adopt BottomSheetContent
///     auto sheet = PelmoraBottomSheet::create("Pilih tenor", offers, 320);
///     sheet->setIsExpandable(false);
///     root->presentViewController(sheet, true);
///
/// The sheet chooses its own presentation (over full screen, cross-dissolve) and keeps its
/// root view clear until it has appeared; then, in 0.1 s, the backdrop darkens and the sheet
/// rises to its resting height: the content's wanted height under the handle and title
/// (`BottomSheetContent::getDynamicContentSize`), or the height it was made with, at most the
/// screen's height − 30.
///
/// A drag moves the sheet with the finger from where it rested. Let go with less than two
/// thirds of its resting height showing, it closes; pulled above its resting height it expands
/// to the screen's height − 30 (when `isExpandable`); in between it springs back to rest. From
/// the expanded sheet any release below the top that keeps two thirds of the resting height
/// goes back to rest. A drag that the system cancels puts the sheet back where it rested. A tap
/// on the backdrop closes it. Closing springs the sheet down (0.3 s), then dismisses the
/// controller without animation and runs the completion, if any.
///
/// One close at a time: a further close asked for while the sheet slides down is dropped (its
/// completion does not run), and the finger and re-measuring no longer move it.
///
/// Reachable by name: "isExpandable" (Boolean), the actions `handlePanGesture:` and
/// `backgroundTapped:`, and the recognizer delegate's `gestureRecognizer:shouldReceiveTouch:`.
class PELMORA_EXPORT PelmoraBottomSheet : public UIViewController,
                                          public UIGestureRecognizerDelegate {
    NS_OBJECT(PelmoraBottomSheet, UIViewController)
public:
    /// A sheet made with `initWithTitle`.
    static std::shared_ptr<PelmoraBottomSheet>
    create(const std::string& title, UIViewControllerRef viewController, CGFloat height);

    /// Defaults (expandable, expanded height = main screen height − 30), the content and its
    /// resting `height` (kept within 0 and the expanded height), the base initialiser with no
    /// nib name and no bundle, over-full-screen presentation with a cross-dissolve, the title,
    /// then a clear root view (loading it, which builds the sheet).
    void initWithTitle(const std::string& title, UIViewControllerRef viewController,
                       CGFloat height);
    /// Not offered: the sheet cannot come from a layout file; stops the program.
    void initWithCoder(NSCoder& coder) override;
    /// Not offered: stops the program with the platform's report of an unimplemented
    /// initialiser.
    void initWithNibName(const std::optional<std::string>& nibName,
                         const NSBundleRef& bundle) override;

    /// Whether the sheet may be dragged above its resting height and expanded (true at first).
    /// Read with the next drag event.
    bool isExpandable() const { return isExpandable_; }
    void setIsExpandable(bool expandable) { isExpandable_ = expandable; }

    /// Springs the sheet down below the screen (0.3 s), then dismisses the controller without
    /// animation and runs `completion`.
    void dismissBottomSheet(std::function<void()> completion = nullptr);
    /// Measures the content again and moves the sheet to its resting height in 0.1 s (also an
    /// expanded one). Before the sheet has appeared it only measures; while it closes it does
    /// nothing.
    void adjustBottomSheetHeight();

    /// The drag works anywhere on the sheet; the backdrop tap only for touches on the backdrop
    /// itself.
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer,
                                             UITouch& touch) override;

    // The controller's life.
    /// A clear root view, the sheet placed below the screen's bottom edge, the recognizers.
    void viewDidLoad() override;
    /// Keeps the sheet's rounded mask as wide as the sheet.
    void viewDidLayoutSubviews() override;
    /// The backdrop darkens and the sheet rises to its resting height.
    void viewDidAppear(bool animated) override;
    /// Off screen, whoever took it away: back to a hidden sheet over a clear view, so that a
    /// later presentation fades in and rises as the first one did.
    void viewDidDisappear(bool animated) override;

    // Actions, as the toolkit calls them.
    /// "handlePanGesture:": the sheet follows the finger; the release decides where it goes.
    void handlePanGesture(std::shared_ptr<UIPanGestureRecognizer> gesture);
    /// "backgroundTapped:": closes the sheet, with no completion.
    void backgroundTapped(std::shared_ptr<UITapGestureRecognizer> gesture);
    /// Where a released sheet goes: back to rest, expanded or closed.
    void gestureEnded();

    // The parts, made on first use and then kept.
    const std::shared_ptr<BottomSheetView>& sheetView();
    const std::shared_ptr<UIPanGestureRecognizer>& panGesture();
    const std::shared_ptr<UITapGestureRecognizer>& tapGesture();
    /// Sheet top = bottom of the root view + constant (minus the visible height).
    const NSLayoutConstraintRef& topConstraint() const { return topConstraint_; }

protected:
    PelmoraBottomSheet() = default;

private:
    enum class BottomSheetState { initial, full };

    void setDefaults();
    void setupSheetView();
    void setupGesture();
    void calculateDynamicContentHeight();
    /// The appearance's and the re-measuring's rise to the resting height.
    void riseToContentHeight();
    void showFixedHeight(bool animated);
    void showFullScreen(bool animated);
    /// Back to where the sheet last rested, after a drag that did not end by a release.
    void returnToRest();
    /// Ready for another close, once the platform has dismissed the sheet.
    void endClosing();

    bool shouldReceiveTouchValue(std::shared_ptr<UIGestureRecognizer> recognizer,
                                 std::shared_ptr<UITouch> touch);

    bool isExpandable_ = true;
    UIViewControllerRef viewController_;
    CGFloat contentHeight_ = 0;
    CGFloat fullHeight_ = 0;
    CGFloat currentHeight_ = 0;
    BottomSheetState state_ = BottomSheetState::initial;
    NSLayoutConstraintRef topConstraint_;
    std::shared_ptr<BottomSheetView> sheetView_;
    std::shared_ptr<UIPanGestureRecognizer> panGesture_;
    std::shared_ptr<UITapGestureRecognizer> tapGesture_;
    // Where the sheet is in its life: drags and re-measuring move it only between its
    // appearance and the start of its close.
    bool hasAppeared_ = false;
    bool isClosing_ = false;
};
