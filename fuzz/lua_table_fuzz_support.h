// Shared by the Lua description-table fuzz targets: the input is run as a script only when it is a plain
// table description (known names, numbers, simple quoted words, braces and operators), so the fuzzer
// drives the readers and never the interpreter's libraries, loops or files; or when it starts like a
// precompiled chunk, which the host must refuse before Lua sees it.
#pragma once

#include <cctype>
#include <set>
#include <string>

namespace QXFuzz {

inline bool startsLikePrecompiled(const std::string& text) { return !text.empty() && text[0] == '\x1b'; }

inline bool isPlainDescription(const std::string& text) {
    static const std::set<std::string> names = {
        "t",        "u",        "Animation", "Frames",    "loop",      "speedCoef", "duration",  "loopCoeff",
        "alpha",    "pos",      "color",     "src",       "angle",     "scale",     "rotCenter", "SrcRect0",
        "Pos",      "MirrorH",  "MirrorV",   "Angle",     "BlendMode", "Image0",    "Image1",    "Image2",
        "Package0", "Package1", "Package2",  "SrcRect1",  "SrcRect2",  "Size",      "ClipRect",  "Color",
        "Mesh",     "sizeX",    "sizeY",     "Vertecies", "x",         "y",         "uv",        "p0",
        "c0",       "uv0",      "true",      "false",     "nil",       "e",         "E"};
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalpha(c) || c == '_') {
            size_t j = i;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
            if (!names.count(text.substr(i, j - i))) return false;
            i = j;
        } else if (c == '\'') {
            size_t j = i + 1;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
            if (j >= text.size() || text[j] != '\'') return false;
            i = j + 1;
        } else if (std::isdigit(c) || std::isspace(c) || std::string("{}=,.-+*/;").find(char(c)) != std::string::npos) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

inline bool reachesHost(const std::string& text) { return startsLikePrecompiled(text) || isPlainDescription(text); }

}  // namespace QXFuzz
