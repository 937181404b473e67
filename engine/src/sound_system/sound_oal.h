// A playing instance: one OpenAL source fed a queue two chunks deep; a looped sound starts again at
// chunk 0 by requeuing rather than through OpenAL's own looping.
#pragma once

#include <array>
#include <cstdint>

namespace QX {

class SoundBuffer;

class Sound {
public:
    static constexpr int kQueueDepth = 2;

    // `mix` is everything above the instance: application active × master × group volume.
    void createSource(float mix);
    void startSource(float mix);
    // Once a frame: returns finished chunks, queues the next ones and restarts a source that ran dry.
    void refill();
    void stopSource();
    bool isPlaying() const;
    // Stores the instance's volume factor and sets the source's gain from it.
    void applyGain(float factor, float mix);
    void deleteSource();

    uint32_t source = 0;  // the OpenAL source name
    SoundBuffer* buffer = nullptr;
    int32_t nextChunk = -1;  // the last chunk queued
    float volume = 1.0f;
    bool stopped = false;
    bool hasSource = false;
    uint32_t age = 0;

    int32_t queuedCount() const { return mQueuedCount; }

private:
    bool queueChunk(int32_t index);
    bool unqueueProcessed();  // false on an OpenAL error
    void releaseFront();
    void releaseAllQueued();

    // The chunks on the source's queue, oldest first (OpenAL hands them back in this order).
    std::array<int32_t, kQueueDepth + 2> mQueued{};
    int32_t mQueuedFirst = 0;
    int32_t mQueuedCount = 0;
};

}  // namespace QX
