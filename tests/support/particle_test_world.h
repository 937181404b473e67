// What every particle test needs: the object factory, a particle system (with a small arena when a
// test asks), the frame clock and an in-memory file system for effect documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "particles/object_factory.h"
#include "particles/particle_system.h"
#include "support/memory_file_reader.h"
#include "base/timer_manager.h"

namespace QXTest {

class ParticleWorld {
public:
    explicit ParticleWorld(uint32_t arenaCapacity = 8u * 1024u * 1024u)
        : mFactory(std::make_unique<QX::ObjectFactory>()),
          mSystem(std::make_unique<QX::ParticleSystem>(arenaCapacity)),
          mTimers(std::make_unique<QX::TimerManager>()) {}
    ~ParticleWorld() {
        mSystem.reset();
        mFactory.reset();
    }

    QX::ParticleSystem& system() { return *mSystem; }
    QX::ParticleArena& arena() { return mSystem->mArena; }
    QX::TimerManager& timers() { return *mTimers; }
    MemoryFileSystem& files() { return mFiles; }
    void addEffect(const std::string& name, const std::string& document) { mFiles.addFile(name, document); }

private:
    MemoryFileSystem mFiles;
    std::unique_ptr<QX::ObjectFactory> mFactory;
    std::unique_ptr<QX::ParticleSystem> mSystem;
    std::unique_ptr<QX::TimerManager> mTimers;
};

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
