#include "apps/herorescue/CommandLineFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <ostream>
#include <utility>

#include "apps/herorescue/RunnerValues.h"

namespace app {
namespace {

// What a file of this mode is, for the refusal line.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

std::string NotRegular(const std::string& what, const std::string& path, mode_t mode) {
    return what + " " + EchoOf(path) + " is " + KindOf(mode) + ", not a regular file";
}

// False, with one line, when `path` is longer than a file name can be (the refusal echoes the
// start of it, not the whole argument).
bool NameFits(const char* what, const std::string& path, std::string& error) {
    if (path.size() < PATH_MAX) return true;
    error = std::string(what) + ": the file name is too long (" + std::to_string(path.size()) + " bytes): " + EchoOf(path);
    return false;
}

}  // namespace

bool CheckNamedFiles(const Options& options, std::string& error) {
    const std::pair<const char*, const std::string*> named[] = {{"--script", &options.scriptPath},
                                                                {"--settings", &options.settingsPath},
                                                                {"--prefs", &options.prefsPath},
                                                                {"--log", &options.logPath},
                                                                {"--events", &options.eventsPath}};
    for (const auto& [what, path] : named)
        if (!NameFits(what, *path, error)) return false;
    struct stat st {};
    if (!options.settingsPath.empty() && ::stat(options.settingsPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = NotRegular("--settings", options.settingsPath, st.st_mode);
        return false;
    }
    // Absent is fine (the store creates it); a path that cannot be inspected is left to the
    // store, which then runs in memory and says so.
    if (!options.prefsPath.empty() && ::stat(options.prefsPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = NotRegular("--prefs", options.prefsPath, st.st_mode);
        return false;
    }
    return true;
}

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error) {
    // Non-blocking, so that opening a FIFO returns at once and fstat can refuse it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read script " + EchoOf(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot read script " + EchoOf(path) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read script " + EchoOf(path) + ": " + KindOf(st.st_mode) + ", not a regular file";
        ::close(fd);
        return false;
    }
    text.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = "cannot read script " + EchoOf(path) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

std::FILE* OpenLogFile(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot write log file " + EchoOf(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    // Writes block as usual once open (a FIFO with a slow reader is not a lost log).
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        error = "cannot write log file " + EchoOf(path) + ": " + std::strerror(errno);
        ::close(fd);
    }
    return file;
}

engine::LogSink ReportingFileSink(std::FILE* file, std::string path, std::ostream& report) {
    // Shared, so that copies of the sink fall silent together. The sink borrows `file` and
    // `report`; both must outlive it.
    auto failed = std::make_shared<bool>(false);
    return [file, path = std::move(path), &report, failed](engine::LogLevel level, std::string_view line) {
        if (*failed) return;
        // Cleared so that a failure that sets no errno reads "write failed" rather than an older
        // error.
        errno = 0;
        bool ok = std::fprintf(file, "%s %.*s\n", level == engine::LogLevel::Error ? "[error]" : "[info] ",
                               static_cast<int>(line.size()), line.data()) >= 0;
        // Flushing each line brings a full disk to light at that line. fflush stands first so that
        // it runs even when fprintf failed.
        ok = std::fflush(file) == 0 && ok;
        if (ok) return;
        *failed = true;
        report << "herorescue: cannot write log file " << path << ": "
               << (errno ? std::strerror(errno) : "write failed") << "; the log goes on without it\n";
        report.flush();
    };
}

}  // namespace app
