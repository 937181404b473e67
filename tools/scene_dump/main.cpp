// scene_dump: loads a scene and prints its tree as canonical text (kinds, names, fields, key frames,
// every parameter's keys, markers), for comparing scenes with stored expectations.
//   scene_dump [-o OUT] SCENE.xml             a document on disk; nodes that need content (images,
//                                             fonts, effects) find none
//   scene_dump [-o OUT] --media FOLDER NAME   a logical scene of the content in FOLDER (bin/media)
// With -o the text goes to OUT alone (the engine's own reports at shutdown stay on standard output).
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "animationeditor/scene_dump.h"
#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "files/base_paths.h"
#include "files/config_manager.h"
#include "files/file_system.h"
#include "memory/engine_allocators.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "render/recording_render_host.h"
#include "render/render_system_dx8.h"
#include "render/texture_manager.h"
#include "sprite/sprite_manager.h"
#include "text/text_manager.h"
#include "text/ui_font_manager.h"
#include "writers/tool_assertions.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: scene_dump [-o OUT] SCENE.xml | scene_dump [-o OUT] --media FOLDER NAME\n");
    return 2;
}

QX::ConfigManager::Platform toolScreen() {
    QX::ConfigManager::Platform p;
    p.name = "pc";
    p.directories = {"data", "languages"};
    p.resolution = {1024, 768};
    return p;
}

// Everything the node kinds load from: drawing on the recording device, no window.
struct World {
    explicit World(bool content)
        : files(content ? QX::FileSystem::Chain::Standard : QX::FileSystem::Chain::Empty),
          config(toolScreen(), "en"),
          host(QX::Vector2i{1024, 768}),
          render(&host) {
        if (content) files.loadFileLists();
        allocators.init();
        render.createDevice();
    }
    QX::FileSystem files;
    QX::ConfigManager config;
    QX::EngineAllocators allocators;
    QX::RecordingRenderHost host;
    QX::RenderSystem render;
    QX::TextureManager textures;
    QX::SpriteManager<QX::Sprite> sprites;
    QX::SpriteManager<QX::FastSprite> fastSprites;
    QX::TextManager texts;
    QX::UIFontManager fonts;
    QX::ObjectFactory factory;
    QX::ParticleSystem particles{8u * 1024u * 1024u};
};

}  // namespace

int main(int argc, char** argv) {
    QX::installToolAssertHandler("scene_dump");
    std::string scene;
    std::string out;
    bool content = false;
    int next = 1;
    if (argc >= 3 && std::string(argv[1]) == "-o") {
        out = argv[2];
        next = 3;
    }
    const int rest = argc - next;
    if (rest == 1) {
        scene = argv[next];
    } else if (rest == 3 && std::string(argv[next]) == "--media") {
        std::string folder = argv[next + 1];
        if (folder.empty() || folder.back() != '/') folder += '/';
        QX::setContentFolder(folder);
        scene = argv[next + 2];
        content = true;
    } else {
        return usage();
    }
    auto world = std::make_unique<World>(content);
    std::unique_ptr<AE::ISceneNode> root(AE::loadScene(scene.c_str()));
    if (!root) {
        std::fprintf(stderr, "scene_dump: cannot load %s\n", scene.c_str());
        return 1;
    }
    const std::string text = AE::dumpSceneTree(*root);
    root.reset();
    if (out.empty()) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    std::ofstream file(out, std::ios::binary);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "scene_dump: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
