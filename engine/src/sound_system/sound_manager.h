// The program's only way to make a sound: sounds loaded by name into numbered slots, instances playing
// under handles, at most five audible group-0 sounds with a volume ladder, three volume groups with
// timed fades, and the per-frame feeding of the streamed playback.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/scoped_lock.h"
#include "base/singleton.h"
#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_device_oal.h"
#include "sound_system/sound_oal.h"

namespace QX {

struct SoundFade {
    bool active = false;
    float time = 0.0f;
    float totalTime = 0.0f;  // fade-out + silence + fade-in
    float startVolume = 1.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    float silenceTime = 0.0f;
    int32_t group = 0;

    // The factor of the start volume at the fade's current time.
    float factor() const;
};

class SoundManager : public Singleton<SoundManager> {
public:
    static constexpr int kHandleSlots = 64;  // handles 1..63
    static constexpr int kIdSlots = 1024;    // ids 1..1,023
    static constexpr int kAudibleSounds = 5;
    static constexpr int kGroupCount = 3;

    // Opens the sound device; without one every operation does nothing and fails.
    SoundManager();
    ~SoundManager() override;

    // The new id, or 0 when the name is loaded (or being loaded) already, no id is free, or there is no
    // device. The file is read outside the lock, in a slot reserved before.
    unsigned int loadSound(const SoundDesc& desc);
    // The id of a loaded sound, counting one more reference; 0 when it is not loaded.
    unsigned int getSoundId(const std::string& name);
    void releaseSound(unsigned int id);
    void unloadSound(unsigned int id);

    // The new instance's handle, or 0 when the id is invalid or still loading, or the sound may not
    // play now.
    unsigned int playSound(unsigned int id);
    // Loads an unknown name with group 0, volume 1, not looped and priority 0 first.
    unsigned int playSoundByName(const std::string& name);
    int stop(unsigned int handle);                     // 0, or 1 for an invalid handle
    int setVolume(unsigned int handle, float volume);  // 0, or 1 for an invalid handle
    bool isPlaying(unsigned int handle);
    // A number stamped on each instance as it starts, 0 for a free handle: handles are reused in
    // rotation, so a holder keeps the serial with the handle to know the instance is still its own.
    uint32_t instanceSerial(unsigned int handle);
    void stopAll();
    void stopGroup(int group);

    void setGroupVolume(int group, float volume);
    void setGroup0Volume(float volume) { setGroupVolume(0, volume); }
    void setGroup1Volume(float volume) { setGroupVolume(1, volume); }
    void setGroup2Volume(float volume) { setGroupVolume(2, volume); }
    float getGroupVolume(int group);
    float masterVolume() const { return mMasterVolume; }

    void startGroupFade(int group, float fadeOutTime, float silenceTime, float fadeInTime);
    void startFadeAll(float fadeOutTime, float silenceTime, float fadeInTime);
    void finishFades();

    // Once a frame from the application's tick.
    void update();

    // The application's activation switch: the listener gain follows `active` (the whole mix is
    // silent while the application is inactive) and every source's gain is re-applied.
    void applyListenerGain(bool active);
    bool isActive() {
        ScopedLock lock(mLock);
        return mActive;
    }

    bool isDeviceOpen() const { return mDeviceOpen; }
    SoundDevice& device() { return mDevice; }
    RecursiveMutex& lock() { return mLock; }

    // Inspection for tools and tests; null for an empty slot.
    SoundBuffer* soundBuffer(unsigned int id);
    Sound* sound(unsigned int handle);
    // The audible group-0 instances' handles, loudest first.
    std::vector<unsigned int> audibleHandles();

private:
    bool validId(unsigned int id) const { return id > 0 && id < unsigned(kIdSlots) && mBuffers[id]; }
    bool validHandle(unsigned int handle) const {
        return handle > 0 && handle < unsigned(kHandleSlots) && mSounds[handle];
    }
    float mixFor(const SoundBuffer* buffer) const;
    float weight(const Sound* sound) const;
    void applyAllGains();
    void setGroupVolumeUnlocked(int group, float volume);
    void applyFade(SoundFade& fade);
    void advanceFade(SoundFade& fade, float dt);
    void removeFromPlaying(Sound* sound);
    void releaseInstance(unsigned int handle);
    Sound* takeRecord();
    void returnRecord(Sound* sound);

    std::array<Sound, kHandleSlots> mPool;
    std::array<int, kHandleSlots> mNextFree{};
    int mFirstFree = 0;
    int mFreeCount = 0;

    SoundDevice mDevice;
    bool mDeviceOpen = false;
    bool mActive = true;

    std::array<Sound*, kHandleSlots> mSounds{};
    std::array<uint32_t, kHandleSlots> mSerials{};
    uint32_t mLastSerial = 0;
    unsigned int mLastHandle = 0;
    std::array<SoundBuffer*, kIdSlots> mBuffers{};
    unsigned int mLastId = 0;
    std::map<std::string, unsigned int> mNames;
    std::vector<Sound*> mPlaying;

    std::array<float, kGroupCount> mGroupVolumes{1.0f, 1.0f, 1.0f};
    float mMasterVolume = 1.0f;
    RecursiveMutex mLock;
    std::array<SoundFade, kGroupCount> mFades;
};

}  // namespace QX
