// Encoding and validating the profile list and the options files, field by field, little-endian.
#include "game/core/game_state/saves/profile_files.h"

#include <algorithm>

namespace HOG {

namespace {

// Turns profile records and option blocks into byte buffers and back, without file access. The
// encoders append fields through the helpers here and put a checksum in front. parseProfileList
// gathers whatever whole records the bytes hold and notes what it met on the way, and damage()
// then judges those notes. A returned image is therefore not yet an accepted one. parseOptionsFile
// has no such second step and refuses a mismatched checksum itself.
void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Overwrites four bytes that must already exist, so the vector has to reach at + 4 before the
// call.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(at[i]) << (8 * i);
    return value;
}

}  // namespace

// Each byte is sign-extended before it is added: 0xFF counts as -1 and 0x80 as -128, so the bytes
// FF 01 sum to 0.
int32_t profileChecksum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;  // wraps like 32-bit int arithmetic, without the undefined overflow
    for (size_t i = 0; i < count; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
    return static_cast<int32_t>(sum);
}

std::vector<uint8_t> encodeProfileList(const std::vector<ProfileListRecord>& records, int32_t current) {
    // The header is reserved as zeros and filled in last, because its checksum needs the finished
    // body. Being 12 bytes long, it also keeps the padding below right: aligning the whole buffer
    // to 4 aligns the body as well.
    std::vector<uint8_t> out(12, 0);
    for (const ProfileListRecord& record : records) {
        // The length counts UTF-16 units, not bytes, and leaves out the padding. A name of 3 units
        // takes 4 + 6 bytes, 2 of padding and 8 for the two numbers, 20 in all.
        appendU32(out, static_cast<uint32_t>(record.name.size()));
        for (char16_t unit : record.name) {
            out.push_back(static_cast<uint8_t>(unit & 0xFF));
            out.push_back(static_cast<uint8_t>(unit >> 8));
        }
        while (out.size() % 4 != 0) out.push_back(0);
        appendU32(out, record.number);
        appendU32(out, record.newGame);
    }
    putU32(out, 0, static_cast<uint32_t>(profileChecksum(out.data() + 12, out.size() - 12)));
    putU32(out, 4, static_cast<uint32_t>(records.size()));
    putU32(out, 8, static_cast<uint32_t>(current));
    return out;
}

std::optional<ProfileListImage> parseProfileList(const uint8_t* bytes, size_t count) {
    // Exactly 12 bytes is accepted as a list with an empty body.
    if (!bytes || count < 12) return std::nullopt;
    ProfileListImage image;
    image.storedChecksum = static_cast<int32_t>(getU32(bytes));
    image.storedCount = getU32(bytes + 4);
    image.storedCurrent = static_cast<int32_t>(getU32(bytes + 8));
    const uint8_t* body = bytes + 12;
    const uint64_t bodySize = count - 12;
    image.bodySize = bodySize;
    image.bodyChecksum = profileChecksum(body, static_cast<size_t>(bodySize));

    // Every size in 64 bits against the body; the count is not covered by the checksum, so it is
    // only trusted up to the list's limit.
    const uint64_t wanted = std::min<uint64_t>(image.storedCount, ProfileListImage::kMaxRecords);
    uint64_t at = 0;
    int64_t mappedCurrent = -1;
    for (uint64_t stored = 0; stored < wanted; ++stored) {
        // at never passes bodySize, so this unsigned subtraction cannot wrap.
        if (bodySize - at < 4) break;
        const uint64_t units = getU32(body + at);
        // Rounds the name up to the padding the encoder wrote: 3 units give (6 + 3) / 4 * 4 = 8
        // bytes. In 64 bits even the largest stored length does not overflow.
        const uint64_t nameBytes = (units * 2 + 3) / 4 * 4;
        // The second test runs only once the name is known to fit, which keeps its subtraction
        // from wrapping. It asks for the 8 bytes of number and newGame.
        if (bodySize - at - 4 < nameBytes || bodySize - at - 4 - nameBytes < 8) break;
        const uint8_t* name = body + at + 4;
        ProfileListRecord record;
        for (uint64_t i = 0; i < units; ++i) {
            const char16_t unit = static_cast<char16_t>(name[2 * i] | (name[2 * i + 1] << 8));
            if (unit != 0) record.name.push_back(unit);
        }
        record.number = getU32(name + nameBytes);
        record.newGame = getU32(name + nameBytes + 4);
        // The position and the counters advance before the duplicate check, so a skipped repeat
        // still counts as read and its bytes as used.
        at += 4 + nameBytes + 8;
        ++image.recordsRead;
        image.bodyUsed = at;
        if (record.name.empty()) image.unnamedRecord = true;

        // Two records with one number would share one saved game; the first keeps it.
        const bool taken = std::any_of(image.records.begin(), image.records.end(),
                                       [&](const ProfileListRecord& r) { return r.number == record.number; });
        if (taken) {
            ++image.duplicatesSkipped;
            continue;
        }
        // Compares the position in the file but keeps the position in the shortened list. With
        // numbers 5, 5, 7 and a stored current of 2, the result is 1. A current that names a
        // skipped repeat matches nothing and ends as 0.
        if (static_cast<int64_t>(stored) == image.storedCurrent)
            mappedCurrent = static_cast<int64_t>(image.records.size());
        image.records.push_back(std::move(record));
    }
    image.current = mappedCurrent >= 0 ? static_cast<int32_t>(mappedCurrent) : 0;
    return image;
}

std::string ProfileListImage::damage() const {
    // The first fault found is the one reported, so the later texts can assume that the earlier
    // checks passed.
    if (!checksumMatches())
        return "its checksum " + std::to_string(storedChecksum) + " does not match its body's " +
               std::to_string(bodyChecksum);
    if (storedCount > kMaxRecords) return "it counts " + std::to_string(storedCount) + " profiles, more than 10";
    if (recordsRead < storedCount)
        return "it ends after " + std::to_string(recordsRead) + " of its " + std::to_string(storedCount) + " profiles";
    if (bodyUsed < bodySize) return std::to_string(bodySize - bodyUsed) + " bytes follow its last profile";
    if (duplicatesSkipped > 0) return "two of its profiles share a number";
    if (unnamedRecord) return "a profile has no name";
    return std::string();
}

std::vector<uint8_t> encodeOptionsFile(const ProfileOptions& options) {
    const auto block = options.toBytes();
    std::vector<uint8_t> out;
    out.reserve(4 + block.size());
    appendU32(out, static_cast<uint32_t>(profileChecksum(block.data(), block.size())));
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

std::optional<std::vector<uint8_t>> parseOptionsFile(const uint8_t* bytes, size_t count) {
    // Four bytes would be a checksum with no options behind it, so a returned vector holds at
    // least one byte. Its length is not held to 32; ProfileOptions::fromBytes copes with other
    // sizes.
    if (!bytes || count <= 4) return std::nullopt;
    if (static_cast<int32_t>(getU32(bytes)) != profileChecksum(bytes + 4, count - 4)) return std::nullopt;
    return std::vector<uint8_t>(bytes + 4, bytes + count);
}

}  // namespace HOG
