// String documents: any bytes give entries, or the failed assertion of a document that does not parse
// or holds a text that is not UTF-8.
#include <cstddef>
#include <cstdint>

#include "fuzz_assert.h"
#include "text/text_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    installFuzzAssertHandler();
    QX::TextManager texts;
    try {
        texts.addStrings(reinterpret_cast<const char*>(data), size);
    } catch (const FuzzAssertion&) {
    }
    (void)texts.getText("");
    return 0;
}
