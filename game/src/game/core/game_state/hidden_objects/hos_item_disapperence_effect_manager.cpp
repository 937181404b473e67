// The effects of found hidden-object items.
#include "game/core/game_state/hidden_objects/hos_item_disapperence_effect_manager.h"

#include <algorithm>
#include <cmath>

#include "base/geometry.h"
#include "base/random.h"
#include "files/file_system.h"
#include "files/xml_data_reader.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/render_data.h"
#include "render/texture_base.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "sprite/sprite_render_data.h"

namespace HOG {
namespace {

// Breaks a found item's picture into a grid of pieces that drift to the right and fade, with a
// particle effect at the item's centre. startEffect() takes the first free slot, copies the item's
// look into that slot's own sprite and lays out the pieces; update() moves them until the duration
// has passed and frees the slot, and render() draws them all with that one sprite. The owner
// pointer is only compared, so that a caller can update or draw just its own effects.
float uniform() { return static_cast<float>(QX::rand()) / 32767.0f; }

// The point is taken by value because rotatePoint() turns it in place.
QX::Vector2f rotated(QX::Vector2f point, float degrees, QX::Vector2f pivot) {
    QX::rotatePoint(point, degrees, pivot);
    return point;
}

// The quad's texture wins; the grid is asked only when the quad has none.
QX::TextureBase* firstTexture(const QX::Sprite& sprite) {
    const QX::RenderData* data = sprite.quadData.get();
    if ((!data || data->textures.size() == 0) && sprite.gridData) data = sprite.gridData.get();
    return data && data->textures.size() > 0 ? data->textures.front() : nullptr;
}

// Here the grid comes first, the other way round from firstTexture().
uint32_t blendModeOf(const QX::Sprite& sprite) {
    if (sprite.gridData) return sprite.gridData->blendMode;
    return sprite.quadData ? sprite.quadData->blendMode : 0;
}

// The slot sprite stays one cell whatever the item's mesh: its first frame, first texture, blend
// mode and size are all the pieces need.
void copySingleCell(QX::Sprite& slot, const QX::Sprite& item) {
    QX::TextureBase* texture = firstTexture(item);
    slot.frames.clear();
    // One frame is left even for an item without any, since renderSlot() writes to frames[0].
    slot.frames.push_back(item.frames.empty() ? QX::Rect() : item.frames[0]);
    slot.size = item.size;
    // Each piece must turn about its own top-left corner, the point that startEffect() stores as
    // its position.
    slot.rotationCenter = {0.0f, 0.0f};
    for (QX::RenderData* data : {static_cast<QX::RenderData*>(slot.quadData.get()),
                                 static_cast<QX::RenderData*>(slot.gridData.get())}) {
        if (!data) continue;
        data->releaseTextures();
        if (texture) data->addTexture(texture);
        data->blendMode = blendModeOf(item);
    }
    // The texture coordinates are texels: their scale follows the texture just taken.
    slot.texelScale = QX::texelScaleOf(slot.gridData ? slot.gridData.get() : slot.quadData.get());
}

// Called when an effect ends as well as at destruction, so an idle slot does not hold on to the
// item's textures.
void releaseSlotTextures(QX::Sprite& sprite) {
    if (sprite.quadData) sprite.quadData->releaseTextures();
    if (sprite.gridData) sprite.gridData->releaseTextures();
}

void renderEffect(QX::ParticleFX* effect) {
    if (!effect) return;
    for (QX::ParticleEmitter* emitter : effect->mParticleEmitters) {
        if (emitter) emitter->render(&effect->mPosition);
    }
}

}  // namespace

HOSItemDisapperenceEffectManager::HOSItemDisapperenceEffectManager() {
    // Must come before the loop, which needs the particle file's name to create the effects.
    loadConfig();
    auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr();
    QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr();
    for (Slot& slot : mSlots) {
        // Room for the largest grid is made once, so starting an effect allocates no pieces.
        slot.fragments = std::make_unique<std::array<Fragment, kMaxPiecesPerAxis * kMaxPiecesPerAxis>>();
        if (sprites) slot.sprite = sprites->createSprite(static_cast<QX::TextureBase*>(nullptr));
        if (particles && !mParticleFXFilename.empty()) slot.effect = particles->createFX(mParticleFXFilename);
        // The effect waits here until startEffect() restarts it.
        if (slot.effect) slot.effect->mPlaying = false;
    }
}

HOSItemDisapperenceEffectManager::~HOSItemDisapperenceEffectManager() {
    auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr();
    QX::ParticleSystem* particles = QX::ParticleSystem::instancePtr();
    for (Slot& slot : mSlots) {
        if (slot.sprite) {
            releaseSlotTextures(*slot.sprite);
            if (sprites) sprites->releaseSprite(slot.sprite);
        }
        slot.sprite = nullptr;
        if (particles && slot.effect) particles->destroyFX(slot.effect);
        slot.effect = nullptr;
    }
}

void HOSItemDisapperenceEffectManager::loadConfig() {
    if (!QX::FileSystem::instancePtr()) return;
    QX::XmlDataReader reader;
    if (!reader.open(kConfigName, "default")) return;
    const pugi::xml_node config = reader.cursor.child("Config");
    if (!config) return;
    reader.cursor = config;
    reader.readString("ParticleFXFilename", &mParticleFXFilename);
    // Present section, missing key: 0, as the reader gives it.
    reader.readFloat("WindPower", &mWindPower);
}

int32_t HOSItemDisapperenceEffectManager::startEffect(const QX::Sprite* itemSprite, QX::Vector2f origin,
                                                      QX::Vector2f pivot, float rotationDegrees, const void* owner) {
    int32_t index = -1;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        if (!mSlots[static_cast<size_t>(i)].active) {
            index = i;
            break;
        }
    }
    // With all slots busy or no item the result is -1 and no slot has been touched.
    if (index < 0 || !itemSprite) return -1;
    Slot& slot = mSlots[static_cast<size_t>(index)];
    if (slot.sprite) copySingleCell(*slot.sprite, *itemSprite);

