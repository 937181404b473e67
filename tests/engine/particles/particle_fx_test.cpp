// Effect documents: every member form read from hand-written XML, the broken documents, the write
// order, copies of a prototype, and when an effect is dead.
#include "particles/particle_fx.h"

#include <gtest/gtest.h>

#include <string>

#include "sprite/animation.h"
#include "support/particle_test_world.h"
#include "particles/particle_emitter.h"
#include "particles/particle_motion_affectors.h"
#include "particles/particle_rotation_affectors.h"
#include "particles/particle_shape_emitters.h"
#include "support/test_support.h"
#include "files/xml_iarchive.h"
#include "files/xml_oarchive.h"

namespace {

// Reads effects straight from XML text and writes them back, without going through the effect
// system. Whatever read() returns belongs to the fixture and is destroyed with it; effects made by
// world.system() are not in that list and go back through destroyFX.
class EffectDocumentTest : public ::testing::Test {
protected:
    // The prototype as read from the document (not initialised).
    QX::ParticleFX* read(const std::string& document) {
        // The image is only a pointer and a length into the caller's string. The archive is local
        // to this call, so it is gone before a temporary passed as the argument is.
        QX::XmlIArchive in(QX::XmlIArchive::DocumentImage{document.data(), document.size()});
        // Starts as null so that a document yielding no effect can be told from one that does; a
        // null is returned to the test but not kept for destruction.
        QX::ParticleFX* fx = nullptr;
        in& QX::make_nvp("ParticleFX", fx);
        if (fx) made.push_back(fx);
        return fx;
    }
    // This body runs before the members are destroyed, so the world and its arena are still there
    // while the effects are taken down.
    ~EffectDocumentTest() override {
        for (QX::ParticleFX* fx : made) QX::destroyInPlace(fx);
    }
    static std::string write(QX::ParticleFX* fx) {
        QX::XmlOArchive out;
        // Saved through the pointer, the same form read() loads, so the element carries a
        // class_name attribute and the text can be read back.
        out& QX::make_nvp("ParticleFX", fx);
        return out.toString();
    }
    QXTest::ParticleWorld world;
    std::vector<QX::ParticleFX*> made;
};

// Every member of an effect, its four shapes and seven affectors, in hand-written XML.
const char* kEverything = R"(<root><ParticleFX class_name="">
  <mPosition x="12.5" y="-3"/>
  <mParticleEmitters sz="4">
    <e0 class_name="ParticleCircleEmitter">
      <mRadius v="10"/><mMinParticlesCount v="3"/><mMaxParticlesCount v="100"/><mPosition x="1" y="2"/>
      <mEmitRate class_name=""><mValues sz="1"><e0 sz="2">
          <e0 class_name=""><time v="0"/><value v="20"/></e0>
          <e1 class_name=""><time v="100"/><value v="40"/></e1></e0></mValues>
        <mLinesCount v="1"/><mMinValue v="0"/><mMaxValue v="100"/><mSingleLine v="false"/></mEmitRate>
      <mSpriteFileName v=""/><mSpriteTableName v="s_dot"/>
      <mParticleColor class_name=""><mValues sz="1"><e0 sz="1"><e0 class_name=""><time v="0"/>
          <value r="255" g="128" b="64" a="200"/></e0></e0></mValues><mLinesCount v="1"/>
        <mMinValue r="0" g="0" b="0" a="0"/><mMaxValue r="100" g="100" b="100" a="100"/><mSingleLine v="false"/></mParticleColor>
      <mParticleAffectors sz="7">
        <e0 class_name="ParticleGravityAffector"><mDirection x="0.5" y="2"/></e0>
        <e1 class_name="ParticleGravityPointAffector"><mMaxVelocity v="7"/></e1>
        <e2 class_name="ParticleLinearMovementAffector"><mInitialDirection class_name="">
            <mMinVal x="1" y="0"/><mMaxVal x="2" y="0"/></mInitialDirection></e2>
        <e3 class_name="ParticleGraphicMoveAffector"/>
        <e4 class_name="ParticleRotateAffector"><mInitialRotateCoeffMin v="-1"/><mInitialRotateCoeffMax v="1"/></e4>
        <e5 class_name="ParticleRotateSpriteAffector"><mInitialMinAngle v="45"/><mInitialMaxAngle v="90"/></e5>
        <e6 class_name="ParticleAutoRotateAffector"><mDiffAngle v="-90"/></e6>
      </mParticleAffectors>
      <mEmitterLifeTime v="-1"/><mLooped v="true"/><mEmitterDelay v="0.25"/><mBlendMode v="2"/>
      <mGlobalCoords v="true"/><mUseTails v="true"/><mHeadSizeTex v="32"/><mMaxSegments v="17"/>
      <mFadeSpeed v="40.5"/><mMinDistSegments v="5"/><mHeadSize v="20"/>
    </e0>
    <e1 class_name="ParticleBoxEmitter"><mRect left="1" top="2" right="3" bottom="4"/><mRectAngle v="90"/></e1>
    <e2 class_name="ParticleQuadEmitter"><mPointLeftTop x="0" y="0"/><mPointLeftBottom x="0" y="10"/>
      <mPointRightTop x="10" y="0"/><mPointRightBottom x="10" y="10"/></e2>
    <e3 class_name=""><mMaxParticlesCount v="5"/></e3>
  </mParticleEmitters>
  <mDestroyIfDead v="true"/><mAnimationFilename v="fx_anim"/><mLoopedAnimation v="false"/>
</ParticleFX></root>)";

