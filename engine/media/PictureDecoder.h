// Decodes PNG and JPEG bytes that may come from anywhere (a download is untrusted) into RGBA8
// pixels. PNG goes through libpng's simplified png_image API and JPEG through TurboJPEG
// (libjpeg-turbo): the decoders Debian maintains for security. Both report errors as return
// codes, so a broken or hostile picture is an error result, never an abort, and no longjmp
// passes through C++ frames.
//
// The picture's header is read first and its size checked against PictureLimits before any pixel
// is decoded or any pixel buffer allocated; a picture within the limits is decoded straight into
// the one buffer the caller keeps. Every call starts from a fresh decoder state: nothing carries
// over from one picture to the next.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The largest picture a decode accepts. The defaults fit the game's content: cross-promotion
// pictures are at most phone-screen sized (1080 x 2400 is 2.6 megapixels), so 4096 on a side and
// 8 Mi pixels (4096 x 2048, a 32 MiB RGBA buffer) leave room without letting an 8 KB download
// claim half a gigabyte.
struct PictureLimits {
    int maxSide = 4096;
    std::int64_t maxPixels = 8 * 1024 * 1024;
};

// Pixels row by row, top row first, 4 bytes each: red, green, blue, alpha (straight, not
// premultiplied). A JPEG's alpha is 255.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Decodes a PNG or JPEG into `out`. Returns false, with `error` saying why and `out` untouched,
// for empty, truncated, corrupt (including a JPEG the decoder has to warn about) or other-format
// data, and for pictures over `limits`. The error names the stage: "no picture data",
// "not a PNG or JPEG picture", "unreadable picture header: …", "… over the limit …",
// "could not decode the picture: …".
bool DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits,
                   DecodedPicture& out, std::string& error);

}  // namespace engine
