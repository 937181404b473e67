// Decoding a 1024 x 1024 RGBA PNG: through QX::PngImage from the pack via the file system, against bare
// libpng reading the same bytes from memory.
#include <benchmark/benchmark.h>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/base_paths.h"
#include "memory/engine_allocators.h"
#include "files/file_system.h"
#include "render/png_image.h"
#include "writers/png_writer.h"
#include "writers/qxp_writer.h"

namespace {

// Times two ways of turning one generated PNG into pixels. The picture is encoded once per process
// and shared: the first benchmark packs it into an archive on disk and loads it by a registered
// id, the second feeds the same bytes to libpng through a read callback. Packing, folder creation
// and allocator setup happen before the timed loop. Both report decoded bytes, so their throughput
// figures compare directly.
constexpr uint32_t kSide = 1024;

// A picture with gradients and noise-free detail, so it compresses like artwork rather than a flat fill.
const std::string& pngBytes() {
    static const std::string bytes = [] {
        std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
        for (uint32_t y = 0; y < kSide; ++y) {
            for (uint32_t x = 0; x < kSide; ++x) {
                uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
                // The casts keep the low 8 bits, so the steeper channels wrap. At x = y = 1023 red
                // is 255, while blue is 1046529 >> 10 = 1022, stored as 254.
                p[0] = uint8_t(x / 4), p[1] = uint8_t(y / 4), p[2] = uint8_t((x * y) >> 10), p[3] = uint8_t(255 - (x ^ y));
            }
        }
        return QX::encodePng(QX::PngPicture::fromRGBA(rgba.data(), kSide, kSide));
    }();
    return bytes;
}

struct PackedFile {
    PackedFile() {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("qxbench-png-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        QX::QXPWriter writer;
        writer.add("/pictures/bench.png", pngBytes());
        writer.write((folder / "data.qxp").string());
        QX::setContentFolder(folder.string() + "/");
        files = std::make_unique<QX::FileSystem>();
        files->registerFile("bench_png", "/pictures/bench.png", "bench");
        allocators.init();
    }
    ~PackedFile() {
        // The file system goes before the folder that holds its pack. The error_code overload then
        // keeps a failed removal from throwing out of a destructor.
        files.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    QX::EngineAllocators allocators;
    std::unique_ptr<QX::FileSystem> files;
};

void Ours_PngDecode(benchmark::State& state) {
    PackedFile packed;
    for (auto _ : state) {
        QX::PngImage image;
        image.load("bench_png", "bench");
        benchmark::DoNotOptimize(image.getData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(Ours_PngDecode)->Unit(benchmark::kMillisecond);

struct Memory {
    const std::string* bytes;
    size_t position;
};

void readMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(png));
    // Subtracting from the size cannot wrap, as position never passes the end. png_error does not
    // return: it jumps to the setjmp point in the caller, so a short read copies nothing.
    if (m->bytes->size() - m->position < count) png_error(png, "short");
    std::memcpy(out, m->bytes->data() + m->position, count);
    m->position += count;
}

// The same transformations as the engine's decoder, straight from memory into one block.
void Base_PngDecode(benchmark::State& state) {
    const std::string& bytes = pngBytes();
    std::vector<png_bytep> rows(kSide);
    for (auto _ : state) {
        Memory memory{&bytes, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::unique_ptr<uint8_t[]> block;
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &memory, readMemory);
        png_read_info(png, info);
        png_set_strip_16(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        // The row size includes the transformations requested above only after this update, so the
        // pitch must be read after it. For 8-bit RGBA it is 1024 * 4 = 4096 bytes, making a 4 MiB
        // block.
        png_read_update_info(png, info);
        const size_t pitch = png_get_rowbytes(png, info);
        block.reset(new uint8_t[pitch * kSide]);
        for (uint32_t y = 0; y < kSide; ++y) rows[y] = block.get() + pitch * y;
        png_read_image(png, rows.data());
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(block.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(Base_PngDecode)->Unit(benchmark::kMillisecond);

}  // namespace
