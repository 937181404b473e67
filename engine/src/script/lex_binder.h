// Named actions: binders that make a callable from text arguments, and the registry from name to binder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/function.h"
#include "base/scoped_lock.h"
#include "base/singleton.h"

namespace QX {

class ILexBinder {
public:
    explicit ILexBinder(IFunction* f = nullptr) : function(f) {}
    virtual ~ILexBinder() { delete function; }
    ILexBinder(const ILexBinder&) = delete;
    ILexBinder& operator=(const ILexBinder&) = delete;

    virtual void invoke() = 0;
    // A new binder of the same kind over a copy of this one's target, with arguments from the strings.
    virtual ILexBinder* bind(const std::vector<std::string>& arguments) const = 0;

    IFunction* function;  // owned
};

template <typename T>
class LexBinder : public ILexBinder {
public:
    explicit LexBinder(Function<T>* f) : ILexBinder(f) {}
    LexBinder(T* object, void (T::*method)()) : ILexBinder(new Function<T>(object, method)) {}

    void invoke() override {
        if (auto* f = dynamic_cast<Function<T>*>(function)) f->call();
    }
    ILexBinder* bind(const std::vector<std::string>&) const override {
        auto* copy = new Function<T>();
        if (auto* f = dynamic_cast<const Function<T>*>(function)) {
            copy->object = f->object;
            copy->method = f->method;
            copy->freeFunction = f->freeFunction;
        }
        return new LexBinder<T>(copy);
    }
};

namespace detail {
template <typename A>
A argumentFromString(const std::string& text);
template <>
inline std::string argumentFromString<std::string>(const std::string& text) {
    return text;
}
}  // namespace detail

template <typename A1, typename T>
class LexBinder1 : public ILexBinder {
public:
    explicit LexBinder1(Function1<A1, T>* f) : ILexBinder(f) {}
    LexBinder1(T* object, void (T::*method)(A1)) : ILexBinder(new Function1<A1, T>(object, method)) {}

    void invoke() override {
        if (auto* f = dynamic_cast<Function1<A1, T>*>(function)) f->call(argument);
    }
    ILexBinder* bind(const std::vector<std::string>& arguments) const override {
        auto* copy = new Function1<A1, T>();
        if (auto* f = dynamic_cast<const Function1<A1, T>*>(function)) {
            copy->object = f->object;
            copy->method = f->method;
            copy->freeFunction = f->freeFunction;
        }
        auto* bound = new LexBinder1<A1, T>(copy);
        if (!arguments.empty()) bound->argument = detail::argumentFromString<A1>(arguments.front());
        return bound;
    }

    A1 argument{};
};

// What a widget event holds when it names an action: running it invokes the held binder.
class LexBindedFunction : public Function<LexBindedFunction> {
public:
    explicit LexBindedFunction(ILexBinder* b) : Function<LexBindedFunction>(this, &LexBindedFunction::run), binder(b) {}
    ~LexBindedFunction() override { delete binder; }
    LexBindedFunction(const LexBindedFunction&) = delete;
    LexBindedFunction& operator=(const LexBindedFunction&) = delete;

    void run() {
        if (binder) binder->invoke();
    }

    ILexBinder* binder;  // owned
};

class LexBindedFunctionManager : public Singleton<LexBindedFunctionManager> {
public:
    LexBindedFunctionManager() = default;
    ~LexBindedFunctionManager() override;

    // Takes ownership; the first registration of a name wins and a later binder is deleted. True when
    // this binder is the one kept.
    bool registerFunction(const char* name, ILexBinder* binder);
    // Removes and deletes the binder of that name, when there is one.
    void unregisterFunction(const std::string& name);
    // The same only while the name still holds that very binder: an owner never removes a binding
    // that another object registered first. True when it was removed.
    bool unregisterFunction(const std::string& name, const ILexBinder* binder);
    // The prototype binder, or null.
    ILexBinder* findFunction(const std::string& name) const;
    // Binds the named action with the arguments and wraps it for an event; null for an unknown name.
    IFunction* makeBoundFunction(const std::string& name, const std::vector<std::string>& arguments) const;

private:
    // The view streamer thread can load descriptions that bind actions while the main thread does.
    mutable RecursiveMutex mLock;
    std::map<std::string, ILexBinder*> mFunctions;
};

}  // namespace QX