TEST_F(EffectDocumentTest, ReadsEveryMemberForm) {
    QX::ParticleFX* fx = read(kEverything);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->mPosition, QX::Vector2f(12.5f, -3));
    EXPECT_TRUE(fx->mDestroyIfDead);
    EXPECT_EQ(fx->mAnimationFilename, "fx_anim");
    EXPECT_FALSE(fx->mLoopedAnimation);
    ASSERT_EQ(fx->mParticleEmitters.size(), 4u);

    // dynamic_cast checks the class and gives access to the shape's own fields in one step; a
    // wrong class gives null and stops the test at the next line.
    auto* circle = dynamic_cast<QX::ParticleCircleEmitter*>(fx->mParticleEmitters[0]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->mRadius, 10.0f);
    EXPECT_EQ(circle->mMinParticlesCount, 3);
    EXPECT_EQ(circle->mMaxParticlesCount, 100);
    EXPECT_EQ(circle->mPosition, QX::Vector2f(1, 2));
    // The line runs from 20 at time 0 to 40 at time 100, so halfway it gives 20 + (40 - 20) * 0.5
    // = 30.
    EXPECT_EQ(circle->mEmitRate.getValue(50), 30.0f);
    EXPECT_EQ(circle->mSpriteFileName, "");
    EXPECT_EQ(circle->mSpriteTableName, "s_dot");
    // A line with a single point is constant, so time 70 gives the value set at time 0. The red of
    // 255 is also above the curve's mMaxValue of 100: evaluation does not clamp to that range.
    EXPECT_EQ(circle->mParticleColor.getValue(70), QX::Color::fromBytes(255, 128, 64, 200));
    EXPECT_EQ(circle->mEmitterLifeTime, -1.0f);
    EXPECT_TRUE(circle->mLooped);
    EXPECT_EQ(circle->mEmitterDelay, 0.25f);
    EXPECT_EQ(circle->mBlendMode, 2);
    EXPECT_TRUE(circle->mGlobalCoords);
    EXPECT_TRUE(circle->mUseTails);
    // In the document the tail members stand directly inside the emitter element, next to
    // mUseTails; in memory they are grouped in mTailSettings. There is no element for the group.
    EXPECT_EQ(circle->mTailSettings.mHeadSizeTex, 32);
    EXPECT_EQ(circle->mTailSettings.mMaxSegments, 17);
    EXPECT_EQ(circle->mTailSettings.mFadeSpeed, 40.5f);
    EXPECT_EQ(circle->mTailSettings.mMinDistSegments, 5.0f);
    EXPECT_EQ(circle->mTailSettings.mHeadSize, 20);
    // Curves the document lacks read as missing data: no lines, evaluating to 0.
    EXPECT_TRUE(circle->mInitialScaleX.mValues.empty());

    const auto& affectors = circle->mParticleAffectors;
    ASSERT_EQ(affectors.size(), 7u);
    // Same order as e0 to e6 in the document. The static_casts further down pick affectors by
    // these positions, so the two lists must change together.
    const char* names[] = {"ParticleGravityAffector",        "ParticleGravityPointAffector",
                           "ParticleLinearMovementAffector", "ParticleGraphicMoveAffector",
                           "ParticleRotateAffector",         "ParticleRotateSpriteAffector",
                           "ParticleAutoRotateAffector"};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(affectors[i]->getClassName(), names[i]);
    auto* gravity = static_cast<QX::ParticleGravityAffector*>(affectors[0]);
    EXPECT_EQ(gravity->mDirection, QX::Vector2f(0.5f, 2));
    EXPECT_TRUE(gravity->mForce.mValues.empty());  // missing curve: read as missing data
    EXPECT_EQ(static_cast<QX::ParticleGravityPointAffector*>(affectors[1])->mMaxVelocity, 7.0f);
    auto* linear = static_cast<QX::ParticleLinearMovementAffector*>(affectors[2]);
    // The interval is a nested object with its own class_name and two vector members, unlike the
    // plain attribute values around it.
    EXPECT_EQ(linear->mInitialDirection.mMaxVal, QX::Vector2f(2, 0));
    EXPECT_EQ(static_cast<QX::ParticleRotateAffector*>(affectors[4])->mInitialRotateCoeffMin, -1.0f);
    EXPECT_EQ(static_cast<QX::ParticleRotateSpriteAffector*>(affectors[5])->mInitialMaxAngle, 90.0f);
    EXPECT_EQ(static_cast<QX::ParticleAutoRotateAffector*>(affectors[6])->mDiffAngle, -90.0f);

    auto* box = dynamic_cast<QX::ParticleBoxEmitter*>(fx->mParticleEmitters[1]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mRect, QX::Rect(1, 2, 3, 4));
    EXPECT_EQ(box->mRectAngle, 90.0f);
    auto* quad = dynamic_cast<QX::ParticleQuadEmitter*>(fx->mParticleEmitters[2]);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->mPointRightBottom, QX::Vector2f(10, 10));
    // An empty class_name means the plain base emitter, not an unknown class: the element keeps
    // its place in the list and its members are read as usual.
    EXPECT_EQ(typeid(*fx->mParticleEmitters[3]), typeid(QX::ParticleEmitter));
    EXPECT_EQ(fx->mParticleEmitters[3]->mMaxParticlesCount, 5);
}

