// Pictures for the game: a Texture holds decoded RGBA8 pixels, a Sprite shows a rectangle of a
// shared texture around a pivot. PNG and JPEG bytes (downloaded or read from disk) are decoded
// by engine/media/PictureDecoder (libpng, libjpeg-turbo); anything else, and any picture over
// the PictureLimits given (by default 4096 on a side and 8 Mi pixels), is refused before a pixel
// is decoded, without touching the texture.
//
// Coordinates: pixels are stored row by row, top row first; a sprite's rect is measured in
// pixels from the texture's top-left corner; its pivot is a fraction of the rect, (0, 0) the
// rect's top-left corner and (1, 1) its bottom-right one.
#pragma once

#include "engine/core/Math.h"
#include "engine/media/PictureDecoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    // Size of a texture made without one, as the game expects before a picture is decoded.
    static constexpr int kDefaultSize = 100;
    // Largest width or height a texture ever has, whatever PictureLimits LoadImage is given.
    static constexpr int kMaxSide = 8192;

    // A kDefaultSize square, transparent black.
    Texture();
    // A width x height texture, transparent black (each side clamped to 1..kMaxSide).
    Texture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // width * height * 4 bytes: red, green, blue, alpha.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Decodes PNG or JPEG bytes straight into a new pixel buffer that the texture then takes, with
    // the picture's size. Returns false, leaving the texture as it was, for empty, truncated,
    // corrupt or other-format pictures and for pictures over `limits` (a side above kMaxSide is
    // always over); error() then says why. The peak is the old buffer plus the new one.
    bool LoadImage(std::span<const std::uint8_t> bytes, const PictureLimits& limits = PictureLimits{});
    // Why the last LoadImage failed; empty after a success.
    const std::string& error() const { return error_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::string error_;
};

// A rectangle in texture pixels (see the top of this header for the axes).
struct TextureRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const TextureRect&) const = default;
};

class Sprite {
public:
    Sprite(std::shared_ptr<const Texture> texture, TextureRect rect, Vec2 pivot);
    // A sprite of the whole texture with its pivot at the centre.
    static std::shared_ptr<Sprite> CreateWhole(std::shared_ptr<const Texture> texture);

    const std::shared_ptr<const Texture>& texture() const { return texture_; }
    TextureRect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    // True when there is a texture and the rect lies inside it (a texture can change size
    // after the sprite was made).
    bool IsValid() const;

private:
    std::shared_ptr<const Texture> texture_;
    TextureRect rect_;
    Vec2 pivot_;
};

}  // namespace engine
