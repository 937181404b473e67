// The engine's pools and the address checker: whether the build runs under it, and the marks that put
// bytes a pool keeps but has not handed out off limits, so a use after free inside a pool is still
// caught. Without the checker the marks do nothing.
#pragma once

#include <cstddef>

namespace QX {

// True in a build made with the address checker (by either compiler).
bool addressChecked();
// Off limits to the checker until marked in bounds again.
void markOffLimits(const void* bytes, size_t size);
void markInBounds(const void* bytes, size_t size);

}  // namespace QX
