#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/foundation/PelmoraExport.h"

#include <set>
#include <string_view>

class UITouch;
class UIEvent;
class UIGestureRecognizer;
class UIViewController;

/// An object in the responder chain: views, controllers, windows, the application. Touch and
/// key handling hang off it.
class PELMORA_EXPORT UIResponder : public NSObject {
    NS_OBJECT(UIResponder, NSObject)
public:
    /// The next object of the chain: a view's controller (for a controller's root view) or its
    /// superview; a controller's presenting controller or its view's superview; a window's
    /// application.
    virtual UIResponder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    /// Makes this the responder that receives key input, after the current one resigns. Views
    /// refuse while they are not in a window.
    virtual bool becomeFirstResponder();
    /// Gives up key input. Refused when `canResignFirstResponder` says no, unless the
    /// resignation is forced (`UIView::endEditing(true)`, a view leaving its window).
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    /// The responder that currently receives key input, if any.
    static UIResponder* currentFirstResponder();
    /// Makes the current first responder resign, overriding `canResignFirstResponder`.
    static void forceResignFirstResponder();
    /// Whether a forced resignation is under way (text inputs skip asking their delegate).
    static bool isForcingResignation();

    // Touches. The platform delivers a touch to the view it began on; a responder that does not
    // handle a phase passes it up the chain, which is what these do by default.
    virtual void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);

protected:
    UIResponder() = default;
    ~UIResponder() override;
};

/// Stops the program with the platform's report for an initialiser that a class does not
/// offer ("Use of unimplemented initializer 'init(nibName:bundle:)' for class 'Module.Class'").
/// A class overrides the initialiser it does not offer with a call to this.
[[noreturn]] PELMORA_EXPORT void unavailableInitializer(std::string_view className,
                                                        std::string_view initializer);
