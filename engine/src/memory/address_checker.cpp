// The one place that asks whether the build has the address checker: one compiler says so by a
// predefined name, the other by a feature test. The checker's own header is read only when it is there.
#include "memory/address_checker.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace QX {

#if defined(ASAN_POISON_MEMORY_REGION)

bool addressChecked() { return true; }
void markOffLimits(const void* bytes, size_t size) { ASAN_POISON_MEMORY_REGION(bytes, size); }
void markInBounds(const void* bytes, size_t size) { ASAN_UNPOISON_MEMORY_REGION(bytes, size); }

#else

bool addressChecked() { return false; }
void markOffLimits(const void*, size_t) {}
void markInBounds(const void*, size_t) {}

#endif

}  // namespace QX
