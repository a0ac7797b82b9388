/*
 * Fills a texture from decoded picture bytes and checks a sprite's rect against the texture it
 * shares. LoadImage decodes into a local picture and takes over its size and pixels only after
 * success, so a failure changes nothing but the error text.
 */
#include "engine/media/Texture.h"

#include <algorithm>
#include <utility>

namespace engine {

Texture::Texture() : Texture(kDefaultSize, kDefaultSize) {}

// The buffer is sized from the clamped members, so width_ and height_ must stay declared before
// pixels_; 0 x 5 becomes 1 x 5 and 20 bytes.
Texture::Texture(int width, int height)
    : width_(std::clamp(width, 1, kMaxSide)),
      height_(std::clamp(height, 1, kMaxSide)),
      pixels_(std::size_t(width_) * std::size_t(height_) * 4, 0) {}

bool Texture::LoadImage(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
    const PictureLimits capped{std::min(limits.maxSide, kMaxSide), limits.maxPixels};
    DecodedPicture picture;
    std::string why;
    if (!DecodePicture(bytes, capped, picture, why)) {
        error_ = std::move(why);
        return false;
    }
    width_ = picture.width;
    height_ = picture.height;
    pixels_ = std::move(picture.pixels);
    error_.clear();
    return true;
}

Sprite::Sprite(std::shared_ptr<const Texture> texture, TextureRect rect, Vec2 pivot)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

std::shared_ptr<Sprite> Sprite::CreateWhole(std::shared_ptr<const Texture> texture) {
    TextureRect rect;
    if (texture) rect = {0, 0, float(texture->width()), float(texture->height())};
    return std::make_shared<Sprite>(std::move(texture), rect, Vec2{0.5f, 0.5f});
}

bool Sprite::IsValid() const {
    if (!texture_) return false;
    // Edges may touch: x 60 with width 40 fits a texture 100 wide, width 41 does not.
    return rect_.x >= 0 && rect_.y >= 0 && rect_.width >= 0 && rect_.height >= 0 &&
           rect_.x + rect_.width <= float(texture_->width()) &&
           rect_.y + rect_.height <= float(texture_->height());
}

}  // namespace engine
