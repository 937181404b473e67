// The scene node that plays a sound in step with its scene: a keyed play value starts one instance
// when it turns on and stops it when it turns off, and a keyed volume follows the instance.
#pragma once

#include <cstdint>
#include <memory>

#include "animationeditor/frame_data.h"
#include "animationeditor/scene_node.h"

namespace AE {

struct SoundFrameData : IFrameData {
    static constexpr int32_t kDataSize = 132;

    SoundFrameData() = default;
    SoundFrameData(ISceneNode* node, int32_t frame, bool world);
    int32_t getDataSize() const override { return kDataSize; }

    int32_t play = 0;
    float volume = 0;
};

struct SoundSceneNodeData : ISceneNodeData {
    int32_t play = 0;
    float volume = 0;
    int32_t soundGroup = 0;
};

class SoundSceneNode : public ISceneNode {
public:
    SoundSceneNode();
    SoundSceneNode(const SoundSceneNode& source, ISceneNode* newParent);
    // Stops the node's instance and drops its reference on the sound.
    ~SoundSceneNode() override;

    NodeKind kind() const override { return NodeKind::Sound; }

    // Takes a reference on the loaded sound of the node's file name, loading it into the node's
    // group when needed; the sound id is 0 when neither works.
    void loadSound();

    // Keys "play" and "volume", scales of 1 and the node's shear.
    virtual void setKeyFrame(uint32_t frame, int32_t play, float volume);

    int32_t getPlay() const { return mPlay; }
    void setPlay(int32_t play) { mPlay = play; }
    float getVolume() const { return mVolume; }
    void setVolume(float volume) { mVolume = volume; }
    int32_t getSoundGroup() const { return mSoundGroup; }
    void setSoundGroup(int32_t group) { mSoundGroup = group; }
    int32_t getSoundId() const { return mSoundId; }
    // The handle of the node's instance, 0 when it has none.
    uint32_t getHandle() const { return mHandle; }

    void updateDerived(float dt) override;
    void setPlaying(bool playing, bool recursive) override;
    bool hitTest(int32_t, int32_t) override { return false; }
    void storeKeyFrame(uint32_t frame) override;
    void setParametersAtFrame(uint32_t frame, const IFrameData& record) override;
    ISceneNode* clone(ISceneNode* newParent) const override { return new SoundSceneNode(*this, newParent); }
    void copyKeyFrame(uint32_t from, uint32_t to) override;
    void insertKeyFrame(uint32_t frame) override;
    std::unique_ptr<IFrameData> createFrameData(int32_t frame, bool world) override;
    void setState(const ISceneNodeData& data) override;
    std::unique_ptr<ISceneNodeData> createNodeData(bool bake) override;
    void saveState(ISceneNodeData& data, bool bake) override;
    void stopDerived() override;

private:
    void bindOwnParameters();
    // Whether the handle still names the instance this node started (handles are reused).
    bool ownsInstance() const;
    void stopInstance();

    int32_t mPlay = 0;
    float mVolume = 1.0f;
    int32_t mSoundId = -1;
    uint32_t mHandle = 0;
    uint32_t mSerial = 0;  // the instance's serial when it started
    // The instance of this switch-on has ended: no other starts until play turns off.
    bool mSpent = false;
    int32_t mSoundGroup = 0;
};

}  // namespace AE
