#include "engine/media/PictureDecoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <filesystem>
#include <vector>

#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using engine::DecodedPicture;
using engine::DecodePicture;
using engine::PictureLimits;
using Bytes = std::vector<std::uint8_t>;

namespace {

const fs::path kHostile = fs::path(HR_SOURCE_DIR) / "tests/fixtures/pictures/hostile";
const fs::path kPictures = fs::path(HR_SOURCE_DIR) / "assets/server/CrossPromotion";

using hrtest::ReadBytes;

struct Result {
    bool ok;
    DecodedPicture picture;
    std::string error;
};

Result Decode(const Bytes& bytes, PictureLimits limits = {}) {
    Result r;
    r.ok = DecodePicture(bytes, limits, r.picture, r.error);
    return r;
}

// Pixel i of a test picture, one byte a channel: a pattern that differs between neighbours.
std::uint8_t Pattern(std::size_t i) { return std::uint8_t(i * 7 + i / 13); }

// A PNG written by libpng's simplified API, `format` one of PNG_FORMAT_*; 16-bit formats take
// the pattern in both bytes of each component.
Bytes EncodePng(int width, int height, png_uint_32 format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    const std::size_t components = std::size_t(width) * height * PNG_IMAGE_PIXEL_CHANNELS(format);
    std::vector<std::uint8_t> pixels8(components);
    std::vector<std::uint16_t> pixels16(components);
    for (std::size_t i = 0; i < components; ++i) {
        pixels8[i] = Pattern(i);
        pixels16[i] = std::uint16_t(Pattern(i) * 257);
    }
    const void* pixels = (format & PNG_FORMAT_FLAG_LINEAR) ? static_cast<const void*>(pixels16.data())
                                                           : static_cast<const void*>(pixels8.data());
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) << image.message;
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) << image.message;
    out.resize(size);
    return out;
}

// A JPEG written by TurboJPEG from the RGB pattern.
Bytes EncodeJpeg(int width, int height, int subsampling, int flags, int quality = 95) {
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = Pattern(i);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, subsampling, quality, flags), 0)
        << tjGetErrorStr2(handle);
    Bytes out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

// A valid progressive grey JPEG of `scans` scans: the DC scan, then each AC coefficient alone
// sent at low precision and refined one bit a scan (at most 1 + 63 x 11 scans).
Bytes ProgressiveJpegWithScans(int scans) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k <= 63 && int(script.size()) < scans; ++k) {
        script.push_back({1, {0}, k, k, 0, 10});
        for (int al = 9; al >= 0 && int(script.size()) < scans; --al) script.push_back({1, {0}, k, k, al + 1, al});
    }
    EXPECT_EQ(int(script.size()), scans) << "at most 694 scans";
    cinfo.scan_info = script.data();
    cinfo.num_scans = int(script.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::uint8_t row[16];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) row[x] = Pattern(std::size_t(y * 16 + x));
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

using hrtest::AppendBe32;
using hrtest::AppendPngChunk;
using hrtest::PngHeaderOnly;

// A baseline JPEG of a frame header claiming the given size and a scan header, then the end: the
// header reads, the pixels cannot.
Bytes JpegClaiming(std::uint16_t width, std::uint16_t height) {
    Bytes jpg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 11, 8, std::uint8_t(height >> 8), std::uint8_t(height),
                 std::uint8_t(width >> 8), std::uint8_t(width), 1, 1, 0x11, 0};
    jpg.insert(jpg.end(), {0xFF, 0xDA, 0x00, 8, 1, 1, 0x00, 0, 63, 0});
    jpg.insert(jpg.end(), {0xFF, 0xD9});
    return jpg;
}

}  // namespace

// The pictures that broke the previous decoder, in the order their README gives, in one process,
// between two decodes of a good picture: each is refused with the stage that caught it, and the
// good picture decodes the same after them (no state carries over from one picture to the next).
TEST(PictureDecoder, HostilePicturesAreRefusedInOneProcess) {
    const Bytes good = ReadBytes(kPictures / "Interstitials/com.orin.citytaxi.jpg");
    const Result before = Decode(good);
    ASSERT_TRUE(before.ok) << before.error;

    struct Case {
        const char* file;
        const char* errorPart;
    };
    const Case cases[] = {
        {"repro_primer.bin", "could not decode the picture: Corrupt JPEG data"},
        {"repro_target.jpg", "could not decode the picture: Corrupt JPEG data"},
        {"dht_overflow.jpg", "unreadable picture header: Bogus Huffman table definition"},
        {"bomb8_8192.png", "picture is 8192 x 8192, over the limit"},
        {"bomb16_8192.png", "picture is 8192 x 8192, over the limit"},
        {"prog_sof_8192.jpg", "picture is 8192 x 8192, over the limit"},
    };
    for (const Case& c : cases) {
        const Bytes bytes = ReadBytes(kHostile / c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        DecodedPicture out;
        out.width = 7;
        std::string error;
        EXPECT_FALSE(DecodePicture(bytes, PictureLimits{}, out, error)) << c.file;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.file << ": " << error;
        EXPECT_EQ(out.width, 7) << c.file << ": the output is left alone";
        EXPECT_TRUE(out.pixels.empty()) << c.file;
    }

    const Result after = Decode(good);
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.picture.pixels, before.picture.pixels);
}

