// Fuzzes the PNG decoder and the texture upload of what it decodes.
#include "render/png_image.h"
#include "image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::decodeAndUpload<QX::PngImage>(data, size, size % 2 == 1);
    return 0;
}
