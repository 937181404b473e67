// Full-screen movies one after another: a queue of eight movie descriptions, each with its video, an
// optional sound track, subtitles and a "SKIP" caption that ends the movie when clicked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/color.h"
#include "base/scoped_lock.h"
#include "base/singleton.h"
#include "base/string_utils.h"
#include "text/font_preset.h"
#include "text/subtitles.h"

namespace QX {

class VideoSurface;

struct MovieSlot {
    static constexpr size_t kNameLength = 63;

    std::string videoFile;       // at most 63 characters
    std::string soundTrackFile;  // the same; empty: no sound track
    Subtitles subtitles;
    VideoSurface* stream = nullptr;  // null until started
    uint32_t soundId = 0;
    uint32_t soundHandle = 0;
    FontPreset captionPreset;
    WString captionText;
    float captionX = 0.0f, captionY = 0.0f, captionWidth = 0.0f, captionHeight = 0.0f;

    MovieSlot() = default;
    ~MovieSlot();
    MovieSlot(const MovieSlot&) = delete;
    MovieSlot& operator=(const MovieSlot&) = delete;

    // Empties the slot: names, subtitles, caption (its font given back) and stream pointer.
    void clear();
};

class VideoPlayer : public Singleton<VideoPlayer> {
public:
    static constexpr uint32_t kSlotCount = 8;
    static constexpr float kCaptionMargin = 64.0f;

    VideoPlayer();
    ~VideoPlayer() override;

    // 0 when queued; 1 when the queue is full, the document or its "Movie" element is missing, or the
    // video name is empty.
    uint32_t addMovie(const char* descriptionFile);
    // First in the tick: skipping, starting the first queued movie, dropping it once it has ended.
    void update();
    // Draws and presents a whole frame of the current movie.
    void render();
    bool hasMovies();
    void stopAll();

    // For checks.
    uint32_t movieCount();
    int32_t currentIndex();
    const MovieSlot& slot(uint32_t index) const { return *mSlots[index]; }
    Color captionColor() const { return mCaptionColor; }
    bool isCaptionHovered() const { return mCaptionHover; }

private:
    void startMovie(MovieSlot& slot);
    void stopMovie(MovieSlot& slot);
    void leaveQueue();
    void handleSkip();

    std::array<std::unique_ptr<MovieSlot>, kSlotCount> mSlots;
    uint32_t mCount = 0;
    int32_t mCurrent = -1;
    // Lock order: this one, then the movie streamer's, then a stream's own.
    RecursiveMutex mLock;
    Color mCaptionColor;
    bool mCaptionHover = false;
};

}  // namespace QX
