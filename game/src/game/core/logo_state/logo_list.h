// The logo list of the start-up sequence: one record per child of "root", in document order, read
// from the bytes of the list file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace HOG {

struct LogoListEntry {
    std::string name;       // the image file name, also its logical name
    float duration = 0.0f;  // seconds on screen
    int32_t esc = 0;        // non-zero: the player may skip it
    int32_t localized = 0;  // non-zero: the image lies in the language's folder
    std::string sound;      // the logical name of a sound played as the logo appears; empty: none
};

struct LogoList {
    bool parsed = false;  // false when the bytes are not a well-formed document
    std::string error;    // the parser's description when not parsed
    std::vector<LogoListEntry> entries;
};

LogoList parseLogoList(const void* data, size_t size);

// The image path of a logo: the logo folder, the localisation folder itself for the language
// "local", else the language's subfolder of it. Built without a length cut: a cut path is a wrong one.
std::string logoImagePath(const LogoListEntry& entry, const std::string& language);

}  // namespace HOG
