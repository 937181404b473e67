// The cut scene: its document, stages, SKIP label, bars, subtitles and the music group's silence.
#include "game/core/game_state/cut_scenes/cut_scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "animationeditor/scene_loader.h"
#include "animationeditor/scene_node.h"
#include "base/assertion.h"
#include "base/log_system.h"
#include "files/config_manager.h"
#include "files/xml_data_reader.h"
#include "game/core/game_state/services/game_services.h"
#include "game/core/game_state/services/input_snapshot.h"
#include "game/core/game_state/views/animation_state_journal.h"
#include "render/render_system_dx8.h"
#include "sound_system/sound_manager.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "text/text_manager.h"
#include "text/ui_font.h"
#include "text/ui_font_manager.h"

namespace HOG {

namespace {

// Runs one timed cut scene from a document. A borrowed scene must be set before init(), which
// looks the target nodes up in it and arms the cut scene; play() then starts the targets, update()
// moves the clock, and skip() or stop() settles them. mElapsed is the shared clock behind the
// subtitles, the stage choice and the end, and mActive makes play(), update(), render(), skip()
// and stop() do nothing while no cut scene is armed. The targets are borrowed pointers into the
// scene, so it must outlive the run.
QX::Vector2f virtualScreen() {
    const QX::ConfigManager* config = QX::ConfigManager::instancePtr();
    if (!config || !config->currentPlatform) return {};
    return {static_cast<float>(config->currentPlatform->resolution.x),
            static_cast<float>(config->currentPlatform->resolution.y)};
}

}  // namespace

CutScene::CutScene() {
    if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr())
        mBar = sprites->createSprite(static_cast<QX::TextureBase*>(nullptr));
    // With a virtual screen 768 high each bar is 96 high.
    setBarHeight(virtualScreen().y / 8.0f);
}

CutScene::~CutScene() {
    mSkipPreset.release();
    if (mBar) {
        if (auto* sprites = QX::SpriteManager<QX::Sprite>::instancePtr()) sprites->releaseSprite(mBar);
        mBar = nullptr;
    }
}

// Clears only the state of one run. The scene, the duration, the file name and the label's font
// stay, so fileName() still answers after stop().
void CutScene::reset() {
    mActive = false;
    mTargets.fill(nullptr);
    mTargetCount = 0;
    mStages.clear();
    mCurrentStage = 0;
    mElapsed = 0.0f;
    mViewId = 0;
}

int32_t CutScene::init(const char* fileName, uint32_t viewId) {
    reset();
    // Set before anything can fail, so that the early returns below leave a cut scene that
    // update() can run to its end.
    mDuration = kFallbackDuration;
    mActive = true;
    mViewId = viewId;
    // A null name becomes an empty one and takes the failure path below; a longer name is cut to
    // 255 characters.
    mFileName = fileName ? std::string(fileName).substr(0, kFileNameSize) : std::string();

    QX::XmlDataReader reader;
    if (mFileName.empty() || !reader.open(mFileName, "default")) return 1;
    const pugi::xml_node section = reader.cursor.child("CutScene");
    if (!section) {
        reader.close();
        return 1;
    }
    reader.cursor = section;

    // The reader writes 0 for a missing key: the defaults are taken here.
    if (!reader.readFloat("duration", &mDuration)) mDuration = kDefaultDuration;
    // A duration from the file that is not a number would never end the cut scene.
    if (!std::isfinite(mDuration)) {
        QX::log("WARNING: CutScene::init(), %s: duration is not a number, %.1f s taken", mFileName.c_str(),
                static_cast<double>(kDefaultDuration));
        mDuration = kDefaultDuration;
    }
    std::string animationFile;
    reader.readString("animationFile", &animationFile);
    if (!reader.readBool("stopMusicOnPlay", &mStopMusicOnPlay)) mStopMusicOnPlay = true;

    std::string presetFile, presetTable;
    reader.readString("fontPresetFile", &presetFile);
    reader.readString("fontPresetTable", &presetTable);
    // The preset of an earlier document goes; without one the label has no font and is not drawn.
    mSkipPreset.release();
    mSkipPreset = QX::FontPreset{};
    if (!presetFile.empty() && QX::UIFontManager::instancePtr())
        QX::FontPreset::load(&mSkipPreset, presetFile, presetTable);
    mSkipText = QX::TextManager::instancePtr() ? QX::TextManager::instance().getText("SKIP") : QX::WString();
    mSkipWidth = 0.0f;
    mSkipHeight = 0.0f;
    // Without a font both sizes stay 0, and the strict comparisons in handleSkipInput() can then
    // never report a hover.
    if (const QX::UIFont* font = mSkipPreset.font) {
        mSkipWidth = font->getTextWidth(mSkipText, mSkipPreset.xcoeff);
        const QX::UIFont::Glyph* a = font->glyphFor(u'A');
        mSkipHeight = a ? a->h : 0.0f;
    }

    mSubtitles.load(reader);
    reader.cursor = section;

    if (const pugi::xml_node stages = section.child("Stages")) {
        reader.cursor = stages;
        for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader); it != QX::XmlDataReader::ArrayIterator::end();
             ++it) {
            float stage = 0.0f;
            reader.readFloat("duration", &stage);
            // A stage that is not a number or runs backwards would make the skip's sums meaningless.
            if (!std::isfinite(stage) || stage < 0.0f) stage = 0.0f;
            // Stages are kept as lengths, not end times: 2, 3 and 4 mean boundaries at 2, 5 and 9
            // seconds.
            mStages.push_back(stage);
        }
        reader.cursor = section;
    }

    // A scene named by the document replaces the one set before, and must do so before the node
    // names are looked up. If it does not load, the earlier scene stays in use.
    if (!animationFile.empty()) {
        if (AE::ISceneNode* loaded = AE::loadScene(animationFile.c_str()))
            setOwnedScene(std::unique_ptr<AE::ISceneNode>(loaded));
        else
            QX::log("WARNING: CutScene::init(), %s: scene %s not loaded", mFileName.c_str(), animationFile.c_str());
    }

    if (mScene) {
        if (const pugi::xml_node names = section.child("animationNodes")) {
            reader.cursor = names;
            for (auto it = QX::XmlDataReader::ArrayIterator::begin(reader);
                 it != QX::XmlDataReader::ArrayIterator::end(); ++it) {
                std::string name;
                reader.readCurrentString(&name);
                if (name.empty()) continue;
                AE::ISceneNode* node = AE::findSceneNode(mScene, name);
                // Names that the scene does not contain are passed over, so targetCount() can be
                // smaller than the document's list.
                if (!node) continue;
                if (mTargetCount >= kMaxTargetNodes) {
                    QX::log("int CutScene::init(), Bad mAnimationTargetNodeNum specified! %i",
                            static_cast<int>(mTargetCount + 1));
                    QX_FAIL_AT("int CutScene::init(), Bad mAnimationTargetNodeNum specified!", "cut_scene", __LINE__);
                }
                mTargets[mTargetCount++] = node;
            }
            reader.cursor = section;
        }
    }
    reader.close();
    return 0;
}

