// Where objects made for documents live: on the heap, unless their class names a placement of its
// own (`using ObjectPlacement = P;`, P having static `construct<T>(args...)` and `destroy(T*)`).
#pragma once

#include <new>
#include <type_traits>

namespace QX {

template <typename T>
concept HasObjectPlacement = requires {
    typename T::ObjectPlacement;
};

// A new default object of the declared class, or null when the class cannot be made or has no room.
template <typename T>
T* constructObject() {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
        return nullptr;
    } else if constexpr (HasObjectPlacement<T>) {
        return T::ObjectPlacement::template construct<T>();
    } else {
        return new (std::nothrow) T();
    }
}

template <typename T>
T* copyObject(const T& source) {
    if constexpr (std::is_abstract_v<T> || !std::is_copy_constructible_v<T>) {
        return nullptr;
    } else if constexpr (HasObjectPlacement<T>) {
        return T::ObjectPlacement::template construct<T>(source);
    } else {
        return new (std::nothrow) T(source);
    }
}

template <typename T>
void destroyObject(T* object) {
    if constexpr (HasObjectPlacement<T>) {
        T::ObjectPlacement::destroy(object);
    } else {
        delete object;
    }
}

}  // namespace QX
