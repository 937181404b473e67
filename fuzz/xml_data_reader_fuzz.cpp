// Settings documents from outside: any bytes must give the logged parse error or readable fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "files/xml_data_reader.h"

namespace {

void readAll(QX::XmlDataReader& reader) {
    std::string s;
    int32_t i;
    float f;
    bool b;
    QX::Vector2f v;
    QX::Rect r;
    QX::Color c;
    reader.readCurrentString(&s);
    for (pugi::xml_node child = reader.cursor.first_child(); child; child = child.next_sibling()) {
        const std::string name = child.name();
        reader.readString(name, &s);
        reader.readInt(name, &i);
        reader.readFloat(name, &f);
        reader.readBool(name, &b);
        reader.readVector2(name, &v);
        reader.readRect(name, &r);
        reader.readColor(name, &c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (QXFuzz::installThrowingAsserts(), true);
    (void)ready;
    QX::XmlDataReader reader;
    try {
        if (!reader.openBuffer(data, size, "fuzz_xml")) return 0;
    } catch (const QXFuzz::AssertionThrown&) {
        return 0;  // a document that does not parse
    }
    readAll(reader);
    // Each section, and each array of it, as the components walk them.
    for (pugi::xml_node section = reader.cursor.first_child(); section; section = section.next_sibling()) {
        reader.cursor = section;
        readAll(reader);
        int items = 0;
        for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
             ++it) {
            readAll(reader);
            if (++items == 3) break;  // an early break restores the cursor
        }
        reader.goToParent();
    }
    reader.close();
    return 0;
}
