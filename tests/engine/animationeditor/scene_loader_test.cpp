// The scene loader: every node kind against its dump, the missing-attribute defaults, frames in any
// order, shear rules, markers, Childs siblings, activation frames, loading into a root, and hostile
// documents (deep nesting, "nan", truncated files, failed reads).
#include "animationeditor/scene_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "animationeditor/movie_camera.h"
#include "animationeditor/particle_scene_node.h"
#include "animationeditor/scene_dump.h"
#include "animationeditor/scene_node.h"
#include "animationeditor/sound_scene_node.h"
#include "animationeditor/sprite_scene_node.h"
#include "animationeditor/text_scene_node.h"
#include "files/file_system.h"
#include "support/font_fixtures.h"
#include "support/particle_test_world.h"
#include "support/scene_world.h"
#include "support/test_support.h"
#include "text/text_manager.h"

namespace {

using AE::ISceneNode;

// Wraps objects in a complete document. The text before the body is 29 characters long, which
// matters to the test that cuts a document short.
std::string scene(const std::string& body) { return "<?xml version=\"1.0\"?>\n<Scene>" + body + "</Scene>"; }

// A minimal effect for nodes that only have to load one: 5 particles a second living 1 s, within
// the limit of 10.
std::string smallEffect() {
    return "<root><ParticleFX class_name=\"\"><mParticleEmitters sz=\"1\"><e0 class_name=\"ParticlePointEmitter\">"
           "<mMaxParticlesCount v=\"10\"/>" +
           QXTest::flatCurve("mEmitRate", "5") + QXTest::flatCurve("mInitialLifeTime", "1") +
           QXTest::flatColorCurve("mParticleColor", 255, 255, 255, 255) + QXTest::flatCurve("mInitialScaleX", "1") +
           QXTest::flatCurve("mInitialScaleY", "1") +
           "<mEmitterLifeTime v=\"-1\"/><mLooped v=\"true\"/></e0></mParticleEmitters>"
           "<mAnimationFilename v=\"\"/><mLoopedAnimation v=\"true\"/></ParticleFX></root>";
}

class SceneLoaderTest : public ::testing::Test {
protected:
    // Registers what the documents below refer to: a plain image, a sheet with a Lua table of two
    // frames, and an effect. The second Lua table has an empty name, which cannot be written as an
    // identifier, so it is set through _G.
    SceneLoaderTest() {
        world.addImage("card_png", 32, 16);
        world.addImage("sheet_png", 128, 64);
        world.files().addFile("cards_lua",
                              "cards = { Image0 = 'sheet_png', Animation = { Frames = {"
                              " { SrcRect0 = {0, 0, 32, 32} }, { SrcRect0 = {32, 0, 64, 32} } } } }\n"
                              "_G[''] = { Image0 = 'sheet_png', SrcRect0 = {0, 0, 8, 8} }\n");
        world.files().addFile("spark_fx", smallEffect());
    }
    // Each call stores its document under the same name, replacing the one before, so a test can
    // load several in turn. The caller owns the tree; null means that the load failed.
    std::unique_ptr<ISceneNode> load(const std::string& document) {
        world.files().addFile("scene_xml", document);
        return std::unique_ptr<ISceneNode>(AE::loadScene("scene_xml"));
    }
    // A failed load gives the text "null", so the comparison in the test fails with a readable
    // message instead of a crash.
    std::string dump(const std::string& document) {
        auto root = load(document);
        return root ? AE::dumpSceneTree(*root) : "null";
    }
    // at() throws on an index out of range, which fails the test instead of reading past the
    // children. The reference lives as long as the root.
    static ISceneNode& child(ISceneNode& root, size_t i) { return *root.getChildren().at(i); }

