// The sound scene node.
#include "animationeditor/sound_scene_node.h"

#include <algorithm>

#include "base/log_system.h"
#include "sound_system/sound_manager.h"

namespace AE {

namespace {

// Turns the animated "play" and "volume" parameters of a scene node's track into one running sound
// instance. The track writes both values straight into the node's fields, and each update compares
// them with the instance held in mHandle, then starts, adjusts or stops it. The handle counts as
// the node's own only while the manager's serial for it equals mSerial, and mSpent keeps an
// instance that has ended from being started again. The key methods edit the track by key index,
// and the snapshot methods copy the live fields.
QX::SoundManager* sounds() { return QX::SoundManager::instancePtr(); }

}  // namespace

SoundFrameData::SoundFrameData(ISceneNode* node, int32_t frame, bool world) : IFrameData(node, frame, world) {
    SceneNodeAnimation& t = node->getTrack();
    if (t.getKeyFrames().empty()) return;
    // Keys are addressed by index, not frame: with keys at 0, 24 and 48, frame 30 reads index 1.
    // An empty track has no index to read, hence the return above.
    const uint32_t k = t.keyIndexAt(frame);
    play = t.getKey<int>("play", k);
    volume = t.getKey<float>("volume", k);
}

// ---- life ----

SoundSceneNode::SoundSceneNode() { bindOwnParameters(); }

SoundSceneNode::SoundSceneNode(const SoundSceneNode& source, ISceneNode* newParent)
    : ISceneNode(source, newParent), mPlay(source.mPlay), mVolume(source.mVolume), mSoundGroup(source.mSoundGroup) {
    // The cloned track has no targets, so without this it would drive nothing in the copy.
    bindOwnParameters();
    if (source.mSoundId > 0) loadSound();  // a reference of its own on the same sound
}

SoundSceneNode::~SoundSceneNode() {
    // The instance is stopped before the reference to its sound is given up.
    stopInstance();
    if (mSoundId > 0) {
        if (QX::SoundManager* manager = sounds()) manager->releaseSound(static_cast<unsigned>(mSoundId));
    }
}

void SoundSceneNode::bindOwnParameters() {
    // Not interpolated, so play steps from key to key while volume blends.
    getTrack().bindParameter("play", &mPlay, false);
    getTrack().bindParameter("volume", &mVolume);
}

void SoundSceneNode::loadSound() {
    QX::SoundManager* manager = sounds();
    if (!manager) {
        mSoundId = 0;
        return;
    }
    // An id of 0 means no sound; the manager is asked by file name first and loads only when it
    // has none.
    unsigned id = manager->getSoundId(getFileName());
    if (id == 0) {
        QX::SoundDesc desc;
        desc.name = getFileName();
        desc.group = mSoundGroup;
        desc.volume = 1.0f;
        desc.looped = false;
        desc.priority = 0;
        id = manager->loadSound(desc);
        // Another thread may have loaded it between the two calls.
        if (id == 0) id = manager->getSoundId(getFileName());
    }
    mSoundId = static_cast<int32_t>(id);
}

// False without a manager, so callers may use sounds() unchecked after a true result.
bool SoundSceneNode::ownsInstance() const {
    QX::SoundManager* manager = sounds();
    return mHandle != 0 && manager && manager->instanceSerial(mHandle) == mSerial;
}

void SoundSceneNode::stopInstance() {
    if (ownsInstance()) sounds()->stop(mHandle);
    mHandle = 0;
}

// ---- the frame ----

void SoundSceneNode::updateDerived(float) {
    QX::SoundManager* manager = sounds();
    if (!manager) return;
    // A handle that names another instance now: this node's instance ended long ago.
    if (mHandle != 0 && !ownsInstance()) {
        mHandle = 0;
        // Example: play stays 1 from frame 0 and the sound ends at frame 10. The handle is dropped
        // and mSpent blocks a restart until play reaches 0, after which a later 1 starts it again.
        if (mPlay != 0) mSpent = true;
    }
    if (isPlaying() && isEnabled()) {
        if (mHandle != 0) manager->setVolume(mHandle, mVolume);
        if (mPlay == 0) {
            mSpent = false;
            if (mHandle != 0) {
                QX::log("SoundSceneNode::updateDerived, stop(mHandle %i); A", static_cast<int>(mHandle));
                manager->stop(mHandle);
                mHandle = 0;
            }
        } else if (mHandle == 0 && !mSpent) {
            // A negative id is passed as 0, since the parameter is unsigned.
            mHandle = manager->playSound(static_cast<unsigned>(std::max(mSoundId, 0)));
            // Read right after the start, as ownsInstance compares against it from now on.
            mSerial = manager->instanceSerial(mHandle);
            manager->setVolume(mHandle, mVolume);
            QX::log("SoundSceneNode::updateDerived, createAndPlay(mID %i); handle = %i B ", mSoundId,
                    static_cast<int>(mHandle));
        }
    } else if (mHandle != 0 && manager->isPlaying(mHandle)) {
        QX::log("SoundSceneNode::updateDerived, stop(mHandle %i); C ", static_cast<int>(mHandle));
        manager->stop(mHandle);
        // Cleared so that nothing restarts until play is written again, for instance by the track.
        mPlay = 0;
        mHandle = 0;
        mSpent = false;
    }
}

void SoundSceneNode::setPlaying(bool playing, bool recursive) {
    if (!playing) {
        // Unlike stopDerived, this leaves mPlay as it is.
        stopInstance();
        mSpent = false;
    }
    ISceneNode::setPlaying(playing, recursive);
}

void SoundSceneNode::stopDerived() {
    if (ownsInstance() && sounds()->isPlaying(mHandle)) {
        sounds()->stop(mHandle);
        QX::log("SoundSceneNode::stopDerived, stop(mHandle %i); ", static_cast<int>(mHandle));
        mPlay = 0;
    }
    mHandle = 0;
    mSpent = false;
}

// ---- keys ----

void SoundSceneNode::setKeyFrame(uint32_t frame, int32_t play, float volume) {
    SceneNodeAnimation& t = getTrack();
    t.addKeyFrame(frame);
    // Looked up after the insertion, which shifts later keys: adding 12 between 0 and 24 gives
    // index 1.
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    t.getKey<int>("play", k) = play;
    t.getKey<float>("volume", k) = volume;
    t.getKey<float>("scaleX", k) = 1;
    t.getKey<float>("scaleY", k) = 1;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) t.getKey<float>(kShearParameters[r][c], k) = getShearMatrix().m[r][c];
    }
}

