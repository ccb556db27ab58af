#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/view/UIGeometry.h"

#include <cmath>

/// The display. There is one, a phone screen: 390 × 844 points at scale 3 with the insets of a
/// notched phone, unless a host (the catalogue, a test) sets other values. Its scale is the one
/// scale of the process: layout snaps to its pixels, images are picked for it, and renderers
/// and desktop windows not given a scale of their own draw at it.
class PELMORA_EXPORT UIScreen : public NSObject {
    NS_OBJECT(UIScreen, NSObject)
public:
    static std::shared_ptr<UIScreen> mainScreen();

    CGRect bounds() const { return bounds_; }
    CGFloat scale() const { return scale_; }
    /// The parts of the screen that hardware or system bars cover.
    UIEdgeInsets safeAreaInsets() const { return safeAreaInsets_; }

    void setBounds(CGRect bounds) { bounds_ = bounds; }
    /// A scale that is not a finite number above 0 gives 1.
    void setScale(CGFloat scale) { scale_ = std::isfinite(scale) && scale > 0 ? scale : 1; }
    void setSafeAreaInsets(UIEdgeInsets insets) { safeAreaInsets_ = insets; }
    /// Back to the phone defaults.
    void reset();

private:
    CGRect bounds_{{0, 0}, {390, 844}};
    CGFloat scale_ = 3;
    UIEdgeInsets safeAreaInsets_{47, 0, 34, 0};
};

/// The device and the platform version the app runs on. The version is settable so that code
/// paths for older and newer platform versions can both be exercised.
class PELMORA_EXPORT UIDevice : public NSObject {
    NS_OBJECT(UIDevice, NSObject)
public:
    static std::shared_ptr<UIDevice> currentDevice();

    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    /// Whether the system version is `major.minor` or newer (the platform's availability check).
    bool isOperatingSystemAtLeastVersion(int major, int minor = 0) const;

private:
    std::string systemVersion_ = "17.0";
};
