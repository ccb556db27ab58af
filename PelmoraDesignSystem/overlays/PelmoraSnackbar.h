#pragma once

#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// A dark bar with a one-line message and one text action. `show` slides it up from the
/// bottom edge of a host view; it stays there until the action is tapped, then runs the host's
/// closure, slides back down and removes itself.
///
///     PelmoraSnackbar::create(PelmoraSnackbar::SnackbarType::shortAction,
///                             "Pengajuan tersimpan", "Lihat", [] { ... })
///         ->show(*screen);
///
/// The slides' animation blocks hold the bar, so the host need not keep a reference. The
/// closure runs at most once, and is let go of once it has run, so a closure that captures the
/// host view does not keep it alive.
///
/// Built by its initialiser: `create` (or `initWithType`) makes the whole view tree. A bar
/// decoded from an interface file (`initWithCoder`) has no subviews and shows nothing. The
/// frame initialiser is not offered: it stops the program.
class PELMORA_EXPORT PelmoraSnackbar : public UIView {
    NS_OBJECT(PelmoraSnackbar, UIView)
public:
    /// The layouts: the action beside the message, or under it at the right.
    enum class SnackbarType { shortAction, longAction };

    static std::shared_ptr<PelmoraSnackbar> create(SnackbarType type, std::string message,
                                                   std::string action,
                                                   std::function<void()> onActionTapped);

    /// Stores the four values and builds the tree, laid out at once, in a frame of 0 × 100.
    void initWithType(SnackbarType type, std::string message, std::string action,
                      std::function<void()> onActionTapped);
    /// The defaults and the view's own attributes; builds nothing.
    void initWithCoder(NSCoder& coder) override;
    /// Not offered: stops the program with the platform's unimplemented-initialiser report.
    void initWithFrame(CGRect frame) override;

    /// Adds the bar to `view` just below its bottom edge, across its width, and slides it up
    /// in 0.1 s until its bottom meets the view's bottom safe-area edge. Ignored once the
    /// action has been tapped.
    void show(UIView& view);

    /// The action's target ("actionTapped:"); the sender is ignored. Starts the 0.1 s slide
    /// down, after which the bar removes itself, and meanwhile runs the closure. Only the
    /// first tap counts: the bar is already leaving.
    void actionTapped(std::shared_ptr<NSObject> sender);

    // The parts, made on first use.
    /// neutrals100, corner radius 4, at least 48 high, 8 in from the bar's sides and bottom.
    const UIViewRef& containerView();
    const std::shared_ptr<UIStackView>& contentStackView();
    /// Regular 12 in white, one line.
    const std::shared_ptr<UILabel>& messageLabel();
    /// A small naked button titled with the action.
    const std::shared_ptr<PelmoraButton>& actionButton();

protected:
    PelmoraSnackbar() = default;

private:
    void setDefaults();
    void setupView();
    /// The distance between the bar's hidden and resting places: its height, plus the host's
    /// bottom safe-area inset on systems that have safe areas.
    CGFloat slideOffset() const;
    /// Slides the bar by `offset` in 0.1 s: down and then out of its superview when hiding,
    /// up when showing.
    void animate(bool isHidden, CGFloat offset);

    std::optional<std::string> message_;
    std::optional<std::string> action_;
    SnackbarType type_ = SnackbarType::shortAction;
    std::function<void()> onActionTapped_;
    bool isLeaving_ = false;
    bool decoding_ = false;

    UIViewRef containerView_;
    std::shared_ptr<UIStackView> contentStackView_;
    std::shared_ptr<UILabel> messageLabel_;
    std::shared_ptr<PelmoraButton> actionButton_;
};
