/*
 * Checks that a texture turns PNG and JPEG bytes into RGBA pixels, and that input it refuses
 * leaves it unchanged with an error text set. The input comes from sample pictures on disk, from
 * pictures encoded in memory, and from hand-built headers that claim a size without carrying the
 * pixels. Most tests pass such bytes to LoadImage and then compare size, pixels and error. The
 * sprite tests at the end build on the same textures and check which rectangles count as inside
 * one.
 */
#include "engine/media/Texture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>

#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using engine::Sprite;
using engine::Texture;
using engine::TextureRect;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Built from a source directory set at compile time, so the tests find the pictures whatever
// directory they run from.
const fs::path kPictures = fs::path(HR_SOURCE_DIR) / "assets/server/CrossPromotion";

using hrtest::ReadBytes;

using hrtest::AppendBe32;
using hrtest::AppendPngChunk;
using hrtest::PngHeaderOnly;

// A JPEG of a start-of-frame segment claiming the given size, a scan header, then the end marker.
Bytes JpegHeaderOnly(std::uint16_t width, std::uint16_t height) {
    // The segment length 17 counts its own two bytes, 6 bytes of precision, height, width and
    // component count, and 3 bytes for each of 3 components. JPEG stores height before width, high
    // byte first: 65000 is 0xFDE8 and becomes 0xFD, 0xE8.
    Bytes jpg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 17, 8,
                 std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8), std::uint8_t(width), 3};
    for (std::uint8_t id = 1; id <= 3; ++id) jpg.insert(jpg.end(), {id, 0x11, 0});
    // This length is 12: two for itself, one for the count, two for each of 3 components, and
    // three closing bytes. No picture data follows, so the claimed size is the only thing a reader
    // can judge.
    jpg.insert(jpg.end(), {0xFF, 0xDA, 0x00, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
    jpg.insert(jpg.end(), {0xFF, 0xD9});
    return jpg;
}

// stb_image_write may deliver one picture in several calls, so each call must add to the end of
// the vector that context points to; assigning would keep only the last piece.
void AppendToVector(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// A real, well-formed picture of the given size in the format stb_image_write is asked for.
enum class Format { Png, Jpeg, Bmp };
Bytes EncodePicture(Format format, int width, int height) {
    // The width is widened before multiplying so that the product is computed in size_t and not in
    // int.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    // Gives varied but repeatable bytes; the value wraps at 256, so index 37 yields 259 - 256 = 3.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7);
    Bytes out;
    switch (format) {
        // The PNG writer takes the bytes per row, here width * 3 for unpadded RGB, while the JPEG
        // writer's last argument is a quality.
        case Format::Png: stbi_write_png_to_func(AppendToVector, &out, width, height, 3, pixels.data(), width * 3); break;
        case Format::Jpeg: stbi_write_jpg_to_func(AppendToVector, &out, width, height, 3, pixels.data(), 90); break;
        case Format::Bmp: stbi_write_bmp_to_func(AppendToVector, &out, width, height, 3, pixels.data()); break;
    }
    return out;
}

// Takes its argument by value, so the caller's full picture stays intact for other cases.
Bytes FirstHalf(Bytes bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

}  // namespace

TEST(Texture, StartsAsATransparentHundredSquare) {
    Texture texture;
    EXPECT_EQ(texture.width(), 100);
    EXPECT_EQ(texture.height(), 100);
    ASSERT_EQ(texture.pixels().size(), 100u * 100u * 4u);
    EXPECT_EQ(std::count(texture.pixels().begin(), texture.pixels().end(), 0), 100 * 100 * 4);
}

TEST(Texture, SizeGivenAtCreationIsKeptWithinBounds) {
    struct Case {
        int width, height, expectWidth, expectHeight;
    };
    // Zero and negative sides are raised to 1 and oversized ones cut to kMaxSide, each side on its
    // own: {kMaxSide + 5, 2} keeps its height of 2.
    const Case cases[] = {{64, 32, 64, 32}, {0, -3, 1, 1}, {Texture::kMaxSide + 5, 2, Texture::kMaxSide, 2}};
    for (const Case& c : cases) {
        Texture texture(c.width, c.height);
        EXPECT_EQ(texture.width(), c.expectWidth) << c.width;
        EXPECT_EQ(texture.height(), c.expectHeight) << c.height;
        EXPECT_EQ(texture.pixels().size(), std::size_t(c.expectWidth) * c.expectHeight * 4);
    }
}

TEST(Texture, DecodesTheSamplePicturesAtTheirOwnSize) {
    struct Case {
        const char* file;
        int width, height;
        bool transparentCorner;
    };
    const Case cases[] = {
        {"Icons/com.orin.herorescue.png", 128, 128, true},
        {"Icons/com.orin.citytaxi.png", 128, 128, true},
        {"Interstitials/com.orin.farmfrenzy.jpg", 360, 640, false},
        {"Banner/com.orin.skyracer.jpg", 640, 100, false},
    };
    for (const Case& c : cases) {
        Texture texture;
        const Bytes bytes = ReadBytes(kPictures / c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        ASSERT_TRUE(texture.LoadImage(bytes)) << c.file << ": " << texture.error();
        EXPECT_EQ(texture.error(), "");
        EXPECT_EQ(texture.width(), c.width) << c.file;
        EXPECT_EQ(texture.height(), c.height) << c.file;
        // Stops the test on a wrong size, because the next check indexes into the buffer.
        ASSERT_EQ(texture.pixels().size(), std::size_t(c.width) * c.height * 4) << c.file;
        EXPECT_EQ(texture.pixels()[3], c.transparentCorner ? 0 : 255) << "alpha of the top-left pixel, " << c.file;
    }
}

TEST(Texture, DecodedPixelsAreRgbaTopRowFirst) {
    // Top row red, bottom row blue, 2 x 2.
    const std::uint8_t rgb[] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
    // Uses PNG because it is lossless, so the expected bytes can be compared exactly. The source
    // has three channels; the decoder has to add an alpha of 255.
    Bytes png;
    stbi_write_png_to_func(AppendToVector, &png, 2, 2, 3, rgb, 6);
    Texture texture;
    ASSERT_TRUE(texture.LoadImage(png)) << texture.error();
    EXPECT_EQ(texture.pixels(), (Bytes{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
}

TEST(Texture, RefusesBadPicturesAndStaysAsItWas) {
    const Bytes icon = ReadBytes(kPictures / "Icons/com.orin.skyracer.png");
    const Bytes banner = ReadBytes(kPictures / "Banner/com.orin.citytaxi.jpg");
    Bytes textGarbage;
    for (char c : std::string("<html>not a picture</html>")) textGarbage.push_back(std::uint8_t(c));
    // The last two bytes of the banner are its end marker, so only that is lost and the picture
    // data stays complete.
    Bytes jpegWithoutEnd = banner;
    jpegWithoutEnd.resize(jpegWithoutEnd.size() - 2);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* errorPart;
    };
    // The cases go from unrecognised bytes through broken headers and truncated data to excessive
    // sizes, and the expected word tells which stage refused them. The 40-byte cut keeps the
    // 8-byte signature, the 25-byte IHDR chunk and 7 bytes of the next chunk. A PNG side may be at
    // most 2^31 - 1, so 0x80000000 fails as a header and not as a limit.
    const Case cases[] = {
        {"empty", {}, "no picture data"},
        {"text", textGarbage, "not a PNG or JPEG"},
        {"BMP", EncodePicture(Format::Bmp, 4, 4), "not a PNG or JPEG"},
        {"PNG signature only", Bytes(icon.begin(), icon.begin() + 8), "header"},
        {"PNG cut in half", FirstHalf(icon), "decode"},
        // libpng reads the chunks up to the first image data as the header.
        {"PNG cut after its header", Bytes(icon.begin(), icon.begin() + 40), "header"},
        {"JPEG cut in half", FirstHalf(banner), "decode"},
        {"JPEG without its end marker", jpegWithoutEnd, "decode"},
        {"JPEG start marker only", Bytes{0xFF, 0xD8, 0xFF}, "header"},
        {"PNG header claiming 100000 x 100000", PngHeaderOnly(100000, 100000), "limit"},
        {"PNG header claiming a width beyond the format's range", PngHeaderOnly(0x80000000u, 1), "header"},
        {"PNG header claiming 16384 x 16384", PngHeaderOnly(16384, 16384), "limit"},
        {"PNG header claiming 1 x 9000", PngHeaderOnly(1, 9000), "limit"},
        {"JPEG header claiming 65000 x 65000", JpegHeaderOnly(65000, 65000), "limit"},
        {"real PNG one pixel too wide", EncodePicture(Format::Png, Texture::kMaxSide + 1, 1), "limit"},
    };
    for (const Case& c : cases) {
        Texture texture;
        // Loads a good 128 x 128 picture first. A new texture is 100 x 100, so a failed load that
        // reset it to the default would show up in the size checks.
        ASSERT_TRUE(texture.LoadImage(icon));
        const Bytes before = texture.pixels();
        EXPECT_FALSE(texture.LoadImage(c.bytes)) << c.name;
        EXPECT_NE(texture.error().find(c.errorPart), std::string::npos) << c.name << ": " << texture.error();
        EXPECT_EQ(texture.width(), 128) << c.name;
        EXPECT_EQ(texture.height(), 128) << c.name;
        EXPECT_EQ(texture.pixels(), before) << c.name;
    }
}

TEST(Texture, AcceptsPicturesUpToTheSizeLimit) {
    // One side is at the limit and the other is 1, which tests the boundary without a huge buffer.
    // The 3 x 5 JPEG is smaller than a coding block of 8 x 8, so its padding must not leak into
    // the size.
    const int side = engine::PictureLimits{}.maxSide;
    for (auto [format, width, height] : {std::tuple{Format::Png, side, 1},
                                         std::tuple{Format::Jpeg, 1, side},
                                         std::tuple{Format::Jpeg, 3, 5}}) {
        Texture texture;
        ASSERT_TRUE(texture.LoadImage(EncodePicture(format, width, height))) << width << "x" << height << ": " << texture.error();
        EXPECT_EQ(texture.width(), width);
        EXPECT_EQ(texture.height(), height);
    }
}

TEST(Texture, LimitsGivenToLoadImageApplyUpToTheLargestTexture) {
    struct Case {
        engine::PictureLimits limits;
        int width;
        bool accepted;
    };
    // A caller may raise the side limit above the default, but not past kMaxSide: with 100000
    // asked for, kMaxSide passes and kMaxSide + 1 fails. It may also lower it, so 17 fails against
    // 16. The second limit stays at 1 << 20 wherever one is given, leaving the side to decide.
    const Case cases[] = {
        {{}, engine::PictureLimits{}.maxSide + 1, false},
        {{Texture::kMaxSide, 1 << 20}, engine::PictureLimits{}.maxSide + 1, true},
        {{100000, 1 << 20}, Texture::kMaxSide, true},
        {{100000, 1 << 20}, Texture::kMaxSide + 1, false},
        {{16, 1 << 20}, 17, false},
    };
    for (const Case& c : cases) {
        Texture texture;
        EXPECT_EQ(texture.LoadImage(EncodePicture(Format::Png, c.width, 1), c.limits), c.accepted)
            << c.width << " with " << c.limits.maxSide << ": " << texture.error();
        // A refused load leaves the new texture at its default size.
        EXPECT_EQ(texture.width(), c.accepted ? c.width : Texture::kDefaultSize);
    }
}

TEST(Texture, ErrorClearsOnTheNextSuccess) {
    Texture texture;
    // Three bytes that match no picture format put an error in place for the later load to clear.
    EXPECT_FALSE(texture.LoadImage(Bytes{1, 2, 3}));
    EXPECT_FALSE(texture.error().empty());
    EXPECT_TRUE(texture.LoadImage(ReadBytes(kPictures / "Icons/com.orin.farmfrenzy.png")));
    EXPECT_EQ(texture.error(), "");
}

TEST(Sprite, WholeTextureSpriteIsCentredAndCoversThePicture) {
    auto texture = std::make_shared<Texture>();
    ASSERT_TRUE(texture->LoadImage(ReadBytes(kPictures / "Banner/com.orin.herorescue.jpg")));
    auto sprite = Sprite::CreateWhole(texture);
    // Compares shared pointers, so the sprite must hold this very texture and not a copy.
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect(), (TextureRect{0, 0, 640, 100}));
    EXPECT_EQ(sprite->pivot(), (engine::Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(sprite->IsValid());
}

TEST(Sprite, IsValidOnlyWithARectInsideItsTexture) {
    auto texture = std::make_shared<Texture>(64, 32);
    struct Case {
        TextureRect rect;
        bool valid;
    };
    // The far edge may touch the texture's edge but not cross it: 16 + 48 = 64 fits a width of 64,
    // while 1 + 64 = 65 does not. An empty rectangle is valid; a negative origin or size is not.
    const Case cases[] = {
        {{0, 0, 64, 32}, true},   {{16, 8, 48, 24}, true}, {{0, 0, 0, 0}, true},
        {{0, 0, 65, 32}, false},  {{1, 0, 64, 32}, false}, {{0, 1, 64, 32}, false},
        {{-1, 0, 10, 10}, false}, {{0, 0, -5, 10}, false},
    };
    for (const Case& c : cases) {
        Sprite sprite(texture, c.rect, {0.5f, 0.5f});
        EXPECT_EQ(sprite.IsValid(), c.valid) << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
    }
    EXPECT_FALSE(Sprite(nullptr, {0, 0, 1, 1}, {0, 0}).IsValid());
    // CreateWhole must return a sprite object even without a texture, since the result is
    // dereferenced here; that sprite just reports itself invalid.
    EXPECT_FALSE(Sprite::CreateWhole(nullptr)->IsValid());
}
