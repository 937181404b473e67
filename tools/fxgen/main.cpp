// fxgen: builds the demo particle effects in code and writes each as an effect document.
//   fxgen <folder>        writes every effect as <folder>/<name>.xml
//   fxgen --list          prints the effect names
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "particles/object_factory.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_motion_affectors.h"
#include "particles/particle_rotation_affectors.h"
#include "particles/particle_shape_emitters.h"
#include "particles/particle_system.h"
#include "files/xml_oarchive.h"
#include "writers/tool_assertions.h"

namespace {

using QX::Color;
using QX::TimedValueInterval;
using QX::Vector2f;

// Builds each demo effect as a tree of emitters and affectors and serialises it to XML. `main`
// walks the table from `recipes`, whose builders first fill an emitter through `common`, then
// override single settings and attach affectors. The curve helpers describe how a value runs from
// position 0 to 100. Effects, emitters and affectors come from the particle arena, so an effect is
// torn down with `destroyInPlace` once its file is written.
const char* kSprites = "fx_sprites_lua";

// A constant still gets a point at either end, so the curve has the same 0 to 100 span as those
// made by `ramp`.
TimedValueInterval<float> flat(float value) {
    TimedValueInterval<float> curve;
    curve.addPoint(0, 0, value);
    curve.addPoint(0, 100, value);
    return curve;
}

TimedValueInterval<float> ramp(float from, float to) {
    TimedValueInterval<float> curve;
    curve.addPoint(0, 0, from);
    curve.addPoint(0, 100, to);
    return curve;
}

// Fades from `color` to the same colour fully transparent.
TimedValueInterval<Color> fade(Color color, int holdUntil = 0) {
    TimedValueInterval<Color> curve(Color(), Color::fromBytes(100, 100, 100, 100));
    // Starts from an empty curve, so that only the points added below shape the fade.
    curve.clear();
    curve.addPoint(0, 0, color);
    // Without a hold this point would fall on position 0 a second time, so it is left out.
    // `fade(color, 95)` gives points at 0, 95 and 100: full colour for most of the life, then a
    // quick fade.
    if (holdUntil > 0) curve.addPoint(0, holdUntil, color);
    // Clears only the alpha byte: 0xFFFFC040 becomes 0x00FFC040. Keeping the other channels stops
    // the particle from drifting towards black while it fades.
    curve.addPoint(0, 100, Color(color.value & 0x00FFFFFFu));
    return curve;
}

// Everything made here lives in the particle arena, so it must not be released with `delete`.
template <typename T>
T* make() {
    return QX::particleArena().construct<T>();
}

// Creates the affector and appends it to the emitter at once, so the order of calls in a builder
// is the order in the list. The returned pointer is only for setting it up, and the emitter's list
// already holds it.
template <typename T>
T* affector(QX::ParticleEmitter* emitter) {
    T* a = make<T>();
    emitter->mParticleAffectors.push_back(a);
    return a;
}

// Sets the baseline of an endless emitter at constant rate and size. Call it before any other
// setting: it overwrites the scales, the lifetime and the looping, so a later call would undo what
// a builder had chosen.
void common(QX::ParticleEmitter* e, int pool, float rate, float life, const std::string& table) {
    e->mMinParticlesCount = 0;
    e->mMaxParticlesCount = pool;
    e->mEmitRate = flat(rate);
    e->mInitialLifeTime = flat(life);
    e->mInitialScaleX = flat(1.0f);
    e->mInitialScaleY = flat(1.0f);
    e->mSpriteFileName = kSprites;
    e->mSpriteTableName = table;
    // The negative lifetime goes with looping for emitters that run on. Builders of short effects
    // replace both values together.
    e->mEmitterLifeTime = -1.0f;
    e->mLooped = true;
}

// A head of light that circles, dragging a ribbon.
QX::ParticleFX* comet() {
    auto* fx = make<QX::ParticleFX>();
    auto* head = make<QX::ParticlePointEmitter>();
    // A pool of one with a very long life keeps a single head, whose tail draws the ribbon.
    common(head, 1, 50.0f, 1000.0f, "s_tail");
    head->mParticleColor = fade(Color(0xFFFFE8A0u), 95);
    head->mUseTails = true;
    head->mTailSettings.mHeadSizeTex = 32;
    head->mTailSettings.mHeadSize = 20;
    head->mTailSettings.mMaxSegments = 17;
    head->mTailSettings.mFadeSpeed = 60.0f;
    head->mTailSettings.mMinDistSegments = 5.0f;
    head->mBlendMode = 2;
    auto* linear = affector<QX::ParticleLinearMovementAffector>(head);
    // Both ends of the direction are the same, so the head always sets off along x, and the
    // rotation below then bends its path into a circle.
    linear->mInitialDirection = {{1, 0}, {1, 0}};
    linear->mInitialVelocity = flat(120.0f);
    auto* orbit = affector<QX::ParticleRotateAffector>(head);
    orbit->mInitialAngleVelocity = flat(1.2f);
    // Equal minimum and maximum leave no spread, so the turning speed is the same on every run.
    orbit->mInitialRotateCoeffMin = orbit->mInitialRotateCoeffMax = 1.0f;
    fx->mParticleEmitters.push_back(head);
    return fx;
}

// One short outward puff that dies on its own.
QX::ParticleFX* burst() {
    auto* fx = make<QX::ParticleFX>();
    auto* ring = make<QX::ParticleCircleEmitter>();
    // The pool matches the output: 600 particles a second for the 0.2 seconds set below make 120.
    // Raise the pool too if either value grows.
    common(ring, 120, 600.0f, 0.8f, "s_dot");
    ring->mRadius = 8.0f;
    ring->mEmitterLifeTime = 0.2f;
    ring->mLooped = false;
    ring->mParticleColor = fade(Color(0xFFFFC040u));
    // Both axes shrink by the same curve, which keeps the dot's proportions.
    ring->mInitialScaleX = ramp(1.0f, 0.2f);
    ring->mInitialScaleY = ramp(1.0f, 0.2f);
    ring->mBlendMode = 2;
    auto* out = affector<QX::ParticleGraphicMoveAffector>(ring);
    out->mAngleGraphic = flat(0.0f);
    out->mVelocityGraphic = ramp(160.0f, 20.0f);
    affector<QX::ParticleGravityAffector>(ring)->mForce = flat(60.0f);
    fx->mParticleEmitters.push_back(ring);
    // Lets the effect go once its particles are gone. `hintArrival` and `foundItem` leave this
    // flag alone because their owners restart them.
    fx->mDestroyIfDead = true;
    return fx;
}

// The hint's arrival where its ribbons meet: a flash of white-gold sparks thrown outward for half a
// second, slowing as they fade, around a soft glow; its owner keeps and restarts it.
QX::ParticleFX* hintArrival() {
    auto* fx = make<QX::ParticleFX>();
    auto* sparks = make<QX::ParticleCircleEmitter>();
    // 260 a second for 0.5 seconds make 130 sparks, within the pool of 200. The halo's 40 a second
    // for 0.6 seconds make 24, within 30.
    common(sparks, 200, 260.0f, 1.1f, "s_dot");
    sparks->mRadius = 10.0f;
    sparks->mEmitterLifeTime = 0.5f;
    sparks->mLooped = false;
    sparks->mParticleColor = fade(Color(0xFFFFF0B0u), 35);
    sparks->mInitialScaleX = ramp(1.6f, 0.4f);
    sparks->mInitialScaleY = ramp(1.6f, 0.4f);
    sparks->mBlendMode = 2;
    auto* out = affector<QX::ParticleGraphicMoveAffector>(sparks);
    out->mAngleGraphic = flat(0.0f);
    out->mVelocityGraphic = ramp(140.0f, 10.0f);
    auto* halo = make<QX::ParticleCircleEmitter>();
    common(halo, 30, 40.0f, 0.9f, "s_dot");
    halo->mRadius = 6.0f;
    halo->mEmitterLifeTime = 0.6f;
    halo->mLooped = false;
    halo->mParticleColor = fade(Color(0xC0FFD060u), 40);
    halo->mInitialScaleX = ramp(5.0f, 7.0f);
    halo->mInitialScaleY = ramp(5.0f, 7.0f);
    halo->mBlendMode = 2;
    // The halo goes into the list before the sparks although it is built after them, and the
    // written document keeps that order.
    fx->mParticleEmitters.push_back(halo);
    fx->mParticleEmitters.push_back(sparks);
    return fx;
}

// A soft golden shimmer where a found item was: a short rise of sparks that the effect's owner keeps
// and restarts, so it is never destroyed when it dies down.
QX::ParticleFX* foundItem() {
    auto* fx = make<QX::ParticleFX>();
    auto* ring = make<QX::ParticleCircleEmitter>();
    common(ring, 80, 90.0f, 1.1f, "s_dot");
    ring->mRadius = 26.0f;
    ring->mEmitterLifeTime = 0.7f;
    ring->mLooped = false;
    ring->mParticleColor = fade(Color(0xFFFFE6A0u), 30);
    ring->mInitialScaleX = ramp(1.2f, 0.3f);
    ring->mInitialScaleY = ramp(1.2f, 0.3f);
    ring->mBlendMode = 2;
    // The force is negative so that the sparks rise, where the positive force in `blackout` makes
    // the flakes fall.
    affector<QX::ParticleGravityAffector>(ring)->mForce = flat(-50.0f);
    fx->mParticleEmitters.push_back(ring);
    return fx;
}

// A slow breathing glow.
QX::ParticleFX* glow(Color color, float radius) {
    auto* fx = make<QX::ParticleFX>();
    auto* soft = make<QX::ParticleCircleEmitter>();
    // At 12 a second and a life of 2.5, about 30 particles are alive together, so the pool of 40
    // does not cut the glow short.
    common(soft, 40, 12.0f, 2.5f, "s_dot");
    soft->mRadius = radius;
    // `fade` begins at full colour, so the glow needs a curve of its own: transparent at 0, full
    // at 40, transparent again at 100. Overlapping particles then come and go without a jump.
    TimedValueInterval<Color> breathe;
    breathe.addPoint(0, 0, Color(color.value & 0x00FFFFFFu));
    breathe.addPoint(0, 40, color);
    breathe.addPoint(0, 100, Color(color.value & 0x00FFFFFFu));
    soft->mParticleColor = breathe;
    soft->mInitialScaleX = ramp(0.6f, 1.6f);
    soft->mInitialScaleY = ramp(0.6f, 1.6f);
    soft->mBlendMode = 2;
    auto* spin = affector<QX::ParticleRotateSpriteAffector>(soft);
    spin->mInitialMaxAngle = 360.0f;
    spin->mInitialAngleVelocity = flat(30.0f);
    // The range from -1 to 1 lets sprites turn either way and at different speeds.
    spin->mInitialRotateCoeffMin = -1.0f;
    spin->mInitialRotateCoeffMax = 1.0f;
    fx->mParticleEmitters.push_back(soft);
    return fx;
}

// Dark flakes falling over the whole screen.
QX::ParticleFX* blackout() {
    auto* fx = make<QX::ParticleFX>();
    auto* sky = make<QX::ParticleBoxEmitter>();
    // 80 flakes a second living 3 seconds come to 240 at once, within the pool of 300.
    common(sky, 300, 80.0f, 3.0f, "s_dot");
    // A strip 20 high just above y = 0 and 1680 wide, so flakes start out of sight and fall into
    // view.
    sky->mRect = {0, -20, 1680, 0};
    // Black with alpha 0xC0, about three quarters opaque, held until 70. The other builders set a
    // blend mode of 2, but this one keeps the default.
    sky->mParticleColor = fade(Color(0xC0000000u), 70);
    sky->mInitialScaleX = flat(2.0f);
    sky->mInitialScaleY = flat(2.0f);
    auto* fall = affector<QX::ParticleGravityAffector>(sky);
    fall->mForce = flat(200.0f);
    affector<QX::ParticleAutoRotateAffector>(sky)->mDiffAngle = 90.0f;
    fx->mParticleEmitters.push_back(sky);
    return fx;
}

// Sparks rising from a line, drawn to a point above.
QX::ParticleFX* sparks(float dy) {
    auto* fx = make<QX::ParticleFX>();
    auto* line = make<QX::ParticleQuadEmitter>();
    common(line, 60, 25.0f, 1.2f, "s_dot");
    // The four corners span a flat band 80 wide and 4 high around the origin.
    line->mPointLeftTop = {-40, 0};
    line->mPointLeftBottom = {-40, 4};
    line->mPointRightTop = {40, 0};
    line->mPointRightBottom = {40, 4};
    line->mParticleColor = fade(Color(0xFFA0E0FFu), 50);
    line->mGlobalCoords = false;
    auto* pull = affector<QX::ParticleGravityPointAffector>(line);
    // `dy` is used as the strength of the pull, not as a distance. The top and bottom recipes
    // differ only in its sign, -40 against 40.
    pull->mForce = flat(dy);
    pull->mMaxVelocity = 100.0f;
    fx->mParticleEmitters.push_back(line);
    return fx;
}

// The name serves both as the line printed by --list and as the file name without its extension. A
// `std::function` lets plain builders and lambdas that fix the arguments of `glow` or `sparks`
// share one table.
struct Recipe {
    const char* name;
    std::function<QX::ParticleFX*()> build;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Two names may share a builder, as burst_fx and do_action_fx do, because each call builds
// a fresh effect.
const std::vector<Recipe>& recipes() {
    static const std::vector<Recipe> all = {
        {"comet_fx", comet},
        {"burst_fx", burst},
        {"glow_fx", [] { return glow(Color(0xFFFFF0C0u), 12.0f); }},
        {"blackout_screen_fx", blackout},
        {"backlight_fx", [] { return glow(Color(0xFFFFFFFFu), 30.0f); }},
        {"do_action_fx", burst},
        {"flash_fx", [] { return glow(Color(0xFFFFFFFFu), 4.0f); }},
        {"top_particle_fx", [] { return sparks(-40.0f); }},
        {"bottom_particle_fx", [] { return sparks(40.0f); }},
        {"found_item_fx", foundItem},
        {"hint_arrival_fx", hintArrival},
    };
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed first, so that an assertion failing anywhere below is already reported under the
    // tool's name.
    QX::installToolAssertHandler("fxgen");
    if (argc != 2) {
        std::fprintf(stderr, "usage: fxgen <folder> | fxgen --list\n");
        return 2;
    }
    const std::string target = argv[1];
    // Handled before any particle object exists, since listing needs only the names. A folder
    // called --list can therefore not be given in that form.
    if (target == "--list") {
        for (const Recipe& r : recipes()) std::printf("%s\n", r.name);
        return 0;
    }
    // Neither object is named again: they matter only for being alive, which covers every build
    // and every serialisation in the loop. Keep them ahead of it.
    QX::ObjectFactory factory;
    QX::ParticleSystem system;
    for (const Recipe& r : recipes()) {
        QX::ParticleFX* fx = r.build();
        QX::XmlOArchive out;
        out& QX::make_nvp("ParticleFX", fx);
        const std::string path = target + "/" + r.name + ".xml";
        // Replaces an existing file but does not create the folder, which has to exist beforehand.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << out.toString();
        // A failed open leaves the stream in a failed state too, so this one check covers opening
        // and writing. The tool stops at the first failure, and the files written before it stay.
        if (!file.good()) {
            std::fprintf(stderr, "fxgen: cannot write %s\n", path.c_str());
            return 1;
        }
        // The counterpart of `make`: it runs the destructor without handing arena memory to
        // `delete`. It must come after the archive has read the effect.
        QX::destroyInPlace(fx);
    }
    return 0;
}