    QXTest::SceneWorld world;
    QXTest::LogCapture log;
};

TEST_F(SceneLoaderTest, AnObjectWithOnlyANameIsADisabledTransparentPlainNode) {
    // Attributes that are absent read as zero, not as the defaults of a new node: scale 0, colour
    // 0, disabled. The root is not read from attributes and shows those defaults: scale 1, white,
    // enabled. Shear is the exception and stays the identity.
    EXPECT_EQ(dump(scene("<Object name=\"a\"/>")),
              "plain \"default\" enabled\n"
              "  file=\"scene_xml\" table=\"default\"\n"
              "  pos=0,0 z=0 rot=0 scale=1,1 pivot=0,0 color=FFFFFFFF shear=1,0;0,1\n"
              "  keys:\n"
              "  plain \"a\" disabled\n"
              "    file=\"\" table=\"default\"\n"
              "    pos=0,0 z=0 rot=0 scale=0,0 pivot=0,0 color=00000000 shear=1,0;0,1\n"
              "    keys:\n");
}

TEST_F(SceneLoaderTest, TypeNamesAreExactAndUnknownOnesArePlain) {
    // Each type is pasted between quotes. The first one closes its quote early and adds a table
    // and a file name, because a sprite without an image would be dropped rather than created. The
    // other rows show that case matters and that unknown or empty types give a plain node.
    const struct {
        const char* type;
        AE::NodeKind kind;
    } cases[] = {
        {"Sprite\" tablename=\"default\" filename=\"card_png", AE::NodeKind::Sprite},
        {"sprite", AE::NodeKind::Plain},
        {"ParticleFX", AE::NodeKind::Particle},
        {"Sound", AE::NodeKind::Sound},
        {"MovieCamera", AE::NodeKind::Camera},
        {"Camera", AE::NodeKind::Plain},
        {"", AE::NodeKind::Plain},
    };
    for (const auto& c : cases) {
        auto root = load(scene(std::string("<Object type=\"") + c.type + "\" name=\"n\"/>"));
        ASSERT_NE(root, nullptr) << c.type;
        ASSERT_EQ(root->getChildren().size(), 1u) << c.type;
        EXPECT_EQ(child(*root, 0).kind(), c.kind) << c.type;
        EXPECT_EQ(child(*root, 0).getName(), "n");
    }
}

TEST_F(SceneLoaderTest, PlainNodeParametersAndFrames) {
    const std::string body =
        "<Object name=\"box\"><Parameters X=\"10\" Y=\"-2.5\" Z=\"3\" angle=\"45\" scaleX=\"2\" scaleY=\"0.5\""
        " A=\"1\" B=\"0.5\" G=\"0\" R=\"1\" PivotPointX=\"4\" PivotPointY=\"5\" Enable=\"true\"/>"
        "<frames loop=\"1\">"
        "<frame StartFrame=\"0\"><Attributes X=\"1\" Y=\"2\" Z=\"0\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\""
        " G=\"1\" B=\"1\" bezierX=\"3\" bezierCoeffX=\"0.25\" bezierPosEnabled=\"1\"/></frame>"
        "<frame StartFrame=\"12\"><Attributes X=\"5\" scaleX=\"1\" scaleY=\"1\" shear00=\"2\" shear01=\"0.5\""
        " frameIndex=\"7\"/></frame>"
        "</frames></Object>";
    // With frames, the loaded node shows the values of its first key instead of those in
    // Parameters: X is 1, not 10.
    auto root = load(scene(body));
    ASSERT_NE(root, nullptr);
    ISceneNode& box = child(*root, 0);
    // The values of the Parameters, as a node without frames keeps them.
    auto still = load(scene(body.substr(0, body.find("<frames")) + "</Object>"));
    // Cutting the body at the frames and closing the object again leaves the Parameters alone to
    // set the node. Colour channels are truncated to bytes: B = 0.5 gives 127.5, printed as 7F in
    // FFFF007F.
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(AE::dumpSceneTree(child(*still, 0)),
              "plain \"box\" enabled\n"
              "  file=\"\" table=\"default\"\n"
              "  pos=10,-2.5 z=3 rot=45 scale=2,0.5 pivot=4,5 color=FFFF007F shear=1,0;0,1\n"
              "  keys:\n");
    // The loop attribute of the frames element sets the flag on both the node and its track.
    EXPECT_TRUE(box.getLoop());
    EXPECT_TRUE(box.getTrack().loop);
    EXPECT_EQ(box.getKeyFrames(), (std::vector<uint32_t>{0, 12}));
    // In the key lists, 0=1~3/0.25 means value 1 at frame 0 with bezier 3 and coefficient 0.25.
    // The second frame leaves out Y and the colour, so both are keyed as zero rather than carried
    // over from the first. It gives shear00, so its absent shear11 is 0, whereas frame 0 has no
    // shear and keeps the identity. A plain node has no frameIndex parameter and drops that
    // attribute.
    EXPECT_EQ(AE::dumpSceneTree(box),
              "plain \"box\" enabled loop\n"
              "  file=\"\" table=\"default\"\n"
              "  pos=1,2 z=0 rot=0 scale=1,1 pivot=0,0 color=FFFFFFFF shear=1,0;0,1\n"
              "  keys: 0 12\n"
              "  param posX: 0=1~3/0.25 12=5\n"
              "  param posY: 0=2~0/0 12=0\n"
              "  param rotation: 0=0 12=0\n"
              "  param scaleX: 0=1 12=1\n"
              "  param scaleY: 0=1 12=1\n"
              "  param pivotPoint: 0=0,0 12=0,0\n"
              "  param posZ: 0=0 12=0\n"
              "  param color: 0=FFFFFFFF 12=00000000\n"
              "  param shear00: 0=1 12=2\n"
              "  param shear01: 0=0 12=0.5\n"
              "  param shear10: 0=0 12=0\n"
              "  param shear11: 0=1 12=0\n");
}

TEST_F(SceneLoaderTest, FramesOverwriteAndSortByStartFrame) {
    // Frame 10 comes first and again last. The later one overwrites the earlier, so X is 3 there,
    // and the keys end up sorted as 0, 10 although the file lists 10, 0, 10.
    auto root =
        load(scene("<Object name=\"n\"><frames>"
                   "<frame StartFrame=\"10\"><Attributes X=\"1\"/></frame>"
                   "<frame StartFrame=\"0\"><Attributes X=\"2\"/></frame>"
                   "<frame StartFrame=\"10\"><Attributes X=\"3\"/></frame>"
                   "</frames></Object>"));
    ASSERT_NE(root, nullptr);
    ISceneNode& n = child(*root, 0);
    EXPECT_EQ(n.getKeyFrames(), (std::vector<uint32_t>{0, 10}));
    EXPECT_EQ(n.getTrack().getKey<float>("posX", 0), 2.0f);
    EXPECT_EQ(n.getTrack().getKey<float>("posX", 1), 3.0f);
}

TEST_F(SceneLoaderTest, AFrameWithoutAttributesKeysZeroesAndIdentityShear) {
    auto root =
        load(scene("<Object name=\"n\"><frames><frame StartFrame=\"4\"/></frames></Object>"
                   "<Object type=\"Sprite\" tablename=\"default\" filename=\"card_png\" name=\"s\">"
                   "<frames><frame StartFrame=\"4\"/></frames></Object>"));
    ASSERT_NE(root, nullptr);
    // Plain and sprite nodes have to agree here. Index 0 is the only key, at frame 4: every value
    // read is zero except the diagonal of the shear, which would otherwise flatten the node.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        AE::SceneNodeAnimation& t = child(*root, i).getTrack();
        ASSERT_EQ(t.getKeyFrames(), (std::vector<uint32_t>{4}));
        EXPECT_EQ(t.getKey<float>("scaleX", 0), 0.0f);
        EXPECT_EQ(t.getKey<QX::Color>("color", 0), QX::Color(0));
        EXPECT_EQ(t.getKeyBezier("posX", 0), 0);
        EXPECT_EQ(t.getKeyCoefficient("posX", 0), 0.0f);
        EXPECT_EQ(t.getKey<float>("shear00", 0), 1.0f);
        EXPECT_EQ(t.getKey<float>("shear01", 0), 0.0f);
        EXPECT_EQ(t.getKey<float>("shear11", 0), 1.0f);
    }
}

