// What the targets of the game's own settings documents share: the image world (files, configuration,
// render system, textures) kept for the whole run, the fuzzer's bytes served under the document's
// logical name, and the stand-ins' call journal emptied after each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/core/game_state/services/feature_call_journal.h"
#include "image_fuzz_support.h"

namespace QXFuzz {

// The bytes become the document `name` of the package "default".
inline World& settingsWorld(const char* name, const uint8_t* data, size_t size) {
    World& w = world();
    const std::string file = std::string("/") + name;
    w.files.registerFile(name, file);
    w.reader->add(file, std::string(reinterpret_cast<const char*>(data), size));
    HOG::FeatureCallJournal::clear();
    return w;
}

// Another file of the world, such as a scene a document names.
inline void addWorldFile(const std::string& name, std::string bytes) {
    World& w = world();
    w.files.registerFile(name, "/" + name);
    w.reader->add("/" + name, std::move(bytes));
}

// A scene of one plain node with two key frames, for the documents that name scenes.
inline const char* kPlainScene =
    "<?xml version=\"1.0\"?>\n<Scene><Object name=\"n\"><Parameters X=\"1\" Y=\"2\" Z=\"0\" angle=\"0\""
    " scaleX=\"1\" scaleY=\"1\" A=\"1\" B=\"1\" G=\"1\" R=\"1\" Enable=\"1\"/><frames loop=\"1\">"
    "<frame StartFrame=\"0\"><Attributes X=\"1\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\"/></frame>"
    "<frame StartFrame=\"24\"><Attributes X=\"9\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\"/></frame>"
    "</frames></Object></Scene>\n";

}  // namespace QXFuzz
