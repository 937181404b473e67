// The OpenAL device and listener; a loopback device stands in for the sound card in tests.
#include "sound_system/sound_device_oal.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <cstring>
#include <string_view>

#include "base/log_system.h"

namespace QX {

namespace {

SoundDevice::Backend gBackend = SoundDevice::Backend::Default;
int gLoopbackFrequency = 44100;

// "src/..." rather than the build machine's path.
const char* sourceName(const char* path) {
    const std::string_view view(path);
    const size_t at = view.rfind("/src/");
    return at == std::string_view::npos ? path : path + at + 1;
}

}  // namespace

bool alCheckError(const char* file, int line) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return false;
    const ALchar* text = alGetString(error);
    log("OpenAL Error: %s at %s:%i", text ? text : "unknown", sourceName(file), line);
    return true;
}

void SoundDevice::setBackend(Backend backend, int loopbackFrequency) {
    gBackend = backend;
    gLoopbackFrequency = loopbackFrequency;
}

SoundDevice::Backend SoundDevice::backend() { return gBackend; }

SoundDevice::~SoundDevice() { close(); }

int SoundDevice::open(bool applicationActive) {
    close();
    log("Creating AL Device...");
    const ALCint* attributes = nullptr;
    ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                   ALC_STEREO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT,
                                   ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY,
                                   gLoopbackFrequency,
                                   0};
    RenderSamples render = nullptr;
    if (gBackend == Backend::Default) {
        mDevice = alcOpenDevice(nullptr);
    } else if (gBackend == Backend::Loopback && alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        auto openLoopback =
            reinterpret_cast<ALCdevice* (*)(const ALCchar*)>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<RenderSamples>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback && render) mDevice = openLoopback(nullptr);
        attributes = loopbackAttributes;
    }
    if (!mDevice) {
        log("ERROR: Failed to create AL Device");
        return 1;
    }
    log("Creating AL Context...");
    mContext = alcCreateContext(mDevice, attributes);
    if (!mContext) {
        log("ERROR: Failed to create AL context");
        alcCloseDevice(mDevice);
        mDevice = nullptr;
        return 1;
    }
    alcMakeContextCurrent(mContext);
    if (attributes) {
        mRender = render;
        mFrequency = gLoopbackFrequency;
    } else {
        ALCint frequency = 0;
        alcGetIntegerv(mDevice, ALC_FREQUENCY, 1, &frequency);
        mFrequency = frequency;
    }

    alListenerf(AL_GAIN, 1.0f);
    QX_AL_CHECK();
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    QX_AL_CHECK();
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    QX_AL_CHECK();
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    QX_AL_CHECK();
    applyListenerGain(applicationActive);
    return 0;
}

void SoundDevice::close() {
    if (mContext) {
        if (alcGetCurrentContext() == mContext) alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
        mContext = nullptr;
    }
    if (mDevice) {
        alcCloseDevice(mDevice);
        mDevice = nullptr;
    }
    mRender = nullptr;
    mFrequency = 0;
}

void SoundDevice::applyListenerGain(bool active) {
    if (!mContext) return;
    alListenerf(AL_GAIN, active ? 1.0f : 0.0f);
    QX_AL_CHECK();
}

bool SoundDevice::render(float* interleaved, int frames) {
    if (!mRender || frames <= 0) return false;
    mRender(mDevice, interleaved, frames);
    return true;
}

}  // namespace QX
