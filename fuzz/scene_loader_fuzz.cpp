// A scene document of any bytes: loaded with one image, sprite script, font and effect at hand, then
// played, drawn and deleted. Failed assertions of the kinds (a missing plain image) are caught.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "font_fuzz_support.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"

namespace {

std::string flatCurve(const std::string& name, const std::string& value) {
    return "<" + name +
           " class_name=\"\"><mValues sz=\"1\"><e0 sz=\"2\"><e0 class_name=\"\"><time v=\"0\"/><value v=\"" + value +
           "\"/></e0><e1 class_name=\"\"><time v=\"100\"/><value v=\"" + value + "\"/></e1></e0></mValues></" + name +
           ">";
}

struct SceneFuzzWorld {
    SceneFuzzWorld() {
        QXFuzz::FontWorld& f = QXFuzz::fontWorld();
        f.addFile("card_png", QXFuzz::kFontImage);
        f.addFile("cards_lua",
                  "cards = { Image0 = 'card_png', Animation = { Frames = {"
                  " { SrcRect0 = {0, 0, 8, 8} }, { SrcRect0 = {8, 0, 16, 8} } } } }\n");
        f.addFile("spark_fx",
                  "<root><ParticleFX class_name=\"\"><mParticleEmitters sz=\"1\">"
                  "<e0 class_name=\"ParticlePointEmitter\"><mMaxParticlesCount v=\"8\"/>" +
                      flatCurve("mEmitRate", "10") + flatCurve("mInitialLifeTime", "1") +
                      "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
                      "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>");
    }
    QX::ObjectFactory factory;
    QX::ParticleSystem particles{1024u * 1024u};
};

SceneFuzzWorld& sceneWorld() {
    static SceneFuzzWorld* w = new SceneFuzzWorld();  // kept for the whole run
    return *w;
}

// Every node of the tree lies within the nesting limit.
int depthOf(const AE::ISceneNode& node) {
    int deepest = 0;
    for (const AE::ISceneNode* child : node.getChildren()) deepest = std::max(deepest, depthOf(*child));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SceneFuzzWorld& scenes = sceneWorld();
    (void)scenes;
    QXFuzz::World& w = QXFuzz::world();
    w.setInput(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<AE::ISceneNode> root;
    try {
        root.reset(AE::loadScene("input"));
    } catch (const QXFuzz::AssertionThrown&) {
        return 0;
    }
    if (!root) return 0;
    if (depthOf(*root) > AE::kMaxSceneDepth + 1) std::abort();
    // Numbers are decimal only: "nan" reads 0, so no depth is NaN (an overflowing exponent gives an
    // infinity, which the depth sort orders like any other depth).
    for (AE::ISceneNode* child : root->getChildren())
        if (std::isnan(child->getPosZ())) std::abort();
    try {
        root->play();
        for (int i = 0; i < 3; ++i) {
            root->update(1.0f / 24.0f);
            if (w.render.beginScene()) {
                AE::renderSceneTree(root.get());
                w.render.endScene();
            }
        }
        root->stop();
    } catch (const QXFuzz::AssertionThrown&) {
    }
    root.reset();
    w.textures.processPending();
    return 0;
}
