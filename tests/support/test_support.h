// Seams shared by every test: assertions that throw, and a log output that keeps its lines.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/config_manager.h"
#include "base/log_system.h"

namespace QXTest {

// Thrown by the test assertion handler in place of ending the process.
struct AssertionFailure : std::runtime_error {
    AssertionFailure(std::string name_, std::string description_, std::string file_, int line_)
        : std::runtime_error(description_), name(std::move(name_)), description(std::move(description_)),
          file(std::move(file_)), line(line_) {}
    std::string name;
    std::string description;
    std::string file;
    int line;
};

// Installs the throwing assertion handler (done once by the test main).
void installThrowingAssertHandler();

// Keeps every line written to the log.
class CapturingLogOutput : public QX::LogOutput {
public:
    void write(const std::string& line) override;
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;  // some line contains the text
    void clear();

private:
    mutable std::mutex mLock;
    std::vector<std::string> mLines;
};

// Creates a log system when none exists, attaches a capturing output, and detaches it at the end.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    CapturingLogOutput& output() { return *mOutput; }
    std::vector<std::string> lines() const { return mOutput->lines(); }
    bool contains(const std::string& text) const { return mOutput->contains(text); }
    void clear() { mOutput->clear(); }

private:
    std::unique_ptr<QX::LogSystem> mOwnedSystem;
    CapturingLogOutput* mOutput;
};

// A fresh folder under the test temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return mPath; }
    std::string file(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// A "pc" platform of the virtual screen size, as the tests configure the engine.
inline QX::ConfigManager::Platform platformOfSize(QX::Vector2i size, uint32_t fullscreenFitType = 0) {
    QX::ConfigManager::Platform platform;
    platform.name = "pc";
    platform.resolution = size;
    platform.fullscreenFitType = fullscreenFitType;
    return platform;
}

}  // namespace QXTest
