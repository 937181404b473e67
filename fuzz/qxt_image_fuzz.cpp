// Fuzzes the QXT decoder and the texture upload of what it decodes.
#include "render/qxt_image.h"
#include "image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::decodeAndUpload<QX::QXTImage>(data, size);
    return 0;
}
