// The fade-in and fade-out between views on the recording device: the quads' alphas frame by frame, the
// zoomed view they set around the location, the clicked transition they zoom towards, and the
// timeline of a plain change as the game hub drives it.
#include "game/core/game_state/views/view_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/core/game_state/triggers/transition_trigger.h"
#include "game/core/game_state/views/view.h"
#include "game/support/fake_game_services.h"
#include "platform/matrix4.h"
#include "sprite/sprite.h"
#include "sprite/sprite_manager.h"
#include "support/scene_world.h"

namespace {

using HOG::ViewFadeInEffect;
using HOG::ViewFadeOutEffect;

constexpr float kWidth = 1024.0f;  // the recording frame's virtual screen
constexpr float kHeight = 768.0f;
// 1/64 s is exact in binary, so 0.5 s and 1.0 s fall on whole frames.
constexpr float kFrame = 1.0f / 64.0f;

// The game with a view list: finds views by id for the transition triggers and the fade-out.
class EffectServices : public HOG::Testing::FakeGameServices {
public:
    EffectServices() { HOG::IBaseAreaTrigger::installServices(this); }
    ~EffectServices() override { HOG::IBaseAreaTrigger::installServices(nullptr); }
    HOG::View* findView(int32_t viewId) override {
        for (HOG::View* view : views) {
            if (view->id == viewId) return view;
        }
        return nullptr;
    }
    std::vector<HOG::View*> views;
};

// The alphas of the quads drawn since the last call, one per four vertices.
std::vector<int> drawnAlphas(QXTest::RecordingFrame& frame) {
    const std::vector<QX::Vertex> vertices = frame.takeVertices();
    std::vector<int> out;
    for (size_t i = 0; i + 3 < vertices.size(); i += 4) {
        const uint32_t a = vertices[i].color >> 24;
        for (size_t k = 1; k < 4; ++k) EXPECT_EQ(vertices[i + k].color, vertices[i].color);
        EXPECT_EQ(vertices[i].color & 0x00FFFFFFu, 0u) << "the quads are black";
        out.push_back(static_cast<int>(a));
    }
    return out;
}

// Where a virtual-screen point lands on the screen under the projection, in pixels with y down.
QX::Vector2f landing(const QX::Platform::Matrix4& m, float px, float py) {
    const QX::Platform::Vector4 c = QX::Platform::transform({px, py, 0, 1}, m);
    return {(c.x / c.w + 1) / 2 * kWidth, (1 - c.y / c.w) / 2 * kHeight};
}

bool sameView(const QX::ViewTransform& a, const QX::ViewTransform& b) {
    return a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.scaleX == b.scaleX && a.scaleY == b.scaleY &&
           a.angle == b.angle;
}

class ViewEffectTest : public ::testing::Test {
protected:
    ViewEffectTest() {
        location.id = 7;
        location.position = {100.0f, 50.0f};
        services.views.push_back(&location);
        fadeIn.init();
        fadeOut.init();
        services.bus.addListener(&fadeOut);
        drawnAlphas(frame());  // nothing of the set-up counts
    }

    QXTest::RecordingFrame& frame() { return world.frame(); }
    QX::RenderSystem& renderSystem() { return world.renderSystem(); }

    // Runs one effect for that long in steps of a frame.
    static void run(HOG::ViewEffect& effect, int frames) {
        for (int i = 0; i < frames; ++i) effect.update(kFrame);
    }
    // The alpha the effect draws now, or none when it draws nothing.
    std::optional<int> alphaOf(HOG::ViewEffect& effect) {
        effect.render();
        const std::vector<int> alphas = drawnAlphas(frame());
        EXPECT_LE(alphas.size(), 1u);
        if (alphas.empty()) return std::nullopt;
        return alphas.front();
    }
    // The view the fade-out sets for the location, given back by its endView.
    QX::ViewTransform viewDuringLocation() {
        fadeOut.beginView();
        const QX::ViewTransform during = renderSystem().getView();
        fadeOut.endView();
        return during;
    }
    // A transition trigger of the location, clicked by the player.
    void click(int32_t viewId, int32_t triggerId, QX::Vector2f centre) {
        HOG::TransitionTrigger trigger;
        trigger.viewId = viewId;
        trigger.triggerId = triggerId;
        trigger.center = centre;
        HOG::IBaseAreaTrigger::setText(trigger.targetLocation, "next");
        trigger.onClick();
    }

