// The tools' assertion handler.
#include "writers/tool_assertions.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/assertion.h"
#include "base/log_system.h"

namespace QX {
namespace {

// Reports a tool's failed assertions and stopped scripts on standard error, under the tool's name.
// The assertion handler is a plain function, so it takes the name from this variable.
const char* gTool = "tool";

void failTool(const std::string& name, const std::string& description, const char* file, int line) {
    std::fprintf(stderr, "%s: failed assertion\n%s\n", gTool, assertionText(name, description, file, line).c_str());
    // _Exit does not promise to flush open streams and runs no destructors or exit handlers, so
    // pending output is written here first.
    std::fflush(nullptr);
    std::_Exit(1);
}

class ScriptStopsToStandardError : public LogOutput {
public:
    explicit ScriptStopsToStandardError(const char* tool) : mTool(tool ? tool : "tool") {}
    void write(const std::string& line) override {
        if (line.rfind("ERROR: script ", 0) == 0) std::fprintf(stderr, "%s: %s\n", mTool, line.c_str());
    }

private:
    // Only the pointer is kept, so the string must outlive this output.
    const char* mTool;
};

}  // namespace

void showToolScriptStops(const char* tool) {
    LogSystem* system = LogSystem::instancePtr();
    if (!system) {
        static LogSystem* owned = new LogSystem();  // for the whole run
        system = owned;
    }
    system->addOutput(std::make_unique<ScriptStopsToStandardError>(tool));
}

void installToolAssertHandler(const char* tool) {
    gTool = tool ? tool : "tool";
    setAssertHandler(&failTool);
}

}  // namespace QX
