// The named-action registry: the first binding of a name stays, and an owner's unregister removes
// only its own binder.
#include "script/lex_binder.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
    int calls = 0;
    void hit() { ++calls; }
};

TEST(LexBindedFunctionManagerTest, TheFirstBindingStaysAndAnOwnerRemovesOnlyItsOwn) {
    QX::LexBindedFunctionManager registry;
    Counter first, second;
    auto* firstBinder = new QX::LexBinder<Counter>(&first, &Counter::hit);
    ASSERT_TRUE(registry.registerFunction("changeState", firstBinder));
    // A later binder of the same name is refused (and deleted); its owner must not remove the first.
    auto* secondBinder = new QX::LexBinder<Counter>(&second, &Counter::hit);
    EXPECT_FALSE(registry.registerFunction("changeState", secondBinder));
    EXPECT_EQ(registry.findFunction("changeState"), firstBinder);
    EXPECT_FALSE(registry.unregisterFunction("changeState", nullptr));
    Counter stranger;
    QX::LexBinder<Counter> foreign(&stranger, &Counter::hit);
    EXPECT_FALSE(registry.unregisterFunction("changeState", &foreign));
    EXPECT_EQ(registry.findFunction("changeState"), firstBinder);
    registry.findFunction("changeState")->invoke();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);

    EXPECT_TRUE(registry.unregisterFunction("changeState", firstBinder));
    EXPECT_EQ(registry.findFunction("changeState"), nullptr);
    EXPECT_FALSE(registry.unregisterFunction("changeState", firstBinder));
    EXPECT_FALSE(registry.unregisterFunction("unknown", &foreign));
}

}  // namespace