    QXTest::SceneWorld world;
    EffectServices services;
    HOG::View location;
    ViewFadeInEffect fadeIn;
    ViewFadeOutEffect fadeOut;
};

// ---- both effects ----

TEST_F(ViewEffectTest, StartAsSpecifiedWithOneTransparentScreenQuadEach) {
    EXPECT_EQ(fadeIn.getDuration(), 1.0f);
    EXPECT_EQ(fadeOut.getDuration(), 0.5f);
    EXPECT_EQ(fadeOut.zoom(), 0.15f);
    EXPECT_TRUE(fadeOut.isZoomEnabled());
    EXPECT_EQ(fadeOut.target().x, 0.0f);
    EXPECT_EQ(fadeOut.target().y, 0.0f);
    for (HOG::ViewFadeEffect* effect :
         {static_cast<HOG::ViewFadeEffect*>(&fadeIn), static_cast<HOG::ViewFadeEffect*>(&fadeOut)}) {
        EXPECT_FALSE(effect->isActive());
        EXPECT_EQ(effect->getTime(), 0.0f);
        const QX::Sprite* quad = effect->quad();
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->size.x, kWidth);
        EXPECT_EQ(quad->size.y, kHeight);
        EXPECT_EQ(quad->position.x, 0.0f);
        EXPECT_EQ(quad->position.y, 0.0f);
        ASSERT_EQ(quad->vertexColors.size(), 4u);
        for (const QX::Color* c : quad->vertexColors) EXPECT_EQ(c->value, 0u) << "transparent black";
        // A second init keeps the quad it has.
        effect->init();
        EXPECT_EQ(effect->quad(), quad);
    }
    EXPECT_TRUE(services.bus.hasListener(&fadeOut));
}

TEST_F(ViewEffectTest, TheQuadCoversTheVirtualScreen) {
    fadeOut.start();
    run(fadeOut, 16);  // at its start it is transparent and not drawn
    fadeOut.render();
    const std::vector<QX::Vertex> vertices = frame().takeVertices();
    ASSERT_EQ(vertices.size(), 4u);
    float left = kWidth, top = kHeight, right = 0, bottom = 0;
    for (const QX::Vertex& v : vertices) {
        left = std::min(left, v.x);
        top = std::min(top, v.y);
        right = std::max(right, v.x);
        bottom = std::max(bottom, v.y);
    }
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(top, 0.0f);
    EXPECT_EQ(right, kWidth);
    EXPECT_EQ(bottom, kHeight);
}

TEST_F(ViewEffectTest, QuadsGoBackToTheSpriteManagerWithTheEffects) {
    auto& sprites = QX::SpriteManager<QX::Sprite>::instance();
    const size_t before = sprites.count();
    {
        ViewFadeInEffect in;
        ViewFadeOutEffect out;
        EXPECT_EQ(in.quad(), nullptr);
        in.init();
        out.init();
        EXPECT_EQ(sprites.count(), before + 2);
        EXPECT_TRUE(sprites.contains(in.quad()));
        // An inactive effect draws nothing.
        EXPECT_EQ(alphaOf(in), std::nullopt);
    }
    EXPECT_EQ(sprites.count(), before);
}

TEST(ViewEffectWithoutSprites, AnEffectWithoutQuadRunsAndDrawsNothing) {
    QXTest::RecordingFrame frame;
    ViewFadeOutEffect out;
    out.init();
    EXPECT_EQ(out.quad(), nullptr);
    out.start();
    out.update(0.25f);
    out.render();
    EXPECT_TRUE(frame.takeVertices().empty());
    EXPECT_EQ(out.getTime(), 0.25f);
}

