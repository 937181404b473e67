// The reader of settings documents: "root" with one child element per field, scalars in "v",
// vectors in "v0"/"v1", rectangles in "v0".."v3" (top, left, bottom, right), colours in "r", "g",
// "b", "a", arrays as items "v0", "v1", ... up to the first gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/rect.h"
#include "base/vector2.h"

namespace QX {

class XmlDataReader {
public:
    XmlDataReader() = default;
    // Gives the buffer back when the caller did not close: a forgotten close must not leak arena.
    ~XmlDataReader();
    XmlDataReader(const XmlDataReader&) = delete;
    XmlDataReader& operator=(const XmlDataReader&) = delete;

    // Drops what is held, reads the file into one whole-file block and parses it in place. False
    // when the file does not exist; a document that does not parse logs two lines and fails an
    // assertion. The cursor then stands on "root" (null when there is none).
    bool open(const std::string& name, const std::string& package);
    // The same over bytes in memory (a document image); `name` is used in the log lines.
    bool openBuffer(const void* data, size_t size, const std::string& name);
    void close();
    void goToParent();

    bool readString(const std::string& name, std::string* out) const;
    bool readInt(const std::string& name, int32_t* out) const;
    bool readInt(const char* name, int32_t* out) const;
    bool readFloat(const std::string& name, float* out) const;
    bool readBool(const std::string& name, bool* out) const;
    bool readVector2(const std::string& name, Vector2f* out) const;
    bool readRect(const std::string& name, Rect* out) const;
    bool readColor(const std::string& name, Color* out) const;  // a missing element reads opaque white
    bool readCurrentString(std::string* out) const;             // "v" of the cursor itself

    // Walks the items of the cursor's element; the cursor stands on each item in turn.
    class ArrayIterator {
    public:
        static ArrayIterator begin(XmlDataReader& reader);
        static ArrayIterator end() { return ArrayIterator(); }
        ArrayIterator(ArrayIterator&& other) noexcept;
        ArrayIterator& operator=(ArrayIterator&&) = delete;
        // Left before its end, the walk puts the cursor back on the array element.
        ~ArrayIterator();

        ArrayIterator& operator++();
        void next();  // the step without the end test
        int32_t index() const { return mIndex; }
        bool operator==(const ArrayIterator& other) const { return mIndex == other.mIndex; }

    private:
        ArrayIterator() = default;
        // The first element named "v<index>" under the parent, found through an index of the parent's
        // elements once an array is long enough for a search from its start each step to add up.
        pugi::xml_node item(const pugi::xml_node& parent, int32_t index);
        XmlDataReader* mReader = nullptr;
        pugi::xml_node mArray;
        int32_t mIndex = -1;
        pugi::xml_node mIndexed;             // the parent mItems indexes
        std::vector<pugi::xml_node> mItems;  // its first "v<k>" for each k
    };

    // The whole-file blocks in use by every reader, in bytes (0 once every reader has closed).
    static size_t bufferBytesInUse();
    // The largest document the block source can hold.
    static constexpr size_t kMaxDocumentSize = 8388608;

    pugi::xml_node cursor;

private:
    bool parse(size_t size, const std::string& name);

    pugi::xml_document mDocument;
    char* mBuffer = nullptr;
    size_t mBufferSize = 0;
};

// Truth values of documents: text beginning with 1, t, T, y or Y.
bool parseTruth(const char* text);

}  // namespace QX
