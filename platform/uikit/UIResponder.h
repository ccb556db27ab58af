#pragma once

#include "platform/foundation/NSObject.h"

/// An object in the responder chain: views, controllers, the application. Touch and key
/// handling hang off it.
class UIResponder : public NSObject {
    NS_OBJECT(UIResponder, NSObject)
public:
    /// The next object of the chain: a view's controller or superview, a controller's view's
    /// superview, ...
    virtual UIResponder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    /// The responder that currently receives key input, if any.
    static UIResponder* currentFirstResponder();

protected:
    UIResponder() = default;
    ~UIResponder() override;
};
