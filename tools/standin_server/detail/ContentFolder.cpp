/*
 * Turns request paths into open files beneath one folder. Open fixes the canonical root and a
 * descriptor on it, and must succeed first; OpenInside then vets the path text, has the kernel
 * resolve it under that descriptor, and hands out only regular files. The two free functions use
 * none of the folder's state: one picks a media type from a name, the other drains a descriptor.
 */
#include "tools/standin_server/detail/ContentFolder.h"

#include "tools/standin_server/detail/Answer.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>

namespace herorescue::server::detail {
namespace {

namespace fs = std::filesystem;

// Compares whole components, so with root /srv/content the path /srv/content/a is inside but
// /srv/content2/a is not, which a plain string prefix test would let through. Both paths must be
// canonical, since ".." is not resolved here.
bool IsInside(const fs::path& root, const fs::path& candidate) {
    auto [r, c] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return r == root.end();
}

}  // namespace

bool ContentFolder::Open(const fs::path& root, std::string& error) {
    std::error_code ec;
    root_ = fs::canonical(root, ec);
    if (ec || !fs::is_directory(root_, ec)) {
        error = "content folder not found: " + root.string();
        return false;
    }
    // O_PATH gives a handle that serves as a starting point for openat2, not for reading.
    rootFd_ = Fd(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd_) {
        error = "content folder not readable: " + root_.string();
        return false;
    }
    return true;
}

// The kernel resolves the path beneath the folder in one call (openat2, RESOLVE_BENEATH); where
// that refuses (an absolute symlink, maybe leading back inside) or is missing, the canonical
// path is checked instead.
Fd ContentFolder::OpenInside(std::string_view path, bool* unreadable, std::uint64_t* size) const {
    if (unreadable) *unreadable = false;
    if (path.size() < 2 || path.front() != '/') return {};
    path.remove_prefix(1);
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F || c == '\\') return {};
    }
    std::size_t start = 0;
    // The <= makes a trailing slash yield one last empty segment: in "a/" start reaches 2, equal
    // to the size, and the path is refused.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return {};
        start = end + 1;
    }
    const std::string relative(path);
    Fd file;
    open_how how{};
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the S_ISREG test below
    // then turns it away.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, rootFd_.get(), relative.c_str(), &how, sizeof how);
    if (fd >= 0) {
        file = Fd(int(fd));
    } else if (errno == ENOSYS || errno == EXDEV) {
        std::error_code ec;
        fs::path resolved = fs::canonical(root_ / fs::path(relative), ec);
        if (ec || !IsInside(root_, resolved)) return {};
        file = Fd(::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        // errno still stems from open here: file was empty, so the assignment closed nothing.
        if (!file && unreadable) *unreadable = errno == EACCES || errno == EIO;
    } else if (unreadable) {
        *unreadable = errno == EACCES || errno == EIO;
    }
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    if (size) *size = std::uint64_t(info.st_size);
    return file;
}

std::string ContentTypeFor(std::string_view path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".txt") return kPlainText;
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

// Reads from the descriptor's current position; an error drops whatever was read before it, so a
// caller never gets partial text.
std::optional<std::string> ReadWholeFile(int fd) {
    std::string out;
    char buffer[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return out;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        out.append(buffer, std::size_t(n));
    }
}

}  // namespace herorescue::server::detail