void CutScene::addJournalRecord(uint32_t action, const AE::ISceneNode& node, uint8_t flag) {
    if (!mServices) return;
    mServices->journal().add(AnimationStateRecord(mViewId, action, node.getName().c_str(), flag));
}

void CutScene::play() {
    if (!mActive) return;
    mElapsed = 0.0f;
    for (uint32_t i = 0; i < mTargetCount; ++i) {
        AE::ISceneNode& node = *mTargets[i];
        node.rewindToBegin();
        node.play();
        node.setEnabled(true);
        // An update with no time passed lets the rewound node settle at its beginning before the
        // first frame is drawn.
        node.update(0.0f);
        addJournalRecord(AnimationStateRecord::kPlay, node, 1);
        addJournalRecord(AnimationStateRecord::kEnable, node, 1);
    }
    if (mStopMusicOnPlay) {
        // Silent at once for the duration, then back over three seconds; a fade already running keeps
        // its start volume, so the music comes back to where the player had it.
        if (QX::SoundManager* sounds = QX::SoundManager::instancePtr())
            sounds->startGroupFade(kMusicGroup, 0.0f, mDuration, kMusicFadeIn);
    }
}

void CutScene::update(float dt) {
    if (!mActive) return;
    mElapsed += dt;
    // Only going past the duration ends the run: with 5 seconds, a clock at exactly 5.0 still gets
    // its frame.
    if (mElapsed > mDuration) {
        // The scene now belongs to play mode again: nothing more is advanced here.
        stop();
        return;
    }
    // The whole scene advances, not just the target nodes.
    if (mScene) mScene->update(dt);
    mSubtitles.time = mElapsed;
    if (mServices) mServices->setCursor(0);
}

void CutScene::render() {
    if (!mActive) return;
    if (mScene) AE::renderSceneTree(mScene);
    // One sprite serves as both bars, so its transform must be updated after each move. With a
    // height of 768 and bars of 96 the second is drawn at 672. Both come after the scene to cover
    // it, and before the subtitles and the label, which stay on top.
    if (mBar) {
        const float height = virtualScreen().y;
        mBar->setPosition(0.0f, 0.0f);
        mBar->updateTransform();
        mBar->render();
        mBar->setPosition(0.0f, height - mBarHeight);
        mBar->updateTransform();
        mBar->render();
    }
    mSubtitles.time = mElapsed;
    mSubtitles.render();

    mSkipColor = mSkipPreset.color;
    // The tint lowers alpha along with the colour, so a hovered label is also a little more
    // transparent.
    if (mSkipHovered) mSkipColor = mSkipColor * QX::Color::fromFloats(0.85f, 0.85f, 0.85f, 0.85f);
    if (QX::UIFont* font = mSkipPreset.font) {
        font->color = mSkipColor;
        font->drawText(QX::Rect(), mSkipPosition, mSkipText, mSkipPreset.wordWrap,
                       static_cast<int32_t>(mSkipPreset.halign), static_cast<int32_t>(mSkipPreset.valign),
                       mSkipPreset.xcoeff, mSkipPreset.ycoeff, false, true, QX::Vector2f(mSkipWidth, mSkipHeight));
    }
}

