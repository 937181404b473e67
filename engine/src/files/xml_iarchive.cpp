// The XML input archive: parsing, the missing-data rules and the scalar forms.
#include "files/xml_iarchive.h"

#include <memory>
#include <vector>

#include "base/assertion.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "base/string_utils.h"
#include "files/xml_data_reader.h"

namespace QX {

// Parses an XML document from a file or a memory image and converts attribute text into typed
// values. Both constructors go through parse, which puts the "root" element on the node stack.
// Fields are looked up under the top of that stack, and lists and nested objects push their own
// element while their contents are read. A missing element arrives as a null node whose attributes
// read as empty text, so the scalar forms need no separate test for it.
XmlIArchive::XmlIArchive(const std::string& fileName, const std::string& package) {
    std::unique_ptr<File> file(FileSystem::instance().openFile(fileName, package));
    if (!file) {
        const std::string message = formatString("Failed to open file to load xml_iarchive: %s", fileName.c_str());
        logLine(message);
        QX_FAIL(message);
    }
    std::vector<char> buffer;
    const uint32_t size = readFileContents(*file, buffer);
    file->close();
    file.reset();
    parse(buffer.data(), size);
}

XmlIArchive::XmlIArchive(DocumentImage image) { parse(image.data, image.size); }

XmlIArchive::~XmlIArchive() = default;

void XmlIArchive::parse(const void* data, size_t size) {
    // pugixml copies the bytes here, so the caller's buffer may go once the constructor returns.
    if (!mDocument.load_buffer(data, size)) QX_FAIL("Failed to parse xml");
    mStack.push_back(mDocument.child("root"));
}

int32_t XmlIArchive::listCount(pugi::xml_node node) {
    // A count of zero or less gives an empty list, and 20000 is cut to 16384.
    const int32_t count = parseInt32(node.attribute("sz").value());
    if (count <= 0) return 0;
    if (count > kMaxListItems) {
        log("ERROR: List '%s' has %i items; reading the first %i", node.name(), count, kMaxListItems);
        return kMaxListItems;
    }
    return count;
}

void XmlIArchive::read(pugi::xml_node node, int32_t& value) { value = parseInt32(node.attribute("v").value()); }

void XmlIArchive::read(pugi::xml_node node, float& value) {
    value = static_cast<float>(parseDouble(node.attribute("v").value()));
}

void XmlIArchive::read(pugi::xml_node node, std::string& value) { value = node.attribute("v").value(); }

void XmlIArchive::read(pugi::xml_node node, bool& value) { value = parseTruth(node.attribute("v").value()); }

void XmlIArchive::read(pugi::xml_node node, Vector2f& value) {
    // Without this return a missing element would overwrite both coordinates with whatever empty
    // text converts to.
    if (!node) return;
    value.x = static_cast<float>(parseDouble(node.attribute("x").value()));
    value.y = static_cast<float>(parseDouble(node.attribute("y").value()));
}

void XmlIArchive::read(pugi::xml_node node, Rect& value) {
    value.left = static_cast<float>(parseDouble(node.attribute("left").value()));
    value.top = static_cast<float>(parseDouble(node.attribute("top").value()));
    value.right = static_cast<float>(parseDouble(node.attribute("right").value()));
    value.bottom = static_cast<float>(parseDouble(node.attribute("bottom").value()));
}

void XmlIArchive::read(pugi::xml_node node, Color& value) {
    // Only the low eight bits are kept, so 300 becomes 44 rather than 255.
    auto channel = [&](const char* name) { return parseUInt32(node.attribute(name).value()) & 0xFF; };
    value = Color::fromBytes(channel("r"), channel("g"), channel("b"), channel("a"));
}

}  // namespace QX
