// Writes the fuzz target's seed corpus: small valid PNG and JPEG pictures of each kind the
// decoders handle, and broken ones (cut short, bad checksum, a header claiming a huge size).
// The hostile pictures in tests/fixtures/pictures/hostile are seeds too (scripts/fuzz-pictures);
// icon.png and banner.jpg are copies of stand-in server pictures.
//
//   g++ -std=c++20 tests/fuzz/make_seeds.cpp $(pkg-config --cflags --libs libpng libturbojpeg zlib) -o /tmp/make_seeds
//   /tmp/make_seeds tests/fuzz/corpus
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Set once in main before the first Write, which puts it in front of every file name.
std::string g_dir;

// An existing file of the same name is replaced. The directory must already exist, because opening
// a stream creates files but not folders.
void Write(const char* name, const Bytes& bytes) {
    std::ofstream(g_dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Encodes a generated picture with libpng's simplified API. With colors at 0 the buffer holds
// samples, otherwise one palette index per pixel, and colormap must then hold that many entries.
Bytes Png(int w, int h, png_uint_32 format, const void* colormap = nullptr, int colors = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = format;
    image.colormap_entries = png_uint_32(colors);
    const std::size_t size = PNG_IMAGE_SIZE(image);
    Bytes pixels(size);
    // Works on bytes, whatever the format. Palette indexes come in runs of three and wrap below
    // colors: with 4 colours they go 0,0,0,1,1,1,2,2,2,3,3,3,0. Other formats get a repeating
    // pattern cut to 8 bits, so byte 40 is 280 + 2 = 282, stored as 26.
    for (std::size_t i = 0; i < size; ++i) pixels[i] = std::uint8_t(colors ? (i / 3) % colors : i * 7 + i / 17);
    png_alloc_size_t length = 0;
    // With no output buffer this call only works out the length, which sizes the buffer for the
    // real one.
    png_image_write_to_memory(&image, nullptr, &length, 0, pixels.data(), 0, colormap);
    Bytes out(length);
    if (!png_image_write_to_memory(&image, out.data(), &length, 0, pixels.data(), 0, colormap)) std::fprintf(stderr, "%s\n", image.message);
    out.resize(length);
    return out;
}

Bytes Jpeg(int w, int h, int subsampling, int flags) {
    Bytes rgb(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 5 + i / 29);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A null buffer with size 0 makes the library allocate the output, so the bytes are copied out
    // before tjFree releases it. The pitch of 0 means tightly packed rows.
    tjCompress2(handle, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, subsampling, 80, flags);
    Bytes out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

// Takes its own copy, so the whole picture can still be used afterwards. keep must not exceed the
// size, or resize would pad with zeros instead of cutting.
Bytes Cut(Bytes b, std::size_t keep) {
    b.resize(keep);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    g_dir = argv[1];
    const Bytes rgba = Png(24, 16, PNG_FORMAT_RGBA);
    Write("rgba.png", rgba);
    Write("rgb.png", Png(17, 9, PNG_FORMAT_RGB));
    Write("grey.png", Png(16, 16, PNG_FORMAT_GRAY));
    Write("grey_alpha.png", Png(8, 8, PNG_FORMAT_GA));
    Write("linear16.png", Png(12, 12, PNG_FORMAT_LINEAR_RGB_ALPHA));
    const std::uint8_t palette[4 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    Write("palette.png", Png(16, 8, PNG_FORMAT_RGB | PNG_FORMAT_FLAG_COLORMAP, palette, 4));
    Write("rgba_cut.png", Cut(rgba, rgba.size() / 2));
    Bytes badCrc = rgba;
    // The offset is 8 bytes of signature, 4 of chunk length, 4 of type and 13 of header data: 8 +
    // 4 + 4 + 13 = 29.
    badCrc[29] ^= 0xFF;  // the header chunk's checksum
    Write("rgba_bad_crc.png", badCrc);
    Bytes huge = rgba;  // claims 8192 x 8192
    // Width and height are big-endian at offsets 16 and 20. Their upper bytes are already zero, so
    // setting the lower two to 0x20 and 0 gives 0x2000 = 8192.
    huge[18] = 0x20, huge[19] = 0, huge[22] = 0x20, huge[23] = 0;
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12. It is
    // recomputed so that a reader gets past it and meets the huge size itself.
    const std::uint32_t crc = std::uint32_t(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    Write("rgba_claims_8192.png", huge);

    const Bytes baseline = Jpeg(40, 24, TJSAMP_420, 0);
    Write("baseline_420.jpg", baseline);
    Write("baseline_444.jpg", Jpeg(16, 16, TJSAMP_444, 0));
    // Neither side fills whole blocks at this size, so the decoder has to crop at both edges.
    Write("baseline_422.jpg", Jpeg(33, 7, TJSAMP_422, 0));
    Write("grey.jpg", Jpeg(16, 24, TJSAMP_GRAY, 0));
    const Bytes progressive = Jpeg(40, 24, TJSAMP_420, TJFLAG_PROGRESSIVE);
    Write("progressive_420.jpg", progressive);
    Write("baseline_cut.jpg", Cut(baseline, baseline.size() * 3 / 4));
    Write("progressive_cut.jpg", Cut(progressive, progressive.size() * 2 / 3));
    return 0;
}
