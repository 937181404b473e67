// Every texture, found again by package and logical name; uploads and destruction wait for the end of
// the frame on the main thread, and render textures are taken through device resets.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/render_host.h"
#include "base/scoped_lock.h"
#include "base/singleton.h"
#include "render/texture_dx8.h"

namespace QX {

class TextureManager : public Singleton<TextureManager>, public DeviceListener {
public:
    // Joins the render system's end of scene and resets when one exists.
    TextureManager();
    ~TextureManager() override;

    // The registered texture or null; never creates.
    Texture* findTexture(const std::string& name, const std::string& package);
    // The registered texture, or a new one decoded on the calling thread and queued for upload. The
    // reference count is not touched: holders that keep the texture use takeTexture.
    Texture* getTexture(const std::string& name, const std::string& package);
    // getTexture and a holder's reference in one locked step, so a release on another thread cannot
    // destroy the texture in between.
    Texture* takeTexture(const std::string& name, const std::string& package);
    // The same with an image the caller decoded; the texture adopts it (or it is deleted when the name
    // is registered already).
    Texture* getTextureFromImage(Image* image, const std::string& name, const std::string& package);
    Texture* takeTextureFromImage(Image* image, const std::string& name, const std::string& package);

    void addReference(Texture* texture);
    // One reference less; at the last, the texture leaves the registry and is destroyed at the end of
    // the frame. A texture that is not registered is left alone.
    void releaseTexture(Texture* texture);
    // The same without the count.
    void destroyTexture(Texture* texture);

    void addPendingTexture(Texture* texture);
    void removePendingTexture(Texture* texture);
    // The end-of-frame work: destroys what was given back, then uploads the pending textures one by one.
    void processPending();
    void destroyDeferredTextures();

    Texture* createRenderTexture();                               // "rendertexture%i" in "default"
    Texture* createEmptyTexture(uint32_t width, uint32_t height);  // "emptytexture%i" in "default"

    // Around a device reset: render textures lose their device texture and get a new one.
    void releaseDeviceTextures();
    void restoreDeviceTextures();

    // The render system's calls.
    void releaseDeviceResources() override { releaseDeviceTextures(); }
    void restoreDeviceResources() override { restoreDeviceTextures(); }
    void endOfScene() override { processPending(); }

    // For checks: textures registered in a package, waiting for upload and waiting for destruction.
    size_t textureCount(const std::string& package);
    // The names registered in a package, in name order.
    std::vector<std::string> textureNames(const std::string& package);
    size_t pendingCount();
    size_t destroyCount();

private:
    using Registry = std::map<std::string, std::map<std::string, std::unique_ptr<Texture>>>;
    Texture* registerTexture(std::unique_ptr<Texture> texture, const std::string& name, const std::string& package,
                             bool reference);
    bool unregister(Texture* texture, bool counted);

    Registry mRegistry;
    std::vector<Texture*> mPending;
    std::vector<std::unique_ptr<Texture>> mDestroy;
    // Lock order: the registry lock before the pending or the destroy lock, never the other way.
    RecursiveMutex mRegistryLock;
    RecursiveMutex mPendingLock;
    RecursiveMutex mDestroyLock;
    int mRenderTextureCount = 0;
    int mEmptyTextureCount = 0;
};

}  // namespace QX