    const float w = itemSprite->size.x;
    const float h = itemSprite->size.y;
    const auto perAxis = [](float extent) {
        const float n = std::trunc(extent * 0.5f);
        // One piece for every two units: a width of 51 gives 25 if the limit allows it, and 1.5
        // gives none. Negative, infinite and not-a-number extents become 0 before the cast, whose
        // result would be undefined for them.
        return n <= 0.0f || !std::isfinite(n) ? 0u : std::min(static_cast<uint32_t>(n), kMaxPiecesPerAxis);
    };
    slot.columns = perAxis(w);
    slot.rows = perAxis(h);
    slot.centre = rotated({origin.x + w * 0.5f, origin.y + h * 0.5f}, rotationDegrees, pivot);
    slot.itemSize = {w, h};
    const QX::Rect frame = itemSprite->frames.empty() ? QX::Rect() : itemSprite->frames[0];
    const float uvW = frame.right - frame.left;
    const float uvH = frame.bottom - frame.top;
    slot.active = true;
    slot.elapsed = 0.0f;
    slot.duration = kDuration;
    slot.owner = owner;
    if (slot.effect) {
        slot.effect->restart();
        slot.effect->mPlaying = true;
        slot.effect->mPosition = slot.centre;
    }
    // An item too small for a single piece still holds its slot for the full duration and shows
    // the particle effect alone.
    if (slot.columns == 0 || slot.rows == 0) {
        slot.pieceSize = slot.basePieceSize = {0.0f, 0.0f};
        return index;
    }
    const float columns = static_cast<float>(slot.columns);
    const float rows = static_cast<float>(slot.rows);
    slot.pieceSize = slot.basePieceSize = {w / columns, h / rows};
    const float stepU = uvW / columns;
    const float stepV = uvH / rows;
    for (uint32_t r = 0; r < slot.rows; ++r) {
        for (uint32_t c = 0; c < slot.columns; ++c) {
            // Pieces are packed by the actual column count, so that updating and drawing can walk
            // the first columns * rows entries.
            Fragment& piece = (*slot.fragments)[r * slot.columns + c];
            const float fc = static_cast<float>(c);
            const float fr = static_cast<float>(r);
            const float u = frame.left + fc / columns * uvW;
            const float v = frame.top + fr / rows * uvH;
            piece.uv = QX::Rect(u, v, u + stepU, v + stepV);
            // Each corner turns about the item's pivot and the piece then takes the same angle, so
            // together the pieces start out as the whole item.
            piece.position = rotated({origin.x + fc / columns * w, origin.y + fr / rows * h}, rotationDegrees, pivot);
            piece.startX = piece.position.x;
            piece.rotation = rotationDegrees;
            // A single row has no row term: the top-right piece still leaves first.
            const float rowTerm = slot.rows > 1 ? fr / (rows - 1.0f) : 0.0f;
            // With 4 columns and 3 rows the top-right piece waits 0 seconds and the bottom-left
            // one 0.5 * (1 + 3/4) = 0.875.
            piece.delay = 0.5f * (rowTerm + (columns - 1.0f - fc) / columns);
            // The vertical speed would bring a piece to the height of the item's centre in half of
            // kDuration, from above or below.
            piece.velocity = {256.0f + 126.0f * uniform(), 2.0f * (slot.centre.y - piece.position.y) / kDuration};
            piece.time = 0.0f;
            piece.lifetime = kDuration;
            piece.colour = QX::Color::fromBytes(255, 255, 255, 255);
        }
    }
    return index;
}

