#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"

#include "platform/uikit/view/UIScreen.h"

NS_DEFINE_CLASS(UIPelmoraBaseView, [](NSClass& c) {
    c.method("setFrameWindowWithColor:", &UIPelmoraBaseView::setFrameWindow);
})

void UIPelmoraBaseView::captureScreen() {
    screenSize_ = UIScreen::mainScreen()->bounds();
    shouldSetupConstraints = true;
    windowView = nullptr;
}

void UIPelmoraBaseView::initWithFrame(CGRect frame) {
    captureScreen();
    super::initWithFrame(frame);
}

void UIPelmoraBaseView::initWithCoder(NSCoder& coder) {
    captureScreen();
    super::initWithCoder(coder);
}

void UIPelmoraBaseView::setFrameWindow(const UIColorRef& color) {
    auto view = UIView::makeWithFrame(CGRectZero);
    windowView = view; // an earlier one stays wherever it is in the tree
    view->setBackgroundColor(color);
    addSubview(view);
}

NSBundleRef UIPelmoraBaseView::bundleIn(const NSBundleRef& codeBundle) {
    if (!codeBundle) return nullptr;
    if (auto url = codeBundle->URLForResource("PelmoraDesignSystem", "bundle")) {
        // A nested bundle that cannot be opened (a file of that name, no permission) leaves
        // the code bundle: lookups in it then fail the usual way.
        if (auto nested = NSBundle::bundleWithURL(*url)) return nested;
    }
    return codeBundle;
}

NSBundleRef UIPelmoraBaseView::bundle() {
    NSBundleRef code = NSBundle::bundleForClass(UIPelmoraBaseView::staticClass());
    if (!code) return nullptr;
#ifdef PELMORA_DATA_FROM_LIBRARY
    // Installed, the resources sit in the data folder (share/PelmoraDesignSystem), not beside
    // the library; a bundle beside it (the build tree, or a host that ships the two together)
    // comes first.
    if (!code->URLForResource("PelmoraDesignSystem", "bundle")) {
        if (auto data =
                NSBundle::bundleWithPath(code->bundlePath() + "/" PELMORA_DATA_FROM_LIBRARY);
            data && data->URLForResource("PelmoraDesignSystem", "bundle"))
            return bundleIn(data);
    }
#endif
    return bundleIn(code);
}