// The presence of shear00 decides whether a shear is read at all; the other three cells then
// default to 0, not to the identity. Sprites take no shear from their frames: each key gets the
// one from Parameters, or the identity if there is none.
TEST_F(SceneLoaderTest, ShearIsReadOnlyWhereShear00IsPresent) {
    auto root =
        load(scene("<Object name=\"only\"><Parameters shear00=\"3\"/></Object>"
                   "<Object name=\"none\"><Parameters shear01=\"3\"/></Object>"
                   "<Object type=\"Sprite\" tablename=\"default\" filename=\"card_png\" name=\"sprite\">"
                   "<frames><frame StartFrame=\"0\"><Attributes shear00=\"2\" shear11=\"2\"/></frame></frames></Object>"
                   "<Object type=\"Sprite\" tablename=\"default\" filename=\"card_png\" name=\"sheared\">"
                   "<Parameters shear00=\"0.5\" shear10=\"0.25\"/>"
                   "<frames><frame StartFrame=\"0\"><Attributes shear00=\"2\"/></frame></frames></Object>"));
    ASSERT_NE(root, nullptr);
    // The matrix starts as the identity, so the 1 at [1][1] has to be cleared by hand: with
    // shear00 given and shear11 absent, the loader reads 0 there.
    AE::Matrix3 only;
    only.m[0][0] = 3;
    only.m[1][1] = 0;
    EXPECT_EQ(child(*root, 0).getShearMatrix(), only);
    // shear01 without shear00 is ignored, which leaves the identity.
    EXPECT_EQ(child(*root, 1).getShearMatrix(), AE::Matrix3());
    AE::SceneNodeAnimation& sprite = child(*root, 2).getTrack();
    EXPECT_EQ(sprite.getKey<float>("shear00", 0), 1.0f);
    EXPECT_EQ(sprite.getKey<float>("shear11", 0), 1.0f);
    AE::SceneNodeAnimation& sheared = child(*root, 3).getTrack();
    EXPECT_EQ(sheared.getKey<float>("shear00", 0), 0.5f);  // the Parameters' shear, not the frame's
    EXPECT_EQ(sheared.getKey<float>("shear10", 0), 0.25f);
    EXPECT_EQ(sheared.getKey<float>("shear11", 0), 0.0f);
}

TEST_F(SceneLoaderTest, SpriteNodesFromImagesAndTables) {
    const std::string body =
        "<Object type=\"Sprite\" filename=\"cards_lua\" tablename=\"cards\" name=\"card\">"
        "<Parameters X=\"5\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\" G=\"1\" B=\"1\" BlendMode=\"2\""
        " UseStencil=\"1\" Distortion=\"y\" Enable=\"1\"/>"
        "<frames><frame StartFrame=\"0\"><Attributes frameIndex=\"1\" texX=\"0.5\" texY=\"2\" blendMode=\"3\""
        " scaleX=\"1\" scaleY=\"1\"/></frame>"
        "<frame StartFrame=\"6\"><Attributes frameIndex=\"2\"/></frame>"
        "<frame StartFrame=\"8\"><Attributes frameIndex=\"-1\"/></frame></frames></Object>"
        "<Object type=\"Sprite\" filename=\"card_png\" tablename=\"default\" name=\"plain\">"
        "<frames><frame StartFrame=\"0\"><Attributes frameIndex=\"1\"/></frame></frames></Object>";
    auto root = load(scene(body));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 2u);
    // The table has two frames, so the valid indices are 0 and 1. Index 1 is kept, while 2 and -1
    // both become 0. The blend mode shown is the 3 of the first key, not the 2 of Parameters, and
    // "y" counts as true for the distortion.
    EXPECT_EQ(AE::dumpSceneTree(child(*root, 0)),
              "sprite \"card\" enabled\n"
              "  file=\"cards_lua\" table=\"cards\"\n"
              "  pos=0,0 z=0 rot=0 scale=1,1 pivot=0,0 color=00000000 shear=1,0;0,1\n"
              "  sprite blend=3 stencil=1 distortion=1 frames=2\n"
              "  keys: 0 6 8\n"
              "  param posX: 0=0 6=0 8=0\n"
              "  param posY: 0=0 6=0 8=0\n"
              "  param rotation: 0=0 6=0 8=0\n"
              "  param scaleX: 0=1 6=0 8=0\n"
              "  param scaleY: 0=1 6=0 8=0\n"
              "  param pivotPoint: 0=0,0 6=0,0 8=0,0\n"
              "  param posZ: 0=0 6=0 8=0\n"
              "  param color: 0=00000000 6=00000000 8=00000000\n"
              "  param shear00: 0=1 6=1 8=1\n"
              "  param shear01: 0=0 6=0 8=0\n"
              "  param shear10: 0=0 6=0 8=0\n"
              "  param shear11: 0=1 6=1 8=1\n"
              "  param blendMode stepped: 0=3 6=0 8=0\n"
              "  param frameIndex stepped: 0=1 6=0 8=0\n"
              "  param texPos: 0=0.5,2 6=0,0 8=0,0\n");
    // Without the frames the Parameters stay visible: X 5, blend mode 2 and white. The attribute
    // is BlendMode here but blendMode in a frame.
    auto still = load(scene(body.substr(0, body.find("<frames")) + "</Object>"));
    ASSERT_NE(still, nullptr);
    auto& card = dynamic_cast<AE::SpriteSceneNode&>(child(*still, 0));
    EXPECT_EQ(card.getPosition().x, 5.0f);
    EXPECT_EQ(card.getBlendMode(), 2);
    EXPECT_EQ(card.getColor(), QX::kWhite);
    // A plain image has no sheet frames: every frame index becomes 0.
    EXPECT_EQ(child(*root, 1).getTrack().getKey<int>("frameIndex", 0), 0);
    EXPECT_EQ(child(*root, 1).getTableName(), "default");
}