void HOSItemDisapperenceEffectManager::update(float dt, const void* owner) {
    for (Slot& slot : mSlots) {
        // A null owner selects every active slot.
        if (slot.active && (!owner || slot.owner == owner)) updateSlot(slot, dt);
    }
}

void HOSItemDisapperenceEffectManager::updateSlot(Slot& slot, float dt) {
    slot.elapsed += dt;
    // The slot is free for startEffect() from here on, and its pieces are left as they are.
    if (slot.elapsed > slot.duration) {
        slot.active = false;
        slot.owner = nullptr;
        if (slot.sprite) releaseSlotTextures(*slot.sprite);
    } else {
        const uint32_t count = slot.columns * slot.rows;
        for (uint32_t i = 0; i < count; ++i) {
            Fragment& piece = (*slot.fragments)[i];
            piece.delay -= dt;
            piece.time += dt;
            // A waiting piece keeps its place and full colour, although its time already runs.
            if (piece.delay >= 0.0f) continue;
            const float d = std::fabs(piece.position.y - slot.centre.y);
            // Close to the centre's height a piece gives up its launch speed for a slow drift
            // whose vertical part follows the sine of its x. The distance is drawn anew for each
            // piece on each update, so pieces do not all turn at the same height.
            if (d <= 10.0f * uniform()) piece.velocity = {64.0f, 50.0f * std::sin(3.14f * piece.position.x)};
            piece.position.x += piece.velocity.x * dt;
            piece.position.y += piece.velocity.y * dt;
            // The size belongs to the slot, so every piece more than 10 from its start shrinks all
            // of them a little. With a step of 0.02 and a lifetime of 2, 100 such pieces take off
            // 0.1 percent of the base size; at half of it the shrinking stops.
            if (std::fabs(piece.position.x - piece.startX) > 10.0f) {
                if (slot.pieceSize.x > slot.basePieceSize.x * 0.5f)
                    slot.pieceSize.x -= slot.basePieceSize.x * dt / (1000.0f * piece.lifetime);
                if (slot.pieceSize.y > slot.basePieceSize.y * 0.5f)
                    slot.pieceSize.y -= slot.basePieceSize.y * dt / (1000.0f * piece.lifetime);
            }
            // The factor 1.2 makes a piece fully transparent after five sixths of its lifetime.
            // Halfway through, alpha is 1 - 0.6 = 0.4, which gives the byte 102.
            const float alpha = 1.0f - std::min(1.0f, 1.2f * piece.time / piece.lifetime);
            piece.colour = QX::Color::fromBytes(255, 255, 255, static_cast<uint32_t>(std::lround(alpha * 255.0f)));
        }
    }
    // Runs in the ending step too, after the slot has been freed.
    if (slot.effect) slot.effect->update(dt);
}

void HOSItemDisapperenceEffectManager::render(const void* owner) {
    for (Slot& slot : mSlots) {
        if (slot.active && (!owner || slot.owner == owner)) renderSlot(slot);
    }
}

void HOSItemDisapperenceEffectManager::renderSlot(Slot& slot) {
    if (slot.sprite) {
        QX::Sprite& sprite = *slot.sprite;
        const uint32_t count = slot.columns * slot.rows;
        for (uint32_t i = 0; i < count; ++i) {
            const Fragment& piece = (*slot.fragments)[i];
            sprite.setSize(slot.pieceSize);
            sprite.setPosition(piece.position);
            sprite.setColor(piece.colour);
            sprite.frames[0] = piece.uv;
            // The coordinates must follow the new frame, and the transform below the new size,
            // position and angle, or the piece would be drawn with the values of the one before
            // it.
            sprite.updateTexCoords();
            sprite.angle = piece.rotation;
            sprite.updateTransform();
            sprite.render();
        }
    }
    // Drawn after the pieces, so the particles lie over them.
    renderEffect(slot.effect);
}

int32_t HOSItemDisapperenceEffectManager::activeCount() const {
    return static_cast<int32_t>(std::count_if(mSlots.begin(), mSlots.end(), [](const Slot& s) { return s.active; }));
}

}  // namespace HOG