// Works out the label's place on each call, because the screen fit can change. render() draws the
// label where the last call left it.
void CutScene::handleSkipInput(const InputSnapshot& input) {
    QX::Vector2f fitted, offset;
    float scale = 1.0f;
    if (QX::RenderSystem::instancePtr()) QX::getScreenFit(fitted, offset, scale);
    // Only a crop moves the label in: with side bars the whole virtual screen shows, and the
    // window's offset would put the label past its right edge.
    const float crop = scale > 0.0f ? std::min(offset.x, 0.0f) / scale : 0.0f;
    // For a width of 1024, a label 80 wide, an offset of -60 and a scale of 1.5, the crop is -40
    // and x is 1024 - 64 - 80 - 40 = 840. A positive offset gives a crop of 0 and x is 880.
    mSkipPosition = {virtualScreen().x - kSkipMargin - mSkipWidth + crop, kSkipMargin};
    const float x = static_cast<float>(input.x), y = static_cast<float>(input.y);
    // The pointer is compared as it comes, so the snapshot must use virtual-screen units like the
    // label.
    mSkipHovered = mSkipPosition.x < x && x < mSkipPosition.x + mSkipWidth && mSkipPosition.y < y &&
                   y < mSkipPosition.y + mSkipHeight;
    if (input.leftPressed && mSkipHovered) skip();
}

// With stages of 2, 3 and 4 seconds and the clock at 3, the second stage matches and the clock
// jumps to 5. At 6 the last stage matches and the cut scene stops. A clock past 9 matches none and
// keeps the preset last stage, which stops it too.
void CutScene::skip() {
    if (!mActive) return;
    const uint32_t count = static_cast<uint32_t>(mStages.size());
    float start = 0.0f;
    uint32_t stage = count == 0 ? 0 : count - 1;
    float end = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        end = start + mStages[i];
        // Both ends count, so on a shared boundary the earlier stage wins: at exactly 5 the second
        // stage is found again.
        if (start <= mElapsed && mElapsed <= end) {
            stage = i;
            break;
        }
        start = end;
    }
    if (count != 0 && stage == count - 1) {
        end = 0.0f;
        for (const float d : mStages) end += d;
    }
    mCurrentStage = stage;
    mElapsed = count == 0 ? 0.0f : end;
    // Only the targets jump; other nodes of the scene continue from where they were.
    for (uint32_t i = 0; i < mTargetCount; ++i) mTargets[i]->setTime(mElapsed);
    mSubtitles.time = mElapsed;
    // Without stages a skip ends the whole cut scene.
    if (count == 0 || stage == count - 1) stop();
}

// The order matters: the targets are settled and recorded while the list and the view id still
// exist, then reset() clears them. The callback comes last, when the cut scene is already
// inactive, so it may arm the next one. The check of mActive keeps a second stop() from calling it
// again.
void CutScene::stop() {
    if (!mActive) return;
    for (uint32_t i = 0; i < mTargetCount; ++i) {
        mTargets[i]->setTime(kEndTime);
        addJournalRecord(AnimationStateRecord::kRewindToEnd, *mTargets[i], 0);
    }
    reset();
    if (mFinished) mFinished();
}

void CutScene::setBarHeight(float height) {
    mBarHeight = height;
    if (!mBar) return;
    // The width is taken at this moment, so a change of the virtual screen needs another call.
    mBar->setSize({virtualScreen().x, height});
    mBar->setColor(QX::Color::fromFloats(0.0f, 0.0f, 0.0f, 1.0f));
    mBar->updateTransform();
}

void CutScene::setScene(AE::ISceneNode* root) {
    // Passing the root that is already owned keeps it alive; a different one, null included,
    // deletes the owned scene.
    if (mOwnedScene.get() != root) mOwnedScene.reset();
    mScene = root;
}

void CutScene::setOwnedScene(std::unique_ptr<AE::ISceneNode> root) {
    mOwnedScene = std::move(root);
    // Read from the member, because the parameter is empty after the move.
    mScene = mOwnedScene.get();
}

// Cuts the name as init() does, so both store the same text for the same document.
void CutScene::restore(const std::string& fileName, uint32_t viewId) {
    mFileName = fileName.substr(0, kFileNameSize);
    mViewId = viewId;
}

}  // namespace HOG
