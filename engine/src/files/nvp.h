// A name-value pair: a field's name and a pointer to its value inside the object, handed to an
// archive that reads, writes or visits it.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace QX {

template <typename T>
struct nvp : std::pair<std::string, T*> {
    nvp(std::string name, T* value) : std::pair<std::string, T*>(std::move(name), value) {}
    nvp(const nvp&) = default;
    nvp& operator=(const nvp&) = default;
    virtual ~nvp() = default;
};

template <typename T>
nvp<T> make_nvp(std::string name, T& value) {
    return nvp<T>(std::move(name), &value);
}

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// The name of list item i: "e0", "e1", ...
inline std::string listItemName(size_t index) {
    std::string name = "e";
    return name.append(std::to_string(index));
}

}  // namespace QX
