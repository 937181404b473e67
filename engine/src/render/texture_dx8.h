// One device texture and the decoded image it is made from: static textures from images (and empty
// ones that movie frames are written into), and render textures remade at each device reset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/image.h"
#include "render/texture_base.h"

namespace QX {

enum TextureUsage : uint32_t {
    TU_STATIC = 0,          // from an image, or empty; in the managed pool
    TU_RENDER_TEXTURE = 1,  // a render target in the default pool
};

class TextureManager;

class Texture : public TextureBase {
public:
    // Decodes the file, probing PNG, then DDS, then QXT; a file of none of them is a failed assertion.
    Texture(const std::string& name, const std::string& package);
    // Adopts an image already decoded.
    explicit Texture(Image* image);
    // A texture without image: an empty static texture or a render texture (size 0: the screen's).
    Texture(uint32_t usage, uint32_t format, uint32_t width, uint32_t height);
    ~Texture() override;

    // Creates and fills the device texture of a static texture. Main thread only.
    void upload();
    // Writes RGBA pixels into the device texture's top-left corner. True, writing nothing, while there
    // is no device texture yet; false once written.
    bool updatePixels(const uint8_t* rgba, uint32_t width, uint32_t height);
    // Makes a render texture's device texture anew; nothing for static textures. Main thread only.
    void reset();
    // Frees the image and the device texture.
    void destroy();

    // 0 the back buffer's format, 1 A8R8G8B8, 2 X8R8G8B8; others are a failed assertion.
    static Platform::TextureFormat getD3DFormat(uint32_t format);

    // Holders' references, counted under the texture manager's registry lock; the last release queues
    // the texture for destruction at the end of the frame.
    void addReference() override;
    void releaseReference() override;
    int getRefCount() const { return references(); }

    uint32_t getWidth() const { return static_cast<uint32_t>(width()); }
    uint32_t getHeight() const { return static_cast<uint32_t>(height()); }
    uint32_t getSize() const { return mSize; }
    uint32_t getUsage() const { return mTextureUsage; }
    uint32_t getFormat() const { return mTextureFormat; }
    bool isUploaded() const { return mUploaded; }
    Image* getImage() const { return mImage.get(); }
    const std::string& getName() const { return mName; }
    const std::string& getPackage() const { return mPackage; }

private:
    friend class TextureManager;
    void adopt(Image* image);
    void fill(Platform::DeviceTexture& texture, const Platform::LockedRect& rect) const;
    void incrementLocked() { TextureBase::addReference(); }
    void decrementLocked() { TextureBase::releaseReference(); }

    uint32_t mSize = 0;
    std::unique_ptr<Image> mImage;
    const uint8_t* mPixels = nullptr;
    bool mUploaded = false;
    uint32_t mTextureUsage = TU_STATIC;
    uint32_t mTextureFormat = 1;
    std::string mName;
    std::string mPackage;
};

}  // namespace QX
