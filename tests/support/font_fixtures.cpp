// The font fixtures.
#include "support/font_fixtures.h"

#include "writers/png_writer.h"

namespace QXTest {

// Cells are numbered from first, not from code 0: with the defaults, code 65 is cell 33, so column
// 1, row 2, at x 10, y 40. A last below first leaves the list empty.
std::string monospaceFontFile(const std::string& image, int first, int last, int w, int h) {
    std::string out = "Image = \"" + image + "\"\nCharList = {\n";
    for (int c = first, i = 0; c <= last; ++c, ++i) {
        out += "  { " + std::to_string(c) + ", " + std::to_string((i % 16) * w) + ", " + std::to_string((i / 16) * h) +
               ", " + std::to_string(w) + ", " + std::to_string(h) + " },\n";
    }
    return out + "}\n";
}

std::string whitePng(uint32_t width, uint32_t height) {
    // Widening to size_t first keeps the byte count from wrapping in 32 bits; 0xFF in all four
    // channels makes each pixel opaque white.
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xFF);
    return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), width, height));
}

FontWorld::FontWorld() {
    QX::ConfigManager::Platform platform;
    platform.name = "pc";
    platform.resolution = {1024, 768};
    config = std::make_unique<QX::ConfigManager>(platform, "en");
    // The pointers filled below are still null here, so the allocators are initialised before the
    // frame or any manager exists.
    allocators.init();
    frame = std::make_unique<RecordingFrame>();
    textures = std::make_unique<QX::TextureManager>();
    sprites = std::make_unique<QX::SpriteManager<QX::Sprite>>();
    fastSprites = std::make_unique<QX::SpriteManager<QX::FastSprite>>();
    texts = std::make_unique<QX::TextManager>();
    fonts = std::make_unique<QX::UIFontManager>();
}

FontWorld::~FontWorld() {
    // The application's end order: fonts, sprites, textures, then the frame.
    fonts.reset();
    sprites.reset();
    fastSprites.reset();
    textures.reset();
    frame.reset();
    // The config, files and allocators are plain members, destroyed after this body, so they
    // outlive everything reset here.
    texts.reset();
}

void FontWorld::addMonospaceFont(const std::string& name, const std::string& package, int w, int h) {
    files.addFile(name, monospaceFontFile(name + "_png", 32, 126, w, h), package);
    // Codes 32 to 126 make 95 cells, which need 6 rows of 16; a wider range needs a taller image.
    files.addFile(name + "_png", whitePng(uint32_t(16 * w), uint32_t(6 * h)), package);
}

}  // namespace QXTest
