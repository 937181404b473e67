// The particle widget: the effect placed and faded with the widget, advanced while it shows.
#include "ui/ui_particle_fx.h"

#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"

namespace QX {

UIParticleFX::UIParticleFX(std::string name, UIWidget* parent, ParticleFX* effect)
    : UIWidget(std::move(name), parent), mEffect(effect) {}

UIParticleFX::~UIParticleFX() {
    if (!mEffect) return;
    // The system may already be gone at shutdown, and then there is nothing to give the effect
    // back to.
    if (ParticleSystem* system = ParticleSystem::instancePtr()) system->destroyFX(mEffect);
}

void UIParticleFX::render() {
    if (!mEffect || alpha <= 0.01f) return;
    // The tint's alpha and the widget's fade multiply: 51 of 255 with a fade of 0.5 gives 0.1.
    const float emitterAlpha = static_cast<float>(tint.a()) / 255.0f * alpha;
    for (ParticleEmitter* emitter : mEffect->mParticleEmitters) emitter->setAlpha(emitterAlpha);
    const Vector2f at = getAbsolutePosition();
    mEffect->mPosition = at;
    for (ParticleEmitter* emitter : mEffect->mParticleEmitters) emitter->render(&at);
}

void UIParticleFX::update(float dt) {
    // The threshold is lower than in render, so at alpha 0.005 the effect still advances though it
    // isn't drawn.
    if (mEffect && alpha > 0.0f) mEffect->update(dt);
}

}  // namespace QX
