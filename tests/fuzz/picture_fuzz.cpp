// libFuzzer target for the picture decoder: every input goes through Texture::LoadImage, as a
// downloaded picture does. The limits are smaller than the game's so that each run stays quick;
// the header check and the decoders are the same code.
//
// Built and run by scripts/fuzz-pictures (clang++ -fsanitize=fuzzer,address,undefined).
#include "engine/media/Texture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::PictureLimits kLimits{1024, 1024 * 1024};
    engine::Texture texture(3, 2);
    const bool loaded = texture.LoadImage({data, size}, kLimits);
    const std::size_t expected = std::size_t(texture.width()) * std::size_t(texture.height()) * 4;
    // A decode either fills a buffer of exactly the picture's size or says why it did not and
    // leaves the texture as it was.
    if (texture.pixels().size() != expected) __builtin_trap();
    if (loaded != texture.error().empty()) __builtin_trap();
    if (!loaded && (texture.width() != 3 || texture.height() != 2)) __builtin_trap();
    if (loaded && (texture.width() > kLimits.maxSide || texture.height() > kLimits.maxSide)) __builtin_trap();
    return 0;
}
