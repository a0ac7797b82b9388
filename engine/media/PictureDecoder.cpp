#include "engine/media/PictureDecoder.h"

#include <png.h>
#include <turbojpeg.h>

#include <cassert>
#include <cstring>
#include <utility>

namespace engine {
namespace {

bool IsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= sizeof kSignature && std::memcmp(b.data(), kSignature, sizeof kSignature) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// Empty when width x height fits the limits, else the reason for refusing it.
std::string CheckSize(std::int64_t width, std::int64_t height, const PictureLimits& limits) {
    if (width >= 1 && height >= 1 && width <= limits.maxSide && height <= limits.maxSide &&
        width * height <= limits.maxPixels)
        return {};
    return "picture is " + std::to_string(width) + " x " + std::to_string(height) + ", over the limit of " +
           std::to_string(limits.maxSide) + " on a side and " + std::to_string(limits.maxPixels) + " pixels";
}

std::string Message(const char* stage, const char* detail) {
    return std::string(stage) + ": " + (detail && *detail ? detail : "unknown error");
}

// Frees libpng's state on every way out; png_image_free does nothing once finish_read has freed it.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

bool DecodePng(std::span<const std::uint8_t> bytes, const PictureLimits& limits, DecodedPicture& out,
               std::string& error) {
    PngImage png;
    png_image& image = png.image;
    // Reads the chunks up to the first image data: the size is known before anything is decoded.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = Message("unreadable picture header", image.message);
        return false;
    }
    if (std::string refusal = CheckSize(image.width, image.height, limits); !refusal.empty()) {
        error = std::move(refusal);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // A 16-bit file that states no gamma is taken as sRGB, as browsers do, not as linear light.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = Message("could not decode the picture", image.message);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels = std::move(pixels);
    return true;
}

struct JpegDecoder {
    tjhandle handle = tjInitDecompress();
    JpegDecoder() = default;
    ~JpegDecoder() {
        if (handle) tjDestroy(handle);
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
};

bool DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureLimits& limits, DecodedPicture& out,
                std::string& error) {
    JpegDecoder decoder;
    if (!decoder.handle) {
        error = Message("could not decode the picture", tjGetErrorStr2(nullptr));
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decoder.handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colorspace) != 0) {
        error = Message("unreadable picture header", tjGetErrorStr2(decoder.handle));
        return false;
    }
    // TurboJPEG answers a stream of tables and no frame with success and no size.
    if (width < 1 || height < 1) {
        error = "unreadable picture header: no frame in the JPEG data";
        return false;
    }
    if (std::string refusal = CheckSize(width, height, limits); !refusal.empty()) {
        error = std::move(refusal);
        return false;
    }
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    // LIMITSCANS refuses a progressive JPEG with hundreds of scans (a CPU bomb); STOPONWARNING
    // refuses truncated or damaged data instead of showing a half-grey picture.
    const int flags = TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING;
    if (tjDecompress2(decoder.handle, bytes.data(), bytes.size(), pixels.data(), width, 0, height, TJPF_RGBA,
                      flags) != 0) {
        error = Message("could not decode the picture", tjGetErrorStr2(decoder.handle));
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace

bool DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits, DecodedPicture& out,
                   std::string& error) {
    assert(limits.maxSide >= 1 && limits.maxPixels >= 1 && "PictureLimits must allow at least one pixel");
    if (bytes.empty()) {
        error = "no picture data";
        return false;
    }
    if (IsPng(bytes)) return DecodePng(bytes, limits, out, error);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes, limits, out, error);
    error = "not a PNG or JPEG picture";
    return false;
}

}  // namespace engine