// A sprite that cannot be made takes its whole subtree with it, so "orphan" is not attached
// anywhere else. Reading goes on with the next sibling.
TEST_F(SceneLoaderTest, ASpriteThatCannotBeMadeIsDroppedWithItsChildren) {
    auto root =
        load(scene("<Object type=\"Sprite\" filename=\"cards_lua\" tablename=\"nothing\" name=\"gone\">"
                   "<Childs><Object name=\"orphan\"/></Childs></Object>"
                   "<Object type=\"Sprite\" filename=\"missing_lua\" name=\"untabled\"/>"
                   "<Object name=\"next\"/>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 1u);
    EXPECT_EQ(child(*root, 0).getName(), "next");
    EXPECT_TRUE(log.contains("Failed to create sprite from cards_lua nothing"));
    // The message is the file name, a space and the table name. With no table name given it ends
    // in the space.
    EXPECT_TRUE(log.contains("Failed to create sprite from missing_lua "));
}

// Particle nodes read fewer attributes than plain ones, and some under other names. In Parameters
// the vertical pivot is PivotPoint.Y, while a frame uses PivotPointY. Angle and scale are not
// read, so rotation stays 0 and scale 1.
TEST_F(SceneLoaderTest, ParticleNodeReadsItsOwnSpellings) {
    const std::string body =
        "<Object type=\"ParticleFX\" filename=\"spark_fx\" name=\"sparks\">"
        "<Parameters X=\"1\" Y=\"2\" Z=\"3\" emitCoef=\"0.5\" PivotPointX=\"4\" PivotPointY=\"9\" Enable=\"1\""
        " Stencil=\"1\" angle=\"30\" scaleX=\"3\"/>"
        "<frames><frame StartFrame=\"0\"><Attributes X=\"1\" emitCoef=\"2\" play=\"1\" PivotPointY=\"6\"/></frame>"
        "</frames></Object>"
        "<Object type=\"ParticleFX\" filename=\"spark_fx\" name=\"dotted\"><Parameters PivotPoint.Y=\"7\"/></Object>";
    auto root = load(scene(body));
    ASSERT_NE(root, nullptr);
    // Values come from the key at frame 0: emission 2 instead of 0.5, pivot 0,6 from the frame's
    // PivotPointY, and Y = 0 because the frame gives only X. The scale is keyed as 1, not as zero
    // like other absent values.
    EXPECT_EQ(AE::dumpSceneTree(child(*root, 0)),
              "particle \"sparks\" enabled\n"
              "  file=\"spark_fx\" table=\"default\"\n"
              "  pos=1,0 z=0 rot=0 scale=1,1 pivot=0,6 color=00000000 shear=1,0;0,1\n"
              "  particle effect=yes emit=2 play=1 stencil=1 distortion=0\n"
              "  keys: 0\n"
              "  param posX: 0=1\n"
              "  param posY: 0=0\n"
              "  param rotation: 0=0\n"
              "  param scaleX: 0=1\n"
              "  param scaleY: 0=1\n"
              "  param pivotPoint: 0=0,6\n"
              "  param posZ: 0=0\n"
              "  param color: 0=00000000\n"
              "  param shear00: 0=1\n"
              "  param shear01: 0=0\n"
              "  param shear10: 0=0\n"
              "  param shear11: 0=1\n"
              "  param emitCoef: 0=2\n"
              "  param play stepped: 0=1\n");
    // The same object without frames, to see what Parameters alone set.
    auto still = load(scene(body.substr(0, body.find("<frames")) + "</Object>"));
    ASSERT_NE(still, nullptr);
    auto& sparks = dynamic_cast<AE::ParticleSceneNode&>(child(*still, 0));
    EXPECT_EQ(sparks.getPosition(), (QX::Vector2f{1, 2}));
    EXPECT_EQ(sparks.getPosZ(), 3.0f);
    EXPECT_EQ(sparks.getPivot(), (QX::Vector2f{4, 0}));  // "PivotPointY" is not the particle's spelling
    EXPECT_EQ(sparks.getEmitCoef(), 0.5f);
    EXPECT_EQ(sparks.getRotation(), 0.0f);
    EXPECT_EQ(sparks.getScale(), (QX::Vector2f{1, 1}));
    EXPECT_EQ(sparks.getColor(), QX::kWhite);
    // The second object uses the dotted spelling, and this time the vertical pivot arrives.
    EXPECT_EQ(child(*root, 1).getPivot().y, 7.0f);
}

TEST_F(SceneLoaderTest, SoundNodeWithoutASoundManager) {
    // The object is left open, so that it can be closed at once or after a list of frames. Angle
    // and angle are both given, with different values, to show which one the sound node reads.
    const std::string head =
        "<Object type=\"Sound\" filename=\"bell_ogg\" name=\"bell\">"
        "<Parameters X=\"3\" Angle=\"90\" angle=\"10\" PivotPoint.y=\"2\" Volume=\"0.25\""
        " Playing=\"1\" Enable=\"1\" SoundGroup=\"2\"/>";
    auto still = load(scene(head + "</Object>"));
    ASSERT_NE(still, nullptr);
    auto& quiet = dynamic_cast<AE::SoundSceneNode&>(child(*still, 0));
    EXPECT_EQ(quiet.getVolume(), 0.25f);
    EXPECT_EQ(quiet.getPlay(), 1);
    // The capitalised Angle wins; the 10 in the lower-case one is not used. The pivot comes from
    // PivotPoint.y, with a small y unlike the particle node's.
    EXPECT_EQ(quiet.getRotation(), 90.0f);
    EXPECT_EQ(quiet.getPivot(), (QX::Vector2f{0, 2}));
    EXPECT_EQ(quiet.getPosition().x, 3.0f);
    EXPECT_TRUE(quiet.isEnabled());

    auto root = load(scene(head + "<frames><frame StartFrame=\"0\"><Attributes Volume=\"0.5\" playSound=\"1\"/></frame>"
                                  "<frame StartFrame=\"24\"><Attributes playSound=\"0\"/></frame></frames></Object>"));
    ASSERT_NE(root, nullptr);
    auto& bell = dynamic_cast<AE::SoundSceneNode&>(child(*root, 0));
    EXPECT_EQ(bell.getFileName(), "bell_ogg");
    EXPECT_EQ(bell.getSoundGroup(), 2);
    // The key at frame 0 asks for play, but without a sound manager nothing can be started and the
    // id stays 0.
    EXPECT_EQ(bell.getSoundId(), 0);
    AE::SceneNodeAnimation& t = bell.getTrack();
    ASSERT_EQ(t.getKeyFrames(), (std::vector<uint32_t>{0, 24}));
    // The playSound attribute of a frame is stored under the track name "play", and Volume under
    // "volume". The second frame has no Volume, so its key is 0, not the 0.5 of the frame before.
    EXPECT_EQ(t.getKey<int>("play", 0), 1);
    EXPECT_EQ(t.getKey<float>("volume", 0), 0.5f);
    EXPECT_EQ(t.getKey<int>("play", 1), 0);
    EXPECT_EQ(t.getKey<float>("volume", 1), 0.0f);
}

TEST_F(SceneLoaderTest, CameraNodeWithActivationFrames) {
    // A camera takes activations only at frames that have a key, so the body keys 0, 24 and 48.
    // The activations are listed as 48, 0, 24 to show that they come out sorted. Their attribute
    // is startFrame, while a frame uses StartFrame.
    const std::string body =
        "<Object type=\"MovieCamera\" name=\"cam\">"
        "<Parameters X=\"100\" Y=\"50\" angle=\"5\" PivotPoint.y=\"3\" PivotPointY=\"9\" Enable=\"1\""
        " parallaxEnable=\"1\" parallaxCoef=\"0.75\" scaleX=\"4\"/>"
        "<frames><frame StartFrame=\"0\"><Attributes X=\"1\" Y=\"2\" Z=\"99\" scaleX=\"1\" scaleY=\"2\" angle=\"15\"/>"
        "</frame><frame StartFrame=\"24\"/><frame StartFrame=\"48\"/></frames>"
        "<Activationframes><Attribute startFrame=\"48\"/><Attribute startFrame=\"0\"/>"
        "<Attribute startFrame=\"24\"/></Activationframes></Object>";
    auto root = load(scene(body));
    ASSERT_NE(root, nullptr);
    auto& cam = dynamic_cast<AE::MovieCamera&>(child(*root, 0));
    EXPECT_EQ(cam.getActivationFrames(), (std::vector<int32_t>{0, 24, 48}));
    EXPECT_TRUE(cam.getParallaxEnabled());
    EXPECT_EQ(cam.getParallaxCoef(), 0.75f);
    auto still = load(scene(body.substr(0, body.find("<frames")) + "</Object>"));
    ASSERT_NE(still, nullptr);
    // Of the two pivot spellings the dotted one counts: 3, not 9. The scale in Parameters is not
    // read for a camera, so it stays 1 instead of 4.
    ISceneNode& frameless = child(*still, 0);
    EXPECT_EQ(frameless.getPivot(), (QX::Vector2f{0, 3}));
    EXPECT_EQ(frameless.getPosition(), (QX::Vector2f{100, 50}));
    EXPECT_EQ(frameless.getRotation(), 5.0f);
    EXPECT_EQ(frameless.getScale(), (QX::Vector2f{1, 1}));
    AE::SceneNodeAnimation& t = cam.getTrack();
    // Unlike Parameters, a frame does set the camera's scale.
    EXPECT_EQ(t.getKey<float>("posX", 0), 1.0f);
    EXPECT_EQ(t.getKey<float>("scaleY", 0), 2.0f);
    EXPECT_EQ(t.getKey<float>("rotation", 0), 15.0f);
    EXPECT_EQ(t.getKey<float>("posZ", 0), 99.0f);  // the record's Z; the camera's own keys leave it
}

// Inside Childs, reading starts at the first Object, so the Thing before it is skipped. From there
// every element counts whatever its tag, and its type attribute decides the node: Other becomes a
// particle node. Text and comments between elements are passed over. Directly below Scene, an
// element with another tag is not read.
TEST_F(SceneLoaderTest, ChildsReadsEveryElementAfterItsFirstObject) {
    auto root =
        load(scene("<Object name=\"group\"><Childs>text<Thing name=\"before\"/><!-- note -->"
                   "<Object name=\"a\"/>between<Other name=\"b\" type=\"ParticleFX\" filename=\"spark_fx\"/>"
                   "<Object name=\"c\"/></Childs></Object>"
                   "<Ignored name=\"outside\"/>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 1u);
    ISceneNode& group = child(*root, 0);
    ASSERT_EQ(group.getChildren().size(), 3u);
    EXPECT_EQ(child(group, 0).getName(), "a");
    EXPECT_EQ(child(group, 1).getName(), "b");
    EXPECT_EQ(child(group, 1).kind(), AE::NodeKind::Particle);
    EXPECT_EQ(child(group, 2).getName(), "c");
    EXPECT_EQ(child(group, 0).getParent(), &group);
}

// Marker paths start with the name of the owner, so "other", a sibling of the owner, is not found,
// and neither is "top/missing". Both are left out without failing the load. A path given twice
// adds its node once, and CDATA is read like plain text.
TEST_F(SceneLoaderTest, MarkersFindNodesBelowTheirOwnerOnce) {
    auto root =
        load(scene("<Object name=\"top\"><Childs><Object name=\"left\"/><Object name=\"right\"/></Childs>"
                   "<markers><m name=\"pair\"><p>top/left</p><p><![CDATA[top/right]]></p><p>top/left</p>"
                   "<p>other</p><p>top/missing</p></m><m/></markers></Object>"
                   "<Object name=\"other\"/>"));
    ASSERT_NE(root, nullptr);
    ISceneNode& top = child(*root, 0);
    auto& markers = top.getMarkers();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->owner, &top);
    EXPECT_EQ(markers[0]->name, "pair");
    EXPECT_EQ(markers[0]->nodes, (std::vector<ISceneNode*>{&child(top, 0), &child(top, 1)}));
    // An empty marker element still makes a marker, with no name and no nodes.
    EXPECT_EQ(markers[1]->name, "");
    EXPECT_TRUE(markers[1]->nodes.empty());
}

TEST_F(SceneLoaderTest, LoadingIntoAnExistingRootAddsChildrenAndEmptiesTheDocument) {
    world.files().addFile("one_xml", scene("<Object name=\"a\"/>"));
    world.files().addFile("two_xml", scene("<Object name=\"b\"/><Object name=\"c\"/>"));
    pugi::xml_document document;
    // A null root asks loadSceneInto to create one and hand it back through the pointer, so it
    // must be set to null before the first call. A later call with the same pointer adds to that
    // tree.
    ISceneNode* raw = nullptr;
    ASSERT_TRUE(AE::loadSceneInto("one_xml", raw, document));
    std::unique_ptr<ISceneNode> root(raw);
    // The document is emptied after the load, so the same object can be passed in again for the
    // next file.
    EXPECT_FALSE(document.first_child());
    // Remembers the address, to prove that the second load extends the tree instead of replacing
    // its root: 1 + 2 children give 3. The file name of the root becomes that of the last file
    // loaded.
    ISceneNode* same = raw;
    ASSERT_TRUE(AE::loadSceneInto("two_xml", raw, document));
    EXPECT_EQ(raw, same);
    EXPECT_EQ(root->getChildren().size(), 3u);
    EXPECT_EQ(root->getFileName(), "two_xml");
    EXPECT_EQ(root->getName(), "default");
    EXPECT_FALSE(document.first_child());
    // A file that cannot be found must leave the tree as it was.
    EXPECT_FALSE(AE::loadSceneInto("absent_xml", raw, document));
    EXPECT_EQ(root->getChildren().size(), 3u);
}

TEST_F(SceneLoaderTest, BadDocumentsGiveNullOrTheRootAlone) {
    // Text that does not parse gives null; well-formed XML without usable objects gives a bare
    // root. The truncated case keeps 40 characters: 29 of the opening and 11 of the body, so it
    // ends at "<Object nam", in the middle of an attribute name.
    const struct {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"empty", "", false},
        {"not xml", "Scene", false},
        {"truncated", scene("<Object name=\"a\"><Parameters X=\"1\"/></Object>").substr(0, 40), false},
        {"no Scene", "<Other><Object name=\"a\"/></Other>", true},
        {"no Object", scene("<Thing/>"), true},
    };
    for (const auto& c : cases) {
        auto root = load(c.text);
        EXPECT_EQ(root != nullptr, c.loads) << c.what;
        if (root) {
            EXPECT_TRUE(root->getChildren().empty()) << c.what;
            EXPECT_EQ(root->getFileName(), "scene_xml");
        }
    }
    // Nothing by this name is in the file system or on disk.
    EXPECT_EQ(AE::loadScene("no_such_scene_anywhere.xml"), nullptr);
}

TEST_F(SceneLoaderTest, NumbersAreDecimalOnly) {
    // Each text is read once as a float and once as an integer. " 2.5e1" gives 25 as a float, but
    // 2 as an integer, which stops at the point. "0x10" stops after its 0, and "7abc" keeps the 7.
    // A number too large for an integer is held at 2147483647 instead of wrapping.
    const struct {
        const char* text;
        float z;
        int blend;
    } cases[] = {
        {"nan", 0, 0},     {"inf", 0, 0},  {"-infinity", 0, 0}, {"0x10", 0, 0},
        {" 2.5e1", 25, 2}, {"7abc", 7, 7}, {"", 0, 0},          {"99999999999", 1e11f, 2147483647},
    };
    for (const auto& c : cases) {
        auto root = load(scene(std::string("<Object type=\"Sprite\" tablename=\"default\" filename=\"card_png\">"
                                           "<Parameters Z=\"") +
                               c.text + "\" BlendMode=\"" + c.text + "\"/></Object>"));
        ASSERT_NE(root, nullptr) << c.text;
        auto& sprite = dynamic_cast<AE::SpriteSceneNode&>(child(*root, 0));
        EXPECT_EQ(sprite.getPosZ(), c.z) << c.text;
        // Positions feed the matrices of the node and its children, where one nan or infinity
        // would spread to all of them.
        EXPECT_TRUE(std::isfinite(sprite.getPosZ())) << c.text;
        EXPECT_EQ(sprite.getBlendMode(), c.blend) << c.text;
    }
}

TEST_F(SceneLoaderTest, FlagsReadTheirFirstCharacter) {
    // Only the first character counts: 1, t, T, y or Y turn the flag on. So "on" is false, and "
    // 1" is false too because it starts with a space.
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"1", true},  {"true", true},   {"T", true},   {"yes", true}, {"Y", true},
                 {"0", false}, {"false", false}, {"on", false}, {" 1", false}, {"", false}};
    for (const auto& c : cases) {
        auto root = load(scene(std::string("<Object><Parameters Enable=\"") + c.text + "\"/></Object>"));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(child(*root, 0).isEnabled(), c.on) << c.text;
    }
}

