#pragma once

#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "platform/foundation/NSAttributedString.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// A modal page over the whole screen: a header with a close button and a one-line bold title,
/// a thin separator, a body text, and up to two text buttons at the bottom right.
///
/// The host creates it, fills it and presents it itself; the dialog asks for the toolkit's
/// full-screen presentation with the cover-vertical transition and has no animation of its own:
///
///     auto page = PelmoraFullDialog::create("Syarat dan Ketentuan");
///     page->setContent("Dengan melanjutkan, Anda menyetujui ...");
///     page->addLeftButton("Tolak", nullptr);
///     page->addRightButton("Setuju", [] { /* runs once the page has slid away */ });
///     host->presentViewController(page, true);
///
/// Every button, the close button included, dismisses the page first (the toolkit's animated
/// dismissal, 0.3 s down off the screen) and then runs its closure. While a dismissal is under
/// way the toolkit drops a further one, so a closure runs at most once per dismissal.
///
/// The title is the controller's own `title`, copied into the title label when the view loads.
/// The body text and the button titles and closures take effect at any time.
///
/// Reachable by name: "dismissOnTapOutside" (Boolean) and the actions `closeButtonTapped:`,
/// `leftActionButtonTapped:`, `rightActionButtonTapped:`.
class PELMORA_EXPORT PelmoraFullDialog : public UIViewController {
    NS_OBJECT(PelmoraFullDialog, UIViewController)
public:
    /// `init(title:)`: a page with that title (none leaves the title label empty).
    static std::shared_ptr<PelmoraFullDialog> create(std::optional<std::string> title);

    /// Initial values, the toolkit's initialiser without nib or bundle, then full-screen
    /// presentation with the cover-vertical transition, and the title.
    virtual void initWithTitle(std::optional<std::string> title);
    /// Initial values and the toolkit's decoding: the layout's title and styles, else the
    /// toolkit's defaults.
    void initWithCoder(NSCoder& coder) override;
    /// Not offered: stops the program with the platform's report of an unimplemented
    /// initialiser (so does `init()`, which goes through it).
    void initWithNibName(const std::optional<std::string>& nibName,
                         const NSBundleRef& bundle) override;

    /// Kept for hosts that set it on every dialog alike (true at first). The page covers the
    /// whole screen, so there is no outside to tap and nothing reads it.
    bool dismissOnTapOutside() const { return dismissOnTapOutside_; }
    void setDismissOnTapOutside(bool dismiss) { dismissOnTapOutside_ = dismiss; }

    /// The body text (or attributed text).
    void setContent(const std::string& text);
    void setContent(const NSMutableAttributedStringRef& attributedText);
    /// The left or right button's title, and the closure run after the dismissal it starts
    /// (replacing any earlier one). A button whose title was never set shows no text.
    void addLeftButton(const std::string& title, std::function<void()> action);
    void addRightButton(const std::string& title, std::function<void()> action);
    /// The closure run after a dismissal that the close button started (replacing any earlier
    /// one). Without one the close button only dismisses.
    void setCloseAction(std::function<void()> action);

    /// Builds the view tree.
    void viewDidLoad() override;

    // The parts, made on first use and then kept.
    const std::shared_ptr<UIButton>& closeButton();
    /// Its text is the dialog's title as it was when the label was made.
    const std::shared_ptr<UILabel>& titleLabel();
    /// The close button and the title, side by side.
    const std::shared_ptr<UIStackView>& headerContainer();
    const UIViewRef& separatorView();
    const std::shared_ptr<UILabel>& contentLabel();
    /// The header, the separator and the body, one under the other.
    const std::shared_ptr<UIStackView>& headerStackView();
    /// The spacer and the two buttons along the bottom.
    const std::shared_ptr<UIStackView>& actionStackView();
    const UIViewRef& emptyView();
    const std::shared_ptr<PelmoraButton>& leftActionButton();
    const std::shared_ptr<PelmoraButton>& rightActionButton();

protected:
    PelmoraFullDialog() = default;

private:
    void setDefaults();
    void setupView();
    // The actions the toolkit calls by name.
    void closeButtonTapped(std::shared_ptr<UIButton> sender);
    void leftActionButtonTapped(std::shared_ptr<UIButton> sender);
    void rightActionButtonTapped(std::shared_ptr<UIButton> sender);
    /// The toolkit's animated dismissal, sent by name, with `completion` run once the page has
    /// left the screen.
    void dismissThen(const std::function<void()>& completion);

    bool dismissOnTapOutside_ = true;
    std::function<void()> onLeftButtonTapped_;
    std::function<void()> onRightButtonTapped_;
    std::function<void()> onCloseButtonTapped_;

    std::shared_ptr<UIButton> closeButton_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIStackView> headerContainer_;
    UIViewRef separatorView_;
    std::shared_ptr<UILabel> contentLabel_;
    std::shared_ptr<UIStackView> headerStackView_;
    std::shared_ptr<UIStackView> actionStackView_;
    UIViewRef emptyView_;
    std::shared_ptr<PelmoraButton> leftActionButton_;
    std::shared_ptr<PelmoraButton> rightActionButton_;

    // Our own initialisers reach the toolkit's designated one; nothing else may.
    bool initialising_ = false;
};
