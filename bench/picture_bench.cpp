// Decoding a phone-screen-sized picture (1080 x 1920, the size of a cross-promotion
// interstitial on a phone) into a texture, as a downloaded picture is: a JPEG (4:2:0, quality
// 85, baseline and progressive) and an RGBA PNG. The pictures are a gradient with a noisy band,
// so they compress like drawn artwork rather than like a flat colour.
#include "engine/media/Texture.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// Fixed seed and integer arithmetic give the same pixels on every run, so timings compare like
// with like. Rows are packed with no padding, which the encoders below rely on when they pass a
// stride of 0.
std::vector<std::uint8_t> Artwork(int channels) {
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * channels);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * kWidth + x) * channels];
            // Advanced for every pixel, not just in the band, so the RGB and RGBA pictures get the
            // same colours.
            noise = noise * 1664525u + 1013904223u;
            // Rows 641 to 959 of 1920. Blue takes the generator's top byte there, as the low bits
            // of such a generator repeat with short periods.
            const bool band = y > kHeight / 3 && y < kHeight / 2;
            p[0] = std::uint8_t(x * 255 / kWidth);
            p[1] = std::uint8_t(y * 255 / kHeight);
            p[2] = std::uint8_t(band ? noise >> 24 : 128);
            // Transparent left and top margins of 40 pixels keep the alpha channel from being
            // constant.
            if (channels == 4) p[3] = std::uint8_t(x < 40 || y < 40 ? 0 : 255);
        }
    }
    return pixels;
}

std::vector<std::uint8_t> EncodeJpeg(int flags) {
    const std::vector<std::uint8_t> rgb = Artwork(3);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, TurboJPEG allocates the output itself, so it is copied out
    // and then released with tjFree.
    tjCompress2(handle, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, flags);
    std::vector<std::uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return out;
}

std::vector<std::uint8_t> EncodePng() {
    const std::vector<std::uint8_t> rgba = Artwork(4);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // A null buffer makes libpng only report the size needed; the second call writes the file and
    // sets size to the bytes written.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

void Decode(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    engine::Texture texture;
    for (auto _ : state) {
        if (!texture.LoadImage(bytes)) state.SkipWithError(texture.error().c_str());
        benchmark::DoNotOptimize(texture.pixels().data());
    }
    state.counters["file_kB"] = double(bytes.size()) / 1024;
    // One item is one pixel, 2,073,600 per iteration, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_DecodePhoneJpeg(benchmark::State& state) {
    // Static because the library may call this function several times while choosing an iteration
    // count; the picture is encoded once, outside the timed loop.
    static const std::vector<std::uint8_t> jpeg = EncodeJpeg(0);
    Decode(state, jpeg);
}
BENCHMARK(BM_DecodePhoneJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodePhoneProgressiveJpeg(benchmark::State& state) {
    static const std::vector<std::uint8_t> jpeg = EncodeJpeg(TJFLAG_PROGRESSIVE);
    Decode(state, jpeg);
}
BENCHMARK(BM_DecodePhoneProgressiveJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodePhonePng(benchmark::State& state) {
    static const std::vector<std::uint8_t> png = EncodePng();
    Decode(state, png);
}
BENCHMARK(BM_DecodePhonePng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