// ---- the fade-in ----

TEST_F(ViewEffectTest, FadeInUncoversFromBlackAlongTheSquareOfWhatIsLeft) {
    struct Step {
        int frames;                // since the start
        std::optional<int> alpha;  // truncate(255 * (1 - t)^2); none once uncovered
    };
    const Step steps[] = {{0, 255},           {16, 143},          {32, 63},           {48, 15},
                          {64, std::nullopt}, {96, std::nullopt}, {640, std::nullopt}};
    fadeIn.start();
    int ran = 0;
    for (const Step& s : steps) {
        run(fadeIn, s.frames - ran);
        ran = s.frames;
        EXPECT_EQ(alphaOf(fadeIn), s.alpha) << s.frames << " frames";
    }
}

TEST_F(ViewEffectTest, FadeInStaysActiveAndDrawsNothingOnceUncoveredUntilStopped) {
    fadeIn.start();
    run(fadeIn, 3 * 64);
    EXPECT_TRUE(fadeIn.isActive());
    EXPECT_FLOAT_EQ(fadeIn.getTime(), 3.0f);
    EXPECT_EQ(alphaOf(fadeIn), std::nullopt) << "uncovered, it draws no transparent quad";
    fadeIn.beginView();
    fadeIn.endView();
    EXPECT_TRUE(sameView(renderSystem().getView(), QX::ViewTransform{}));
    EXPECT_FALSE(renderSystem().isViewLocked());

    fadeIn.stop();
    EXPECT_FALSE(fadeIn.isActive());
    EXPECT_EQ(alphaOf(fadeIn), std::nullopt);
    run(fadeIn, 10);
    EXPECT_FLOAT_EQ(fadeIn.getTime(), 3.0f) << "a stopped effect keeps its time";
    fadeIn.start();
    EXPECT_EQ(fadeIn.getTime(), 0.0f);
    EXPECT_EQ(alphaOf(fadeIn), 255);
}

// ---- the fade-out ----

TEST_F(ViewEffectTest, FadeOutDarkensInHalfASecondAndStopsItselfAfterOne) {
    struct Step {
        int frames;
        std::optional<int> alpha;
        bool active;
    };
    const Step steps[] = {
        {0, std::nullopt, true},                                                       // transparent: nothing drawn
        {16, 127, true},           {32, 255, true}, {48, 255, true}, {64, 255, true},  // time is 1.0, not above it
        {65, std::nullopt, false},
    };
    fadeOut.start();
    int ran = 0;
    for (const Step& s : steps) {
        run(fadeOut, s.frames - ran);
        ran = s.frames;
        EXPECT_EQ(alphaOf(fadeOut), s.alpha) << s.frames << " frames";
        EXPECT_EQ(fadeOut.isActive(), s.active) << s.frames << " frames";
    }
    EXPECT_EQ(fadeOut.getTime(), 0.0f) << "its time goes back to 0 when it stops itself";
}

TEST_F(ViewEffectTest, RestartingTheFadeOutResetsItsTime) {
    fadeOut.start();
    run(fadeOut, 24);
    EXPECT_EQ(alphaOf(fadeOut), 191);
    fadeOut.start();
    EXPECT_EQ(fadeOut.getTime(), 0.0f);
    EXPECT_TRUE(fadeOut.isActive());
    EXPECT_EQ(alphaOf(fadeOut), std::nullopt) << "transparent again";
    EXPECT_TRUE(sameView(viewDuringLocation(), {0, 0, 1, 1, 0}));
    // The full second counts again from the restart.
    run(fadeOut, 64);
    EXPECT_TRUE(fadeOut.isActive());
    run(fadeOut, 1);
    EXPECT_FALSE(fadeOut.isActive());
}

