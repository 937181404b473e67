// Fuzzes the DDS decoder and the texture upload of what it decodes.
#include "render/dds_image.h"
#include "image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::decodeAndUpload<QX::DDSImage>(data, size);
    return 0;
}