TEST(PictureDecoder, DecodesEachKindOfPngToRgba) {
    struct Case {
        const char* name;
        png_uint_32 format;
        // RGBA of the first pixel, from the pattern 0, 7, 14, 21.
        std::uint8_t first[4];
    };
    const Case cases[] = {
        {"RGBA", PNG_FORMAT_RGBA, {0, 7, 14, 21}},
        {"RGB", PNG_FORMAT_RGB, {0, 7, 14, 255}},
        {"grey", PNG_FORMAT_GRAY, {0, 0, 0, 255}},
        {"grey + alpha", PNG_FORMAT_GA, {0, 0, 0, 7}},
        {"BGRA", PNG_FORMAT_BGRA, {14, 7, 0, 21}},
    };
    for (const Case& c : cases) {
        const Result r = Decode(EncodePng(5, 3, c.format));
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.picture.width, 5) << c.name;
        EXPECT_EQ(r.picture.height, 3) << c.name;
        ASSERT_EQ(r.picture.pixels.size(), 5u * 3u * 4u) << c.name;
        EXPECT_EQ(Bytes(r.picture.pixels.begin(), r.picture.pixels.begin() + 4), Bytes(c.first, c.first + 4))
            << c.name;
    }
    // The second grey pixel is pattern value 7, spread over red, green and blue.
    const Result grey = Decode(EncodePng(5, 3, PNG_FORMAT_GRAY));
    EXPECT_EQ(Bytes(grey.picture.pixels.begin() + 4, grey.picture.pixels.begin() + 8), (Bytes{7, 7, 7, 255}));
}

TEST(PictureDecoder, SixteenBitPngComesOutAsEightBitWithItsAlpha) {
    // Written as linear light (the file says gamma 1.0): read back in sRGB, full and zero stay put.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
    const std::uint16_t pixels[8] = {65535, 0, 65535, 65535, 0, 0, 0, 65535};
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr));
    Bytes png(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, nullptr));
    png.resize(size);
    const Result r = Decode(png);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.picture.pixels, (Bytes{255, 0, 255, 255, 0, 0, 0, 255}));
}

// A 16-bit PNG that says nothing of its gamma is taken as sRGB, as browsers take it: each
// component keeps its high byte. Read as linear light, 0x8080 would come out near 188.
TEST(PictureDecoder, SixteenBitPngWithoutGammaIsTakenAsSrgb) {
    // One RGB pixel, 16 bits a component, after a filter byte of 0, in a stored deflate block.
    const Bytes row = {0, 0x80, 0x80, 0x20, 0x20, 0xFF, 0xFF};
    Bytes zlib = {0x78, 0x01, 0x01, std::uint8_t(row.size()), 0, std::uint8_t(~row.size()), 0xFF};
    zlib.insert(zlib.end(), row.begin(), row.end());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : row) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    AppendBe32(zlib, (b << 16) | a);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    AppendBe32(ihdr, 1);
    AppendBe32(ihdr, 1);
    ihdr.insert(ihdr.end(), {16, 2, 0, 0, 0});
    AppendPngChunk(png, "IHDR", ihdr);
    AppendPngChunk(png, "IDAT", zlib);
    AppendPngChunk(png, "IEND", {});
    const Result r = Decode(png);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.picture.pixels, (Bytes{0x80, 0x20, 0xFF, 0xFF}));
}

TEST(PictureDecoder, DecodesBaselineProgressiveAndGreyJpeg) {
    struct Case {
        const char* name;
        int subsampling, flags;
    };
    const Case cases[] = {
        {"baseline 4:4:4", TJSAMP_444, 0},
        {"baseline 4:2:0", TJSAMP_420, 0},
        {"progressive 4:4:4", TJSAMP_444, TJFLAG_PROGRESSIVE},
        {"grey", TJSAMP_GRAY, 0},
    };
    for (const Case& c : cases) {
        const Result r = Decode(EncodeJpeg(33, 17, c.subsampling, c.flags));
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.picture.width, 33) << c.name;
        EXPECT_EQ(r.picture.height, 17) << c.name;
        ASSERT_EQ(r.picture.pixels.size(), 33u * 17u * 4u) << c.name;
        for (std::size_t i = 3; i < r.picture.pixels.size(); i += 4) ASSERT_EQ(r.picture.pixels[i], 255) << c.name;
    }
    // Lossy, but a flat picture comes back flat.
    std::vector<std::uint8_t> flat(16 * 16 * 3, 200);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(handle, flat.data(), 16, 0, 16, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
    const Result r = Decode(Bytes(jpeg, jpeg + size));
    tjFree(jpeg);
    tjDestroy(handle);
    ASSERT_TRUE(r.ok) << r.error;
    for (std::size_t i = 0; i < r.picture.pixels.size(); ++i)
        ASSERT_NEAR(r.picture.pixels[i], i % 4 == 3 ? 255 : 200, 2) << i;
}