// The view set for the location: s = 1 + 0.15 * min(t / 0.5, 1); offset = -(d.x, d.y held at 0 below the
// centre) * (W, H) * (s - 1) / 8 for the unit direction d from the centre (512, 384) to the target.
TEST_F(ViewEffectTest, ZoomedViewTowardsTheTarget) {
    struct Case {
        const char* what;
        QX::Vector2f target;
        bool zoom;
        int frames;
        QX::ViewTransform view;
    };
    const float x = kWidth * 0.15f * 0.125f;   // 19.2
    const float y = kHeight * 0.15f * 0.125f;  // 14.4
    const Case cases[] = {
        {"at the start", {1024, 384}, true, 0, {0, 0, 1, 1, 0}},
        {"at the centre", {512, 384}, true, 32, {0, 0, 1.15f, 1.15f, 0}},
        {"right of the centre", {1024, 384}, true, 32, {-x, 0, 1.15f, 1.15f, 0}},
        {"left of the centre", {0, 384}, true, 32, {x, 0, 1.15f, 1.15f, 0}},
        {"above the centre", {512, 0}, true, 32, {0, y, 1.15f, 1.15f, 0}},
        {"straight below the centre", {512, 768}, true, 32, {0, 0, 1.15f, 1.15f, 0}},
        {"below and right", {812, 784}, true, 32, {-0.6f * x, 0, 1.15f, 1.15f, 0}},
        {"above and left", {212, -16}, true, 32, {0.6f * x, 0.8f * y, 1.15f, 1.15f, 0}},
        {"half way", {1024, 384}, true, 16, {-x / 2, 0, 1.075f, 1.075f, 0}},
        {"held after half a second", {0, 384}, true, 48, {x, 0, 1.15f, 1.15f, 0}},
        {"no zoom", {1024, 0}, false, 32, {0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        fadeOut.setTarget(c.target);
        fadeOut.setZoomEnabled(c.zoom);
        fadeOut.start();
        run(fadeOut, c.frames);
        const QX::ViewTransform got = viewDuringLocation();
        EXPECT_NEAR(got.offsetX, c.view.offsetX, 1e-4f) << c.what;
        EXPECT_NEAR(got.offsetY, c.view.offsetY, 1e-4f) << c.what;
        EXPECT_NEAR(got.scaleX, c.view.scaleX, 1e-6f) << c.what;
        EXPECT_NEAR(got.scaleY, c.view.scaleY, 1e-6f) << c.what;
        EXPECT_EQ(got.angle, 0.0f) << c.what;
        EXPECT_TRUE(sameView(fadeOut.zoomedView(), got)) << c.what;
        EXPECT_TRUE(sameView(renderSystem().getView(), {})) << c.what << ": given back";
    }
}

// However far off the target lies, the zoomed view still covers every edge of the screen.
TEST_F(ViewEffectTest, TheZoomedViewNeverUncoversAnEdge) {
    const QX::Vector2f targets[] = {{0, 0},   {1024, 0},   {0, 768},   {1024, 768}, {512, 0},
                                    {0, 384}, {1024, 384}, {512, 768}, {512, 384},  {-5000, 9000}};
    for (const bool zoom : {true, false}) {
        for (const QX::Vector2f& target : targets) {
            for (const int frames : {1, 8, 16, 31, 32, 60}) {
                fadeOut.setTarget(target);
                fadeOut.setZoomEnabled(zoom);
                fadeOut.start();
                run(fadeOut, frames);
                fadeOut.beginView();
                const QX::Platform::Matrix4 projection = renderSystem().getProjection();
                fadeOut.endView();
                const QX::Vector2f topLeft = landing(projection, 0, 0);
                const QX::Vector2f bottomRight = landing(projection, kWidth, kHeight);
                // Unmoved, the corners land half a pixel up and left, on the pixel centres.
                EXPECT_LE(topLeft.x, -0.5f + 1e-3f) << target.x << "," << target.y << " " << frames;
                EXPECT_LE(topLeft.y, -0.5f + 1e-3f) << target.x << "," << target.y << " " << frames;
                EXPECT_GE(bottomRight.x, kWidth - 0.5f - 1e-3f) << target.x << "," << target.y << " " << frames;
                EXPECT_GE(bottomRight.y, kHeight - 0.5f - 1e-3f) << target.x << "," << target.y << " " << frames;
            }
        }
    }
}

TEST_F(ViewEffectTest, BeginAndEndViewSaveLockAndRestoreTheView) {
    const QX::ViewTransform before{3, 4, 1, 1, 0};
    renderSystem().setView(before);
    fadeOut.setTarget({1024, 384});
    fadeOut.start();
    run(fadeOut, 32);

    QX::Sprite* marker = QX::SpriteManager<QX::Sprite>::instance().createSprite(static_cast<QX::TextureBase*>(nullptr));
    fadeOut.beginView();
    EXPECT_TRUE(renderSystem().isViewLocked());
    const QX::Platform::Matrix4 zoomed = renderSystem().getProjection();
    renderSystem().setView({});  // nothing else moves the view meanwhile
    EXPECT_TRUE(sameView(renderSystem().getView(), fadeOut.zoomedView()));
    marker->render();  // the location
    fadeOut.endView();
    EXPECT_FALSE(renderSystem().isViewLocked());
    EXPECT_TRUE(sameView(renderSystem().getView(), before));
    const QX::Platform::Matrix4 restored = renderSystem().getProjection();
    fadeOut.render();
    renderSystem().flush();
    QX::SpriteManager<QX::Sprite>::instance().releaseSprite(marker);

    const auto& draws = world.device().draws;
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[draws.size() - 2].projection, zoomed) << "the location is drawn zoomed";
    EXPECT_EQ(draws.back().projection, restored) << "the quad is drawn over it unzoomed";
    EXPECT_NE(zoomed, restored);
    renderSystem().setView({});
}

TEST_F(ViewEffectTest, EndViewRestoresEvenWhenTheEffectStoppedInBetween) {
    fadeOut.setTarget({0, 0});
    fadeOut.start();
    run(fadeOut, 40);
    fadeOut.beginView();
    fadeOut.stop();
    fadeOut.endView();
    EXPECT_FALSE(renderSystem().isViewLocked());
    EXPECT_TRUE(sameView(renderSystem().getView(), {}));

    // It also stops itself between the two, through its own update.
    fadeOut.start();
    run(fadeOut, 64);
    fadeOut.beginView();
    run(fadeOut, 1);
    EXPECT_FALSE(fadeOut.isActive());
    fadeOut.endView();
    EXPECT_FALSE(renderSystem().isViewLocked());
    EXPECT_TRUE(sameView(renderSystem().getView(), {}));

    // And when it goes away in between.
    {
        ViewFadeOutEffect other;
        other.setTarget({0, 0});
        other.start();
        other.update(0.5f);
        other.beginView();
        EXPECT_TRUE(renderSystem().isViewLocked());
    }
    EXPECT_FALSE(renderSystem().isViewLocked());
    EXPECT_TRUE(sameView(renderSystem().getView(), {}));
}

TEST_F(ViewEffectTest, AnInactiveFadeOutLeavesTheViewAndItsLockAlone) {
    const QX::ViewTransform cursorView{7, 8, 1, 1, 0};
    renderSystem().setView(cursorView);
    renderSystem().setViewLocked(true);  // someone else's lock
    fadeOut.beginView();
    fadeOut.endView();
    EXPECT_TRUE(renderSystem().isViewLocked());
    EXPECT_TRUE(sameView(renderSystem().getView(), cursorView));
    fadeOut.endView();  // without a beginView
    EXPECT_TRUE(renderSystem().isViewLocked());

    // Active under that lock: the view stays, and so does the lock.
    fadeOut.start();
    run(fadeOut, 32);
    fadeOut.beginView();
    EXPECT_TRUE(sameView(renderSystem().getView(), cursorView));
    fadeOut.endView();
    EXPECT_TRUE(renderSystem().isViewLocked());
    EXPECT_TRUE(sameView(renderSystem().getView(), cursorView));
    renderSystem().setViewLocked(false);
    renderSystem().setView({});
}

// ---- the clicked transition ----

TEST_F(ViewEffectTest, AClickedTransitionSetsTheTargetAndTheZoom) {
    struct Case {
        const char* what;
        int32_t viewId;
        int32_t triggerId;
        QX::Vector2f centre;
        QX::Vector2f target;  // expected
        bool zoom;            // expected
    };
    const Case cases[] = {
        {"a trigger of the location", 7, 3, {300, 200}, {400, 250}, true},
        {"trigger id 0 gives no zoom", 7, 0, {20, 30}, {120, 80}, false},
        {"a later click turns it on again", 7, 12, {0, 0}, {100, 50}, true},
        {"a view not in the list changes nothing", 99, 0, {1, 1}, {100, 50}, true},
    };
    for (const Case& c : cases) {
        click(c.viewId, c.triggerId, c.centre);
        EXPECT_EQ(fadeOut.target().x, c.target.x) << c.what;
        EXPECT_EQ(fadeOut.target().y, c.target.y) << c.what;
        EXPECT_EQ(fadeOut.isZoomEnabled(), c.zoom) << c.what;
    }
}

TEST_F(ViewEffectTest, OtherMessagesAndAMissingTriggerAreIgnored) {
    HOG::TransitionTrigger trigger;
    trigger.viewId = 7;
    trigger.triggerId = 0;
    trigger.center = {500, 500};
    for (const HOG::GameMessageType type :
         {HOG::GameMessageType::HiddenObjectFound, HOG::GameMessageType::TriggerStateChanged,
          HOG::GameMessageType::AnimationTriggerPlayed, HOG::GameMessageType::ViewActivated}) {
        HOG::GameMessage message(type);
        message.trigger = &trigger;
        services.bus.sendMessage(message);
    }
    HOG::GameMessage empty(HOG::GameMessageType::TransitionTriggerClicked);
    services.bus.sendMessage(empty);
    EXPECT_EQ(fadeOut.target().x, 0.0f);
    EXPECT_EQ(fadeOut.target().y, 0.0f);
    EXPECT_TRUE(fadeOut.isZoomEnabled());
}

TEST_F(ViewEffectTest, TriggerIdZeroDarkensAtScaleOne) {
    click(7, 0, {800, 100});
    fadeOut.start();
    for (int f = 1; f <= 64; ++f) {
        fadeOut.update(kFrame);
        EXPECT_TRUE(sameView(viewDuringLocation(), {0, 0, 1, 1, 0})) << f;
    }
    EXPECT_EQ(alphaOf(fadeOut), 255);
}

TEST_F(ViewEffectTest, ATargetBelowTheCentreShiftsHorizontallyOnly) {
    click(7, 5, {612, 534});  // (712, 584): right of and below the centre
    fadeOut.start();
    float lastX = 0;
    for (int f = 1; f <= 32; ++f) {
        fadeOut.update(kFrame);
        const QX::ViewTransform v = viewDuringLocation();
        EXPECT_EQ(v.offsetY, 0.0f) << f;
        EXPECT_LT(v.offsetX, lastX) << f << ": towards the left, further each frame";
        lastX = v.offsetX;
        EXPECT_GT(v.scaleX, 1.0f);
    }
    EXPECT_NEAR(lastX, -19.2f * 200.0f / std::sqrt(200.0f * 200.0f + 200.0f * 200.0f), 1e-3f);
}

// ---- the two together, as the hub draws a location ----

// One frame of play: every effect's update; beginView, the location, endView; then every render.
struct FrameRecord {
    std::optional<int> fadeInAlpha;
    std::optional<int> fadeOutAlpha;
    QX::ViewTransform locationView;
    bool lockedAfter = false;
};

TEST_F(ViewEffectTest, TimelineOfAPlainChange) {
    HOG::ViewEffect* effects[] = {&fadeIn, &fadeOut};
    click(7, 4, {412, 100});  // above the centre
    fadeOut.start();
    std::vector<FrameRecord> frames;  // frames[k]: after k + 1 frames
    for (int k = 1; k <= 128; ++k) {
        for (HOG::ViewEffect* e : effects) e->update(kFrame);
        // The view opens once the fade-out's half second has gone.
        if (k == 32) fadeIn.start();
        FrameRecord r;
        for (HOG::ViewEffect* e : effects) e->beginView();
        r.locationView = renderSystem().getView();
        for (HOG::ViewEffect* e : effects) e->endView();
        r.lockedAfter = renderSystem().isViewLocked();
        r.fadeInAlpha = alphaOf(fadeIn);
        r.fadeOutAlpha = alphaOf(fadeOut);
        frames.push_back(r);
    }
    auto at = [&](int k) -> const FrameRecord& { return frames[static_cast<size_t>(k - 1)]; };
    for (const FrameRecord& r : frames) EXPECT_FALSE(r.lockedAfter);

    // 0 to 0.5 s: darker and closer each frame, the fade-in not drawn.
    for (int k = 1; k < 32; ++k) {
        EXPECT_EQ(at(k).fadeInAlpha, std::nullopt) << k;
        EXPECT_LT(*at(k).fadeOutAlpha, *at(k + 1).fadeOutAlpha) << k;
        EXPECT_LT(at(k).locationView.scaleX, at(k + 1).locationView.scaleX) << k;
    }
    // Black at 0.5 s, and the new view's fade-in starts under it.
    EXPECT_EQ(at(32).fadeOutAlpha, 255);
    EXPECT_FLOAT_EQ(at(32).locationView.scaleX, 1.15f);
    EXPECT_EQ(at(32).fadeInAlpha, 255);
    // Held black over the fade-in until the fade-out stops just after 1.0 s.
    for (int k = 32; k <= 64; ++k) {
        EXPECT_EQ(at(k).fadeOutAlpha, 255) << k;
        ASSERT_TRUE(at(k).fadeInAlpha.has_value()) << k;
    }
    EXPECT_EQ(at(65).fadeOutAlpha, std::nullopt);
    EXPECT_FALSE(fadeOut.isActive());
    EXPECT_TRUE(sameView(at(65).locationView, {})) << "the new view is drawn unzoomed";
    // From a quarter darkness to clear at 1.5 s.
    EXPECT_NEAR(*at(65).fadeInAlpha, 0.25 * 255 * (1.0 - 1.0 / 32) * (1.0 - 1.0 / 32), 1.0);
    // A quad whose alpha comes to 0 is never drawn.
    for (int k = 65; k < 96; ++k) EXPECT_GE(at(k).fadeInAlpha.value_or(0), at(k + 1).fadeInAlpha.value_or(0)) << k;
    EXPECT_GT(*at(65).fadeInAlpha, *at(80).fadeInAlpha);
    EXPECT_GT(*at(80).fadeInAlpha, 0);
    for (int k = 96; k <= 128; ++k) EXPECT_EQ(at(k).fadeInAlpha, std::nullopt) << k;
    EXPECT_TRUE(fadeIn.isActive());
}

TEST_F(ViewEffectTest, StoppingEveryEffectEndsTheFadesAtOnce) {
    fadeOut.start();
    fadeIn.start();
    run(fadeOut, 10);
    run(fadeIn, 10);
    for (HOG::ViewEffect* e : {static_cast<HOG::ViewEffect*>(&fadeIn), static_cast<HOG::ViewEffect*>(&fadeOut)})
        e->stop();
    EXPECT_EQ(alphaOf(fadeIn), std::nullopt);
    EXPECT_EQ(alphaOf(fadeOut), std::nullopt);
    EXPECT_TRUE(sameView(viewDuringLocation(), {}));
}

}  // namespace
