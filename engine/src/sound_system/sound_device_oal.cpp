// The OpenAL device and listener; a loopback device stands in for the sound card in tests.
#include "sound_system/sound_device_oal.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "base/log_system.h"
#include "platform/posix/standard_error_capture.h"

namespace QX {

// Opens and closes the OpenAL device with its context, sets up the listener and turns pending
// OpenAL errors into log lines. The backend choice is shared by the whole program and is read at
// the next open. open() wraps openDevice(), which first closes what was open, then builds the
// device and context in a local record and moves it into mAl once both exist. From then on mAl
// tells the other methods that there is a device to work on.
struct SoundDevice::Handles {
    using RenderSamples = void (*)(ALCdevice*, ALCvoid*, ALCsizei);

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    RenderSamples render = nullptr;  // loopback devices only
};

namespace {

SoundDevice::Backend gBackend = SoundDevice::Backend::Default;
int gLoopbackFrequency = 44100;

// "src/..." rather than the build machine's path.
const char* sourceName(const char* path) {
    const std::string_view view(path);
    // The last "/src/" counts, and the extra 1 skips its slash: "/build/engine/src/base/a.cpp"
    // becomes "src/base/a.cpp". The result points into the given path, so it lives as long as that
    // does.
    const size_t at = view.rfind("/src/");
    return at == std::string_view::npos ? path : path + at + 1;
}

}  // namespace

bool alCheckError(const char* file, int line) {
    // Reading the error also clears it, so it is fetched once. An error left by an earlier
    // unchecked call is reported here under this site.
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

SoundDevice::SoundDevice() = default;

SoundDevice::~SoundDevice() { close(); }

namespace {

// Where there is no sound card the game runs on without sound; the player is told so once.
void noteSilence() {
    // Shared by both callers, so a failed open and a "No Output" device together give one line per
    // run.
    static bool told = false;
    if (told) return;
    told = true;
    log("No sound device could be opened: the game runs silent");
}

// The sound library and the one below it tell their troubles on standard error; they belong in the log.
template <typename Call>
auto withLibraryComplaintsLogged(Call call) {
    Platform::StandardErrorCapture capture;
    auto result = call();
    for (const std::string& line : capture.finish()) log("Sound library: %s", line.c_str());
    return result;
}

}  // namespace

int SoundDevice::open(bool applicationActive) {
    const int result = openDevice(applicationActive);
    if (result != 0) noteSilence();
    return result;
}

int SoundDevice::openDevice(bool applicationActive) {
    // Reopening releases the previous handles first and resets the loopback flag and frequency.
    close();
    log("Creating AL Device...");
    const ALCint* attributes = nullptr;
    // Pairs of key and value ended by 0. The array is declared outside the branch because the
    // context creation further down still reads it.
    ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                   ALC_STEREO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT,
                                   ALC_FLOAT_SOFT,
                                   ALC_FREQUENCY,
                                   gLoopbackFrequency,
                                   0};
    auto al = std::make_unique<Handles>();
    Handles::RenderSamples render = nullptr;
    if (gBackend == Backend::Default) {
        al->device = withLibraryComplaintsLogged([] { return alcOpenDevice(nullptr); });
        // The library's stand-in for a missing card plays into nothing.
        const ALCchar* name = al->device ? alcGetString(al->device, ALC_DEVICE_SPECIFIER) : nullptr;
        // This counts as a successful open: the context is still made and open() returns 0.
        if (name && std::strcmp(name, "No Output") == 0) noteSilence();
    } else if (gBackend == Backend::Loopback && alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        // Extension functions are fetched by name at run time; without both of them the device
        // stays null.
        auto openLoopback =
            reinterpret_cast<ALCdevice* (*)(const ALCchar*)>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<Handles::RenderSamples>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback && render) al->device = openLoopback(nullptr);
        attributes = loopbackAttributes;
    }
    // Backend::None arrives here with no device because neither branch ran.
    if (!al->device) {
        log("ERROR: Failed to create AL Device");
        return 1;
    }
    log("Creating AL Context...");
    al->context = withLibraryComplaintsLogged([&] { return alcCreateContext(al->device, attributes); });
    if (!al->context) {
        log("ERROR: Failed to create AL context");
        // Handles holds plain pointers and closes nothing itself, so the device has to be closed
        // before returning.
        alcCloseDevice(al->device);
        return 1;
    }
    alcMakeContextCurrent(al->context);
    // The attributes are set in the loopback branch alone, so they also mark which kind of device
    // this is.
    if (attributes) {
        al->render = render;
        mLoopback = true;
        mFrequency = gLoopbackFrequency;
    } else {
        ALCint frequency = 0;
        alcGetIntegerv(al->device, ALC_FREQUENCY, 1, &frequency);
        mFrequency = frequency;
    }
    // This must come before applyListenerGain(), which returns without effect while mAl is empty.
    mAl = std::move(al);

    alListenerf(AL_GAIN, 1.0f);
    QX_AL_CHECK();
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    QX_AL_CHECK();
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    QX_AL_CHECK();
    // The first three numbers are the direction faced (down negative z), the last three the up
    // direction (positive y).
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    QX_AL_CHECK();
    applyListenerGain(applicationActive);
    return 0;
}

void SoundDevice::close() {
    if (mAl) {
        // A context must not be current when it is destroyed, and a device can't be closed while
        // it still has a context, hence this order.
        if (alcGetCurrentContext() == mAl->context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(mAl->context);
        alcCloseDevice(mAl->device);
        mAl.reset();
    }
    mLoopback = false;
    mFrequency = 0;
}

void SoundDevice::applyListenerGain(bool active) {
    if (!mAl) return;
    alListenerf(AL_GAIN, active ? 1.0f : 0.0f);
    QX_AL_CHECK();
}

bool SoundDevice::render(float* interleaved, int frames) {
    if (!mAl || !mAl->render || frames <= 0) return false;
    mAl->render(mAl->device, interleaved, frames);
    return true;
}

}  // namespace QX
