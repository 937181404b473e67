// Reads an object's fields from an XML document: each field is a child element named after it,
// found under the element on top of the node stack (the first element of a name wins).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <pugixml.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "base/color.h"
#include "base/rect.h"
#include "base/vector2.h"
#include "files/archive_creator.h"
#include "files/nvp.h"
#include "files/object_placement.h"

namespace QX {

class XmlIArchive {
public:
    // A missing file or a document that does not parse is a failed assertion.
    XmlIArchive(const std::string& fileName, const std::string& package = "default");
    // The same over a document image in memory.
    struct DocumentImage {
        const void* data;
        size_t size;
    };
    explicit XmlIArchive(DocumentImage image);
    virtual ~XmlIArchive();
    XmlIArchive(const XmlIArchive&) = delete;
    XmlIArchive& operator=(const XmlIArchive&) = delete;

    template <typename T>
    XmlIArchive& operator&(const nvp<T>& pair) {
        read(top().child(pair.first.c_str()), *pair.second);
        return *this;
    }

    pugi::xml_node top() const { return mStack.empty() ? pugi::xml_node() : mStack.back(); }

    // A count beyond this is cut: missing items are made from nothing, so a hostile "sz" would
    // otherwise make objects without end.
    static constexpr int32_t kMaxListItems = 16384;

private:
    void parse(const void* data, size_t size);
    static int32_t listCount(pugi::xml_node node);

    static void read(pugi::xml_node node, int32_t& value);
    static void read(pugi::xml_node node, float& value);
    static void read(pugi::xml_node node, std::string& value);
    static void read(pugi::xml_node node, bool& value);
    static void read(pugi::xml_node node, Vector2f& value);  // a missing element keeps the value
    static void read(pugi::xml_node node, Rect& value);
    static void read(pugi::xml_node node, Color& value);

    template <typename T>
    void read(pugi::xml_node node, std::vector<T>& list) {
        list.clear();
        const int32_t count = listCount(node);
        mStack.push_back(node);
        list.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) read(node.child(listItemName(static_cast<size_t>(i)).c_str()), list[i]);
        mStack.pop_back();
    }

    // An object pointer: made by "class_name" through the archives' creator, or of the declared class
    // when that is empty or missing; the fields are read only when an object was made.
    template <typename T>
    void read(pugi::xml_node node, T*& object) {
        const char* className = node.attribute("class_name").value();
        if (className[0] == '\0') {
            object = constructObject<T>();
        } else if (const ArchiveCreator* creator = ArchiveCreator::current()) {
            object = creator->createAs<T>(className);
        } else {
            object = nullptr;
        }
        if (!object) return;
        mStack.push_back(node);
        object->serialize(*this);
        mStack.pop_back();
    }

    // An embedded object; its "class_name" is ignored.
    template <typename T>
    requires requires(T& object, XmlIArchive& archive) { object.serialize(archive); }
    void read(pugi::xml_node node, T& object) {
        mStack.push_back(node);
        object.serialize(*this);
        mStack.pop_back();
    }

    pugi::xml_document mDocument;
    std::deque<pugi::xml_node> mStack;
};

}  // namespace QX
