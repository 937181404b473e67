// The sound manager: slots, handles, the audible five, volume groups and fades.
#include "sound_system/sound_manager.h"

#include <algorithm>

#include "base/assertion.h"
#include "base/timer_manager.h"

namespace QX {

namespace {
// Loads sounds into id slots, plays instances of them through handle slots, and keeps group
// volumes and fades. loadSound() fills an id, playSound() takes a record from the pool and gives
// it a source and a handle, and update() refills it and later releases it. Group 0 instances also
// compete in mPlaying for a few places, whose rank sets their gain from the ladder. The tables are
// shared between threads under mLock; some methods call others that lock again, so the lock must
// let its holder in twice. Id 0 and handle 0 mean none.
constexpr float kLadder[SoundManager::kAudibleSounds] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
}

// Three factors cover the three phases, and those not in force stay 1. With 2 out, 1 silent and 4
// in: time 1 gives 0.5, time 2.5 gives 0, and time 5 gives (5 - 3) / 4 = 0.5. A fade-out of 0
// skips its division, as time is not below 0.
float SoundFade::factor() const {
    float a = 1.0f, b = 1.0f, c = 1.0f;
    const float silenceEnd = fadeOutTime + silenceTime;
    if (time < fadeOutTime) a = 1.0f - time / fadeOutTime;
    if (time >= fadeOutTime && time < silenceEnd) b = 0.0f;
    // A fade without fade-in comes back at once (0 / 0 otherwise).
    if (time >= silenceEnd && fadeInTime > 0.0f) c = std::min(time - silenceEnd, fadeInTime) / fadeInTime;
    return a * b * c;
}

SoundManager::SoundManager() {
    // Chains the free records by index. The last one links to kHandleSlots, past the end, which is
    // harmless because mFreeCount reaches 0 before that index is used.
    for (int i = 0; i < kHandleSlots; ++i) mNextFree[size_t(i)] = i + 1;
    mFirstFree = 0;
    mFreeCount = kHandleSlots;
    mPlaying.reserve(10);
    for (int g = 0; g < kGroupCount; ++g) mFades[size_t(g)].group = g;
    // When this fails the manager still exists, and its playing and loading calls return early
    // with 0 or a failure value.
    mDeviceOpen = mDevice.open(mActive) == 0;
}

SoundManager::~SoundManager() {
    // Instances go first because they point at buffers, then the buffers, whose chunks are deleted
    // through OpenAL, and the device last because both steps need it.
    ScopedLock lock(mLock);
    for (int h = 1; h < kHandleSlots; ++h) {
        Sound* sound = mSounds[size_t(h)];
        if (!sound) continue;
        removeFromPlaying(sound);
        sound->deleteSource();
        returnRecord(sound);
        mSounds[size_t(h)] = nullptr;
    }
    for (int id = 1; id < kIdSlots; ++id) {
        delete mBuffers[size_t(id)];  // frees its data and chunks
        mBuffers[size_t(id)] = nullptr;
    }
    mNames.clear();
    mDevice.close();
}

Sound* SoundManager::takeRecord() {
    // playSound() finds a free handle before it comes here, and there is one more record than
    // there are usable handles.
    if (mFreeCount == 0) QX_FAIL_AT("Failed to allocate Sound object on pool", "src/sound_system/sound_manager", 147);
    Sound* sound = &mPool[size_t(mFirstFree)];
    mFirstFree = mNextFree[size_t(mFirstFree)];
    --mFreeCount;
    *sound = Sound();
    return sound;
}

void SoundManager::returnRecord(Sound* sound) {
    // The index comes from the address, so the record must belong to mPool. It goes to the head of
    // the list and is the next one taken.
    const int index = int(sound - mPool.data());
    *sound = Sound();
    mNextFree[size_t(index)] = mFirstFree;
    mFirstFree = index;
    ++mFreeCount;
}

float SoundManager::mixFor(const SoundBuffer* buffer) const {
    const int group = buffer ? buffer->group : -1;
    // No buffer, or a group outside the table, counts as group volume 1.
    const float groupVolume = group >= 0 && group < kGroupCount ? mGroupVolumes[size_t(group)] : 1.0f;
    return (mActive ? 1.0f : 0.0f) * mMasterVolume * groupVolume;
}

// The rank among audible sounds: priority 3 at volume 0.5 weighs 1.5, while priority 0 weighs 0 at
// any volume.
float SoundManager::weight(const Sound* sound) const {
    // An instance without a sound never sorts ahead of another.
    return sound->buffer ? float(sound->buffer->priority) * sound->volume : -1.0f;
}

void SoundManager::applyAllGains() {
    for (int h = 1; h < kHandleSlots; ++h) {
        Sound* sound = mSounds[size_t(h)];
        if (sound) sound->applyGain(sound->volume, mixFor(sound->buffer));
    }
}

// Works in three steps: reserve a slot under the lock, read the file without it, then finish under
// it again. An unreadable file still gives a valid id, for a sound that has no chunks. The caller
// holds the first reference.
unsigned int SoundManager::loadSound(const SoundDesc& desc) {
    SoundBuffer* buffer = nullptr;
    unsigned int id = 0;
    {
        ScopedLock lock(mLock);
        // A name already taken gives 0; getSoundId() is the way to a further reference.
        if (!mDeviceOpen || mNames.count(desc.name)) return 0;
        for (int tries = 0; tries < kIdSlots; ++tries) {
            // The search starts after the last id given and wraps round, so a freed id is not
            // handed out again at once and an old copy of it is less likely to hit a new sound.
            unsigned int candidate = (mLastId + 1 + unsigned(tries)) % unsigned(kIdSlots);
            if (candidate == 0) continue;
            if (!mBuffers[candidate]) {
                id = candidate;
                break;
            }
        }
        if (id == 0) return 0;
        // The slot and the name are taken now, so a load on another thread can have neither.
        buffer = new SoundBuffer(desc);
        buffer->refCount = 1;
        // Until this is cleared, playSound() refuses the sound and unloadSound() leaves the
        // deletion to this call.
        buffer->loading = true;
        mBuffers[id] = buffer;
        mNames[desc.name] = id;
        mLastId = id;
    }
    buffer->openData(desc.name);
    ScopedLock lock(mLock);
    buffer->loading = false;
    // unloadSound() has already cleared the slot and the name, so this pointer is the last one to
    // the buffer.
    if (buffer->abandoned) {  // unloaded while its data was read
        delete buffer;
        return 0;
    }
    return id;
}

unsigned int SoundManager::getSoundId(const std::string& name) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen) return 0;
    auto it = mNames.find(name);
    if (it == mNames.end() || !validId(it->second)) return 0;
    // Each successful lookup adds a reference, to be given back through releaseSound().
    ++mBuffers[it->second]->refCount;
    return it->second;
}

