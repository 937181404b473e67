// What every particle test needs: the object factory and a particle system (with a small arena
// when a test asks), and for the tests that read effect documents from memory also the frame clock
// and an in-memory file system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/timer_manager.h"
#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "particles/timed_value_interval.h"
#include "support/memory_file_reader.h"

namespace QXTest {

// The factory and the particle system over it; the system goes first, as the application tears
// them down. For tests that bring their own file system (the built content).
class ParticleEngine {
public:
    explicit ParticleEngine(uint32_t arenaCapacity = QX::ParticleArena::kDefaultCapacity)
        : mFactory(std::make_unique<QX::ObjectFactory>()),
          mSystem(std::make_unique<QX::ParticleSystem>(arenaCapacity)) {}
    ~ParticleEngine() {
        mSystem.reset();
        mFactory.reset();
    }
    ParticleEngine(const ParticleEngine&) = delete;
    ParticleEngine& operator=(const ParticleEngine&) = delete;

    QX::ParticleSystem& system() { return *mSystem; }
    QX::ParticleArena& arena() { return mSystem->mArena; }

private:
    std::unique_ptr<QX::ObjectFactory> mFactory;
    std::unique_ptr<QX::ParticleSystem> mSystem;
};

class ParticleWorld {
public:
    explicit ParticleWorld(uint32_t arenaCapacity = 8u * 1024u * 1024u)
        : mEngine(std::make_unique<ParticleEngine>(arenaCapacity)), mTimers(std::make_unique<QX::TimerManager>()) {}
    ~ParticleWorld() { mEngine.reset(); }  // the particles before the clock

    QX::ParticleSystem& system() { return mEngine->system(); }
    QX::ParticleArena& arena() { return mEngine->arena(); }
    QX::TimerManager& timers() { return *mTimers; }
    MemoryFileSystem& files() { return mFiles; }
    void addEffect(const std::string& name, const std::string& document) { mFiles.addFile(name, document); }

private:
    MemoryFileSystem mFiles;
    std::unique_ptr<ParticleEngine> mEngine;
    std::unique_ptr<QX::TimerManager> mTimers;
};

// A flat curve: one line from time 0 to 100 at the value.
inline QX::TimedValueInterval<float> flat(float value) {
    QX::TimedValueInterval<float> curve;
    curve.addPoint(0, 0, value);
    curve.addPoint(0, 100, value);
    return curve;
}

// A flat float curve element: one line from time 0 to 100 at the value.
inline std::string flatCurve(const std::string& name, const std::string& value) {
    return "<" + name +
           " class_name=\"\"><mValues sz=\"1\"><e0 sz=\"2\">"
           "<e0 class_name=\"\"><time v=\"0\"/><value v=\"" +
           value +
           "\"/></e0>"
           "<e1 class_name=\"\"><time v=\"100\"/><value v=\"" +
           value +
           "\"/></e1></e0></mValues>"
           "<mLinesCount v=\"1\"/><mMinValue v=\"0\"/><mMaxValue v=\"100\"/><mSingleLine v=\"false\"/></" +
           name + ">";
}

inline std::string flatColorCurve(const std::string& name, int r, int g, int b, int a) {
    const std::string c = "r=\"" + std::to_string(r) + "\" g=\"" + std::to_string(g) + "\" b=\"" + std::to_string(b) +
                          "\" a=\"" + std::to_string(a) + "\"";
    return "<" + name +
           " class_name=\"\"><mValues sz=\"1\"><e0 sz=\"2\">"
           "<e0 class_name=\"\"><time v=\"0\"/><value " +
           c +
           "/></e0>"
           "<e1 class_name=\"\"><time v=\"100\"/><value " +
           c +
           "/></e1></e0></mValues>"
           "<mLinesCount v=\"1\"/><mMinValue r=\"0\" g=\"0\" b=\"0\" a=\"0\"/>"
           "<mMaxValue r=\"100\" g=\"100\" b=\"100\" a=\"100\"/><mSingleLine v=\"false\"/></" +
           name + ">";
}

}  // namespace QXTest
