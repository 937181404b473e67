// Fixtures of the font tests: files in memory, a recording frame with the texture, sprite, text and
// font managers, and generated font files (a monospace CharList over a white image).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/config_manager.h"
#include "memory/engine_allocators.h"
#include "sprite/sprite_manager.h"
#include "support/memory_file_reader.h"
#include "support/sprite_fixtures.h"
#include "render/texture_manager.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"

namespace QXTest {

// A Lua font file: every code from first to last as a w × h cell, in rows of 16 over the image.
std::string monospaceFontFile(const std::string& image, int first = 32, int last = 126, int w = 10, int h = 20);
// A white RGBA PNG of that size.
std::string whitePng(uint32_t width, uint32_t height);

class FontWorld {
public:
    FontWorld();
    ~FontWorld();

    // Adds a monospace font (file and its image "<name>_png") to a package.
    void addMonospaceFont(const std::string& name, const std::string& package = "default", int w = 10, int h = 20);
    // The vertices drawn since the last call, four per glyph.
    std::vector<QX::Vertex> takeVertices() { return frame->takeVertices(); }

    std::unique_ptr<QX::ConfigManager> config;
    MemoryFileSystem files;
    QX::EngineAllocators allocators;
    std::unique_ptr<RecordingFrame> frame;
    std::unique_ptr<QX::TextureManager> textures;
    std::unique_ptr<QX::SpriteManager<QX::Sprite>> sprites;
    std::unique_ptr<QX::SpriteManager<QX::FastSprite>> fastSprites;
    std::unique_ptr<QX::TextManager> texts;
    std::unique_ptr<QX::UIFontManager> fonts;
};

}  // namespace QXTest