TEST_F(EffectDocumentTest, MissingMembersTakeTheMissingDataValues) {
    QX::ParticleFX* fx = read(
        "<root><ParticleFX><mParticleEmitters sz='1'><e0 class_name='ParticlePointEmitter'/>"
        "</mParticleEmitters></ParticleFX></root>");
    ASSERT_NE(fx, nullptr);
    // A member missing from the document is given a fixed value by the reader, so an effect file
    // that leaves something out still loads to a known state.
    EXPECT_EQ(fx->mPosition, QX::Vector2f());
    EXPECT_FALSE(fx->mLoopedAnimation);  // missing: false
    EXPECT_FALSE(fx->mDestroyIfDead);
    QX::ParticleEmitter* e = fx->mParticleEmitters[0];
    // With a lifetime of 0 an emitter does not emit, so this bare element loads but produces no
    // particles until the document gives it a lifetime.
    EXPECT_EQ(e->mEmitterLifeTime, 0.0f);
    EXPECT_EQ(e->mMaxParticlesCount, 0);
    EXPECT_EQ(e->mEmitRate.mLinesCount, 0);

    // A gravity affector without a direction pulls towards +y, and keeps its default force.
    QX::ParticleFX* pulled = read(
        "<root><ParticleFX><mParticleEmitters sz='1'><e0><mParticleAffectors sz='1'>"
        "<e0 class_name='ParticleGravityAffector'/></mParticleAffectors></e0>"
        "</mParticleEmitters></ParticleFX></root>");
    // The emitter element here has no class_name attribute at all, which is read like an empty
    // one: a plain emitter whose affector list is still loaded.
    auto* gravity = static_cast<QX::ParticleGravityAffector*>(pulled->mParticleEmitters[0]->mParticleAffectors[0]);
    // The exception to the zero vector that a missing mPosition gets above: here a missing vector
    // becomes (0, 1).
    EXPECT_EQ(gravity->mDirection, QX::Vector2f(0, 1));

    // An element with no content still makes an effect. Having no emitters, it has nothing to wait
    // for and counts as dead at once, even without init().
    QX::ParticleFX* bare = read("<root><ParticleFX/></root>");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->mParticleEmitters.empty());
    EXPECT_TRUE(bare->isDead());
}

