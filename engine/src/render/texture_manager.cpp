// The texture registry, the pending and destroy lists, and the generated render and empty textures.
#include "render/texture_manager.h"

#include <algorithm>

#include "base/log_system.h"
#include "render/render_system_dx8.h"
#include "base/string_utils.h"

namespace QX {

// Owns the textures by package and name and moves each through its life: registered, queued for
// upload, and at last moved to a destroy list. Lookups and loads may come from several threads,
// while device work is gathered in processPending(), which the render system triggers at the end
// of a scene. The registry owns a texture until unregister() moves it to the destroy list; the
// pending list holds bare pointers, so a texture must leave it before it is destroyed. The locks
// are recursive because methods call each other while holding them.
TextureManager::TextureManager() {
    mPending.reserve(256);
    mDestroy.reserve(256);
    if (RenderSystem* rs = RenderSystem::instancePtr()) rs->addDeviceListener(this);
}

TextureManager::~TextureManager() {
    if (RenderSystem* rs = RenderSystem::instancePtr()) {
        // Leaves the listener list first, so no end of scene or device reset reaches a manager
        // that is being emptied.
        rs->removeDeviceListener(this);
        rs->forgetManagedTargets();
    }
    ScopedLock registryLock(mRegistryLock);
    ScopedLock pendingLock(mPendingLock);
    for (auto& [package, textures] : mRegistry) {
        log("total textures %li", static_cast<long>(textures.size()));
        // Textures go whatever their reference count, so holders must not use their pointers once
        // the manager is gone.
        for (auto& [name, texture] : textures) texture->destroy();
        textures.clear();
    }
    mPending.clear();
    ScopedLock destroyLock(mDestroyLock);
    for (auto& texture : mDestroy) texture->destroy();
    mDestroy.clear();
}

// The pointer carries no reference: once the lock is released, another thread's release may
// destroy the texture unless the caller holds a reference or the lock.
Texture* TextureManager::findTexture(const std::string& name, const std::string& package) {
    ScopedLock lock(mRegistryLock);
    auto pkg = mRegistry.find(package);
    if (pkg == mRegistry.end()) return nullptr;
    auto it = pkg->second.find(name);
    return it == pkg->second.end() ? nullptr : it->second.get();
}

Texture* TextureManager::registerTexture(std::unique_ptr<Texture> texture, const std::string& name,
                                         const std::string& package, bool reference) {
    ScopedLock lock(mRegistryLock);
    auto& textures = mRegistry[package];
    auto it = textures.find(name);
    if (it != textures.end()) {
        // Another thread registered the name meanwhile: its texture wins, the new one goes.
        if (reference) it->second->incrementLocked();
        // The unused new texture is deleted on return, together with an image it adopted.
        return it->second.get();
    }
    // unregister() finds a texture by these two fields, so they must match its registry keys.
    // Textures made from an image or generated have no name until here.
    texture->mName = name;
    texture->mPackage = package;
    Texture* registered = texture.get();
    textures.emplace(name, std::move(texture));
    if (reference) registered->incrementLocked();
    // Queued while the registry lock is still held, so no other thread can unregister the texture
    // between its registration and its queueing.
    addPendingTexture(registered);
    return registered;
}

Texture* TextureManager::getTexture(const std::string& name, const std::string& package) {
    if (Texture* found = findTexture(name, package)) return found;
    // Two threads may decode the same file at once; the one that registers second gets the first
    // one's texture.
    auto texture = std::make_unique<Texture>(name, package);  // decoded outside any lock
    return registerTexture(std::move(texture), name, package, false);
}

Texture* TextureManager::takeTexture(const std::string& name, const std::string& package) {
    {
        // Held across the lookup and the increment, then let go before decoding, so a slow load
        // does not block other threads. For a new texture registerTexture() adds the reference
        // under its own lock.
        ScopedLock lock(mRegistryLock);
        if (Texture* found = findTexture(name, package)) {
            found->incrementLocked();
            return found;
        }
    }
    auto texture = std::make_unique<Texture>(name, package);
    return registerTexture(std::move(texture), name, package, true);
}

Texture* TextureManager::getTextureFromImage(Image* image, const std::string& name, const std::string& package) {
    return registerTexture(std::make_unique<Texture>(image), name, package, false);
}

Texture* TextureManager::takeTextureFromImage(Image* image, const std::string& name, const std::string& package) {
    return registerTexture(std::make_unique<Texture>(image), name, package, true);
}

void TextureManager::addReference(Texture* texture) {
    ScopedLock lock(mRegistryLock);
    texture->incrementLocked();
}

// Returns false when this very texture is not registered, and true otherwise, even if it merely
// lost a reference. With counted set, 2 references become 1 and the texture stays; 1 becomes 0 and
// it leaves. The count stops at 0, so a texture nobody took a reference on leaves at its first
// release.
bool TextureManager::unregister(Texture* texture, bool counted) {
    ScopedLock lock(mRegistryLock);
    auto pkg = mRegistry.find(texture->mPackage);
    if (pkg == mRegistry.end()) return false;
    auto it = pkg->second.find(texture->mName);
    // Comparing the pointer as well as the name keeps another texture registered under the same
    // name from being removed.
    if (it == pkg->second.end() || it->second.get() != texture) return false;
    if (counted) {
        texture->decrementLocked();
        if (texture->references() >= 1) return true;
    }
    // Must come before the image is freed, or an upload on the main thread could read its pixels.
    // If that upload is already running, this waits for the pending lock.
    removePendingTexture(texture);
    texture->mImage.reset();
    texture->mPixels = nullptr;
    // Ownership is moved out before the erase, which would otherwise delete the texture here. Its
    // device texture then waits for destroyDeferredTextures().
    std::unique_ptr<Texture> owned = std::move(it->second);
    pkg->second.erase(it);  // the package's map stays when its last texture leaves
    ScopedLock destroyLock(mDestroyLock);
    mDestroy.push_back(std::move(owned));
    return true;
}

void TextureManager::releaseTexture(Texture* texture) {
    if (texture) unregister(texture, true);
}

void TextureManager::destroyTexture(Texture* texture) {
    if (texture) unregister(texture, false);
}

void TextureManager::addPendingTexture(Texture* texture) {
    ScopedLock lock(mPendingLock);
    mPending.push_back(texture);
}

void TextureManager::removePendingTexture(Texture* texture) {
    ScopedLock lock(mPendingLock);
    auto it = std::find(mPending.begin(), mPending.end(), texture);
    if (it != mPending.end()) mPending.erase(it);
}

// Destruction comes first, so device memory given back is available to the uploads. The loop runs
// until the list is empty, so textures queued meanwhile are uploaded in the same call.
void TextureManager::processPending() {
    destroyDeferredTextures();
    for (;;) {
        // The lock is let go between two uploads so a loading thread can register textures meanwhile.
        ScopedLock lock(mPendingLock);
        if (mPending.empty()) break;
        Texture* texture = mPending.front();
        // Uploaded under the lock and erased afterwards, so a thread that unregisters this texture
        // waits in removePendingTexture() until the upload is over.
        texture->upload();
        mPending.erase(mPending.begin());
    }
}

void TextureManager::destroyDeferredTextures() {
    ScopedLock lock(mDestroyLock);
    for (auto& texture : mDestroy) texture->destroy();
    mDestroy.clear();
}

Texture* TextureManager::createRenderTexture() {
    // Covers the counter and the registration, so two threads cannot draw the same number;
    // registerTexture() takes the lock again.
    ScopedLock lock(mRegistryLock);
    const std::string name = formatString("rendertexture%i", mRenderTextureCount++);
    log("Creating render texture... (%s)", name.c_str());
    auto texture = std::make_unique<Texture>(TU_RENDER_TEXTURE, 0, 0, 0);
    // Size 0 makes reset() use the screen's size. The device texture exists before registration,
    // and the later upload() leaves it alone.
    texture->reset();
    return registerTexture(std::move(texture), name, "default", false);
}

Texture* TextureManager::createEmptyTexture(uint32_t width, uint32_t height) {
    ScopedLock lock(mRegistryLock);
    const std::string name = formatString("emptytexture%i", mEmptyTextureCount++);
    // Has no image, so its upload fills it with zeros at the end of the frame. Until then
    // updatePixels() returns true and writes nothing.
    Texture* texture = registerTexture(std::make_unique<Texture>(TU_STATIC, 1, width, height), name, "default", false);
    log("Creating empty texture... (%s)", name.c_str());
    return texture;
}

void TextureManager::releaseDeviceTextures() {
    for (auto& [package, textures] : mRegistry) {
        for (auto& [name, texture] : textures) {
            // Default-pool textures must be released before the device can be reset. The entries
            // stay registered, so holders' pointers remain valid and restoreDeviceTextures() finds
            // them again.
            if (texture->mTextureUsage != TU_STATIC) texture->destroy();
        }
    }
}

void TextureManager::restoreDeviceTextures() {
    for (auto& [package, textures] : mRegistry) {
        for (auto& [name, texture] : textures) {
            // Gives the same objects new device textures, so pointers taken from deviceTexture()
            // before the reset must be fetched again.
            if (texture->mTextureUsage != TU_STATIC) texture->reset();
        }
    }
}

size_t TextureManager::textureCount(const std::string& package) {
    ScopedLock lock(mRegistryLock);
    // Looks up with find() because the index operator would add an empty package for an unknown
    // name.
    auto pkg = mRegistry.find(package);
    return pkg == mRegistry.end() ? 0 : pkg->second.size();
}

std::vector<std::string> TextureManager::textureNames(const std::string& package) {
    ScopedLock lock(mRegistryLock);
    std::vector<std::string> names;
    auto pkg = mRegistry.find(package);
    if (pkg == mRegistry.end()) return names;
    for (const auto& [name, texture] : pkg->second) names.push_back(name);
    return names;
}

size_t TextureManager::pendingCount() {
    ScopedLock lock(mPendingLock);
    return mPending.size();
}

size_t TextureManager::destroyCount() {
    ScopedLock lock(mDestroyLock);
    return mDestroy.size();
}

}  // namespace QX
