// Mutations that get past checksums: after libFuzzer mutates an input, the PNG chunk CRCs, the Ogg
// page CRCs (and each page's segment table against its body) and the zip entries' CRCs and sizes are
// made right again, so the decoders behind those checks see the mutated bytes instead of a refused
// file.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace QXFuzz {

inline uint32_t readBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void writeBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Every whole chunk after the signature gets the CRC of its type and data; a chunk cut by the end of
// the input is left as it is.
inline void repairPngCrcs(uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = readBE32(data + at);
        if (length > size - at - 12) break;
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), data + at + 4, uInt(length) + 4);
        writeBE32(data + at + 8 + length, uint32_t(crc));
        at += 12 + length;
    }
}

// Mutates what the image data chunks hold once inflated, and deflates it again into one data chunk:
// changed compressed bytes would nearly always fail to inflate, so the rows and their filters would
// never see a mutation. Answers the new size, or 0 when the input has no whole data chunk or the
// result would not fit in maxSize.
inline size_t mutatePngPixels(uint8_t* data, size_t size, size_t maxSize) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return 0;
    std::vector<uint8_t> compressed;
    size_t firstData = 0, afterData = 0;
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = readBE32(data + at);
        if (length > size - at - 12) break;
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            if (firstData == 0) firstData = at;
            compressed.insert(compressed.end(), data + at + 8, data + at + 8 + length);
            afterData = at + 12 + length;
        } else if (firstData != 0) {
            break;  // the data chunks run in one sequence
        }
        at += 12 + length;
    }
    if (firstData == 0) return 0;

    constexpr size_t kLargest = 1u << 20;
    std::vector<uint8_t> raw(kLargest);
    z_stream in{};
    if (inflateInit(&in) != Z_OK) return 0;
    in.next_in = compressed.data();
    in.avail_in = uInt(compressed.size());
    in.next_out = raw.data();
    in.avail_out = uInt(raw.size());
    inflate(&in, Z_FINISH);
    const size_t rawSize = in.total_out;
    inflateEnd(&in);
    if (rawSize == 0) return 0;
    raw.resize(std::min(kLargest, rawSize * 2 + 64));
    raw.resize(LLVMFuzzerMutate(raw.data(), rawSize, raw.size()));

    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return 0;
    std::vector<uint8_t> out(data, data + firstData);
    uint8_t head[8];
    writeBE32(head, uint32_t(packedSize));
    std::memcpy(head + 4, "IDAT", 4);
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), packed.begin(), packed.begin() + long(packedSize));
    out.insert(out.end(), 4, 0);  // the CRC, written by the repair
    out.insert(out.end(), data + afterData, data + size);
    if (out.size() > maxSize) return 0;
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

