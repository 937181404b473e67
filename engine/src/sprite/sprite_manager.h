// The two registries that create, own and delete every sprite and fast sprite, each under its own
// recursive lock held for a whole creation (script and texture loading included). A sprite given back
// on another thread is deleted on the main thread at the end of the frame, which may still draw it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/scoped_lock.h"
#include "base/singleton.h"
#include "render/render_host.h"
#include "sprite/fast_sprite.h"
#include "sprite/sprite.h"

namespace QX {

class RenderSystem;
class TextureBase;

template <typename T>
class SpriteManager : public Singleton<SpriteManager<T>>, public DeviceListener {
    static constexpr bool kSprite = std::is_same_v<T, Sprite>;
    static constexpr bool kFastSprite = std::is_same_v<T, FastSprite>;
    static_assert(kSprite || kFastSprite, "sprite managers exist for Sprite and FastSprite");

public:
    // Joins the render system's end of scene when one exists.
    SpriteManager();
    ~SpriteManager() override;
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    // Unregisters a registered sprite and deletes it, at once on the main thread, else at the next
    // end of scene; anything else (null, released, another manager's) is ignored.
    void releaseSprite(T* sprite);
    void clear();
    // Deletes the sprites given back on other threads (the end of scene calls it).
    void releaseDeferredSprites();
    void endOfScene() override { releaseDeferredSprites(); }
    size_t deferredCount() const;

    // A sprite table of a script; a missing script or table fails an assertion.
    T* createSprite(const std::string& script, const std::string& table, const std::string& package);
    // A copy sharing the source's textures.
    T* createSprite(const T& source);

    // A single cell over the texture (an untextured 32 x 32 sprite for null).
    T* createSprite(TextureBase* texture) requires kSprite {
        ScopedLock lock(mLock);
        auto sprite = std::make_unique<T>();
        sprite->create(texture);
        return add(sprite.release());
    }
    // The image of a logical name; a missing texture fails an assertion.
    T* createSprite(const std::string& name, const std::string& package) requires kSprite {
        ScopedLock lock(mLock);
        auto sprite = std::make_unique<T>();
        sprite->loadTexture(name, package);
        return add(sprite.release());
    }
    // As the table form, but a missing script or table is logged and gives null.
    T* loadSprite(const std::string& script, const std::string& table, const std::string& package) {
        ScopedLock lock(mLock);
        auto sprite = std::make_unique<T>();
        if (sprite->load(script, table, package) != 0) return nullptr;
        return add(sprite.release());
    }

    // An empty fast sprite (no texture, no frames, nothing drawn) for a caller to fill in.
    T* createSprite() requires kFastSprite {
        ScopedLock lock(mLock);
        return add(std::make_unique<T>().release());
    }

    T* createSpriteFromTexture(const std::string& name, const std::string& package) requires kFastSprite {
        ScopedLock lock(mLock);
        auto sprite = std::make_unique<T>();
        sprite->loadTexture(name, package);
        return add(sprite.release());
    }

    size_t count() const;
    bool contains(const T* sprite) const;

private:
    T* add(T* sprite);

    std::vector<T*> mSprites;   // owned, in creation order
    std::vector<T*> mDeferred;  // owned, unregistered, waiting for the main thread
    RenderSystem* mListenedTo = nullptr;
    mutable RecursiveMutex mLock;
};

extern template class SpriteManager<Sprite>;
extern template class SpriteManager<FastSprite>;

}  // namespace QX
