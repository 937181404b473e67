// The tools' assertion handler.
#include "writers/tool_assertions.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/assertion.h"

namespace QX {
namespace {

const char* gTool = "tool";

void failTool(const std::string& name, const std::string& description, const char* file, int line) {
    std::fprintf(stderr, "%s: failed assertion\n%s\n", gTool, assertionText(name, description, file, line).c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

void installToolAssertHandler(const char* tool) {
    gTool = tool ? tool : "tool";
    setAssertHandler(&failTool);
}

}  // namespace QX