void SoundManager::releaseSound(unsigned int id) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen || !validId(id)) return;
    if (--mBuffers[id]->refCount < 1) unloadSound(id);
}

// Takes the sound away whatever its reference count, along with the instances playing it.
void SoundManager::unloadSound(unsigned int id) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen || !validId(id)) return;
    SoundBuffer* buffer = mBuffers[id];
    for (int h = 1; h < kHandleSlots; ++h) {
        if (mSounds[size_t(h)] && mSounds[size_t(h)]->buffer == buffer) releaseInstance(unsigned(h));
    }
    // The name is read from the buffer, so this comes before the delete. The name can be loaded
    // again from here on, even while the old load is still reading.
    mNames.erase(buffer->name);
    mBuffers[id] = nullptr;
    if (buffer->loading)
        buffer->abandoned = true;  // its loader frees it
    else
        delete buffer;
}

unsigned int SoundManager::playSound(unsigned int id) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen || !validId(id)) return 0;
    SoundBuffer* buffer = mBuffers[id];
    // The loading thread fills the chunks without the lock, so they must not be touched yet.
    if (buffer->loading) return 0;

    // With all places taken, a newcomer of whatever group must outweigh the last in the order. A
    // tie is refused: 0.4 against 0.4 does not play.
    if (int(mPlaying.size()) >= kAudibleSounds && !(weight(mPlaying.back()) < float(buffer->priority) * buffer->volume))
        return 0;

    unsigned int handle = 0;
    for (int tries = 0; tries < kHandleSlots; ++tries) {
        unsigned int candidate = (mLastHandle + 1 + unsigned(tries)) % unsigned(kHandleSlots);
        if (candidate == 0) continue;
        if (!mSounds[candidate]) {
            handle = candidate;
            break;
        }
    }
    if (handle == 0) return 0;

    Sound* sound = takeRecord();
    sound->buffer = buffer;
    const float mix = mixFor(buffer);
    sound->createSource(mix);
    sound->startSource(mix);
    mSounds[handle] = sound;
    // Handles are reused, so the serial tells a new instance from an earlier one that had the same
    // handle.
    if (++mLastSerial == 0) ++mLastSerial;  // 0 means a free handle
    mSerials[handle] = mLastSerial;
    mLastHandle = handle;

    // Other groups skip the ranking and keep the gain they started with.
    if (buffer->group == 0) {
        removeFromPlaying(sound);
        mPlaying.push_back(sound);
        // The newcomer was added last and the sort is stable, so it ranks behind older sounds of
        // equal weight.
        std::stable_sort(mPlaying.begin(), mPlaying.end(),
                         [this](const Sound* x, const Sound* y) { return weight(x) > weight(y); });
        while (int(mPlaying.size()) > kAudibleSounds) {
            // The loser gives up its source but stays in mSounds, so its handle remains taken
            // until releaseInstance() runs.
            Sound* last = mPlaying.back();
            last->applyGain(0.0f, mixFor(last->buffer));
            last->stopSource();
            last->deleteSource();
            mPlaying.pop_back();
        }
        // Rank alone decides the gain here: the first gets 1.0, the third 0.6, in place of a
        // volume set earlier.
        for (size_t i = 0; i < mPlaying.size(); ++i) mPlaying[i]->applyGain(kLadder[i], mixFor(mPlaying[i]->buffer));
    }
    return handle;
}

