// The log: every component formats its line and hands it here; the lines go to the attached outputs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/singleton.h"

namespace QX {

class LogOutput {
public:
    virtual ~LogOutput() = default;
    virtual void write(const std::string& line) = 0;
    // A line of a crash report, which must not allocate: the allocator may be what failed, holding its
    // lock. This one copies the line; outputs of the program write it as it stands.
    virtual void writeFromCrash(const char* text, std::size_t length) { write(std::string(text, length)); }
};

// Writes each line to a C stream (standard error or a file it owns).
class StreamLogOutput : public LogOutput {
public:
    explicit StreamLogOutput(std::FILE* stream, bool owned = false) : mStream(stream), mOwned(owned) {}
    ~StreamLogOutput() override;
    void write(const std::string& line) override;
    void writeFromCrash(const char* text, std::size_t length) override;

private:
    std::FILE* mStream;
    bool mOwned;
};

class LogSystem : public Singleton<LogSystem> {
public:
    // No output is attached, unless QX_LOG names "stderr" or a file to append to.
    LogSystem();
    ~LogSystem() override;

    void addOutput(std::unique_ptr<LogOutput> output);
    void removeOutput(LogOutput* output);
    void write(const std::string& line);
    // For the crash handler: nothing is allocated, and where another thread (or the failed code
    // itself) holds the log the line is dropped rather than waited for; the dump file has it anyway.
    void writeFromCrash(const char* text, std::size_t length);

private:
    std::mutex mLock;  // plain, not recursive: outputs never log
    std::vector<std::unique_ptr<LogOutput>> mOutputs;
};

// Formats printf-style (cut at the format buffer) and hands the line to the log system, when it exists.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);
void logLineFromCrash(const char* text, std::size_t length);

}  // namespace QX
