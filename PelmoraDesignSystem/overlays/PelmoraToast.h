#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// A short, self-dismissing notice: a dark pill with a success or error icon and a white
/// message. `show` slides it up from the bottom edge of a host view; it stays for its duration,
/// slides back down and removes itself. There is no callback, and taps pass through it to the
/// screen beneath.
///
///     PelmoraToast::create(PelmoraToast::ToastType::success, "Pembayaran berhasil",
///                          PelmoraToast::ToastDuration::short_, 16)
///         ->show(screen.get());
///
/// The slides' animation blocks hold the toast, so the host need not keep a reference; once it
/// has removed itself nothing holds it any more.
///
/// The pill is as wide as the message needs, up to the main screen's width less 64 (plus its
/// inner margins of 8 and 10); a longer message wraps inside that width and the pill grows in
/// height. The toast view itself is transparent and placed by its frame.
///
/// Built by its initialiser: `create` (or `initWithType`) makes the whole view tree. A toast
/// decoded from an interface file (`initWithCoder`) has no subviews and shows nothing. The frame
/// initialiser is not offered: it stops the program.
class PELMORA_EXPORT PelmoraToast : public UIView {
    NS_OBJECT(PelmoraToast, UIView)
public:
    /// The icon; the raw value is the icon's image name.
    enum class ToastType {
        success, ///< "ic_toast_success"
        error,   ///< "ic_toast_error"
    };
    /// How long the toast stays up; the raw value is the time in seconds.
    enum class ToastDuration {
        short_, ///< 2 s
        long_,  ///< 4 s
    };

    /// The case whose raw value is exactly `raw` (case-sensitive), or nothing.
    static std::optional<ToastType> ToastTypeFromRawValue(std::string_view raw);
    /// The case whose raw value is exactly `seconds` (2 or 4), or nothing.
    static std::optional<ToastDuration> ToastDurationFromRawValue(double seconds);

    /// `init(type:message:duration:marginBottom:)`.
    static std::shared_ptr<PelmoraToast> create(ToastType type, std::string message,
                                                ToastDuration duration, CGFloat marginBottom);

    /// Stores the four values and builds the tree, laid out at once, in a frame of 0 × 100. A
    /// margin that is not a finite number keeps the initial 16.
    void initWithType(ToastType type, std::string message, ToastDuration duration,
                      CGFloat marginBottom);
    /// The initial values and the view's own attributes; builds nothing.
    void initWithCoder(NSCoder& coder) override;
    /// Not offered: stops the program with the platform's unimplemented-initialiser report.
    void initWithFrame(CGRect frame) override;

    /// Adds the toast to `view` (when given) just below its bottom edge, across its width, and
    /// slides it up in 0.1 s until its bottom is `marginBottom` above the view's bottom
    /// safe-area edge; after the stay it slides back down in 0.1 s and removes itself. With no
    /// view the same animations run on a toast that is in no view, and nothing shows.
    ///
    /// Showing a toast that is already up starts it over: it rises again from where it is
    /// shown, stays its full duration from then, and removes itself only at the end of that
    /// last run.
    void show(UIView* view);

    // The parts, made on first use.
    /// The pill: neutrals100, corner radius half its height, centred in the toast.
    const UIViewRef& containerView();
    /// Icon and message side by side, 8 apart, centred vertically.
    const std::shared_ptr<UIStackView>& contentStackView();
    /// 24 × 24, the type's icon from the library's resource bundle (empty when missing).
    const std::shared_ptr<UIImageView>& iconImageView();
    /// Regular 14 in white, wrapping onto as many lines as it needs.
    const std::shared_ptr<UILabel>& messageLabel();

protected:
    PelmoraToast() = default;

private:
    void setDefaults();
    void setupView();
    /// The distance between the toast's hidden and resting places: its height, the margin and,
    /// on systems that have safe areas, the host's bottom safe-area inset.
    CGFloat slideOffset() const;
    /// One slide of run `run` by `offset` in 0.1 s: up at once, or down after the stay and
    /// then out of the superview. A run that a later `show` has replaced goes no further.
    void slide(unsigned run, CGFloat offset, bool isHiding);

    ToastType type_ = ToastType::success;
    std::optional<std::string> message_;
    ToastDuration duration_ = ToastDuration::short_;
    CGFloat marginBottom_ = 16;
    unsigned runs_ = 0; // the number of the latest show
    bool decoding_ = false;

    UIViewRef containerView_;
    std::shared_ptr<UIStackView> contentStackView_;
    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UILabel> messageLabel_;
};

/// The icon image name of the type ("" for a value that is no case).
PELMORA_EXPORT std::string rawValue(PelmoraToast::ToastType type);
/// The stay in seconds (2 for a value that is no case).
PELMORA_EXPORT double rawValue(PelmoraToast::ToastDuration duration);
