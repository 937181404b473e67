// The encoder's struck sounds, played on the loopback device: a fading tone loses its level block by
// block, and noise mixed in keeps a steady tone's level without making it silent or clipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound_system/sound_buffer_oal.h"
#include "support/sound_world.h"
#include "writers/ogg_encoder.h"

namespace {

// Built from the iterator range, so zero bytes in the encoded data do not cut the string short.
std::string encoded(const OggTool::ToneSpec& spec) {
    const std::vector<unsigned char> bytes = OggTool::encodeTone(spec);
    return std::string(bytes.begin(), bytes.end());
}

TEST(StruckSoundTest, ADecayingToneFadesAndNoiseKeepsItAudible) {
    struct Case {
        const char* label;
        double decay;
        float noise;
        // Picks the check at the end: block 3 below 0.3 of block 0's level, or above 0.7 of it. A
        // level in between fails either way.
        bool fades;
    };
    const Case cases[] = {
        {"steady", 0.0, 0.0f, false},
        {"struck", 0.05, 0.0f, true},
        {"struck with noise", 0.05, 0.6f, true},
        {"steady noise", 0.0, 0.8f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new world per case, so the name "struck" can be used again and no earlier sound is
        // mixed in.
        QXTest::SoundWorld world;
        OggTool::ToneSpec spec;
        // Half a second, 22,050 frames. The four measured blocks take 16,384, so a drop in level
        // comes from the decay and not from the sound's end.
        spec.frames = 44100 / 2;
        spec.frequency = 600.0;
        spec.decay = c.decay;
        spec.noise = c.noise;
        const std::string bytes = encoded(spec);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(OggTool::measureFrames(std::vector<unsigned char>(bytes.begin(), bytes.end())), spec.frames);
        world.addFile("struck", bytes);
        QX::SoundDesc desc;
        desc.name = "struck";
        const unsigned int id = world.sounds().loadSound(desc);
        ASSERT_NE(id, 0u);
        ASSERT_NE(world.sounds().playSound(id), 0u);
        const std::vector<double> levels = world.run(4);
        ASSERT_EQ(levels.size(), 4u);
        // A low limit, because a struck tone already loses level within its first block.
        EXPECT_GT(levels[0], 0.01);
        if (c.fades) {
            EXPECT_LT(levels[3], levels[0] * 0.3);
        } else {
            EXPECT_GT(levels[3], levels[0] * 0.7);
        }
    }
}

}  // namespace
