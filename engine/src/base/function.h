// Callable objects binding an object and member function (or a free function) and up to four stored
// arguments. Tasks, widget events and named actions carry them; the holder owns and deletes them.
#pragma once

#include <utility>

namespace QX {

// Stands for T when only a free function is bound.
class Dummy {};

class IFunction {
public:
    // Virtual because holders delete these objects through the base type.
    virtual ~IFunction() = default;
    // Runs the target with default arguments (0, false, null, empty).
    virtual void call() = 0;
    // Runs the target with the stored arguments.
    virtual void callBound() { call(); }
};

namespace detail {

// Shared shape of Function and Function1..4: object, method, free function, then the arguments.
template <typename T, typename... A>
class BoundFunction : public IFunction {
public:
    using Method = void (T::*)(A...);
    using FreeFunction = void (*)(A...);

    // Not owned: the object must outlive every call made through this callable, as only the
    // pointer is kept.
    T* object = nullptr;
    Method method = nullptr;
    FreeFunction freeFunction = nullptr;

    BoundFunction() = default;
    BoundFunction(T* obj, Method m) : object(obj), method(m) {}
    explicit BoundFunction(FreeFunction f) : freeFunction(f) {}

    // A complete object and method pair wins over a free function. With neither set the call does
    // nothing, so a default-constructed callable can be run without harm. The arguments are passed
    // on as lvalues, so a target parameter taken by value receives a copy.
    void invokeWith(A... args) {
        if (object && method) {
            (object->*method)(args...);
        } else if (freeFunction) {
            freeFunction(args...);
        }
    }
};

}  // namespace detail

template <typename T>
class Function : public detail::BoundFunction<T> {
public:
    using detail::BoundFunction<T>::BoundFunction;
    // callBound is not overridden here: with no stored arguments, the inherited version just
    // forwards to this one. The explicit "this" is required because invokeWith lives in a base
    // that depends on T.
    void call() override { this->invokeWith(); }
};

// The argument types come first and T last, the reverse of BoundFunction's order.
template <typename A1, typename T>
class Function1 : public detail::BoundFunction<T, A1> {
public:
    using Base = detail::BoundFunction<T, A1>;
    // Value-initialized, so until an argument is stored callBound passes the same default as call.
    A1 a1{};

    Function1() = default;
    Function1(T* obj, typename Base::Method m, A1 v1 = A1{}) : Base(obj, m), a1(std::move(v1)) {}
    explicit Function1(typename Base::FreeFunction f, A1 v1 = A1{}) : Base(f), a1(std::move(v1)) {}

    // Ignores a1. With a1 = 5 on an int argument, call() passes 0, call(7) passes 7 and
    // callBound() passes 5.
    void call() override { this->invokeWith(A1{}); }
    // An overload, not an override: it cannot be reached through an IFunction pointer, and it
    // leaves a1 unchanged.
    void call(A1 v1) { this->invokeWith(std::move(v1)); }
    // Passes a copy of a1, so the stored value survives and the callable can be run repeatedly.
    void callBound() override { this->invokeWith(a1); }
};

template <typename A1, typename A2, typename T>
class Function2 : public detail::BoundFunction<T, A1, A2> {
public:
    using Base = detail::BoundFunction<T, A1, A2>;
    A1 a1{};
    A2 a2{};

    Function2() = default;
    Function2(T* obj, typename Base::Method m, A1 v1 = A1{}, A2 v2 = A2{})
        : Base(obj, m), a1(std::move(v1)), a2(std::move(v2)) {}
    // Explicit, so a bare function pointer does not silently turn into a callable object.
    explicit Function2(typename Base::FreeFunction f, A1 v1 = A1{}, A2 v2 = A2{})
        : Base(f), a1(std::move(v1)), a2(std::move(v2)) {}

    void call() override { this->invokeWith(A1{}, A2{}); }
    void callBound() override { this->invokeWith(a1, a2); }
};

template <typename A1, typename A2, typename A3, typename T>
class Function3 : public detail::BoundFunction<T, A1, A2, A3> {
public:
    using Base = detail::BoundFunction<T, A1, A2, A3>;
    A1 a1{};
    A2 a2{};
    A3 a3{};

    Function3() = default;
    // The defaults fill from the right: a value for v3 can be given only together with v1 and v2.
    Function3(T* obj, typename Base::Method m, A1 v1 = A1{}, A2 v2 = A2{}, A3 v3 = A3{})
        : Base(obj, m), a1(std::move(v1)), a2(std::move(v2)), a3(std::move(v3)) {}
    explicit Function3(typename Base::FreeFunction f, A1 v1 = A1{}, A2 v2 = A2{}, A3 v3 = A3{})
        : Base(f), a1(std::move(v1)), a2(std::move(v2)), a3(std::move(v3)) {}

    void call() override { this->invokeWith(A1{}, A2{}, A3{}); }
    void callBound() override { this->invokeWith(a1, a2, a3); }
};

template <typename A1, typename A2, typename A3, typename A4, typename T>
class Function4 : public detail::BoundFunction<T, A1, A2, A3, A4> {
public:
    using Base = detail::BoundFunction<T, A1, A2, A3, A4>;
    A1 a1{};
    A2 a2{};
    A3 a3{};
    A4 a4{};

    Function4() = default;
    Function4(T* obj, typename Base::Method m, A1 v1 = A1{}, A2 v2 = A2{}, A3 v3 = A3{}, A4 v4 = A4{})
        : Base(obj, m), a1(std::move(v1)), a2(std::move(v2)), a3(std::move(v3)), a4(std::move(v4)) {}
    explicit Function4(typename Base::FreeFunction f, A1 v1 = A1{}, A2 v2 = A2{}, A3 v3 = A3{}, A4 v4 = A4{})
        : Base(f), a1(std::move(v1)), a2(std::move(v2)), a3(std::move(v3)), a4(std::move(v4)) {}

    // Being virtual, this is compiled along with the class even if nobody calls it, so every
    // argument type must be default-constructible.
    void call() override { this->invokeWith(A1{}, A2{}, A3{}, A4{}); }
    void callBound() override { this->invokeWith(a1, a2, a3, a4); }
};

}  // namespace QX
