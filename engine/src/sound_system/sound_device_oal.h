// The OpenAL device, its context and the listener, and the error check every OpenAL call goes through.
#pragma once

#include <memory>

namespace QX {

// Logs "OpenAL Error: %s at %s:%i" when OpenAL has an error pending, with the site of the check; true
// when it had one.
bool alCheckError(const char* file, int line);

class SoundDevice {
public:
    // Where open() takes its device from. Tests render deterministically through OpenAL Soft's loopback
    // device (ALC_SOFT_loopback), or make the device fail to open.
    enum class Backend { Default, Loopback, None };
    static void setBackend(Backend backend, int loopbackFrequency = 44100);
    static Backend backend();

    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // 0 on success, 1 when no device or context could be made. The listener starts at the origin with
    // gain 1, or 0 when the application is not active.
    int open(bool applicationActive = true);
    void close();
    bool isOpen() const { return mAl != nullptr; }
    // The whole mix is silent while the application is inactive.
    void applyListenerGain(bool active);

    // Loopback devices only: mixes the next frames (stereo, 32-bit float, interleaved); false otherwise.
    bool render(float* interleaved, int frames);
    bool isLoopback() const { return mLoopback; }
    int frequency() const { return mFrequency; }

private:
    int openDevice(bool applicationActive);
    struct Handles;  // OpenAL's device and context, known only to the OpenAL source

    std::unique_ptr<Handles> mAl;  // set while open
    bool mLoopback = false;
    int mFrequency = 0;
};

}  // namespace QX

// Checks the OpenAL calls just made; logs their error with this site.
#define QX_AL_CHECK() ::QX::alCheckError(__FILE__, __LINE__)
