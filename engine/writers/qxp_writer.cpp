// The QXP pack writer.
#include "writers/qxp_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "files/qxp_hash_table.h"

namespace QX {

namespace {

// Collects named byte strings and lays them out as one pack image: a small header, a hash table
// with one slot per file, then the raw data. add and addFile gather the entries, build places them
// and write stores the built image through a temporary file. Failures are reported by the return
// value, with the reason in mError, which a later success does not clear. putU32 overwrites four
// bytes in place, low byte first, so the target range must already exist.
void putU32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool QXPWriter::add(const std::string& name, std::string bytes) {
    // The length limit leaves room for a zero byte after the name in its table field.
    if (name.empty() || name.size() >= TableEntry::kNameSize || name.find('\0') != std::string::npos) {
        mError = "name must be 1 to 127 bytes without a zero byte: " + name;
        return false;
    }
    if (!mNames.insert(name).second) {
        mError = "name given twice: " + name;
        return false;
    }
    mEntries.push_back({name, std::move(bytes)});
    return true;
}

bool QXPWriter::addFile(const std::string& name, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        mError = "cannot read " + path;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        mError = "cannot read " + path;
        return false;
    }
    return add(name, std::move(bytes));
}

std::string QXPWriter::build() {
    const uint64_t n = mEntries.size();
    if (n == 0) {
        mError = "a pack holds at least one file";
        return std::string();
    }
    // Summed in 64 bits before anything is built, because offsets and sizes are stored in 32 bits.
    uint64_t total = QXPHashTable::kTableOffset + n * QXPHashTable::kEntryBytes;
    for (const Entry& e : mEntries) total += e.bytes.size();
    if (total > UINT32_MAX) {
        mError = "a pack is limited to 4 GB";
        return std::string();
    }

    // The zero fill also provides the padding behind the names.
    std::string out(static_cast<size_t>(QXPHashTable::kTableOffset + n * QXPHashTable::kEntryBytes), '\0');
    putU32(out, 0, 0);
    putU32(out, 4, 0);
    putU32(out, 8, static_cast<uint32_t>(n));
    std::vector<bool> used(n, false);
    for (const Entry& e : mEntries) {
        // With 5 files, a name whose home slot 4 is taken moves on to slot 0. Colliding names are
        // therefore placed in the order they were added.
        uint64_t slot = mForcedHome ? *mForcedHome % n : QXPHashTable::hash(e.name) % n;
        while (used[slot]) slot = (slot + 1) % n;  // n slots for n names: a free one exists
        used[slot] = true;
        const size_t at = static_cast<size_t>(QXPHashTable::kTableOffset + slot * QXPHashTable::kEntryBytes);
        out.replace(at, e.name.size(), e.name);
        // The current end of the image is where this file's data will start, so the offset must be
        // stored before the bytes are appended.
        putU32(out, at + 128, static_cast<uint32_t>(out.size()));
        putU32(out, at + 132, static_cast<uint32_t>(e.bytes.size()));
        out += e.bytes;
    }
    return out;
}

bool QXPWriter::write(const std::string& path) {
    const std::string image = build();
    if (image.empty()) return false;
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        // Closing before the check lets a failed final flush show up in the stream's state.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            mError = "cannot write " + path;
            return false;
        }
    }
    // The target path is left alone until the complete image has been written and closed.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        mError = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace QX
