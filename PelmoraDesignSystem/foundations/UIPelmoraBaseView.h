#pragma once

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIView.h"

/// An open base for the host's own views. It captures the screen size at creation and offers
/// the library's resource bundle.
class PELMORA_EXPORT UIPelmoraBaseView : public UIView {
    NS_OBJECT(UIPelmoraBaseView, UIView)
public:
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;

    /// The main screen's bounds when the view was created; never refreshed.
    CGRect screenSize() const { return screenSize_; }
    /// A flag for subclasses; this class never reads it.
    bool shouldSetupConstraints = true;
    /// The view made by the last setFrameWindow call.
    UIViewRef windowView;
    /// The hex form of the darkest neutral, neutrals100 (#25282B); kept for hosts that read it.
    static constexpr const char* colorHex = "#25282b";

    /// Adds a new plain view with the given background and remembers it in windowView. It gets
    /// no frame and no constraints: placing it is the caller's job.
    void setFrameWindow(const UIColorRef& color);

    /// The library's resource bundle: the nested "PelmoraDesignSystem.bundle" inside the
    /// library's own bundle when there is one, else the library's bundle itself. Looked up on
    /// every call.
    static NSBundleRef bundle();
    /// The same lookup starting from a given code bundle.
    static NSBundleRef bundleIn(const NSBundleRef& codeBundle);

private:
    void captureScreen();

    CGRect screenSize_;
};
