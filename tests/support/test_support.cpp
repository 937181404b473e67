// Test seams.
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/assertion.h"

namespace QXTest {

// Turns failed assertions into exceptions, records log lines under a mutex and makes temporary
// folders that go with their owner. LogCapture moves its output into the log system and keeps a
// raw pointer for reading, so its readers need the system to still hold that output.
void installThrowingAssertHandler() {
    QX::setAssertHandler([](const std::string& name, const std::string& description, const char* file, int line) {
        throw AssertionFailure(name, description, file ? file : "", line);
    });
}

void CapturingLogOutput::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mLock);
    mLines.push_back(line);
}

std::vector<std::string> CapturingLogOutput::lines() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mLines;
}

bool CapturingLogOutput::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mLock);
    return std::any_of(mLines.begin(), mLines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

void CapturingLogOutput::clear() {
    std::lock_guard<std::mutex> lock(mLock);
    mLines.clear();
}

LogCapture::LogCapture() {
    if (!QX::LogSystem::instancePtr()) mOwnedSystem = std::make_unique<QX::LogSystem>();
    auto output = std::make_unique<CapturingLogOutput>();
    mOutput = output.get();
    QX::LogSystem::instance().addOutput(std::move(output));
}

LogCapture::~LogCapture() {
    // The log system may have gone before this capture, so it is looked up again. One owned by the
    // capture is still alive here, since members are destroyed after this body.
    if (QX::LogSystem* system = QX::LogSystem::instancePtr()) system->removeOutput(mOutput);
}

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "qxtest-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so templ holds the real path afterwards.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    mPath = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(mPath, ec);
}

}  // namespace QXTest