// The size check comes from the header alone: a picture claiming a size over the limit is refused
// with the limit named, one within the limit gets as far as its (missing) pixels.
TEST(PictureDecoder, DefaultLimitIsCheckedFromTheHeaderBeforeDecoding) {
    const PictureLimits defaults;
    ASSERT_EQ(defaults.maxSide, 4096);
    ASSERT_EQ(defaults.maxPixels, 4096 * 2048);
    struct Case {
        const char* name;
        Bytes bytes;
        const char* errorPart;
    };
    const Case cases[] = {
        {"PNG 4096 x 2048", PngHeaderOnly(4096, 2048), "could not decode the picture"},
        {"PNG 2048 x 4096", PngHeaderOnly(2048, 4096), "could not decode the picture"},
        {"PNG 4096 x 2049", PngHeaderOnly(4096, 2049), "over the limit"},
        {"PNG 4097 x 1", PngHeaderOnly(4097, 1), "over the limit"},
        {"PNG 1 x 100000", PngHeaderOnly(1, 100000), "over the limit"},
        {"PNG 100000 x 100000", PngHeaderOnly(100000, 100000), "over the limit"},
        {"PNG width beyond the format's range", PngHeaderOnly(0x80000000u, 1), "unreadable picture header"},
        {"PNG width 0", PngHeaderOnly(0, 1), "unreadable picture header"},
        {"JPEG 4096 x 2048", JpegClaiming(4096, 2048), "could not decode the picture"},
        {"JPEG 4096 x 2049", JpegClaiming(4096, 2049), "over the limit"},
        {"JPEG 1 x 4097", JpegClaiming(1, 4097), "over the limit"},
        {"JPEG 65000 x 65000", JpegClaiming(65000, 65000), "over the limit"},
    };
    for (const Case& c : cases) {
        const Result r = Decode(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST(PictureDecoder, LimitsAreSettable) {
    const PictureLimits small{64, 1000};
    struct Case {
        int width, height;
        bool accepted;
    };
    const Case cases[] = {{40, 25, true}, {64, 15, true}, {1, 64, true}, {40, 26, false}, {65, 1, false}, {1, 65, false}};
    for (const Case& c : cases) {
        for (const Bytes& bytes : {EncodePng(c.width, c.height, PNG_FORMAT_RGB), EncodeJpeg(c.width, c.height, TJSAMP_420, 0)}) {
            const Result r = Decode(bytes, small);
            EXPECT_EQ(r.ok, c.accepted) << c.width << " x " << c.height << ": " << r.error;
            if (!c.accepted) {
                EXPECT_NE(r.error.find("over the limit of 64 on a side and 1000 pixels"), std::string::npos) << r.error;
            }
        }
    }
    // A larger limit lets through what the default refuses.
    const Bytes tall = EncodePng(1, 5000, PNG_FORMAT_GRAY);
    EXPECT_FALSE(Decode(tall).ok);
    EXPECT_TRUE(Decode(tall, PictureLimits{8192, 8192}).ok);
}

TEST(PictureDecoder, RefusesDamagedJpegInsteadOfShowingPartOfIt) {
    const Bytes jpeg = EncodeJpeg(64, 64, TJSAMP_420, 0);
    const Bytes progressive = EncodeJpeg(64, 64, TJSAMP_420, TJFLAG_PROGRESSIVE);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"baseline without its end marker", Bytes(jpeg.begin(), jpeg.end() - 2)},
        {"baseline cut in half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"progressive cut in half", Bytes(progressive.begin(), progressive.begin() + progressive.size() / 2)},
    };
    for (const Case& c : cases) {
        const Result r = Decode(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find("could not decode the picture"), std::string::npos) << c.name << ": " << r.error;
    }
}

// Each scan of a progressive JPEG makes the decoder walk the whole picture again; past 500 scans
// the picture is refused rather than spending the CPU.
TEST(PictureDecoder, RefusesProgressiveJpegWithTooManyScans) {
    const Result fine = Decode(ProgressiveJpegWithScans(400));
    EXPECT_TRUE(fine.ok) << fine.error;
    const Result tooMany = Decode(ProgressiveJpegWithScans(600));
    EXPECT_FALSE(tooMany.ok);
    EXPECT_NE(tooMany.error.find("more than 500 scans"), std::string::npos) << tooMany.error;
}

TEST(PictureDecoder, RefusesOtherFormatsAndEmptyData) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", {}, "no picture data"},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "not a PNG or JPEG picture"},
        {"PNG signature cut short", {0x89, 'P', 'N', 'G'}, "not a PNG or JPEG picture"},
        {"JPEG start only", {0xFF, 0xD8}, "not a PNG or JPEG picture"},
        {"JPEG of tables and no frame", {0xFF, 0xD8, 0xFF, 0xD9}, "unreadable picture header: no frame in the JPEG data"},
    };
    for (const Case& c : cases) {
        const Result r = Decode(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}
