// OpenAL sources of playing instances and the streaming of their chunks.
#include "sound_system/sound_oal.h"

#include <AL/al.h>

#include <algorithm>
#include <type_traits>

#include "sound_system/sound_buffer_oal.h"
#include "sound_system/sound_device_oal.h"

namespace QX {

// Sound::source is handed to OpenAL by address.
static_assert(std::is_same_v<decltype(Sound::source), ALuint>);

// Resets the playback state first, so it is fresh even when OpenAL refuses a source and
// `hasSource` keeps its earlier value. The queue ring is emptied without releasing chunks, so none
// may still be queued here.
void Sound::createSource(float mix) {
    volume = 1.0f;
    nextChunk = -1;
    stopped = false;
    age = 0;
    mQueuedFirst = 0;
    mQueuedCount = 0;
    alGenSources(1, &source);
    if (QX_AL_CHECK()) return;
    // Set as soon as the name exists, so that `deleteSource` still frees it when one of the
    // settings below fails.
    hasSource = true;
    alSourcef(source, AL_PITCH, 1.0f);
    if (QX_AL_CHECK()) return;
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (QX_AL_CHECK()) return;
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    if (QX_AL_CHECK()) return;
    // OpenAL's looping would replay the queue without marking buffers processed, and
    // `unqueueProcessed` would get nothing back.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    if (QX_AL_CHECK()) return;
    applyGain(1.0f, mix);
}

// Puts one chunk at the back of both the source's queue and the ring `mQueued`, which must stay in
// step.
bool Sound::queueChunk(int32_t index) {
    if (mQueuedCount >= int32_t(mQueued.size())) return false;
    SoundChunk& chunk = buffer->chunks[size_t(index)];
    // Counted before loading; the failure path below gives this use back.
    ++chunk.useCount;
    if (!chunk.loaded) buffer->loadChunk(chunk);
    alSourceQueueBuffers(source, 1, &chunk.alBuffer);
    if (QX_AL_CHECK()) {
        buffer->releaseChunk(chunk);
        return false;
    }
    // With four slots, first 3 and count 1 give slot 0.
    mQueued[size_t((mQueuedFirst + mQueuedCount) % int32_t(mQueued.size()))] = index;
    ++mQueuedCount;
    return true;
}

void Sound::releaseFront() {
    const int32_t index = mQueued[size_t(mQueuedFirst)];
    mQueuedFirst = (mQueuedFirst + 1) % int32_t(mQueued.size());
    --mQueuedCount;
    // The entry is popped even without a buffer, so `releaseAllQueued` still ends, but the chunk's
    // use is given back only through `buffer`.
    if (buffer && index < buffer->chunkCount()) buffer->releaseChunk(buffer->chunks[size_t(index)]);
}

void Sound::releaseAllQueued() {
    while (mQueuedCount > 0) releaseFront();
}

void Sound::startSource(float mix) {
    stopSource();
    if (!hasSource || !buffer || buffer->chunks.empty()) return;
    nextChunk = -1;
    // A sound of one chunk starts with one queued, a longer one with two.
    const int32_t first = std::min(buffer->chunkCount(), kQueueDepth);
    for (int32_t i = 0; i < first; ++i) {
        if (!queueChunk(nextChunk + 1)) return;
        ++nextChunk;
    }
    alSourcePlay(source);
    if (QX_AL_CHECK()) return;
    applyGain(volume, mix);
}

bool Sound::unqueueProcessed() {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (QX_AL_CHECK()) return false;
    // One buffer at a time, so that after an error the ring still matches what was taken off the
    // source.
    for (ALint i = 0; i < processed && mQueuedCount > 0; ++i) {
        ALuint done = 0;
        alSourceUnqueueBuffers(source, 1, &done);
        if (QX_AL_CHECK()) return false;
        releaseFront();
    }
    return true;
}

void Sound::refill() {
    if (!hasSource || stopped || !buffer || buffer->chunks.empty()) return;
    if (!unqueueProcessed()) return;

    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (QX_AL_CHECK()) return;
    const int32_t count = buffer->chunkCount();
    while (queued < kQueueDepth) {
        int32_t next = nextChunk + 1;
        if (!buffer->looped && next >= count) {
            // Later calls get `count + 1`, which is past the end too, so a finished sound stays
            // finished.
            nextChunk = count;  // the end: nothing more to queue
            break;
        }
        // Looped with three chunks: after chunk 2, 3 % 3 gives chunk 0.
        next %= count;
        if (!queueChunk(next)) break;
        nextChunk = next;
        ++queued;
    }

    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (QX_AL_CHECK()) return;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (QX_AL_CHECK()) return;
    // A source that played out its queue before this call has stopped by itself, and queuing more
    // does not restart it. With nothing queued the sound is over.
    if (state != AL_PLAYING && queued > 0) {
        alSourcePlay(source);
        QX_AL_CHECK();
    }
}

void Sound::stopSource() {
    if (!hasSource) return;
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (QX_AL_CHECK()) return;
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourceStop(source);
        if (QX_AL_CHECK()) return;
    }
    // Stopping marks the whole queue processed, so this normally empties it.
    if (!unqueueProcessed()) return;
    if (mQueuedCount > 0) {
        // A source that never started keeps its queue unprocessed; detaching drops it whole.
        alSourcei(source, AL_BUFFER, 0);
        if (QX_AL_CHECK()) return;
        releaseAllQueued();
    }
    nextChunk = -1;
}

bool Sound::isPlaying() const {
    if (!hasSource || stopped) return false;
    // A looped sound counts as playing until `stopped` is set, even if its source has run dry for
    // a moment.
    if (buffer && buffer->looped) return true;
    ALint state = 0;
    ALint queued = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (QX_AL_CHECK()) return false;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (QX_AL_CHECK()) return false;
    // A stopped source with chunks still queued is waiting for `refill`, not finished.
    return state == AL_PLAYING || queued > 0;
}

void Sound::applyGain(float factor, float mix) {
    // Kept unclamped and even without a source; `startSource` applies it again.
    volume = factor;
    if (!hasSource) return;
    // For example, mix 0.5, buffer volume 0.8 and factor 0.5 give 0.2.
    float gain = mix * (buffer ? buffer->volume : 1.0f) * factor;
    // Also turns a NaN from a caller's volume into silence rather than handing it to OpenAL.
    if (!(gain > 0.0f)) gain = 0.0f;
    if (gain > 1.0f) gain = 1.0f;
    alSourcef(source, AL_GAIN, gain);
    QX_AL_CHECK();
}

void Sound::deleteSource() {
    // Must run while `buffer` is still set, or the queued chunks' uses are not given back.
    stopSource();
    stopped = true;
    if (!hasSource) return;
    alDeleteSources(1, &source);
    QX_AL_CHECK();
    source = 0;
    hasSource = false;
}

}  // namespace QX
