// Pictures of what was drawn: the current framebuffer read back as RGBA rows (top row first,
// as pictures are stored) and written as PNG with stb_image_write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first
};

// Reads the drawable's `width` x `height` pixels from the framebuffer being drawn (call
// before the swap).
Pixels ReadFramebuffer(int width, int height);

// Writes `pixels` as a PNG to `path`, creating its folder. False with one line in `error`
// when the file cannot be written.
bool WritePng(const std::string& path, const Pixels& pixels, std::string& error);

}  // namespace engine::render
