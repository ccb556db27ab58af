#pragma once

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/events/UITouch.h"

#include <memory>
#include <set>
#include <vector>

enum class UIEventType : long {
    touches = 0,
    motion = 1,
    remoteControl = 2,
    presses = 3,
};

/// What happened at one moment of input: for touches, every finger currently down.
class PELMORA_EXPORT UIEvent : public NSObject {
    NS_OBJECT(UIEvent, NSObject)
public:
    static std::shared_ptr<UIEvent> touchEvent(std::vector<std::shared_ptr<UITouch>> touches);

    UIEventType type() const { return type_; }
    NSTimeInterval timestamp() const { return timestamp_; }
    std::set<UITouch*> allTouches() const;
    std::set<UITouch*> touchesForView(const UIView* view) const;
    std::set<UITouch*> touchesForWindow(const UIWindow* window) const;
    std::set<UITouch*> touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const;

protected:
    UIEvent() = default;

private:
    UIEventType type_ = UIEventType::touches;
    NSTimeInterval timestamp_ = 0;
    std::vector<std::shared_ptr<UITouch>> touches_;
};
