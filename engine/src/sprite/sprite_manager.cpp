// The sprite registries: creation under the lock, linear release, and clearing at shut-down.
#include "sprite/sprite_manager.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace QX {

template <typename T>
SpriteManager<T>::~SpriteManager() {
    clear();
}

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
    mSprites.erase(std::next(found).base());
    delete sprite;
}

template <typename T>
void SpriteManager<T>::clear() {
    ScopedLock lock(mLock);
    std::vector<T*> sprites;
    sprites.swap(mSprites);
    for (T* s : sprites) delete s;
}

template <typename T>
T* SpriteManager<T>::createSprite(const std::string& script, const std::string& table, const std::string& package) {
    ScopedLock lock(mLock);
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

template class SpriteManager<Sprite>;
template class SpriteManager<FastSprite>;

}  // namespace QX
