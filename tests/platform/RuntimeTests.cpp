#include "platform/foundation/NSObject.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

class Counter : public NSObject {
    NS_OBJECT(Counter, NSObject)
public:
    void init() override {
        super::init();
        // The initialiser runs on the live object: its weak reference already works.
        initialisedWithSelf = !weakSelf<Counter>().expired();
        describeVirtually();
    }
    virtual void describeVirtually() { kindSeenInInit = "Counter"; }

    void setStep(int value) { step = value; }
    int stepValue() const { return step; }
    void setScale(double value) { scale = value; }
    double scaleValue() const { return scale; }
    void setName(std::string value) { name = std::move(value); }
    std::string nameValue() const { return name; }
    void setEnabled(bool value) { enabled = value; }
    bool isEnabled() const { return enabled; }
    void setNickname(std::optional<std::string> value) { nickname = std::move(value); }
    std::optional<std::string> nicknameValue() const { return nickname; }
    void increment() { ++count; }
    void add(int amount) { count += amount; }

    int step = 1;
    double scale = 1;
    std::string name;
    bool enabled = false;
    std::optional<std::string> nickname = "none yet";
    int count = 0;
    bool initialisedWithSelf = false;
    std::string kindSeenInInit;
};

class LoudCounter : public Counter {
    NS_OBJECT(LoudCounter, Counter)
public:
    void describeVirtually() override { kindSeenInInit = "LoudCounter"; }
    void setVolume(int value) { volume = value; }
    int volume = 0;
};

} // namespace

NS_DEFINE_CLASS(Counter, [](NSClass& c) {
    c.property("step", &Counter::setStep, &Counter::stepValue)
        .property("scale", &Counter::setScale, &Counter::scaleValue)
        .property("name", &Counter::setName, &Counter::nameValue)
        .property("enabled", &Counter::setEnabled, &Counter::isEnabled)
        .property("nickname", &Counter::setNickname, &Counter::nicknameValue)
        .method("increment", &Counter::increment)
        .method("add:", &Counter::add);
})
NS_DEFINE_CLASS(LoudCounter, [](NSClass& c) { c.property("volume", &LoudCounter::setVolume); })

TEST(Runtime, ClassesAreFoundByNameAndMadeByTheirFactory) {
    const NSClass* cls = NSClassFromString("LoudCounter");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->superclass(), &Counter::staticClass());
    auto object = cls->alloc();
    ASSERT_NE(object, nullptr);
    object->init();
    EXPECT_EQ(object->className(), "LoudCounter");
    EXPECT_TRUE(object->isKindOfClass(Counter::staticClass()));
    EXPECT_FALSE(object->isMemberOfClass(Counter::staticClass()));
    EXPECT_EQ(NSClassFromString("NoSuchClass"), nullptr);
}

TEST(Runtime, InitialiserUsesVirtualDispatchAndWeakSelf) {
    auto loud = NSObject::make<LoudCounter>();
    EXPECT_TRUE(loud->initialisedWithSelf);
    EXPECT_EQ(loud->kindSeenInInit, "LoudCounter");
}

TEST(Runtime, KeyPathsAreSetByNameWithConvertedValues) {
    auto loud = NSObject::make<LoudCounter>();
    EXPECT_TRUE(loud->setValueForKey("step", 4));
    EXPECT_TRUE(loud->setValueForKey("scale", 2)); // an integer sets a floating-point key
    EXPECT_TRUE(loud->setValueForKey("enabled", 1));
    EXPECT_TRUE(loud->setValueForKey("name", "pelmora"));
    EXPECT_TRUE(loud->setValueForKey("volume", 11)); // the subclass's own key
    EXPECT_EQ(loud->step, 4);
    EXPECT_EQ(loud->scale, 2.0);
    EXPECT_TRUE(loud->enabled);
    EXPECT_EQ(loud->name, "pelmora");
    EXPECT_EQ(loud->volume, 11);
    EXPECT_EQ(loud->valueForKey("step").as<int>(), 4);

    // Unknown keys and values of the wrong type leave the object as it was.
    EXPECT_FALSE(loud->setValueForKey("nothing", 1));
    EXPECT_FALSE(loud->setValueForKey("step", std::string("four")));
    EXPECT_EQ(loud->step, 4);
}

TEST(Runtime, OptionalKeysTakeTheirValueTypeAndNil) {
    auto counter = NSObject::make<Counter>();
    EXPECT_TRUE(counter->setValueForKey("nickname", "Pel")); // a layout file's string
    EXPECT_EQ(counter->nickname, "Pel");
    EXPECT_TRUE(counter->setValueForKey("nickname", KeyValue())); // nil
    EXPECT_EQ(counter->nickname, std::nullopt);
    EXPECT_TRUE(
        counter->setValueForKey("nickname", std::optional<std::string>(std::string("again"))));
    EXPECT_EQ(counter->nickname, "again");
    EXPECT_FALSE(counter->setValueForKey("nickname", 4)); // a number is no text
    EXPECT_EQ(counter->nickname, "again");
    EXPECT_EQ(counter->valueForKey("nickname").as<std::optional<std::string>>(),
              std::optional<std::string>("again"));
}

TEST(Runtime, SelectorsAreReachableByName) {
    auto counter = NSObject::make<Counter>();
    EXPECT_TRUE(counter->respondsToSelector("increment"));
    EXPECT_TRUE(counter->respondsToSelector("setStep:"));
    EXPECT_TRUE(counter->respondsToSelector("step"));
    EXPECT_FALSE(counter->respondsToSelector("volume"));
    EXPECT_FALSE(counter->respondsToSelector("setNothing:"));
    counter->performSelector("increment");
    counter->performSelector("add:", {KeyValue(5), KeyValue("surplus")});
    counter->performSelector("add:", {KeyValue("wrong type")});
    counter->performSelector("noSuchSelector");
    EXPECT_EQ(counter->count, 6);
    counter->performSelector("setStep:", {KeyValue(9)});
    EXPECT_EQ(counter->step, 9);
}