TEST_F(EffectDocumentTest, ListsWithGapsAndUnknownOrForeignClasses) {
    // "sz" 3 with only e0 and e2: the missing item is a plain emitter made from nothing.
    QX::ParticleFX* gaps = read(
        "<root><ParticleFX><mParticleEmitters sz='3'>"
        "<e0 class_name='ParticleBoxEmitter'/><e2 class_name='ParticleCircleEmitter'/>"
        "</mParticleEmitters></ParticleFX></root>");
    // The size comes from "sz" and not from the number of elements found, so e2 stays at index 2
    // although e1 is absent.
    ASSERT_EQ(gaps->mParticleEmitters.size(), 3u);
    // getClassName() gives the base its real name, while the factory has no name registered for it
    // and documents carry an empty one.
    EXPECT_EQ(gaps->mParticleEmitters[1]->getClassName(), "ParticleEmitter");
    EXPECT_EQ(gaps->mParticleEmitters[2]->getClassName(), "ParticleCircleEmitter");

    // Unknown names, a wrong case, and names of the other family leave no hole in either list.
    QX::ParticleFX* odd = read(
        "<root><ParticleFX><mParticleEmitters sz='4'>"
        "<e0 class_name='ParticleStarEmitter'/><e1 class_name='particleboxemitter'/>"
        "<e2 class_name='ParticleGravityAffector'/>"
        "<e3 class_name='ParticlePointEmitter'><mParticleAffectors sz='3'>"
        "<e0 class_name='ParticleBoxEmitter'/><e1 class_name='NoAffector'/>"
        "<e2 class_name='ParticleAutoRotateAffector'/></mParticleAffectors></e3>"
        "</mParticleEmitters></ParticleFX></root>");
    // Unlike an absent item, which is filled with a plain emitter, an item with a name that cannot
    // be made is dropped. The three bad ones go and e3 moves to index 0, so positions in the list
    // need not match the document's numbers.
    ASSERT_EQ(odd->mParticleEmitters.size(), 1u);
    QX::ParticleEmitter* point = odd->mParticleEmitters[0];
    EXPECT_EQ(point->getClassName(), "ParticlePointEmitter");
    // The affector list follows the same rule: of three items only the last is an affector known
    // by that name, and it ends up first.
    ASSERT_EQ(point->mParticleAffectors.size(), 1u);
    EXPECT_EQ(point->mParticleAffectors[0]->getClassName(), "ParticleAutoRotateAffector");
}

