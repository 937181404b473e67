// The movie queue: description documents, starting and fitting each movie with its sound track, the
// skip caption, and a frame of its own while a movie plays.
#include "media/video_player.h"

#include <utility>

#include "files/config_manager.h"
#include "input/input_manager_win_mac.h"
#include "input/mouse_device_win.h"
#include "render/render_system_dx8.h"
#include "sound_system/sound_manager.h"
#include "text/text_manager.h"
#include "text/ui_font.h"
#include "media/video_surface.h"
#include "media/video_surface_streamer.h"
#include "files/xml_data_reader.h"

namespace QX {

namespace {

// Gives (0, 0) while there is no configuration or platform. startMovie then skips the fitting,
// since it tests the height before dividing by it.
Vector2f virtualScreen() {
    const ConfigManager* config = ConfigManager::instancePtr();
    if (!config || !config->currentPlatform) return Vector2f(0.0f, 0.0f);
    return Vector2f(float(config->currentPlatform->resolution.x), float(config->currentPlatform->resolution.y));
}

std::string cut(const std::string& name) { return name.substr(0, MovieSlot::kNameLength); }

}  // namespace

// clear() only forgets the stream pointer, so a started movie has to pass through stopMovie before
// its slot is destroyed.
MovieSlot::~MovieSlot() { clear(); }

void MovieSlot::clear() {
    videoFile.clear();
    soundTrackFile.clear();
    subtitles.clear();
    // The stream is not closed here; stopMovie does that, and leaveQueue calls it before emptying
    // the slot.
    stream = nullptr;
    soundId = soundHandle = 0;
    // The caption's font reference goes back whenever the slot is emptied, refused movies included.
    captionPreset.release();
    captionPreset = FontPreset{};
    captionText.clear();
    captionX = captionY = captionWidth = captionHeight = 0.0f;
}

VideoPlayer::VideoPlayer() {
    // All eight slots exist from here on and later only change places, so code may dereference any
    // of them without a null test.
    for (auto& slot : mSlots) slot = std::make_unique<MovieSlot>();
}

VideoPlayer::~VideoPlayer() {
    // Must come before the slots are freed: leaveQueue dereferences them and closes a running
    // stream and sound.
    stopAll();
    for (auto& slot : mSlots) slot.reset();
}

// Fills the first free slot, the one at mCount, which joins the queue only when mCount is raised
// at the end. A refusal on the way leaves the queue as it was.
uint32_t VideoPlayer::addMovie(const char* descriptionFile) {
    ScopedLock lock(mLock);
    if (mCount >= kSlotCount) return 1;
    XmlDataReader reader;
    if (!descriptionFile || !reader.open(descriptionFile, "default")) return 1;
    const pugi::xml_node movie = reader.cursor ? reader.cursor.child("Movie") : pugi::xml_node();
    if (!movie) return 1;
    reader.cursor = movie;

    MovieSlot& slot = *mSlots[mCount];
    slot.clear();
    std::string text;
    if (reader.readString("VideoFilename", &text)) slot.videoFile = cut(text);
    text.clear();
    if (reader.readString("SoundTrackFilename", &text)) slot.soundTrackFile = cut(text);

    std::string presetFile, presetTable;
    reader.readString("fontPresetFile", &presetFile);
    reader.readString("fontPresetTable", &presetTable);
    FontPreset::load(&slot.captionPreset, presetFile, presetTable);
    if (const TextManager* texts = TextManager::instancePtr()) slot.captionText = texts->getText("SKIP");
    if (const UIFont* font = slot.captionPreset.font) {
        slot.captionWidth = font->getTextWidth(slot.captionText, slot.captionPreset.xcoeff);
        const UIFont::Glyph* glyph = font->glyphFor(u'A');
        // The height is that of a capital A, not of the text itself. Without that glyph, or
        // without a font, it stays 0 and the caption can never be hovered or clicked.
        slot.captionHeight = glyph ? glyph->h : 0.0f;
    }

    // Tested after the caption is loaded, so the slot must be cleared to give the font back.
    if (slot.videoFile.empty()) {
        slot.clear();
        return 1;
    }
    slot.subtitles.load(reader);
    ++mCount;
    return 0;
}

// Skipping comes first because leaveQueue sets mCurrent to -1: with two movies queued, a click
// drops the first and this same call starts the second. A movie that ends by itself is dropped at
// the bottom, and its successor starts in the next call.
void VideoPlayer::update() {
    ScopedLock lock(mLock);
    if (mCurrent >= 0) handleSkip();
    if (mCount == 0) return;
    if (mCurrent < 0) {
        mCurrent = 0;
        startMovie(*mSlots[0]);
    }
    MovieSlot& current = *mSlots[0];
    // A null stream means the movie could not be opened; it leaves at once, which also stops the
    // sound track startMovie may have begun.
    if (!current.stream || current.stream->isFinished()) leaveQueue();
}

void VideoPlayer::startMovie(MovieSlot& slot) {
    // The caption keeps inside the virtual screen: with side bars it is not moved onto a bar.
    slot.captionX = virtualScreen().x - kCaptionMargin - slot.captionWidth;
    slot.captionY = kCaptionMargin;
    SoundManager* sounds = SoundManager::instancePtr();
    // Has to precede playSound below, or the movie's own track would be silenced too.
    if (sounds) sounds->stopAll();

    VideoSurfaceStreamer* streamer = VideoSurfaceStreamer::instancePtr();
    slot.stream = streamer ? streamer->openStream(slot.videoFile.c_str()) : nullptr;
    if (slot.stream) {
        // The frame fitted into the virtual screen with its aspect kept, centred.
        const Vector2f frame = slot.stream->getFrameSize();
        const Vector2f screen = virtualScreen();
        if (frame.y > 0.0f && screen.y > 0.0f) {
            const float aspect = frame.x / frame.y;
            const float screenAspect = screen.x / screen.y;
            // On a 1024x768 screen a 1280x720 frame is the wider one: it becomes 1024x576 at (0,
            // 96). A 640x640 frame is narrower: it becomes 768x768 at (128, 0).
            const Vector2f size = aspect < screenAspect ? Vector2f(aspect * screen.y, screen.y)
                                                        : Vector2f(screen.x, screen.x / aspect);
            const Vector2f offset((screen.x - size.x) * 0.5f, (screen.y - size.y) * 0.5f);
            slot.stream->setFrameRect(offset, size);
        }
    }

    if (!slot.soundTrackFile.empty() && sounds) {
        uint32_t id = sounds->getSoundId(slot.soundTrackFile);
        // Id 0 stands for a sound not loaded yet. If loading also gives 0, the movie plays
        // silently and soundHandle stays 0.
        if (id == 0) {
            SoundDesc desc;
            desc.name = slot.soundTrackFile;
            desc.priority = 0;
            desc.volume = 1.0f;
            desc.looped = false;
            desc.group = 0;
            id = sounds->loadSound(desc);
        }
        slot.soundId = id;
        // Sound and picture start together and are not kept in step further.
        if (id != 0) slot.soundHandle = sounds->playSound(id);
    }
}

// Pointer and handle are reset once used, so a second call, or one for a movie never started,
// closes and stops nothing.
void VideoPlayer::stopMovie(MovieSlot& slot) {
    slot.subtitles.clear();
    if (slot.stream) {
        if (VideoSurfaceStreamer* streamer = VideoSurfaceStreamer::instancePtr()) streamer->closeStream(slot.stream);
        slot.stream = nullptr;
    }
    if (slot.soundHandle != 0) {
        if (SoundManager* sounds = SoundManager::instancePtr()) sounds->stop(slot.soundHandle);
        slot.soundHandle = 0;
    }
}

void VideoPlayer::leaveQueue() {
    if (mCount == 0) return;
    stopMovie(*mSlots[0]);
    // The slots move down; the freed one goes to the end, emptied, so that no two share anything.
    std::unique_ptr<MovieSlot> freed = std::move(mSlots[0]);
    // Runs over all eight slots, not just the queued ones, so the only gap left is the last place.
    // A, B, C with mCount 3 become B, C, then empty slots, A's emptied one last, with mCount 2.
    for (uint32_t i = 1; i < kSlotCount; ++i) mSlots[i - 1] = std::move(mSlots[i]);
    freed->clear();
    mSlots[kSlotCount - 1] = std::move(freed);
    --mCount;
    // Tells the next update to start whatever is now in slot 0.
    mCurrent = -1;
    mCaptionHover = false;
}

void VideoPlayer::handleSkip() {
    InputManager* input = InputManager::instancePtr();
    MouseDevice* mouse = input ? input->mouse() : nullptr;
    if (!mouse || mCount == 0) return;
    // The caption is placed in virtual coordinates while poll() writes window pixels, so the
    // position is converted before comparing.
    if (ConfigManager::instancePtr() && ConfigManager::instance().currentPlatform)
        mouse->virtualPosition = windowToVirtual(Vector2i(mouse->x, mouse->y));

    MovieSlot& slot = *mSlots[0];
    slot.captionX = virtualScreen().x - kCaptionMargin - slot.captionWidth;
    slot.captionY = kCaptionMargin;
    const float mx = float(mouse->virtualPosition.x), my = float(mouse->virtualPosition.y);
    // The edges do not count. On a screen 1024 wide, a caption 80 wide starts at 880 and is
    // hovered for x from 881 to 959.
    mCaptionHover = slot.captionX < mx && mx < slot.captionX + slot.captionWidth && slot.captionY < my &&
                    my < slot.captionY + slot.captionHeight;
    // Only a fresh press counts, so a button held down does not skip the following movies as well.
    if (mCaptionHover && (mouse->leftPressed() || mouse->rightPressed())) leaveQueue();
}

void VideoPlayer::render() {
    {
        // The lock is dropped before beginScene and is not held during present either, so the
        // queue may change in between; the state is therefore tested again below.
        ScopedLock lock(mLock);
        if (mCurrent < 0 || mCount == 0) return;
    }
    RenderSystem* renderSystem = RenderSystem::instancePtr();
    if (!renderSystem || !renderSystem->beginScene()) return;
    {
        ScopedLock lock(mLock);
        if (mCurrent >= 0 && mCount > 0) {
            MovieSlot& slot = *mSlots[0];
            if (slot.stream) {
                slot.stream->render();
                // Subtitles follow the movie's own clock, so their time is set just before they
                // are drawn.
                slot.subtitles.time = slot.stream->movieTime();
                slot.subtitles.render();
            }
            if (UIFont* font = slot.captionPreset.font) {
                Color colour = slot.captionPreset.color;
                if (mCaptionHover) colour = colour * Color::fromFloats(0.85f, 0.85f, 0.85f, 0.85f);
                mCaptionColor = colour;
                // drawText takes no colour argument; the font carries it and must be set first.
                font->color = colour;
                font->drawText(Rect(), Vector2f(slot.captionX, slot.captionY), slot.captionText,
                               slot.captionPreset.wordWrap, int32_t(slot.captionPreset.halign),
                               int32_t(slot.captionPreset.valign), slot.captionPreset.xcoeff,
                               slot.captionPreset.ycoeff, false, true,
                               Vector2f(slot.captionWidth, slot.captionHeight));
            }
        }
    }
    // Reached even if the queue emptied meanwhile, because a begun scene has to be ended.
    renderSystem->endScene();
    renderSystem->present();
}

bool VideoPlayer::hasMovies() {
    ScopedLock lock(mLock);
    return mCount > 0;
}

void VideoPlayer::stopAll() {
    ScopedLock lock(mLock);
    while (mCount > 0) leaveQueue();
    mCurrent = -1;
}

uint32_t VideoPlayer::movieCount() {
    ScopedLock lock(mLock);
    return mCount;
}

// Either 0 while a movie plays or -1, since the playing movie is always in slot 0.
int32_t VideoPlayer::currentIndex() {
    ScopedLock lock(mLock);
    return mCurrent;
}

}  // namespace QX
