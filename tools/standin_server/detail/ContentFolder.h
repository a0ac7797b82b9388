// The content folder the stand-in server serves: opening a request path's file beneath it and
// never outside, and the content type of a file.
#pragma once

#include "tools/standin_server/detail/Fd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace herorescue::server::detail {

class ContentFolder {
public:
    // False, with error set, when the folder is missing or cannot be opened.
    bool Open(const std::filesystem::path& root, std::string& error);

    // The regular file a decoded request path ("/a/b.json") names inside the folder, or nothing:
    // missing, a directory, "." or ".." segments, empty segments, backslashes, control bytes,
    // symlinks leading out. *unreadable tells a file that exists but cannot be opened; *size
    // gets the size of the file opened.
    Fd OpenInside(std::string_view path, bool* unreadable = nullptr, std::uint64_t* size = nullptr) const;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;  // canonical
    Fd rootFd_;                   // for opening beneath it
};

// The Content-Type for a file, from its extension.
std::string ContentTypeFor(std::string_view path);

// The whole content of an open file; nothing when reading fails.
std::optional<std::string> ReadWholeFile(int fd);

}  // namespace herorescue::server::detail