TEST_F(EffectDocumentTest, HostileNumbersFinishWithoutHarm) {
    // The first emitter combines a negative pool with an infinite rate, the second a usable pool
    // with a NaN radius and a rate too large for a float. Both have tails on with a negative
    // segment count, so neither the update nor the drawing may trust these numbers.
    world.addEffect("hostile_fx",
                    "<root><ParticleFX><mParticleEmitters sz='2'>"
                    "<e0 class_name='ParticlePointEmitter'><mMaxParticlesCount v='-5'/>" +
                        QXTest::flatCurve("mEmitRate", "inf") + QXTest::flatCurve("mInitialLifeTime", "1") +
                        "<mEmitterLifeTime v='-1'/><mLooped v='true'/><mUseTails v='true'/><mMaxSegments v='-7'/></e0>"
                        "<e1 class_name='ParticleCircleEmitter'><mRadius v='nan'/><mMaxParticlesCount v='50'/>" +
                        QXTest::flatCurve("mEmitRate", "1e39") + QXTest::flatCurve("mInitialLifeTime", "1") +
                        "<mEmitterLifeTime v='-1'/><mLooped v='true'/><mUseTails v='true'/><mMaxSegments v='-7'/></e1>"
                        "</mParticleEmitters></ParticleFX></root>");
    QX::ParticleFX* fx = world.system().createFX("hostile_fx");
    ASSERT_NE(fx, nullptr);
    // Getting through this loop is part of the check. An infinite rate means an interval of 0
    // between births, and a loop that spends the accumulator one interval at a time would never
    // come to an end.
    for (int i = 0; i < 20; ++i) fx->update(0.1f);
    QX::ParticleEmitter* negative = fx->mParticleEmitters[0];
    // The count of -5 is treated as an empty pool, so no index into it is valid and nothing can be
    // alive.
    EXPECT_EQ(negative->poolCount(), 0);
    EXPECT_EQ(negative->mAliveCount, 0);
    // An infinite rate (1e39 is one as a float) emits nothing, like a rate of 0.
    EXPECT_EQ(fx->mParticleEmitters[1]->mAliveCount, 0);
    QX::Vector2f at;
    // Drawing must also cope with an emitter that has no live particles and asks for tails of -7
    // segments.
    for (QX::ParticleEmitter* e : fx->mParticleEmitters) e->render(&at);
    // The effect came from the system, so it is returned there; it was never put in the fixture's
    // own list.
    world.system().destroyFX(fx);
}

TEST_F(EffectDocumentTest, WritesTheMembersInOrderWithTheirClassNames) {
    // Starting from the full document puts all the shapes and affectors through the writer.
    QX::ParticleFX* fx = read(kEverything);
    const std::string first = write(fx);
    // find gives the first match. Emitters have an mPosition too, so the first one is the effect's
    // only because the effect writes its position before its emitters; if that order changed, the
    // comparison below would fail.
    const size_t order[] = {first.find("<mPosition"), first.find("<mParticleEmitters"), first.find("<mDestroyIfDead"),
                            first.find("<mAnimationFilename"), first.find("<mLoopedAnimation")};
    for (size_t i = 1; i < 5; ++i) EXPECT_LT(order[i - 1], order[i]);
    EXPECT_NE(first.find("<ParticleFX class_name=\"\">"), std::string::npos);
    EXPECT_NE(first.find("<e0 class_name=\"ParticleCircleEmitter\">"), std::string::npos);
    // The plain emitter is written with the empty name, which is what makes the reader build the
    // base class again.
    EXPECT_NE(first.find("<e3 class_name=\"\">"), std::string::npos);
    EXPECT_NE(first.find("<e6 class_name=\"ParticleAutoRotateAffector\">"), std::string::npos);
    // A shape's own fields come before the emitter's.
    EXPECT_LT(first.find("<mRadius"), first.find("<mMinParticlesCount"));
    // Compared with the first output and not with the hand-written text, which leaves members out
    // and is laid out differently. Once written, a document must come back unchanged from another
    // read and write.
    EXPECT_EQ(write(read(first)), first);
}