TEST_F(SceneLoaderTest, DeepNestingStopsAtTheLimitAndLogsOnce) {
    std::string body;
    // Two chains of 300 objects each, both deeper than the limit. The second is there to show that
    // reading goes on after the first was cut, and that the message still appears only once.
    for (int i = 0; i < 300; ++i) body += "<Object name=\"n\"><Childs>";
    for (int i = 0; i < 300; ++i) body += "</Childs></Object>";
    auto root = load(scene(body + body));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 2u);
    int depth = 0;
    // Follows the first child down from the first chain. The scene root is not counted, so the
    // limit applies to the objects below it.
    for (ISceneNode* n = &child(*root, 0); n; n = n->getChildren().empty() ? nullptr : n->getChildren()[0]) ++depth;
    EXPECT_EQ(depth, AE::kMaxSceneDepth);
    int reported = 0;
    // Lines are counted instead of merely searched, because a message for each chain would pass a
    // plain search as well.
    for (const std::string& line : log.lines())
        if (line.find("ERROR: Scene scene_xml: objects nested deeper than 256 skipped") != std::string::npos)
            ++reported;
    EXPECT_EQ(reported, 1);
}

// A file that states more bytes than it gives, or whose read fails.
class ShortFile : public QX::File {
public:
    ShortFile(std::string bytes, uint32_t stated, bool fail) : mBytes(std::move(bytes)), mStated(stated), mFail(fail) {}
    // Hands out at most what is left, so a caller that trusts size() gets a short count and then 0
    // at the end. In the failing case the result is -1 and the destination is left untouched.
    int32_t read(void* destination, int32_t count) override {
        if (mFail) return -1;
        const auto n = std::min<size_t>(static_cast<size_t>(count), mBytes.size() - mPos);
        std::memcpy(destination, mBytes.data() + mPos, n);
        mPos += n;
        return static_cast<int32_t>(n);
    }
    int close() override { return 0; }
    // The stated size, which may be larger or smaller than the bytes held.
    uint32_t size() override { return mStated; }
    int32_t tell() override { return static_cast<int32_t>(mPos); }
    bool open(const std::string&) override { return true; }

private:
    std::string mBytes;
    size_t mPos = 0;
    uint32_t mStated;
    bool mFail;
};

