// The live-object count and its per-class report, which the leak tests stand on: they must see
// an object from its construction to its destruction, whatever made it, and see a cycle.
#include "platform/foundation/LiveObjects.h"
#include "platform/foundation/NSObject.h"
#include "platform/uikit/controls/UIControl.h"
#include "platform/uikit/view/UIView.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class Leaf : public NSObject {
    NS_OBJECT(Leaf, NSObject)
public:
    std::shared_ptr<NSObject> next;
};
NS_DEFINE_CLASS(Leaf, nullptr)

// Turns tracking on for the test's span only.
struct Tracking {
    Tracking() { pelmora::detail::setLiveObjectTracking(true); }
    ~Tracking() { pelmora::detail::setLiveObjectTracking(false); }
};

TEST(LiveObjectCount, CountsEveryWayOfMakingAnObjectUntilItIsGone) {
    auto start = NSObject::liveObjectCount();
    {
        auto made = NSObject::make<Leaf>();
        auto allocated = NSObject::alloc<Leaf>();
        auto byName = NSClassFromString("Leaf")->alloc();
        auto view = UIView::makeWithFrame();
        EXPECT_GE(NSObject::liveObjectCount(), start + 4);
    }
    EXPECT_EQ(NSObject::liveObjectCount(), start);
}

TEST(LiveObjectCount, ACycleStaysCountedUntilItIsBroken) {
    Tracking tracking;
    auto start = NSObject::liveObjectCount();
    std::weak_ptr<Leaf> left;
    {
        auto a = NSObject::make<Leaf>();
        auto b = NSObject::make<Leaf>();
        a->next = b;
        b->next = a;
        left = a;
    }
    EXPECT_EQ(NSObject::liveObjectCount(), start + 2);
    auto byClass = pelmora::detail::liveObjectsByClass();
    EXPECT_EQ(byClass["Leaf"], 2u);
    left.lock()->next.reset(); // b loses its owner, then a
    EXPECT_EQ(NSObject::liveObjectCount(), start);
    EXPECT_EQ(pelmora::detail::liveObjectsByClass().count("Leaf"), 0u);
}

TEST(LiveObjectCount, AControlThatCapturesItselfInItsActionIsSeen) {
    Tracking tracking;
    auto start = NSObject::liveObjectCount();
    std::weak_ptr<UIControl> left;
    UIControl::ActionToken token = 0;
    {
        auto control = UIView::makeWithFrame<UIControl>();
        token = control->addAction([control](UIControl&) {}, UIControlEventTouchUpInside);
        left = control;
    }
    EXPECT_GT(NSObject::liveObjectCount(), start);
    EXPECT_EQ(pelmora::detail::liveObjectsByClass()["UIControl"], 1u);
    left.lock()->removeAction(token); // the cycle broken, for the leak checker's sake
    EXPECT_EQ(NSObject::liveObjectCount(), start);
}

TEST(LiveObjectCount, ReportsOnlyObjectsMadeWhileTracking) {
    auto before = NSObject::make<Leaf>();
    Tracking tracking;
    auto during = NSObject::make<Leaf>();
    EXPECT_EQ(pelmora::detail::liveObjectsByClass()["Leaf"], 1u);
    during.reset();
    before.reset(); // never recorded: its end is no error either
    EXPECT_EQ(pelmora::detail::liveObjectsByClass().count("Leaf"), 0u);
}

} // namespace
