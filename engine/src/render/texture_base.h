// What drawing needs of a texture: the device texture once it exists, an identity that a later texture at
// the same address does not share, its size, and the holders' references.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render_device.h"

namespace QX {

class TextureBase {
public:
    TextureBase(int width, int height);
    virtual ~TextureBase();
    TextureBase(const TextureBase&) = delete;
    TextureBase& operator=(const TextureBase&) = delete;

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // Null until the texture is uploaded, and while the device is being reset.
    Platform::DeviceTexture* deviceTexture() const { return mDeviceTexture.get(); }
    void setDeviceTexture(std::unique_ptr<Platform::DeviceTexture> texture) { mDeviceTexture = std::move(texture); }
    std::unique_ptr<Platform::DeviceTexture> takeDeviceTexture() { return std::move(mDeviceTexture); }
    // Never reused while the program runs.
    uint64_t serial() const { return mSerial; }

    // A holder's reference (a render data record holds one per entry). The texture manager's textures
    // queue themselves for destruction when the last one goes.
    virtual void addReference() { ++mReferences; }
    virtual void releaseReference() {
        if (mReferences > 0) --mReferences;
    }
    int references() const { return mReferences; }

protected:
    void setSize(int width, int height) {
        mWidth = width;
        mHeight = height;
    }

private:
    int mWidth;
    int mHeight;
    uint64_t mSerial;
    int mReferences = 0;
    std::unique_ptr<Platform::DeviceTexture> mDeviceTexture;
};

}  // namespace QX
