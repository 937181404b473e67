// Settings documents: parsed in place in one whole-file block, read by field name.
#include "files/xml_data_reader.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/assertion.h"
#include "base/log_system.h"
#include "base/number_conversion.h"
#include "files/file_contents.h"
#include "files/file_system.h"
#include "memory/buddy_allocator.h"
#include "memory/engine_allocators.h"

namespace QX {
namespace {

// Whole-file blocks come from the engine's file arena (the buddy allocator). Tools and tests that run
// without the engine's allocators take them from the heap, held to the same 8 MB.
std::atomic<size_t> gBytesInUse{0};

BuddyAllocator* fileArena() {
    EngineAllocators* allocators = EngineAllocators::instancePtr();
    return allocators ? allocators->buddy() : nullptr;
}

// Tells from the address alone whether a block came from the arena; a null arena owns nothing.
bool inArena(const BuddyAllocator* arena, const char* block) {
    const auto* p = reinterpret_cast<const uint8_t*>(block);
    return arena && p >= arena->arena() && p < arena->arena() + BuddyAllocator::kArenaSize;
}

// Reserves the size in the shared count first and allocates afterwards, so that threads opening
// documents together cannot exceed the limit between them. Null means the limit was reached or the
// allocation failed.
char* takeBlock(size_t size) {
    size_t used = gBytesInUse.load();
    do {
        // Written as a subtraction so that a huge size cannot overflow a sum. The count never
        // passes the limit, so the difference does not go below zero: with 6 MB of 8 in use, a 3
        // MB request is refused.
        if (size > XmlDataReader::kMaxDocumentSize - used) return nullptr;
    } while (!gBytesInUse.compare_exchange_weak(used, used + size));
    char* block = nullptr;
    if (BuddyAllocator* arena = fileArena()) {
        block = static_cast<char*>(arena->alloc(static_cast<uint32_t>(size)));
    } else {
        block = new (std::nothrow) char[size == 0 ? 1 : size];
    }
    // The reservation is given back, or the failed request would use up room for good.
    if (!block) gBytesInUse -= size;
    return block;
}

// Must get the size passed to takeBlock, since both the arena and the count rely on it. The
// address decides the way back, so a heap block taken before the arena existed still goes to
// delete[].
void returnBlock(char* block, size_t size) {
    BuddyAllocator* arena = fileArena();
    if (inArena(arena, block)) {
        arena->dealloc(block, static_cast<uint32_t>(size));
    } else {
        delete[] block;
    }
    gBytesInUse -= size;
}

float toFloat(const char* text) { return static_cast<float>(parseDouble(text)); }

}  // namespace

// Looks at the first character alone: "1", "true" and "Yes" are true, and so is "10"; "on", "0"
// and an empty text are false.
bool parseTruth(const char* text) {
    if (!text) return false;
    switch (text[0]) {
        case '1':
        case 't':
        case 'T':
        case 'y':
        case 'Y':
            return true;
        default:
            return false;
    }
}

size_t XmlDataReader::bufferBytesInUse() { return gBytesInUse.load(); }

XmlDataReader::~XmlDataReader() { close(); }

// The document goes first because it was parsed in place and its names and values point into the
// buffer. Calling this again does no harm.
void XmlDataReader::close() {
    mDocument.reset();
    cursor = pugi::xml_node();
    if (mBuffer) {
        returnBlock(mBuffer, mBufferSize);
        mBuffer = nullptr;
        mBufferSize = 0;
    }
}

// The previous document is closed before the new file is looked for, so a false return leaves the
// reader empty.
bool XmlDataReader::open(const std::string& name, const std::string& package) {
    close();
    std::unique_ptr<File> file(FileSystem::instance().openFile(name, package));
    if (!file) return false;
    // Only what was actually read is taken and parsed: a file that states more than it holds
    // neither sizes the block nor exposes stale bytes.
    std::vector<char> bytes;
    const size_t total = readFileBytes(*file, bytes, file->size());
    file->close();
    mBuffer = takeBlock(total);
    if (!mBuffer) QX_FAIL("");
    mBufferSize = total;
    if (total) std::memcpy(mBuffer, bytes.data(), total);
    return parse(total, name);
}

// The caller's bytes are copied because parsing in place writes into the text; they need not
// outlive the call.
bool XmlDataReader::openBuffer(const void* data, size_t size, const std::string& name) {
    close();
    mBuffer = takeBlock(size);
    if (!mBuffer) QX_FAIL("");
    mBufferSize = size;
    if (size) std::memcpy(mBuffer, data, size);
    return parse(size, name);
}

bool XmlDataReader::parse(size_t size, const std::string& name) {
    // pugixml does not take over the buffer here, so mBuffer has to stay until the document is
    // reset.
    const pugi::xml_parse_result result = mDocument.load_buffer_inplace(mBuffer, size);
    if (!result) {
        log("Failed to parse XML file: %s", name.c_str());
        const char* description = result.description();
        log("Error description: %s", description ? description : "Unknown error");
        close();
        QX_FAIL("");
    }
    // Without a "root" element the open still succeeds with a null cursor, and the field reads
    // then report false.
    cursor = mDocument.child("root");
    return true;
}

void XmlDataReader::goToParent() {
    if (cursor) cursor = cursor.parent();
}

// The result tells whether the element exists, not its "v" attribute: an element without "v" gives
// an empty string and true. A missing element also overwrites out, with an empty string; the
// number reads set 0 in that case.
bool XmlDataReader::readString(const std::string& name, std::string* out) const {
    if (!out) return false;
    const pugi::xml_node node = cursor.child(name.c_str());
    *out = node.attribute("v").value();
    return static_cast<bool>(node);
}

bool XmlDataReader::readInt(const std::string& name, int32_t* out) const { return readInt(name.c_str(), out); }

bool XmlDataReader::readInt(const char* name, int32_t* out) const {
    if (!out) return false;
    const pugi::xml_node node = cursor.child(name ? name : "");
    *out = node ? parseInt32(node.attribute("v").value()) : 0;
    return static_cast<bool>(node);
}

bool XmlDataReader::readFloat(const std::string& name, float* out) const {
    if (!out) return false;
    const pugi::xml_node node = cursor.child(name.c_str());
    *out = node ? toFloat(node.attribute("v").value()) : 0.0f;
    return static_cast<bool>(node);
}

bool XmlDataReader::readBool(const std::string& name, bool* out) const {
    if (!out) return false;
    const pugi::xml_node node = cursor.child(name.c_str());
    *out = node && parseTruth(node.attribute("v").value());
    return static_cast<bool>(node);
}

bool XmlDataReader::readVector2(const std::string& name, Vector2f* out) const {
    if (!out) return false;
    const pugi::xml_node node = cursor.child(name.c_str());
    *out = node ? Vector2f(toFloat(node.attribute("v0").value()), toFloat(node.attribute("v1").value())) : Vector2f();
    return static_cast<bool>(node);
}

// The attributes run top, left, bottom, right: v0="10" v1="20" sets top to 10 and left to 20.
bool XmlDataReader::readRect(const std::string& name, Rect* out) const {
    if (!out) return false;
    const pugi::xml_node node = cursor.child(name.c_str());
    *out = Rect();
    if (!node) return false;
    out->top = toFloat(node.attribute("v0").value());
    out->left = toFloat(node.attribute("v1").value());
    out->bottom = toFloat(node.attribute("v2").value());
    out->right = toFloat(node.attribute("v3").value());
    return true;
}

bool XmlDataReader::readColor(const std::string& name, Color* out) const {
    if (!out) return false;
    const pugi::xml_node node = cursor.child(name.c_str());
    if (!node) {
        *out = kWhite;
        return false;
    }
    // Keeps the low 8 bits and does not clamp: 300 becomes 44 and -1 becomes 255.
    auto channel = [&](const char* attribute) {
        return static_cast<uint32_t>(parseInt32(node.attribute(attribute).value())) & 0xFF;
    };
    *out = Color::fromBytes(channel("r"), channel("g"), channel("b"), channel("a"));
    return true;
}

// Reads the cursor's own "v" rather than a child's, which suits array items, where the iterator
// has put the cursor on the item itself.
bool XmlDataReader::readCurrentString(std::string* out) const {
    if (!out) return false;
    *out = cursor.attribute("v").value();
    return static_cast<bool>(cursor);
}

// Remembers the array's node and moves the reader's cursor onto item "v0", so that field reads in
// the loop apply to that item. An array with no "v0" starts finished, with index -1 and the cursor
// unmoved.
XmlDataReader::ArrayIterator XmlDataReader::ArrayIterator::begin(XmlDataReader& reader) {
    ArrayIterator it;
    it.mReader = &reader;
    it.mArray = reader.cursor;
    it.mIndex = 0;
    const pugi::xml_node first = reader.cursor.child("v0");
    if (first) {
        reader.cursor = first;
    } else {
        it.mIndex = -1;
    }
    return it;
}

// The source is disarmed, so that one destructor, not two, puts the cursor back.
XmlDataReader::ArrayIterator::ArrayIterator(ArrayIterator&& other) noexcept
    : mReader(other.mReader),
      mArray(other.mArray),
      mIndex(other.mIndex),
      mIndexed(other.mIndexed),
      mItems(std::move(other.mItems)) {
    other.mReader = nullptr;
    other.mIndex = -1;
}

// Leaving a loop early restores the cursor to the array. After a full walk the index is -1 and
// next() has already done so.
XmlDataReader::ArrayIterator::~ArrayIterator() {
    if (mReader && mIndex != -1) mReader->cursor = mArray;
}

XmlDataReader::ArrayIterator& XmlDataReader::ArrayIterator::operator++() {
    if (mIndex != -1) next();
    return *this;
}

// Finds the array as the cursor's parent, so a loop body that moves the cursor must bring it back
// to the item before the step.
void XmlDataReader::ArrayIterator::next() {
    if (!mReader) return;
    ++mIndex;
    const pugi::xml_node parent = mReader->cursor.parent();
    // The first missing index ends the walk: with v0, v1 and v3 present, v3 is not reached.
    const pugi::xml_node found = item(parent, mIndex);
    if (found) {
        mReader->cursor = found;
    } else {
        mReader->cursor = parent;
        mIndex = -1;
    }
}

namespace {

// k for a name written as "v%d" writes it (no sign, no leading zero), else -1.
int64_t arrayIndexOf(const char* name) {
    // Accepts "v0" and "v12"; rejects "v", "v01" and "v-1", which the "v%d" format would not write
    // for an index.
    if (name[0] != 'v' || name[1] < '0' || name[1] > '9' || (name[1] == '0' && name[2] != '\0')) return -1;
    int64_t k = 0;
    for (const char* c = name + 1; *c; ++c) {
        // Testing k before it is multiplied holds it near 2^31, so the 64-bit value cannot
        // overflow; the last line rejects the few values above INT32_MAX, such as 2147483648.
        if (*c < '0' || *c > '9' || k > INT32_MAX / 10) return -1;
        k = k * 10 + (*c - '0');
    }
    return k <= INT32_MAX ? k : -1;
}

// Below this index an item is searched by name, so short arrays build no table.
constexpr int32_t kIndexedFrom = 16;

}  // namespace

// A search by name walks the siblings from the start, which would make long arrays quadratic. From
// index 16 on, one pass over the children fills a table that serves the later steps for the same
// parent.
pugi::xml_node XmlDataReader::ArrayIterator::item(const pugi::xml_node& parent, int32_t index) {
    if (index < kIndexedFrom) {
        char itemName[16];
        std::snprintf(itemName, sizeof itemName, "v%d", static_cast<int>(index));
        return parent.child(itemName);
    }
    if (parent != mIndexed || mItems.empty()) {
        mIndexed = parent;
        mItems.clear();
        size_t children = 0;
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) ++children;
        // A walk stops at the first index missing, so no index past the count of children is reached.
        mItems.resize(children);
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
            // Comments and text were counted too, which merely leaves spare slots in the table.
            if (c.type() != pugi::node_element) continue;
            const int64_t k = arrayIndexOf(c.name());
            // The first of two equal names wins, as it does with parent.child() for the low
            // indices.
            if (k >= 0 && static_cast<size_t>(k) < children && !mItems[static_cast<size_t>(k)])
                mItems[static_cast<size_t>(k)] = c;
        }
        if (mItems.empty()) mItems.emplace_back();  // marks the parent indexed
    }
    // A gap or an index past the table yields a null node, which next() takes as the end.
    return static_cast<size_t>(index) < mItems.size() ? mItems[static_cast<size_t>(index)] : pugi::xml_node();
}

}  // namespace QX