uint32_t SoundManager::instanceSerial(unsigned int handle) {
    ScopedLock lock(mLock);
    return validHandle(handle) ? mSerials[handle] : 0;
}

// Plays a sound, loading it with default settings if needed. Such a load keeps its reference after
// the instance ends, so the sound stays until it is released or unloaded.
unsigned int SoundManager::playSoundByName(const std::string& name) {
    unsigned int id = 0;
    {
        ScopedLock lock(mLock);
        if (!mDeviceOpen) return 0;
        auto it = mNames.find(name);
        if (it != mNames.end()) id = it->second;
    }
    if (id == 0) {
        SoundDesc desc;
        desc.name = name;
        id = loadSound(desc);  // outside the lock: it reads the file
    }
    // loadSound() also gives 0 when the name was taken in between, hence the second look. If that
    // other load is still reading, playSound() returns 0.
    if (id == 0) {  // loaded by another thread meanwhile
        ScopedLock lock(mLock);
        auto it = mNames.find(name);
        if (it != mNames.end()) id = it->second;
    }
    return id ? playSound(id) : 0;
}

int SoundManager::stop(unsigned int handle) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen) return 1;
    if (!validHandle(handle)) return 1;
    Sound* sound = mSounds[handle];
    sound->stopSource();
    // The record and handle are kept; update() releases them later.
    sound->stopped = true;
    return 0;
}

int SoundManager::setVolume(unsigned int handle, float volume) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen || !validHandle(handle)) return 1;
    Sound* sound = mSounds[handle];
    // The order in mPlaying is not sorted again here. The next group 0 sound to start does that,
    // and replaces this gain by the ladder's for ranked sounds.
    sound->applyGain(volume, mixFor(sound->buffer));
    return 0;
}

bool SoundManager::isPlaying(unsigned int handle) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen || !validHandle(handle)) return false;
    return mSounds[handle]->isPlaying();
}

void SoundManager::stopAll() {
    ScopedLock lock(mLock);
    if (!mDeviceOpen) return;
    for (int h = 1; h < kHandleSlots; ++h) {
        Sound* sound = mSounds[size_t(h)];
        if (!sound) continue;
        sound->stopSource();
        sound->stopped = true;
    }
}

void SoundManager::stopGroup(int group) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen) return;
    for (int h = 1; h < kHandleSlots; ++h) {
        Sound* sound = mSounds[size_t(h)];
        if (!sound || !sound->buffer || sound->buffer->group != group) continue;
        sound->stopSource();
        sound->stopped = true;
    }
}

void SoundManager::setGroupVolumeUnlocked(int group, float volume) {
    if (group >= 0 && group < kGroupCount) mGroupVolumes[size_t(group)] = volume;
    applyAllGains();
}

void SoundManager::setGroupVolume(int group, float volume) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen) return;
    setGroupVolumeUnlocked(group, volume);
}

float SoundManager::getGroupVolume(int group) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen) return 0.0f;
    return group >= 0 && group < kGroupCount ? mGroupVolumes[size_t(group)] : 1.0f;
}

// Computed from the starting volume rather than the current one, so steps don't build on each
// other. A group volume set during a fade is overwritten at the next step.
void SoundManager::applyFade(SoundFade& fade) { setGroupVolumeUnlocked(fade.group, fade.startVolume * fade.factor()); }

void SoundManager::advanceFade(SoundFade& fade, float dt) {
    if (!fade.active) return;
    fade.time += dt;
    // Past the end the starting volume is put back exactly, whatever the last step had reached.
    if (fade.time > fade.totalTime) {
        fade.active = false;
        setGroupVolumeUnlocked(fade.group, fade.startVolume);
        return;
    }
    applyFade(fade);
}

