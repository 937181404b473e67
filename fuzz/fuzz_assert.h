// Fuzz helper: failed assertions throw, so a loader's refusal of a broken file is an expected outcome
// and not a finding.
#pragma once

#include <string>

#include "base/assertion.h"

struct FuzzAssertion {};

inline void throwOnAssert(const std::string&, const std::string&, const char*, int) { throw FuzzAssertion{}; }

inline void installFuzzAssertHandler() {
    static const bool installed = (QX::setAssertHandler(&throwOnAssert), true);
    (void)installed;
}
