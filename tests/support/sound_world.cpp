// The loopback sound world of the sound tests.
#include "support/sound_world.h"

#include <cmath>

namespace QXTest {

// Encodes test tones, plays them through a sound manager and measures how loud the mix is. load
// stores a tone in the in-memory file system and has the manager load it by name; run then
// alternates manager updates with render. The backend is a class-wide setting, chosen before the
// manager is made and put back to Default once it is gone.
std::string oggTone(int64_t frames, int channels, long rate, double frequency) {
    OggTool::ToneSpec spec;
    spec.frames = frames;
    spec.channels = channels;
    spec.rate = rate;
    spec.frequency = frequency;
    const std::vector<unsigned char> bytes = OggTool::encodeTone(spec);
    return std::string(bytes.begin(), bytes.end());
}

SoundWorld::SoundWorld(QX::SoundDevice::Backend backend) {
    QX::SoundDevice::setBackend(backend);
    mManager = std::make_unique<QX::SoundManager>();
}

SoundWorld::~SoundWorld() {
    mManager.reset();
    QX::SoundDevice::setBackend(QX::SoundDevice::Backend::Default);
}

unsigned int SoundWorld::load(const std::string& name, int64_t frames, int group, float volume, bool looped,
                              uint32_t priority, int channels) {
    addFile(name, oggTone(frames, channels));
    QX::SoundDesc desc;
    desc.name = name;
    desc.group = group;
    desc.volume = volume;
    desc.looped = looped;
    desc.priority = priority;
    return mManager->loadSound(desc);
}

double SoundWorld::render(int frames) {
    // Two samples a frame, so 4096 frames need 8192 floats.
    std::vector<float> samples(size_t(frames) * 2);
    // An RMS is not negative, so -1 tells a failed render from silence, which gives 0.
    if (!mManager->device().render(samples.data(), frames)) return -1.0;
    double sum = 0.0;
    for (float s : samples) sum += double(s) * double(s);
    // Needs at least one frame, as none would divide zero by zero.
    return std::sqrt(sum / double(samples.size()));
}

std::vector<double> SoundWorld::run(int blocks) {
    std::vector<double> levels;
    for (int i = 0; i < blocks; ++i) {
        // Updating first lets its changes reach the block rendered next.
        mManager->update();
        levels.push_back(render());
    }
    return levels;
}

}  // namespace QXTest