void SoundManager::startGroupFade(int group, float fadeOutTime, float silenceTime, float fadeInTime) {
    ScopedLock lock(mLock);
    if (!mDeviceOpen || group < 0 || group >= kGroupCount) return;
    SoundFade& fade = mFades[size_t(group)];
    fade.time = 0.0f;
    fade.fadeOutTime = fadeOutTime;
    fade.silenceTime = silenceTime;
    fade.fadeInTime = fadeInTime;
    fade.totalTime = fadeOutTime + silenceTime + fadeInTime;
    // If a group at 0.8 has faded to 0.4, taking the current volume would make the new fade end at
    // 0.4 instead of 0.8.
    if (!fade.active) fade.startVolume = mGroupVolumes[size_t(group)];  // a restart keeps the first
    fade.active = true;
    applyFade(fade);
}

void SoundManager::startFadeAll(float fadeOutTime, float silenceTime, float fadeInTime) {
    // Held over the whole loop so that an update on another thread can't advance some groups
    // before the rest have started.
    ScopedLock lock(mLock);
    for (int g = 0; g < kGroupCount; ++g) startGroupFade(g, fadeOutTime, silenceTime, fadeInTime);
}

void SoundManager::finishFades() {
    ScopedLock lock(mLock);
    if (!mDeviceOpen) return;
    for (SoundFade& fade : mFades) {
        if (!fade.active) continue;
        fade.active = false;
        setGroupVolumeUnlocked(fade.group, fade.startVolume);
    }
}

void SoundManager::removeFromPlaying(Sound* sound) {
    mPlaying.erase(std::remove(mPlaying.begin(), mPlaying.end(), sound), mPlaying.end());
}

// Expects the lock held and a handle in use. The source is deleted before returnRecord() wipes the
// record, and the list entry goes first so that mPlaying can't point at a reused record.
void SoundManager::releaseInstance(unsigned int handle) {
    Sound* sound = mSounds[handle];
    removeFromPlaying(sound);
    sound->stopSource();
    sound->stopped = true;
    sound->deleteSource();
    returnRecord(sound);
    mSounds[handle] = nullptr;
}

void SoundManager::update() {
    ScopedLock lock(mLock);
    if (!mDeviceOpen) return;
    mDevice.applyListenerGain(mActive);
    for (int h = 1; h < kHandleSlots; ++h) {
        Sound* sound = mSounds[size_t(h)];
        if (!sound) continue;
        // The age test gives a new instance a few updates to get going before silence counts as
        // its end. Age stops at 10, enough for this test.
        if (sound->age > 5 && (!sound->hasSource || !sound->isPlaying())) {
            releaseInstance(unsigned(h));
            continue;
        }
        sound->refill();
        if (sound->age < 10) ++sound->age;
    }
    const TimerManager* timers = TimerManager::instancePtr();
    // Capped so that one long frame can't jump over a fade: a frame time of 0.5 advances it by
    // 0.1. Without a timer manager fades stand still.
    const float dt = std::min(timers ? timers->frameTime() : 0.0f, 0.1f);
    for (SoundFade& fade : mFades) advanceFade(fade, dt);
}

void SoundManager::applyListenerGain(bool active) {
    ScopedLock lock(mLock);
    // Stored even without a device, and before applyAllGains(), whose mix reads it.
    mActive = active;
    if (!mDeviceOpen) return;
    mDevice.applyListenerGain(active);
    // Gains set while inactive were 0; without this a sound would stay silent after reactivation until
    // its volume changed again.
    applyAllGains();
}

SoundBuffer* SoundManager::soundBuffer(unsigned int id) {
    ScopedLock lock(mLock);
    // Adds no reference: the pointer is good until the sound is unloaded, and the lock ends with
    // this call.
    return id < unsigned(kIdSlots) ? mBuffers[id] : nullptr;
}

Sound* SoundManager::sound(unsigned int handle) {
    ScopedLock lock(mLock);
    return handle < unsigned(kHandleSlots) ? mSounds[handle] : nullptr;
}

std::vector<unsigned int> SoundManager::audibleHandles() {
    ScopedLock lock(mLock);
    std::vector<unsigned int> handles;
    // The handles come out in rank order, the first being the one at full ladder gain.
    for (const Sound* playing : mPlaying) {
        for (int h = 1; h < kHandleSlots; ++h) {
            if (mSounds[size_t(h)] == playing) handles.push_back(unsigned(h));
        }
    }
    return handles;
}

}  // namespace QX
