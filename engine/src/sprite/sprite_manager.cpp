// The sprite registries: creation under the lock, linear release (deferred off the main thread), and
// clearing at shut-down.
#include "sprite/sprite_manager.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "base/main_thread.h"
#include "render/render_system_dx8.h"

namespace QX {

// Keeps an owning list of live sprites and hands out raw pointers into it. The creating methods
// build a sprite under mLock and register it through add; releaseSprite takes it off the list
// again and either deletes it or parks it in mDeferred. Registering as a device listener here is
// what makes the end of scene call releaseDeferredSprites, which empties that second list.
template <typename T>
SpriteManager<T>::SpriteManager() {
    if (RenderSystem* rs = RenderSystem::instancePtr()) {
        rs->addDeviceListener(this);
        mListenedTo = rs;
    }
}

template <typename T>
SpriteManager<T>::~SpriteManager() {
    // The pointer comparison skips the removal when the render system listened to is gone or has
    // been replaced, so a stale pointer is never called through.
    if (mListenedTo && RenderSystem::instancePtr() == mListenedTo) mListenedTo->removeDeviceListener(this);
    clear();
    releaseDeferredSprites();
}

// Takes no lock itself: callers already hold mLock.
template <typename T>
T* SpriteManager<T>::add(T* sprite) {
    mSprites.push_back(sprite);
    return sprite;
}

template <typename T>
void SpriteManager<T>::releaseSprite(T* sprite) {
    ScopedLock lock(mLock);
    // Searched from the newest: a scene gives its sprites back last made first, which stays linear.
    const auto found = std::find(mSprites.rbegin(), mSprites.rend(), sprite);
    if (found == mSprites.rend() || !sprite) return;
    // A reverse iterator's base() lies one element further on, hence the step first: in [A, B, C]
    // with B found, found.base() is C and next(found).base() is B.
    mSprites.erase(std::next(found).base());
    if (isMainThread())
        delete sprite;
    else
        mDeferred.push_back(sprite);
}

template <typename T>
void SpriteManager<T>::releaseDeferredSprites() {
    std::vector<T*> sprites;
    {
        // Only the swap is locked; the destructors run after mLock is let go.
        ScopedLock lock(mLock);
        sprites.swap(mDeferred);
    }
    for (T* s : sprites) delete s;
}

template <typename T>
size_t SpriteManager<T>::deferredCount() const {
    ScopedLock lock(mLock);
    return mDeferred.size();
}

template <typename T>
void SpriteManager<T>::clear() {
    ScopedLock lock(mLock);
    std::vector<T*> sprites;
    // The list is emptied before the deletions, so a destructor that re-enters the recursive lock
    // cannot disturb the loop.
    sprites.swap(mSprites);
    for (T* s : sprites) delete s;
}

template <typename T>
T* SpriteManager<T>::createSprite(const std::string& script, const std::string& table, const std::string& package) {
    ScopedLock lock(mLock);
    // Held by the unique_ptr until create returns, so an exception there frees the sprite before
    // it is registered.
    auto sprite = std::make_unique<T>();
    sprite->create(script, table, package);
    return add(sprite.release());
}

template <typename T>
T* SpriteManager<T>::createSprite(const T& source) {
    ScopedLock lock(mLock);
    return add(new T(source));
}

template <typename T>
size_t SpriteManager<T>::count() const {
    ScopedLock lock(mLock);
    return mSprites.size();
}

template <typename T>
bool SpriteManager<T>::contains(const T* sprite) const {
    ScopedLock lock(mLock);
    return std::find(mSprites.begin(), mSprites.end(), sprite) != mSprites.end();
}

// The member definitions are in this file, so these two instantiations satisfy the header's extern
// template declarations.
template class SpriteManager<Sprite>;
template class SpriteManager<FastSprite>;

}  // namespace QX
