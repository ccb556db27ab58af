#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controllers/UINavigationController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The app's navigation controller: its navigation bar gets the library's look (two colour
/// styles, the padded "ic_back" arrow with no back title, the title in `medium16`), and a few
/// shortcuts act on the navigation item of the controller on top of the stack.
///
///     auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(home);
///     topBar->showImage();
///     topBar->addAction(bellImage, self, "bellTapped:");
///
/// Creating it (with a root controller or from an interface file) runs the set-up once: the back
/// arrow, the title font and colour, the default style, and on platform version 15 and later an
/// opaque navigation-bar appearance installed app-wide as both the standard and the scroll-edge
/// appearance. `awakeFromNib` runs it again.
///
/// Every controller pushed through `pushViewController` gets an empty back title, so the back
/// button over the next controller shows the arrow alone. The shortcuts change only the
/// controller on top when they are called; with no controller on the stack they do nothing.
///
/// Back taps: when `onBackTapped` is set, a tap on the back button (and a back swipe, when it
/// would start) asks it first; false keeps the controller on the stack (the host handles the
/// back itself), true lets the pop happen. Without it the back button pops as usual.
class PELMORA_EXPORT PelmoraTopBar : public UINavigationController {
    NS_OBJECT(PelmoraTopBar, UINavigationController)
public:
    /// The colours: `defaultStyle` a `neutrals20` bar with `blue50` buttons and a `text100`
    /// title; `regular` a `blue50` bar with white buttons and title.
    enum class Style { defaultStyle, regular };

    /// The toolkit's initialiser, then the set-up.
    void initWithRootViewController(const UIViewControllerRef& root) override;
    /// The toolkit's decoding, then the set-up.
    void initWithCoder(NSCoder& coder) override;
    /// Not offered: stops with the platform's report of an unimplemented initialiser (so does
    /// `init()`, which goes through it).
    void initWithNibName(const std::optional<std::string>& nibName,
                         const NSBundleRef& bundle) override;
    /// Runs the set-up again.
    void awakeFromNib() override;

    /// Pushes, then gives the bar's top item an empty-titled plain back item.
    void pushViewController(const UIViewControllerRef& controller, bool animated) override;

    /// Bar tint, tint and title colour from the style; the title keeps its font.
    void changeStyle(Style style);
    /// The "ic_pelmora" logo (129 × 36 points) as the top controller's title view; hides its back
    /// button at once.
    void showImage();
    /// Hides the top controller's back button, fading it out.
    void hideBackButton();
    /// Adds a plain bar button item with the image (or title) to the top controller's right
    /// items, to the left of those added before. The target is held weakly; the selector is sent
    /// with the item as the sender.
    void addAction(UIImageRef image, const std::shared_ptr<NSObject>& target, std::string selector);
    void addAction(std::string title, const std::shared_ptr<NSObject>& target,
                   std::string selector);

    const std::function<bool()>& onBackTapped() const { return onBackTapped_; }
    void setOnBackTapped(std::function<bool()> handler) { onBackTapped_ = std::move(handler); }

    bool navigationBarShouldPopItem(UINavigationBar& bar, UINavigationItem& item) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

protected:
    PelmoraTopBar() = default;

private:
    void setUp();
    void setupBackButton();
    void setupTitle();
    void addBarButtonItem(const UIBarButtonItemRef& item);

    std::function<bool()> onBackTapped_;
    bool initialising_ = false;
};
