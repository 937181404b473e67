// An effect document of any bytes: read into a prototype, copied, run, drawn and written back without
// harm. A document that does not parse is the reader's failed assertion, caught here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/assertion.h"
#include "particles/object_factory.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "base/random.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace {

struct ParseFailure {};

void onAssertion(const std::string&, const std::string& description, const char*, int) {
    if (description == "Failed to parse xml") throw ParseFailure();
    std::abort();  // any other failed assertion is a fault
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (QX::setAssertHandler(onAssertion), true);
    (void)installed;
    QX::ObjectFactory factory;
    QX::ParticleSystem system(4u * 1024u * 1024u);
    QX::srand(1);

    QX::ParticleFX* prototype = nullptr;
    try {
        QX::XmlIArchive in(QX::XmlIArchive::DocumentImage{data, size});
        in& QX::make_nvp("ParticleFX", prototype);
    } catch (const ParseFailure&) {
        return 0;
    }
    if (!prototype) return 0;
    // Sprites and animations are other loaders' documents; keep to this one.
    prototype->mAnimationFilename.clear();
    for (QX::ParticleEmitter* emitter : prototype->mParticleEmitters) {
        emitter->mSpriteFileName.clear();
        emitter->mSpriteTableName.clear();
    }
    prototype->mFileName = "fuzz_fx";
    prototype->init();
    QX::ParticleFX* copy = system.mArena.construct<QX::ParticleFX>(*prototype);
    if (copy) {
        for (int i = 0; i < 20; ++i) copy->update(i % 5 == 0 ? 0.0f : 0.05f);
        for (QX::ParticleEmitter* emitter : copy->mParticleEmitters) emitter->render(&copy->mPosition);
        copy->isDead();
        copy->restart();
    }
    QX::XmlOArchive out;
    out& QX::make_nvp("ParticleFX", prototype);
    (void)out.toString();
    QX::destroyInPlace(prototype);
    return 0;
}
