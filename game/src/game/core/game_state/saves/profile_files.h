// The byte layouts of "profilelist.dat" and of the options files, made and read without touching
// the disk, so the profile system, the dump tool and the fuzz target share one reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/core/game_state/saves/profile_options.h"

namespace HOG {

// The sum of the bytes taken as signed 8-bit values, in 32 bits.
int32_t profileChecksum(const uint8_t* bytes, size_t count);

struct ProfileListRecord {
    std::u16string name;
    uint32_t number = 0;
    uint32_t newGame = 0;
};

// "profilelist.dat": i32 checksum of the body, u32 count, i32 current, then per record u32 L,
// 2L bytes of UTF-16LE padded with zeros to a multiple of 4, u32 number, u32 newGame.
std::vector<uint8_t> encodeProfileList(const std::vector<ProfileListRecord>& records, int32_t current);

struct ProfileListImage {
    static constexpr size_t kMaxRecords = 10;

    int32_t storedChecksum = 0;
    int32_t bodyChecksum = 0;
    uint32_t storedCount = 0;
    int32_t storedCurrent = 0;
    // The records the body holds, at most kMaxRecords and no more than the stored count; a record
    // that would run past the body ends the list. Zero code units are dropped from names.
    std::vector<ProfileListRecord> records;
    // Stored records left out because their number was already taken by an earlier one.
    uint32_t duplicatesSkipped = 0;
    // The stored current index, moved to follow left-out records; 0 when it was outside the list.
    int32_t current = 0;
    // Stored records read whole, repeats included; the body's bytes, and those the records took.
    uint32_t recordsRead = 0;
    uint64_t bodySize = 0;
    uint64_t bodyUsed = 0;
    // A record whose name is empty once its zero code units are dropped.
    bool unnamedRecord = false;

    bool checksumMatches() const { return storedChecksum == bodyChecksum; }
    // What is wrong with the file, empty when nothing: a list the program wrote holds exactly its
    // count of named records with distinct numbers and nothing after them. The checksum alone passes
    // a body whose tail became zero bytes.
    std::string damage() const;
};

// Nothing when the file is shorter than its 12-byte header (it then counts as missing).
std::optional<ProfileListImage> parseProfileList(const uint8_t* bytes, size_t count);

// An options file: the i32 checksum of the option bytes, then the bytes.
std::vector<uint8_t> encodeOptionsFile(const ProfileOptions& options);
// The option bytes after the checksum, when the file is longer than 4 bytes and the checksum matches.
std::optional<std::vector<uint8_t>> parseOptionsFile(const uint8_t* bytes, size_t count);

}  // namespace HOG