void SoundSceneNode::storeKeyFrame(uint32_t frame) { setKeyFrame(frame, mPlay, mVolume); }

void SoundSceneNode::setParametersAtFrame(uint32_t frame, const IFrameData& record) {
    ISceneNode::setParametersAtFrame(frame, record);
    SceneNodeAnimation& t = getTrack();
    const uint32_t k = static_cast<uint32_t>(t.keyFrameIndex(frame));
    if (const auto* own = dynamic_cast<const SoundFrameData*>(&record)) {
        t.getKey<int>("play", k) = own->play;
        t.getKey<float>("volume", k) = own->volume;
    } else if (k == 0) {
        t.getKey<int>("play", k) = mPlay;
        t.getKey<float>("volume", k) = mVolume;
    } else {
        t.getKey<int>("play", k) = t.getKey<int>("play", k - 1);
        t.getKey<float>("volume", k) = t.getKey<float>("volume", k - 1);
    }
}

void SoundSceneNode::copyKeyFrame(uint32_t from, uint32_t to) {
    SceneNodeAnimation& t = getTrack();
    const int source = t.keyFrameIndex(from);
    if (t.hasKeyFrame(to) || source < 0) return;
    const uint32_t k = static_cast<uint32_t>(source);
    // Both values are passed by value, so they are copied before setKeyFrame adds a key and can
    // move the lists they came from.
    setKeyFrame(to, t.getKey<int>("play", k), t.getKey<float>("volume", k));
}

void SoundSceneNode::insertKeyFrame(uint32_t frame) {
    SceneNodeAnimation& t = getTrack();
    if (t.getKeyFrames().empty()) {
        storeKeyFrame(frame);
        return;
    }
    if (t.hasKeyFrame(frame)) return;
    // Values come from the track's current time, not from the frame given; before the first key
    // the index is -1 and is raised to 0. findKeyIndex needs at least one key, which the empty
    // check ensures.
    const uint32_t k = static_cast<uint32_t>(std::max(t.findKeyIndex(), 0));
    setKeyFrame(frame, t.getKey<int>("play", k), getCurrentKeyValue<float>(this, "volume"));
}

std::unique_ptr<IFrameData> SoundSceneNode::createFrameData(int32_t frame, bool world) {
    return std::make_unique<SoundFrameData>(this, frame, world);
}

// ---- snapshots ----

std::unique_ptr<ISceneNodeData> SoundSceneNode::createNodeData(bool bake) {
    return snapshotAs<SoundSceneNodeData>(bake);
}

void SoundSceneNode::saveState(ISceneNodeData& data, bool bake) {
    ISceneNode::saveState(data, bake);
    auto* own = dynamic_cast<SoundSceneNodeData*>(&data);
    // Data of another type still gets the base part.
    if (!own) return;
    own->play = mPlay;
    own->volume = mVolume;
    own->soundGroup = mSoundGroup;
}

void SoundSceneNode::setState(const ISceneNodeData& data) {
    ISceneNode::setState(data);
    const auto* own = dynamic_cast<const SoundSceneNodeData*>(&data);
    if (!own) return;
    // Only the live fields change here; keys stay untouched, and a bound track overwrites play and
    // volume when it next evaluates.
    mPlay = own->play;
    mVolume = own->volume;
    mSoundGroup = own->soundGroup;
}

}  // namespace AE
