// The log system and its stream output.
#include "base/log_system.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/string_utils.h"

namespace QX {

// Carries log lines from the free functions to the attached outputs. The free functions look up
// the log system and drop the line when none is alive; the system then passes it to each output
// under its lock. Crash lines take a parallel path as raw text and length, and try the lock once
// instead of waiting. The system owns its outputs, while a stream output closes its stream only
// when it was told it owns it.
StreamLogOutput::~StreamLogOutput() {
    if (mOwned && mStream) std::fclose(mStream);
}

void StreamLogOutput::write(const std::string& line) {
    if (!mStream) return;
    std::fputs(line.c_str(), mStream);
    // "a" and "a\n" both end with one newline. The empty test comes first because back() on an
    // empty string is undefined.
    if (line.empty() || line.back() != '\n') std::fputc('\n', mStream);
    // Flushed after each line, so that a crash does not lose lines still in the stream's buffer.
    std::fflush(mStream);
}

void StreamLogOutput::writeFromCrash(const char* text, std::size_t length) {
    if (!mStream) return;
    std::fwrite(text, 1, length, mStream);
    std::fputc('\n', mStream);
    std::fflush(mStream);
}

LogSystem::LogSystem() {
    const char* target = std::getenv("QX_LOG");
    if (!target || !*target) return;
    if (std::strcmp(target, "stderr") == 0) {
        addOutput(std::make_unique<StreamLogOutput>(stderr));
    } else if (std::FILE* file = std::fopen(target, "a")) {
        // The true hands the file over to the output, which closes it; the standard error output
        // above does not own its stream.
        addOutput(std::make_unique<StreamLogOutput>(file, true));
    }
}

LogSystem::~LogSystem() {
    std::lock_guard<std::mutex> lock(mLock);
    mOutputs.clear();
}

void LogSystem::addOutput(std::unique_ptr<LogOutput> output) {
    std::lock_guard<std::mutex> lock(mLock);
    mOutputs.push_back(std::move(output));
}

void LogSystem::removeOutput(LogOutput* output) {
    std::lock_guard<std::mutex> lock(mLock);
    // Erasing destroys the output, so the caller's pointer is dead afterwards. A pointer that is
    // not in the list removes nothing.
    mOutputs.erase(std::remove_if(mOutputs.begin(), mOutputs.end(), [&](const auto& o) { return o.get() == output; }),
                   mOutputs.end());
}

void LogSystem::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mLock);
    for (auto& output : mOutputs) output->write(line);
}

void LogSystem::writeFromCrash(const char* text, std::size_t length) {
    std::unique_lock<std::mutex> lock(mLock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (auto& output : mOutputs) output->writeFromCrash(text, length);
}

void logLineFromCrash(const char* text, std::size_t length) {
    if (LogSystem* system = LogSystem::instancePtr()) system->writeFromCrash(text, length);
}

void logLine(const std::string& line) {
    if (LogSystem* system = LogSystem::instancePtr()) system->write(line);
}

void log(const char* format, ...) {
    LogSystem* system = LogSystem::instancePtr();
    if (!system) return;
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Only a negative result is an error: a line too long for the buffer returns its full length,
    // and its cut, zero-terminated start is still written.
    if (written < 0) return;
    system->write(buffer);
}

}  // namespace QX