// Serves "short_xml" with the file settings of the case under test.
class ShortReader : public QX::FileReader {
public:
    // Each open makes a new file from the current fields, so the test can change them between
    // loads. Names are matched with the "/default/" folder in front; others give null.
    std::unique_ptr<QX::File> open(const std::string& fileName) override {
        if (fileName != "/default/short_xml") return nullptr;
        return std::make_unique<ShortFile>(bytes, stated, fail);
    }
    std::string bytes;
    uint32_t stated = 0;
    bool fail = false;
};

TEST_F(SceneLoaderTest, ShortAndFailedReads) {
    const std::string good = scene("<Object name=\"a\"/>");
    // With 4096 bytes too many stated, the loader must parse only what it really read. With 5 too
    // few, the closing "</Scene>" is cut to "</S" and the document no longer parses. A failed read
    // gives null although the size is right.
    const struct {
        const char* what;
        uint32_t stated;
        bool fail;
        bool loads;
    } cases[] = {
        {"exact", static_cast<uint32_t>(good.size()), false, true},
        {"states more than it holds", static_cast<uint32_t>(good.size()) + 4096, false, true},
        {"cut short by its size", static_cast<uint32_t>(good.size()) - 5, false, false},
        {"read fails", static_cast<uint32_t>(good.size()), true, false},
    };
    auto reader = std::make_unique<ShortReader>();
    // Taken before the reader is moved away: the file system owns it from then on, but the object
    // stays where it is, so this reference can still change its settings.
    ShortReader& shortReader = *reader;
    world.files().addFile("short_xml", "");
    // The in-memory reader must not hold the file any more, or it could answer for the name
    // instead of the ShortReader added next.
    world.files().reader().remove("/default/short_xml");
    QX::FileSystem::instance().addReader(std::move(reader));
    for (const auto& c : cases) {
        shortReader.bytes = good;
        shortReader.stated = c.stated;
        shortReader.fail = c.fail;
        std::unique_ptr<ISceneNode> root(AE::loadScene("short_xml"));
        EXPECT_EQ(root != nullptr, c.loads) << c.what;
        if (root) {
            EXPECT_EQ(root->getChildren().size(), 1u) << c.what;
        }
    }
}