TEST_F(EffectDocumentTest, CopiesAreIndependentAndActive) {
    world.addEffect("copy_fx",
                    "<root><ParticleFX><mPosition x='3' y='4'/><mParticleEmitters sz='2'>"
                    "<e0 class_name='ParticleQuadEmitter'><mPointRightTop x='10' y='0'/>"
                    "<mMaxParticlesCount v='5'/></e0><e1 class_name=''/>"
                    "</mParticleEmitters><mLoopedAnimation v='true'/></ParticleFX></root>");
    // Two effects are made from one document, so whatever they shared by mistake would show when
    // the first is changed below.
    QX::ParticleFX* a = world.system().createFX("copy_fx");
    QX::ParticleFX* b = world.system().createFX("copy_fx");
    ASSERT_EQ(a->mParticleEmitters.size(), 2u);
    auto* quad = dynamic_cast<QX::ParticleQuadEmitter*>(a->mParticleEmitters[0]);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->mPointRightTop, QX::Vector2f(10, 0));
    // The unnamed emitter must survive the copy as well, though its class has no creator
    // registered under a name.
    EXPECT_EQ(typeid(*a->mParticleEmitters[1]), typeid(QX::ParticleEmitter));
    EXPECT_EQ(a->mPosition, QX::Vector2f(3, 4));
    // A missing mLoopedAnimation reads as false, so true here can only have come through from the
    // document.
    EXPECT_TRUE(a->mLoopedAnimation);
    EXPECT_EQ(a->mAnimation, nullptr);
    // Changes one member of the effect and one of a nested emitter: a copy that duplicated only
    // the outer object would pass the first check on b and fail the second.
    a->mPosition = {9, 9};
    quad->mPointRightTop = {1, 1};
    EXPECT_EQ(b->mPosition, QX::Vector2f(3, 4));
    EXPECT_EQ(static_cast<QX::ParticleQuadEmitter*>(b->mParticleEmitters[0])->mPointRightTop, QX::Vector2f(10, 0));
    // Each copy needs its own particle records, or updating one effect would age the other's
    // particles. The check would also fail on two null pointers, so a pool must already be there
    // when createFX returns.
    EXPECT_NE(a->mParticleEmitters[0]->mParticles, b->mParticleEmitters[0]->mParticles);
}

TEST_F(EffectDocumentTest, DeathAndPausing) {
    QX::ParticleFX* fx = read(
        "<root><ParticleFX><mParticleEmitters sz='1'><e0 class_name='ParticlePointEmitter'>"
        "<mMaxParticlesCount v='10'/>" +
        QXTest::flatCurve("mEmitRate", "10") + QXTest::flatCurve("mInitialLifeTime", "0.5") +
        "<mEmitterLifeTime v='1'/><mLooped v='false'/></e0></mParticleEmitters></ParticleFX></root>");
    // read() returns the effect uninitialised, so the test has to do this itself; effects from
    // createFX are used without it.
    fx->init();
    // Nothing has been born yet, but the emitter still has its lifetime of 1 s to run, so an empty
    // pool alone does not make an effect dead.
    EXPECT_FALSE(fx->isDead());
    fx->mPlaying = false;
    fx->update(0.5f);
    EXPECT_EQ(fx->mParticleEmitters[0]->mTime, 0.0f);  // paused: everything advanced by 0
    fx->mPlaying = true;
    // Ten steps of 0.1 s use up the lifetime of 1 s. The pause before them added nothing to the
    // emitter's time.
    for (int i = 0; i < 10; ++i) fx->update(0.1f);
    EXPECT_FALSE(fx->isDead());  // particles still alive after the emission ended
    // Births end by 1 s and a particle lives 0.5 s, so the last one is gone by 1.5 s at the
    // latest; six more steps reach 1.6 s.
    for (int i = 0; i < 6; ++i) fx->update(0.1f);
    EXPECT_TRUE(fx->isDead());
    fx->restart();
    // The pool is empty again, as it was when the effect was dead; what differs is that the
    // emitter has its whole lifetime ahead of it.
    EXPECT_FALSE(fx->isDead());
    EXPECT_TRUE(fx->mPlaying);
}

}  // namespace

