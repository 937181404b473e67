// Fuzzes the texture made from a file by name: the image kind is chosen from the file's first bytes
// (PNG, DDS, QXT or refused), the image decoded, uploaded and destroyed again. A PNG's chunk CRCs are
// repaired after each mutation, so its decoder sees the mutated chunks.
#include <cstdint>
#include <string>

#include "checksum_repair.h"
#include "image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::World& w = QXFuzz::world();
    w.setInput(std::string(reinterpret_cast<const char*>(data), size));
    QX::Texture* texture = nullptr;
    try {
        texture = w.textures.getTexture("input", "default");
    } catch (const QXFuzz::AssertionThrown&) {
    }
    // A refused file leaves nothing registered under its name.
    if (!texture && w.textures.findTexture("input", "default")) std::abort();
    w.textures.processPending();
    if (texture) w.textures.destroyTexture(texture);
    w.textures.processPending();
    if (w.textures.findTexture("input", "default")) std::abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return QXFuzz::mutateAndRepair(data, size, maxSize, seed);
}
