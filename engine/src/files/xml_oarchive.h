// Writes an object's fields into an XML document in the form the input archive reads: a child
// element per field under the element on top of the node stack, which starts at "root".
#pragma once

#include <cstdint>
#include <deque>
#include <pugixml.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "base/color.h"
#include "base/rect.h"
#include "base/vector2.h"
#include "files/nvp.h"

namespace QX {

class XmlOArchive {
public:
    XmlOArchive();
    virtual ~XmlOArchive();
    XmlOArchive(const XmlOArchive&) = delete;
    XmlOArchive& operator=(const XmlOArchive&) = delete;

    template <typename T>
    XmlOArchive& operator&(const nvp<T>& pair) {
        write(top().append_child(pair.first.c_str()), *pair.second);
        return *this;
    }

    pugi::xml_node top() const { return mStack.back(); }
    const pugi::xml_document& document() const { return mDocument; }
    // The document as text, ready to be stored or read back.
    std::string toString() const;

private:
    static void write(pugi::xml_node node, int32_t value);
    static void write(pugi::xml_node node, float value);
    static void write(pugi::xml_node node, const std::string& value);
    static void write(pugi::xml_node node, bool value);
    static void write(pugi::xml_node node, const Vector2f& value);
    static void write(pugi::xml_node node, const Rect& value);
    static void write(pugi::xml_node node, const Color& value);
    static void writeCount(pugi::xml_node node, size_t count);
    static void writeClassName(pugi::xml_node node, const std::string& name);
    static std::string registeredName(const std::type_info& type);

    template <typename T>
    void write(pugi::xml_node node, const std::vector<T>& list) {
        writeCount(node, list.size());
        mStack.push_back(node);
        for (size_t i = 0; i < list.size(); ++i) write(node.append_child(listItemName(i).c_str()), list[i]);
        mStack.pop_back();
    }

    // An object pointer: its registered class name (empty for a class without a creator), then its
    // fields. A null pointer leaves only the empty class name.
    template <typename T>
    void write(pugi::xml_node node, T* const& object) {
        if (!object) {
            writeClassName(node, std::string());
            return;
        }
        writeClassName(node, registeredName(typeid(*object)));
        mStack.push_back(node);
        object->serialize(*this);
        mStack.pop_back();
    }

    template <typename T>
    requires requires(T& object, XmlOArchive& archive) { object.serialize(archive); }
    void write(pugi::xml_node node, T& object) {
        writeClassName(node, std::string());
        mStack.push_back(node);
        object.serialize(*this);
        mStack.pop_back();
    }

    pugi::xml_document mDocument;
    std::deque<pugi::xml_node> mStack;
};

}  // namespace QX
