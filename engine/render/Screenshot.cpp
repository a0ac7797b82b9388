/*
 * Reads the back buffer into tightly packed RGBA bytes, turns the rows top first and makes the
 * picture opaque; a second step writes such a picture as a PNG. The two share only the Pixels
 * value: a width or height of zero or less gives an empty one, which the writer refuses with an
 * error.
 */
#include "engine/render/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <filesystem>

namespace engine::render {

Pixels ReadFramebuffer(int width, int height) {
    Pixels p;
    p.width = std::max(width, 0);
    p.height = std::max(height, 0);
    p.rgba.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    if (p.rgba.empty()) return p;
    // Rows come without padding whatever alignment was set before, so the buffer size and the row
    // stride below hold.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    // GL's rows start at the bottom; pictures' at the top.
    const std::size_t row = static_cast<std::size_t>(p.width) * 4;
    std::vector<std::uint8_t> swap(row);
    // With 5 rows, 0 swaps with 4 and 1 with 3; row 2 stays.
    for (int y = 0; y < p.height / 2; ++y) {
        std::uint8_t* a = p.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = p.rgba.data() + static_cast<std::size_t>(p.height - 1 - y) * row;
        std::copy_n(a, row, swap.data());
        std::copy_n(b, row, a);
        std::copy_n(swap.data(), row, b);
    }
    // The window has no use for alpha: make the picture opaque.
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    return p;
}

bool WritePng(const std::string& path, const Pixels& pixels, std::string& error) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        error = "cannot write screenshot " + path + ": the picture is empty";
        return false;
    }
    // Keeps create_directories from throwing; a folder that could not be made shows as a failed
    // write.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4)) {
        error = "cannot write screenshot " + path;
        return false;
    }
    return true;
}

}  // namespace engine::render
