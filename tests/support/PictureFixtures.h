// Test fixtures for pictures: PNG files built byte by byte, for headers that lie about the
// picture and chunks with the checksums right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hrtest {

using Bytes = std::vector<std::uint8_t>;

inline void AppendBe32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// The CRC-32 of PNG chunks (and zlib's).
inline std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends a chunk of `type` holding `data`, with its length and checksum.
inline void AppendPngChunk(Bytes& png, const char* type, const Bytes& data) {
    Bytes chunk(type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    AppendBe32(png, std::uint32_t(data.size()));
    png.insert(png.end(), chunk.begin(), chunk.end());
    AppendBe32(png, Crc32(chunk.data(), chunk.size()));
}

// A PNG of a signature, an RGBA header chunk claiming the given size and image data too short
// for any picture: the header reads, the pixels cannot.
inline Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    AppendBe32(ihdr, width);
    AppendBe32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    AppendPngChunk(png, "IHDR", ihdr);
    AppendPngChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00});
    AppendPngChunk(png, "IEND", {});
    return png;
}

}  // namespace hrtest
