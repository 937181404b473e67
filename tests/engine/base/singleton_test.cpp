// Singletons, bound functions and named actions.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/assertion.h"
#include "base/function.h"
#include "script/lex_binder.h"
#include "support/test_support.h"

namespace {

// Exercises singletons, function objects and the manager of named actions. Constructing a Registry
// makes it the current instance, and its id tells which object that is. Function objects pair a
// target with stored arguments, and the manager makes such objects from a name and a list of
// strings. The targets write each call down as text, so one comparison covers order and arguments.
// Failed assertions arrive as AssertionFailure exceptions, except in the death test, which puts
// the default handler back.
class Registry : public QX::Singleton<Registry> {
public:
    explicit Registry(int id_) : id(id_) {}
    int id;
};

TEST(SingletonTest, UnsetInstanceFailsTheAssertion) {
    try {
        Registry::instance();
        FAIL() << "no assertion";
    } catch (const QXTest::AssertionFailure& failure) {
        EXPECT_EQ(failure.name, "QX");
        EXPECT_EQ(failure.description, "Singleton not initialized");
        EXPECT_EQ(failure.file, "src/singleton");
        EXPECT_EQ(failure.line, 15);
    }
    // The pointer form reports a missing instance as null where instance() asserts.
    EXPECT_EQ(Registry::instancePtr(), nullptr);
}

TEST(SingletonTest, SetReplacedAndCleared) {
    auto first = std::make_unique<Registry>(1);
    EXPECT_EQ(Registry::instance().id, 1);
    // The first object is still alive here; the newer one takes over as the current instance
    // without an assertion.
    auto second = std::make_unique<Registry>(2);
    EXPECT_EQ(Registry::instance().id, 2);
    // Deleting the replaced object must not clear the live one.
    first.reset();
    EXPECT_EQ(Registry::instance().id, 2);
    second.reset();
    EXPECT_EQ(Registry::instancePtr(), nullptr);
}

TEST(SingletonDeathTest, DefaultHandlerEndsTheProcessWithTheText) {
    // In this style the child process runs the test program afresh instead of continuing from a
    // plain fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler is reset inside the statement, which runs in the child, so the parent keeps its
    // throwing handler. The text is matched against what the child writes to stderr.
    EXPECT_EXIT(
        {
            QX::setAssertHandler(nullptr);
            Registry::instance();
        },
        ::testing::ExitedWithCode(255), "Description:\n  Singleton not initialized");
}

struct Recorder {
    std::vector<std::string> calls;
    void noArgs() { calls.push_back("noArgs"); }
    // The prefix keeps a call with an empty string visible as "one:".
    void one(std::string s) { calls.push_back("one:" + s); }
};

std::vector<std::string> gFreeCalls;
void freeThree(unsigned a, const char* b, bool c) {
    // A null pointer must be replaced before the concatenation, since building a std::string from
    // null is undefined.
    gFreeCalls.push_back(std::to_string(a) + "," + (b ? b : "null") + "," + (c ? "true" : "false"));
}
void freeFour(int a, float b, float c, float d) {
    gFreeCalls.push_back(std::to_string(a) + "," + std::to_string(b + c + d));
}

TEST(FunctionTest, CallUsesDefaultsAndCallBoundTheStoredArguments) {
    // The list is global and outlives a test, so entries left by an earlier one would break the
    // comparison.
    gFreeCalls.clear();
    // The last template argument is the class of a member target; Dummy fills that place for a
    // free function.
    QX::Function3<unsigned, const char*, bool, QX::Dummy> f(&freeThree, 7u, "view", true);
    f.callBound();
    // call() without arguments ignores the stored 7, "view" and true and passes 0, null and false.
    f.call();
    QX::Function4<int, float, float, float, QX::Dummy> g(&freeFour, 3, 1.0f, 2.0f, 3.0f);
    g.callBound();
    EXPECT_EQ(gFreeCalls, (std::vector<std::string>{"7,view,true", "0,null,false", "3,6.000000"}));
}

TEST(FunctionTest, MemberWinsOverFreeAndEmptyDoesNothing) {
    Recorder r;
    QX::Function<Recorder> member(&r, &Recorder::noArgs);
    member.call();
    member.callBound();
    QX::Function1<std::string, Recorder> one(&r, &Recorder::one, "stored");
    // Passes an empty string although "stored" is bound; only callBound() on the next line uses
    // the stored one.
    one.call();
    one.callBound();
    one.call(std::string("given"));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"noArgs", "noArgs", "one:", "one:stored", "one:given"}));

    QX::Function<QX::Dummy> empty;
    empty.call();  // neither target set: nothing happens
    // Neither a target nor an argument was given, and the call goes through the interface; it must
    // still do nothing.
    std::unique_ptr<QX::IFunction> owned = std::make_unique<QX::Function1<int, QX::Dummy>>();
    owned->callBound();
}

// Counts the binders destroyed, so tests can see a duplicate go at once.
int gDestroyedBinders = 0;
class CountingBinder : public QX::LexBinder1<std::string, Recorder> {
public:
    using LexBinder1::LexBinder1;
    ~CountingBinder() override { ++gDestroyedBinders; }
};

TEST(NamedActionTest, FirstRegistrationWinsAndDuplicateIsDeleted) {
    QX::LexBindedFunctionManager manager;
    Recorder first, second;
    gDestroyedBinders = 0;
    manager.registerFunction("setState", new CountingBinder(&first, &Recorder::one));
    // The manager owns what it is given, so the refused duplicate is deleted during this call and
    // the count is already 1 on the next line.
    manager.registerFunction("setState", new CountingBinder(&second, &Recorder::one));
    EXPECT_EQ(gDestroyedBinders, 1);

    // The caller owns the returned function, hence the unique_ptr. Its call() delivers "MainMenu",
    // and with an empty argument list the target receives an empty string.
    std::unique_ptr<QX::IFunction> bound(manager.makeBoundFunction("setState", {"MainMenu"}));
    ASSERT_NE(bound, nullptr);
    bound->call();
    std::unique_ptr<QX::IFunction> noArg(manager.makeBoundFunction("setState", {}));
    noArg->call();
    EXPECT_EQ(first.calls, (std::vector<std::string>{"one:MainMenu", "one:"}));
    EXPECT_TRUE(second.calls.empty());

    EXPECT_EQ(manager.makeBoundFunction("noSuchAction", {"x"}), nullptr);
    EXPECT_EQ(manager.findFunction("noSuchAction"), nullptr);

    // Removing the name deletes the first binder as well, which brings the count to 2.
    manager.unregisterFunction("setState");
    EXPECT_EQ(gDestroyedBinders, 2);
    EXPECT_EQ(manager.findFunction("setState"), nullptr);
    // The name is already gone; a second removal must be harmless.
    manager.unregisterFunction("setState");
}

TEST(NamedActionTest, PlainBinderIgnoresArguments) {
    QX::LexBindedFunctionManager manager;
    Recorder r;
    manager.registerFunction("newGame", new QX::LexBinder<Recorder>(&r, &Recorder::noArgs));
    // The target takes no arguments, so both strings are dropped and the binding still succeeds.
    std::unique_ptr<QX::IFunction> bound(manager.makeBoundFunction("newGame", {"ignored", "too"}));
    bound->call();
    bound->callBound();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"noArgs", "noArgs"}));
}

}  // namespace
