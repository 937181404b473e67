// Fuzzes the sprite-table readers of both sprite kinds (frames, mesh, corner entries) over a table "t".
#include "sprite/fast_sprite.h"
#include "image_fuzz_support.h"
#include "lua_table_fuzz_support.h"
#include "sprite/sprite.h"

// Loads table "t" of the input first as a Sprite and then as a FastSprite. Each kind has its own
// try block, so an assertion in the first does not skip the second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!QXFuzz::reachesHost(text)) return 0;
    QXFuzz::World& w = QXFuzz::world();
    static QX::Texture* image = w.textures.createEmptyTexture(16, 8);  // "emptytexture0", kept
    (void)image;
    w.setInput(text);
    try {
        QX::Sprite sprite;
        if (sprite.load("input", "t", "default") == 0) {
            sprite.updateTransform();
            if (w.render.beginScene()) {
                sprite.render();
                w.render.endScene();
            }
            // The copy lands on a sprite that was already created, with a null argument, rather
            // than on a fresh one.
            QX::Sprite single;
            single.create(nullptr);
            single.copyFrom(sprite);
        }
    } catch (const QXFuzz::AssertionThrown&) {
    }
    try {
        QX::FastSprite fast;
        fast.create("input", "t", "default");
        fast.draw();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    // Runs after both attempts, whether they finished or threw, so pending texture work is not
    // carried into the next input.
    w.textures.processPending();
    return 0;
}