// Ogg's page CRC: polynomial 0x04c11db7, not reflected, starting at 0 and without a final xor.
inline uint32_t oggCrc(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

// Rebuilds the pages of an Ogg stream: each page's body is taken to run to the next capture pattern
// (or the end), its segment table is fitted to that body (the lacing values kept as far as they
// reach, then 255s and a closing value), and its CRC is written. Bytes before the first page stay.
// Answers the new size, or the old one when the rebuilt stream would not fit in maxSize.
inline size_t repairOggPages(uint8_t* data, size_t size, size_t maxSize) {
    constexpr size_t kHeader = 27;
    auto isCapture = [&](size_t at) { return at + 4 <= size && std::memcmp(data + at, "OggS", 4) == 0; };
    auto nextCapture = [&](size_t from) {
        for (size_t at = from; at + 4 <= size; ++at) {
            if (isCapture(at)) return at;
        }
        return size;
    };
    size_t page = nextCapture(0);
    if (page == size) return size;
    std::vector<uint8_t> out(data, data + page);
    while (page < size) {
        const size_t end = nextCapture(page + 4);
        const size_t length = end - page;
        if (length < kHeader) {
            out.insert(out.end(), data + page, data + end);
            page = end;
            continue;
        }
        const size_t declared = std::min<size_t>(data[page + 26], length - kHeader);
        const uint8_t* lacing = data + page + kHeader;
        const uint8_t* body = lacing + declared;
        size_t bodySize = length - kHeader - declared;

        std::vector<uint8_t> table;
        size_t left = bodySize;
        for (size_t i = 0; i < declared && left > 0; ++i) {
            const uint8_t v = uint8_t(std::min<size_t>(lacing[i], left));
            table.push_back(v);
            left -= v;
        }
        while (left > 0 && table.size() < 255) {
            const uint8_t v = uint8_t(std::min<size_t>(255, left));
            table.push_back(v);
            left -= v;
        }
        // A body longer than 255 full segments loses its tail.
        bodySize -= left;
        // A packet that ends on a full segment needs its closing zero, when the table has room.
        if (!table.empty() && table.back() == 255 && table.size() < 255 && declared > table.size() &&
            lacing[table.size()] == 0)
            table.push_back(0);

        const size_t start = out.size();
        out.insert(out.end(), data + page, data + page + kHeader);
        out[start + 26] = uint8_t(table.size());
        out.insert(out.end(), table.begin(), table.end());
        out.insert(out.end(), body, body + bodySize);
        std::memset(out.data() + start + 22, 0, 4);
        const uint32_t crc = oggCrc(out.data() + start, out.size() - start);
        out[start + 22] = uint8_t(crc);
        out[start + 23] = uint8_t(crc >> 8);
        out[start + 24] = uint8_t(crc >> 16);
        out[start + 25] = uint8_t(crc >> 24);
        page = end;
    }
    if (out.size() > maxSize) return size;
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

inline uint32_t readLE(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
inline void writeLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Each entry the central directory lists, whose local header is whole and whose data is stored or
// deflated (and inflates to its end, at most 1 MiB), gets the CRC and uncompressed size of what it
// holds, in its directory record and in its local header. Zip64 sizes are left alone.
inline void repairZipCrcs(uint8_t* data, size_t size) {
    constexpr size_t kCentral = 46, kLocal = 30;
    constexpr uint32_t kZip64 = 0xFFFFFFFFu;
    if (size < kLocal || std::memcmp(data, "PK\x03\x04", 4) != 0) return;
    std::vector<uint8_t> inflated;
    for (size_t at = 0; at + kCentral <= size; ++at) {
        if (std::memcmp(data + at, "PK\x01\x02", 4) != 0) continue;
        uint8_t* central = data + at;
        const uint32_t method = readLE(central + 10, 2);
        const uint32_t packed = readLE(central + 20, 4);
        const size_t local = readLE(central + 42, 4);
        if (packed == kZip64 || readLE(central + 24, 4) == kZip64 || local > size - kLocal ||
            std::memcmp(data + local, "PK\x03\x04", 4) != 0)
            continue;
        const size_t start = local + kLocal + readLE(data + local + 26, 2) + readLE(data + local + 28, 2);
        if (start > size || packed > size - start) continue;
        const uint8_t* body = data + start;
        size_t length = packed;
        if (method == 8) {
            inflated.resize(1u << 20);
            z_stream in{};
            if (inflateInit2(&in, -MAX_WBITS) != Z_OK) continue;
            in.next_in = const_cast<Bytef*>(body);
            in.avail_in = uInt(packed);
            in.next_out = inflated.data();
            in.avail_out = uInt(inflated.size());
            const int status = inflate(&in, Z_FINISH);
            length = in.total_out;
            inflateEnd(&in);
            if (status != Z_STREAM_END) continue;
            body = inflated.data();
        } else if (method != 0) {
            continue;
        }
        const uint32_t crc = uint32_t(crc32(crc32(0L, Z_NULL, 0), body, uInt(length)));
        writeLE32(central + 16, crc);
        writeLE32(central + 24, uint32_t(length));
        writeLE32(data + local + 14, crc);
        writeLE32(data + local + 18, packed);
        writeLE32(data + local + 22, uint32_t(length));
    }
}

// The mutator of the targets whose formats carry checksums: libFuzzer's own mutation (for a PNG, every
// other time, a mutation of its inflated image data), then repair. One mutation in eight is left
// unrepaired, so that broken checksums and cut pages stay covered.
inline size_t mutateAndRepair(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    const size_t pixels = seed % 2 == 1 ? mutatePngPixels(data, size, maxSize) : 0;
    size = pixels != 0 ? pixels : LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 8 == 0) return size;
    repairPngCrcs(data, size);
    repairZipCrcs(data, size);
    return repairOggPages(data, size, maxSize);
}

}  // namespace QXFuzz
