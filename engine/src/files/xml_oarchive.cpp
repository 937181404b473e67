// The XML output archive's scalar forms: "%i", "%f", "true"/"false", "%li" counts.
#include "files/xml_oarchive.h"

#include <cstdio>
#include <sstream>

#include "files/archive_creator.h"

namespace QX {
namespace {

// Turns values into attribute text on pugixml nodes, using the attribute names the input archive
// looks for. The constructor creates "root" and puts it on the node stack, so fields can be added
// at once. Each field's element is made by the caller and filled by one of the write forms here,
// while lists and objects also get a count or a class name.
void setAttribute(pugi::xml_node node, const char* name, const char* format, double value) {
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    node.append_attribute(name).set_value(text);
}

void setInt(pugi::xml_node node, const char* name, int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%i", value);
    node.append_attribute(name).set_value(text);
}

}  // namespace

XmlOArchive::XmlOArchive() { mStack.push_back(mDocument.append_child("root")); }

XmlOArchive::~XmlOArchive() = default;

std::string XmlOArchive::toString() const {
    std::ostringstream out;
    mDocument.save(out);
    return out.str();
}

void XmlOArchive::write(pugi::xml_node node, int32_t value) { setInt(node, "v", value); }

// Six decimals are kept, so 0.0000001 is stored as 0.000000 and reads back as zero.
void XmlOArchive::write(pugi::xml_node node, float value) { setAttribute(node, "v", "%f", value); }

void XmlOArchive::write(pugi::xml_node node, const std::string& value) {
    node.append_attribute("v").set_value(value.c_str());
}

void XmlOArchive::write(pugi::xml_node node, bool value) {
    // The input archive decides by the first letter, so "t" and "f" are what matter.
    node.append_attribute("v").set_value(value ? "true" : "false");
}

// The attributes are "x" and "y" on one element, unlike the "v0" and "v1" that XmlDataReader
// expects.
void XmlOArchive::write(pugi::xml_node node, const Vector2f& value) {
    setAttribute(node, "x", "%f", value.x);
    setAttribute(node, "y", "%f", value.y);
}

void XmlOArchive::write(pugi::xml_node node, const Rect& value) {
    setAttribute(node, "left", "%f", value.left);
    setAttribute(node, "top", "%f", value.top);
    setAttribute(node, "right", "%f", value.right);
    setAttribute(node, "bottom", "%f", value.bottom);
}

void XmlOArchive::write(pugi::xml_node node, const Color& value) {
    setInt(node, "r", value.r());
    setInt(node, "g", value.g());
    setInt(node, "b", value.b());
    setInt(node, "a", value.a());
}

void XmlOArchive::writeCount(pugi::xml_node node, size_t count) {
    char text[32];
    std::snprintf(text, sizeof text, "%li", static_cast<long>(count));
    node.append_attribute("sz").set_value(text);
}

void XmlOArchive::writeClassName(pugi::xml_node node, const std::string& name) {
    node.append_attribute("class_name").set_value(name.c_str());
}

std::string XmlOArchive::registeredName(const std::type_info& type) {
    const ArchiveCreator* creator = ArchiveCreator::current();
    // The lookup key is the compiler's own type name. With no current creator the name is empty,
    // and on reading that makes an object of the declared class.
    return creator ? creator->getRegisteredName(type.name()) : std::string();
}

}  // namespace QX