// A name the file system lacks is read from disk only when it names a regular file: a folder or a
// device loads nothing (a folder made the parser ask for 2^63 bytes).
TEST_F(SceneLoaderTest, ANameOnDiskThatIsNoRegularFileLoadsNothing) {
    QXTest::TempDir dir;
    // Two folders, a device and a path where nothing exists: each must give null.
    for (const std::string& name : {std::string("/"), dir.path(), std::string("/dev/null"), dir.file("absent.xml")}) {
        std::unique_ptr<ISceneNode> root(AE::loadScene(name.c_str()));
        EXPECT_EQ(root, nullptr) << name;
    }
    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before the load below. This shows that a regular file outside the file system is still
    // read.
    std::ofstream(dir.file("scene.xml")) << scene("<Object name=\"a\"/>");
    std::unique_ptr<ISceneNode> root(AE::loadScene(dir.file("scene.xml").c_str()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildren().size(), 1u);
}

// Nothing here calls update, yet the world values are ready: X is 10 + 5 = 15, and the child's
// alpha of 0.5 comes through its opaque parent. The loader must therefore update the tree before
// returning it, or the first draw would use stale matrices.
TEST_F(SceneLoaderTest, LoadedScenesAreUpdatedOnce) {
    auto root =
        load(scene("<Object name=\"p\"><Parameters X=\"10\" scaleX=\"1\" scaleY=\"1\" A=\"1\" R=\"1\""
                   " G=\"1\" B=\"1\" Enable=\"1\"/><Childs><Object name=\"c\"><Parameters X=\"5\""
                   " scaleX=\"1\" scaleY=\"1\" A=\"0.5\" R=\"1\" G=\"1\" B=\"1\" Enable=\"1\"/></Object>"
                   "</Childs></Object>"));
    ASSERT_NE(root, nullptr);
    ISceneNode& c = child(child(*root, 0), 0);
    EXPECT_EQ(c.getWorldMatrix().translationRow().x, 15.0f);
    // The expected alpha goes through the same Color constructor, so it is rounded to a byte in
    // the same way.
    EXPECT_EQ(c.getDerivedColor().a(), QX::Color(1, 1, 1, 0.5f).a());
}

// Text nodes need fonts: their own world.
class TextSceneLoaderTest : public ::testing::Test {
protected:
    TextSceneLoaderTest() { world.addMonospaceFont("mono_fnt"); }
    QXTest::FontWorld world;
};

TEST_F(TextSceneLoaderTest, TextNodeSettingsAndKeys) {
    const std::string head =
        "<Object type=\"Text\" filename=\"mono_fnt\" name=\"title\">"
        "<Parameters Text=\"Caf\xC3\xA9\" WordWrap=\"1\" Clipping=\"1\" PixelPrec=\"0\" XCoeff=\"0.5\""
        " YCoeff=\"1.5\" VAlign=\"2\" HAlign=\"1\" TextAreaX=\"200\" TextAreaY=\"40\" ClipRect0=\"1\""
        " ClipRect1=\"2\" ClipRect2=\"3\" ClipRect3=\"4\" MaxChar=\"-1\" Preset=\"none\" Stencil=\"1\""
        " scaleX=\"1\" scaleY=\"1\" Enable=\"1\" shear00=\"2\"/>";
    // Two documents under two names: one with Parameters only, one that adds a frame. The first
    // shows what Parameters set, the second what a key records.
    world.files.addFile("still_xml", scene(head + "</Object>"));
    world.files.addFile(
        "text_xml",
        scene(head + "<frames><frame StartFrame=\"0\"><Attributes X=\"3\" XCoeff=\"0.25\" HAlign=\"4294967295\""
                     " MaxChar=\"5\" TextAreaX=\"10\" ClipRect2=\"8\" shear00=\"7\"/></frame></frames></Object>"));
    std::unique_ptr<ISceneNode> still(AE::loadScene("still_xml"));
    ASSERT_NE(still, nullptr);
    auto& text = dynamic_cast<AE::TextSceneNode&>(*still->getChildren().at(0));
    // The two UTF-8 bytes C3 A9 in the file become the single UTF-16 unit 00E9.
    EXPECT_EQ(text.getText(), u"Caf\u00e9");
    EXPECT_NE(text.getFont(), nullptr);
    EXPECT_TRUE(text.getWordWrap());
    EXPECT_TRUE(text.getClipping());
    EXPECT_FALSE(text.getPixelPrecision());
    EXPECT_EQ(text.getXCoeff(), 0.5f);
    EXPECT_EQ(text.getHAlign(), 1);
    EXPECT_EQ(text.getVAlign(), 2);
    EXPECT_EQ(text.getTextArea(), (QX::Vector2f{200, 40}));
    // The four ClipRect numbers fill two corners in order: 0 and 1 are the left top, 2 and 3 the
    // right bottom.
    EXPECT_EQ(text.getClipLT(), (QX::Vector2f{1, 2}));
    EXPECT_EQ(text.getClipRB(), (QX::Vector2f{3, 4}));
    // The preset's name is kept, but naming a preset does not switch it on.
    EXPECT_EQ(text.getPresetName(), "none");
    EXPECT_FALSE(text.getUsePreset());
    EXPECT_TRUE(text.getStencil());
    EXPECT_EQ(text.getShearMatrix().m[0][0], 2.0f);

    std::unique_ptr<ISceneNode> root(AE::loadScene("text_xml"));
    ASSERT_NE(root, nullptr);
    auto& keyed = dynamic_cast<AE::TextSceneNode&>(*root->getChildren().at(0));
    AE::SceneNodeAnimation& t = keyed.getTrack();
    ASSERT_EQ(t.getKeyFrames(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(t.getKey<float>("posX", 0), 3.0f);
    EXPECT_EQ(t.getKey<float>("shear00", 0), 2.0f);  // the Parameters' shear
    auto record = keyed.createFrameData(0, false);
    auto& own = dynamic_cast<AE::TextFrameData&>(*record);
    // The record is built from the key at frame 0. Values the frame leaves out are zero, not those
    // of Parameters: the text area is 10,0 although Parameters give a height of 40, and the
    // right-bottom clip corner is 8,0.
    EXPECT_EQ(own.xcoeff, 0.25f);
    // The file says 4294967295, which is -1 written as an unsigned 32-bit number, and it comes
    // back as -1.
    EXPECT_EQ(own.halign, -1);
    EXPECT_EQ(own.maxChar, 5);
    EXPECT_EQ(own.textArea, (QX::Vector2f{10, 0}));
    EXPECT_EQ(own.clipRB, (QX::Vector2f{8, 0}));
}

}  // namespace

namespace {

TEST_F(TextSceneLoaderTest, LocalisedTextComesFromTheStringTable) {
    // The manager is not passed to the loader; it only has to exist and hold its strings before
    // the scene is loaded, since the text is looked up during the load.
    QX::TextManager texts;
    const std::string strings = "<root><x><text>greeting</text><translate>Hello there</translate></x></root>";
    texts.addStrings(strings.data(), strings.size());
    world.files.addFile("texts_xml", scene("<Object type=\"Text\" filename=\"mono_fnt\" name=\"a\">"
                                           "<Parameters Text=\"greeting\" LocaleEnable=\"1\"/></Object>"
                                           "<Object type=\"Text\" filename=\"mono_fnt\" name=\"b\">"
                                           "<Parameters Text=\"greeting\" LocaleEnable=\"0\"/></Object>"
                                           "<Object type=\"Text\" filename=\"no_such_fnt\" name=\"c\"/>"));
    std::unique_ptr<ISceneNode> root(AE::loadScene("texts_xml"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 3u);
    auto& localised = dynamic_cast<AE::TextSceneNode&>(*root->getChildren()[0]);
    // The text in the file serves as the key of the table: "greeting" is replaced by its
    // translation when LocaleEnable is on, and kept word for word when it is off.
    EXPECT_EQ(localised.getText(), u"Hello there");
    EXPECT_TRUE(localised.getLocalised());
    EXPECT_EQ(dynamic_cast<AE::TextSceneNode&>(*root->getChildren()[1]).getText(), u"greeting");
    // A missing font is the text node's own matter: the node is kept without one.
    EXPECT_EQ(dynamic_cast<AE::TextSceneNode&>(*root->getChildren()[2]).getFont(), nullptr);
}

// With no table name the loader does not fall back to "default", the name the other tests use for
// plain images. It looks up the empty name in the Lua file, which the fixture defines, so the
// sprite is made and nothing is logged.
TEST_F(SceneLoaderTest, ASpriteWithoutTableNameUsesTheTableWithTheEmptyName) {
    auto root = load(scene("<Object type=\"Sprite\" filename=\"cards_lua\" name=\"blank\"/>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 1u);
    auto& blank = dynamic_cast<AE::SpriteSceneNode&>(child(*root, 0));
    EXPECT_NE(blank.getSprite(), nullptr);
    EXPECT_EQ(blank.getTableName(), "");
    EXPECT_FALSE(log.contains("Failed to create sprite"));
}

}  // namespace
