#include "engine/media/Texture.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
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

}  // namespace

Texture::Texture() : Texture(kDefaultSize, kDefaultSize) {}

Texture::Texture(int width, int height)
    : width_(std::clamp(width, 1, kMaxSide)),
      height_(std::clamp(height, 1, kMaxSide)),
      pixels_(std::size_t(width_) * std::size_t(height_) * 4, 0) {}

bool Texture::LoadImage(std::span<const std::uint8_t> bytes) {
    auto fail = [this](std::string why) {
        error_ = std::move(why);
        return false;
    };
    if (bytes.empty()) return fail("no picture data");
    if (bytes.size() > std::size_t(INT_MAX)) return fail("picture data too large");
    // stb_image reads more formats than these two; the game needs no others.
    if (!IsPng(bytes) && !IsJpeg(bytes)) return fail("not a PNG or JPEG picture");

    const int length = int(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels))
        return fail(std::string("unreadable picture header: ") + stbi_failure_reason());
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        return fail("picture is " + std::to_string(w) + " x " + std::to_string(h) + ", over the " +
                    std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide) + " limit");
    }

    std::uint8_t* decoded = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!decoded) return fail(std::string("could not decode the picture: ") + stbi_failure_reason());
    const std::size_t size = std::size_t(w) * std::size_t(h) * 4;
    pixels_.assign(decoded, decoded + size);
    stbi_image_free(decoded);
    width_ = w;
    height_ = h;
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
    return rect_.x >= 0 && rect_.y >= 0 && rect_.width >= 0 && rect_.height >= 0 &&
           rect_.x + rect_.width <= float(texture_->width()) &&
           rect_.y + rect_.height <= float(texture_->height());
}

}  // namespace engine
