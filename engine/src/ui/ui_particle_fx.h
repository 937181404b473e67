// A widget showing one particle effect at its place, faded with the widget.
#pragma once

#include "ui/ui_widget.h"

namespace QX {

class ParticleFX;

class UIParticleFX : public UIWidget {
public:
    // Owns the effect (null for none) and gives it back to the particle system with the widget.
    UIParticleFX(std::string name, UIWidget* parent, ParticleFX* effect);
    ~UIParticleFX() override;

    int32_t getType() override { return static_cast<int32_t>(UIWidgetKind::ParticleFX); }
    // Only above alpha 0.01, where the particles would still show.
    void render() override;
    // Only above alpha 0: a faded-out effect stands still.
    void update(float dt) override;

    ParticleFX* effect() const { return mEffect; }

private:
    ParticleFX* mEffect = nullptr;
};

}  // namespace QX
