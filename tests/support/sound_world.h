// A sound manager on OpenAL Soft's loopback device, over an in-memory file system of tones made by the
// make_ogg encoder, so tests can render what was played.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "writers/ogg_encoder.h"
#include "sound_system/sound_manager.h"
#include "support/memory_file_reader.h"
#include "support/test_support.h"
#include "base/timer_manager.h"

namespace QXTest {

// A tone of the given length (441 Hz, amplitude 0.25) in Ogg Vorbis.
std::string oggTone(int64_t frames, int channels = 1, long rate = 44100, double frequency = 441.0);

class SoundWorld {
public:
    static constexpr int kBlock = 4096;  // frames rendered between two updates

    explicit SoundWorld(QX::SoundDevice::Backend backend = QX::SoundDevice::Backend::Loopback);
    ~SoundWorld();

    QX::SoundManager& sounds() { return *mManager; }
    LogCapture& log() { return mLog; }
    MemoryFileSystem& files() { return mFiles; }
    QX::TimerManager& timers() { return mTimers; }

    void addFile(const std::string& name, const std::string& bytes) { mFiles.addFile(name, bytes); }
    // Registers a tone and loads it; the id.
    unsigned int load(const std::string& name, int64_t frames, int group = 0, float volume = 1.0f, bool looped = false,
                      uint32_t priority = 0, int channels = 1);

    // Mixes the next frames and returns their RMS over both channels.
    double render(int frames = kBlock);
    // `blocks` times: update, then render a block; the RMS of each block.
    std::vector<double> run(int blocks);

private:
    LogCapture mLog;
    MemoryFileSystem mFiles;
    QX::TimerManager mTimers;
    std::unique_ptr<QX::SoundManager> mManager;
};

}  // namespace QXTest
