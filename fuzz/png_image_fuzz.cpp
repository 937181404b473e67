// Fuzzes the PNG decoder and the texture upload of what it decodes.
#include "checksum_repair.h"
#include "render/png_image.h"
#include "image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QXFuzz::decodeAndUpload<QX::PngImage>(data, size, size % 2 == 1);
    return 0;
}

// Mutated inputs get their checksums made right, so the decoder behind the checks is reached.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return QXFuzz::mutateAndRepair(data, size, maxSize, seed);
}