namespace {

// The emitter has lifetime -1 and is looped, so it never finishes by itself. That leaves the
// animation as the only thing that can end the effect, and the looped flag as the only difference
// between the two documents made here.
std::string animatedEffect(bool looped) {
    return std::string(
               "<root><ParticleFX><mParticleEmitters sz='1'><e0 class_name='ParticlePointEmitter'>"
               "<mMaxParticlesCount v='50'/>") +
           QXTest::flatCurve("mEmitRate", "20") + QXTest::flatCurve("mInitialLifeTime", "5") +
           "<mEmitterLifeTime v='-1'/><mLooped v='true'/></e0></mParticleEmitters>"
           "<mAnimationFilename v='path_lua'/><mLoopedAnimation v='" +
           (looped ? "true" : "false") + "'/></ParticleFX></root>";
}

TEST(EffectAnimation, AOneShotAnimationEndsTheEffectAndALoopedOneNever) {
    QXTest::ParticleWorld world;
    // Has to be in place before createFX, which loads the animation: mAnimation is checked right
    // after the effects are made.
    world.files().addFile("path_lua",
                          "Animation = { Frames = { { duration = 0.5, pos = {0, 0} },"
                          " { duration = 0.5, pos = {10, 20} } } }");
    world.addEffect("once_fx", animatedEffect(false));
    world.addEffect("loop_fx", animatedEffect(true));
    // The name refers to a file that was never added, so the load of this animation fails.
    world.addEffect("broken_anim_fx", "<root><ParticleFX><mAnimationFilename v='missing_lua'/></ParticleFX></root>");

    QX::ParticleFX* once = world.system().createFX("once_fx");
    QX::ParticleFX* loop = world.system().createFX("loop_fx");
    ASSERT_NE(once->mAnimation, nullptr);
    ASSERT_NE(loop->mAnimation, nullptr);
    once->update(0.25f);
    loop->update(0.25f);
    EXPECT_FALSE(once->isDead());
    // Only asks for movement away from the start at x = 0, not for an exact point on the path to x
    // = 10.
    EXPECT_GT(once->mPosition.x, 0.0f);  // the animation moves the effect
    // With the first step this makes 5 * 0.25 = 1.25 s, past the two frames of 0.5 s each, so the
    // one-shot animation has run out while the looped one is in another round.
    for (int i = 0; i < 4; ++i) {
        once->update(0.25f);
        loop->update(0.25f);
    }
    EXPECT_TRUE(once->mFinished);
    EXPECT_TRUE(once->isDead());  // though particles live on
    EXPECT_GT(once->mParticleEmitters[0]->mAliveCount, 0);
    // At 20 a second, a step of 0.25 s would bring about 5 births. The count staying at or below
    // this value after one more step shows that the emission has stopped; the live particles may
    // go on ageing.
    const int alive = once->mParticleEmitters[0]->mAliveCount;
    once->update(0.25f);
    EXPECT_LE(once->mParticleEmitters[0]->mAliveCount, alive);  // no more births
    EXPECT_FALSE(loop->mFinished);
    EXPECT_FALSE(loop->isDead());

    once->restart();
    // restart() rewinds the animation at once but does not touch mFinished, so a caller looking at
    // the flag before the next update still sees the old run's result.
    EXPECT_EQ(once->mAnimation->time, 0.0f);
    EXPECT_TRUE(once->mFinished);  // left until the next update
    // A short step, far from the end of the animation, so the flag is worked out anew and comes
    // back false.
    once->update(0.1f);
    EXPECT_FALSE(once->mFinished);

    // Declared before the effect is made, so the capture is already active when the load fails.
    QXTest::LogCapture log;
    QX::ParticleFX* broken = world.system().createFX("broken_anim_fx");
    // A missing animation costs the effect its movement only: it is still created, with a null
    // mAnimation.
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->mAnimation, nullptr);
    // Goes through restart() with no animation to rewind; it must skip that part and still set the
    // effect playing.
    broken->restart();
    EXPECT_TRUE(broken->mPlaying);
}

}  // namespace
