// Standard error taken aside while a library that writes its complaints there starts (the sound
// library and the sound system's own library below it, where there is no sound card): what they wrote
// comes back as lines, for the log, and the terminal stays clean.
#pragma once

#include <string>
#include <vector>

namespace QX::Platform {

class StandardErrorCapture {
public:
    // From now on, until finish, whatever any thread writes to standard error is kept aside.
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Gives standard error back and returns what was written meanwhile, a line an entry, without
    // empty lines. Nothing the second time.
    std::vector<std::string> finish();

private:
    int mSaved = -1;    // standard error as it was
    int mCapture = -1;  // the memory file that stands in for it
};

}  // namespace QX::Platform
