#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/graphics/CGColor.h"

#include <memory>

class UIColor;
using UIColorRef = std::shared_ptr<UIColor>;

/// An immutable device-RGB colour. Equality goes by components, so two reads of the same
/// token compare equal although they are different objects.
class PELMORA_EXPORT UIColor : public NSObject {
    NS_OBJECT(UIColor, NSObject)
public:
    static UIColorRef colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static UIColorRef colorWithWhite(CGFloat white, CGFloat alpha);
    static UIColorRef colorWithCGColor(const ::CGColor& color);
    static UIColorRef whiteColor();
    static UIColorRef blackColor();
    static UIColorRef clearColor();

    /// The same colour with another alpha.
    UIColorRef colorWithAlphaComponent(CGFloat alpha) const;

    ::CGColor CGColor() const { return color_; }
    CGFloat red() const { return color_.red; }
    CGFloat green() const { return color_.green; }
    CGFloat blue() const { return color_.blue; }
    CGFloat alpha() const { return color_.alpha; }

    bool isEqual(const NSObject& other) const override;
    std::string description() const override;

private:
    ::CGColor color_;
};

/// Component-wise equality of two optional colours (nil equals only nil).
PELMORA_EXPORT bool UIColorEqual(const UIColorRef& a, const UIColorRef& b);
