/*
 * Serves a content folder over HTTP/1.x, answers two controller paths from a JSON mapping,
 * collects POSTed JSON lines, and can be told to pause, delay, force a status, cut bodies in half
 * or fill them with random bytes. One epoll thread accepts clients and reads request heads; it
 * answers quick requests itself and queues the rest for workers, which hand kept-alive connections
 * back. A connection has one owner at a time and moves by unique_ptr. Admit decides an answer and
 * leaves it in pending, then Finish sends it. Impl's mutex guards the queues, the faults and the
 * stop flag.
 */
#include "tools/standin_server/StandInServer.h"

#include "tools/standin_server/ControllerAnswers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <linux/openat2.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>

namespace herorescue::server {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kGroupsController = "/CrossPromotion/GroupsController.php";
constexpr std::string_view kEnableController = "/CrossPromotion/EnableController.php";
// Opened through OpenInside like a requested path, so the mapping has to lie in the content folder
// and is resolved by the same rules.
constexpr std::string_view kMappingFile = "/CrossPromotion/groups.json";
constexpr std::string_view kCollectPath = "/OrinAnalytics/collect";
constexpr const char* kPlainText = "text/plain; charset=utf-8";
// Serves two purposes: the piece size when a large body is streamed, and the largest body
// BuildSmallMessage puts into one buffer with its headers.
constexpr std::size_t kChunkBytes = 64 * 1024;
// How long a worker waits for the next request on a kept-alive connection before handing it back.
constexpr int kLingerMs = 20;

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    // The source is left at -1, so a descriptor has one owner and is closed once.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            // The descriptor held so far is closed before the new one is taken over; the
            // self-assignment test keeps that from closing the very descriptor being moved.
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// An answer carries its bytes in body or streams them from file. length is what Content-Length
// announces, and it stays the full size for HEAD and for truncated answers.
struct Answer {
    int status = 200;
    std::string contentType = kPlainText;
    std::string body;   // when no file
    Fd file;            // streamed in chunks when open
    std::uint64_t length = 0;
};

Answer TextAnswer(int status, std::string body) {
    Answer a;
    a.status = status;
    // The size is taken before the string is moved from; the other way round, length would
    // describe a moved-from string.
    a.length = body.size();
    a.body = std::move(body);
    return a;
}
Answer NotFound() { return TextAnswer(404, "404 Not Found\n"); }

const char* ReasonPhrase(int status) {
    static const std::map<int, const char*> phrases = {
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {204, "No Content"}, {206, "Partial Content"},
        {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
        {304, "Not Modified"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"}, {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"},
        {405, "Method Not Allowed"}, {408, "Request Timeout"}, {410, "Gone"}, {411, "Length Required"}, {413, "Payload Too Large"},
        {414, "URI Too Long"}, {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"},
    };
    auto it = phrases.find(status);
    // Forced statuses may lie outside the table; they get the neutral phrase "Status", so 299 goes
    // out as "HTTP/1.1 299 Status".
    return it == phrases.end() ? "Status" : it->second;
}

std::string ContentTypeFor(const fs::path& file) {
    std::string ext = file.extension().string();
    // Lower-casing makes "A.PNG" an image/png too. The unsigned char parameter matters:
    // std::tolower is undefined for negative values, which a plain char above 0x7F may have.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".txt") return kPlainText;
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

// Reads from the descriptor's current position to the end. An interrupted read is repeated;
// another read error discards what was read so far, so a caller does not mistake half a file for
// the whole.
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

// Compares path components, not characters: with root /srv/www, /srv/www/a is inside and
// /srv/www2/a is not. Both paths must be canonical, since a ".." or a symlink is not resolved
// here.
bool IsInside(const fs::path& root, const fs::path& candidate) {
    auto [r, c] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return r == root.end();
}

void FillRandom(char* out, std::size_t n) {
    // One engine per thread, because the reading loop and several workers may fill buffers at the
    // same time without a lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    for (std::size_t i = 0; i < n; ++i) out[i] = char(engine() & 0xFF);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; a malformed escape stays as written. In query strings '+' is a space.
std::string Decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The escape needs two more characters, so "%4" at the end of the text is copied as it is.
        // In "a%2Fb" the digits give 2 * 16 + 15 = 47, a slash.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                // Decoded output is not scanned again: "%2541" becomes "%41", not "A".
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// What a request head says, as far as this server cares.
struct Request {
    // target is the request's second word as sent, query included, for the log and the recorded
    // list; path is its decoded part before '?', used to pick the answer.
    std::string method, target, version, path, remote;
    std::multimap<std::string, std::string> params;  // from the query string, decoded
    bool keepAlive = true;
    bool hasBody = false;  // unread: the connection closes after the answer
    bool chunked = false;
    long long contentLength = -1;  // -1 when not announced (or not a number)
    int badStatus = 0;     // 400 / 431 for a head that cannot be answered normally

    bool HasParam(const std::string& key) const { return params.count(key) > 0; }
    std::string Param(const std::string& key) const {
        auto it = params.find(key);
        return it == params.end() ? std::string() : it->second;
    }
};

// Takes the head without its closing blank line. Errors are noted in badStatus instead of being
// thrown, and target is filled even then so the log can show what was asked. "GET /a%20b?x=1+2
// HTTP/1.1" gives path "/a b" and the parameter x with value "1 2".
Request ParseHead(std::string_view head) {
    Request r;
    const std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    const std::size_t s1 = line.find(' ');
    // A missing first space passes npos on, so one test below catches a line with no space, with
    // one space or with more than two.
    const std::size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
    if (s2 == std::string_view::npos || line.find(' ', s2 + 1) != std::string_view::npos) {
        r.target = std::string(line);
        r.badStatus = 400;
        return r;
    }
    r.method = std::string(line.substr(0, s1));
    r.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    r.version = std::string(line.substr(s2 + 1));
    if (r.version != "HTTP/1.1" && r.version != "HTTP/1.0") r.badStatus = 400;
    if (r.target.empty() || r.target.front() != '/') r.badStatus = 400;
    // HTTP/1.1 keeps connections open unless told otherwise, HTTP/1.0 closes them unless asked to
    // keep them; the Connection header below can turn either default round.
    r.keepAlive = r.version == "HTTP/1.1";

    std::size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        std::size_t next = head.find("\r\n", pos);
        if (next == std::string_view::npos) next = head.size();
        std::string_view header = head.substr(pos, next - pos);
        // May step past the end of head after the last header, which the loop condition then
        // catches.
        pos = next + 2;
        if (header.empty()) break;
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) {
            // Parsing goes on after a bad header, so Connection and the length headers that follow
            // are still taken into account when the connection is closed.
            r.badStatus = 400;
            continue;
        }
        const std::string name = ToLower(Trim(header.substr(0, colon)));
        // Values are lower-cased as well, so "Keep-Alive" and "Close" match the searches below.
        const std::string value = ToLower(Trim(header.substr(colon + 1)));
        if (name == "connection") {
            if (value.find("close") != std::string::npos) r.keepAlive = false;
            if (value.find("keep-alive") != std::string::npos && r.version == "HTTP/1.0") r.keepAlive = true;
        } else if (name == "transfer-encoding" || (name == "content-length" && value != "0")) {
            r.hasBody = true;
            if (name == "transfer-encoding") r.chunked = true;
        }
        if (name == "content-length") {
            long long n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // The whole value must be a number that fits: "12a", "+5", "-5" and a value too large
            // for long long all become -1, which Admit answers with 411 for a collector POST.
            r.contentLength = (ec == std::errc() && end == value.data() + value.size() && n >= 0) ? n : -1;
        }
    }

    const std::size_t q = r.target.find('?');
    // Decoding comes before OpenInside checks the segments, so "%2e%2e" is seen there as "..". A
    // plus sign in a path stays a plus sign.
    r.path = Decode(std::string_view(r.target).substr(0, q), false);
    if (q != std::string::npos) {
        std::string_view query = std::string_view(r.target).substr(q + 1);
        while (!query.empty()) {
            std::size_t amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            // Empty pairs, as in "a=1&&b=2", are skipped. A name without '=' is stored with an
            // empty value, so HasParam can tell it from a missing one.
            if (!pair.empty()) {
                std::size_t eq = pair.find('=');
                r.params.emplace(Decode(pair.substr(0, eq), true),
                                 eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true));
            }
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
    }
    return r;
}

// Control bytes, quotes and backslashes as \xNN, so a log line stays one line and unambiguous.
std::string EscapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            // Room for the backslash, the x, two hex digits and the terminating zero that snprintf
            // writes.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

// The status line and headers of an answer, with the blank line that ends them.
std::string HeadersFor(const Request& req, const Answer& answer, const ServerFaults& now) {
    // A body that stays unread or is cut short makes the end of this answer, or the start of the
    // next request, impossible to find, so such a connection is announced as closing. Finish
    // applies the same conditions and must stay in step with this line.
    const bool keepAlive = req.keepAlive && !req.hasBody && !now.truncate;
    return "HTTP/1.1 " + std::to_string(answer.status) + " " + ReasonPhrase(answer.status) + "\r\n" +
           "Content-Type: " + answer.contentType + "\r\n" + "Content-Length: " + std::to_string(answer.length) +
           "\r\n" + (keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") + "\r\n";
}

// Reads and discards for about 200 ms at most, or until the client closes or the socket fails. It
// blocks its thread, so it is called from Serve in a worker and not from the reading loop.
void DrainBriefly(int fd) {
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    char buffer[4096];
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
}

int SystemMaxBacklog() {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int value = 0;
    // The kernel caps a listen backlog at this setting, so asking for its value gives the longest
    // queue available; SOMAXCONN stands in when /proc cannot be read.
    if (in >> value && value > 0) return value;
    return SOMAXCONN;
}

}  // namespace

// A client connection: owned by the reading loop while it waits for a request head, by one
// worker while that request is answered.
// An answer decided on and not yet sent.
struct Pending {
    // Lives on the heap beside the connection, so an answer the reading loop has begun to send can
    // be finished by a worker.
    Request req;
    Answer answer;
    // A copy of the faults taken when the request was admitted; changing them later does not alter
    // an answer already decided.
    ServerFaults now;
    std::string message;  // the whole answer, for small ones
    // Where a worker resumes: if the reading loop got 600 of 1000 bytes out, the worker sends the
    // remaining 400 from here.
    std::size_t messageSent = 0;
    std::uint64_t bodyBytes = 0;
    // Set when the file gave fewer bytes than Content-Length announces, in which case the
    // connection must not be kept open.
    bool shortFile = false;
};

struct Connection {
    Fd fd;
    // Empty while no answer is under way. Serve skips Admit when it is set, so a request is not
    // read or recorded twice.
    std::unique_ptr<Pending> pending;
    std::string remote;
    std::string in;              // bytes read and not consumed yet
    // Set on accept and again after each answer. Bytes that arrive do not extend it, so a head
    // sent drop by drop still runs out of time.
    Clock::time_point deadline;  // the next head must be complete by then
    bool peerClosed = false;     // the client shut down its side (after sending its request)
    bool drainOnly = false;      // answered; what the client still sends is read, then it closes
};

struct StandInServer::Impl {
    StandInServerOptions options;
    fs::path root;  // canonical
    int port = 0;
    bool started = false;
    // Stays true after a failed Start as well, so the flags and queues below are never reused.
    bool used = false;

    Fd listener, epoll, wakeup;
    std::thread loop;

    // Guards the fields from faults to idleWorkers, apart from the atomic. It is released while
    // requests are served, so one slow client does not stop the others.
    mutable std::mutex mutex;
    std::condition_variable wake;         // pauses and delays
    std::condition_variable work;         // the worker queue
    ServerFaults faults;
    bool paused = false;
    bool stopping = false;
    std::atomic<bool> stopRequested{false};  // stopping, readable without the lock
    Clock::time_point stopDeadline;       // answers still being sent are cut off then
    std::deque<std::string> received;
    // Holds connections with a complete head, a half-sent answer or something left to drain; Serve
    // tells these apart by pending and drainOnly.
    std::deque<std::unique_ptr<Connection>> ready;      // complete heads waiting for a worker
    std::vector<std::unique_ptr<Connection>> returned;  // answered, back to the loop
    std::vector<std::thread> workers;
    // Counts workers waiting in RunWorker, including those notified but not yet running again,
    // which is why Dispatch compares it with the queue length and not with zero.
    int idleWorkers = 0;

    bool Listen(std::string& error);
    void RunLoop();
    void Watch(std::unique_ptr<Connection> c, std::unordered_map<int, std::unique_ptr<Connection>>& owned);
    void Dispatch(std::unique_ptr<Connection> c);
    void RunWorker();
    void Serve(std::unique_ptr<Connection> c);
    // What Finish wants done next. NeedsWorker comes from non-blocking calls alone and means that
    // pending is still set; for the other three the answer is over and pending is gone.
    enum class Next { Close, DrainAndClose, KeepAlive, NeedsWorker };
    bool Admit(Connection& c, bool mayWait);
    Next Finish(Connection& c, bool mayBlock);
    bool BuildSmallMessage(Pending& p);
    bool SendAll(int fd, const char* data, std::size_t size);
    bool SendAnswer(int fd, const Request& req, Answer& answer, const ServerFaults& now, std::uint64_t& sent);

    Fd rootFd;      // the content folder, for opening beneath it
    Fd OpenInside(std::string_view path, bool* unreadable = nullptr) const;
    Answer AnswerFor(const Request& req) const;
    Answer AnswerController(const Request& req, bool enableSwitch) const;

    std::mutex collectMutex;  // one append to the collect file at a time
    bool ReadBody(Connection& c, std::size_t length, std::string& body);
    Answer AnswerCollect(const std::string& body, const ServerFaults& now);
};

// Opens the regular file a decoded request path names inside the content folder, or nothing.
// The kernel resolves the path beneath the folder in one call (openat2, RESOLVE_BENEATH); where
// that refuses (an absolute symlink, maybe leading back inside) or is missing, the canonical
// path is checked instead. *unreadable tells a file that exists but cannot be opened.
Fd StandInServer::Impl::OpenInside(std::string_view path, bool* unreadable) const {
    if (unreadable) *unreadable = false;
    // Besides the slash at least one character is needed, so "/" names no file and ends as 404;
    // there is no index page.
    if (path.size() < 2 || path.front() != '/') return {};
    path.remove_prefix(1);
    // A decoded zero byte would end the C string early and open a different name from the one
    // checked, so control bytes are refused here.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F || c == '\\') return {};
    }
    std::size_t start = 0;
    // The <= gives a path that ends in a slash one more round: "a/" yields "a" and then an empty
    // segment, which is refused. "a//b" fails in the same way.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return {};
        start = end + 1;
    }
    const std::string relative(path);
    Fd file;
    // Zeroing matters: openat2 rejects a request whose unused fields are not zero.
    open_how how{};
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the regular-file test further down
    // then turns away.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, rootFd.get(), relative.c_str(), &how, sizeof how);
    if (fd >= 0) {
        file = Fd(int(fd));
    } else if (errno == ENOSYS || errno == EXDEV) {
        std::error_code ec;
        fs::path resolved = fs::canonical(root / fs::path(relative), ec);
        // canonical has followed the symlinks, so this judges where the file really lies and not
        // how it was named.
        if (ec || !IsInside(root, resolved)) return {};
        file = Fd(::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!file && unreadable) *unreadable = errno == EACCES || errno == EIO;
    } else if (unreadable) {
        *unreadable = errno == EACCES || errno == EIO;
    }
    struct stat info {};
    // Directories, devices and FIFOs count as not found. The check is made on the open descriptor,
    // so it concerns the very file that will be sent.
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return file;
}

// The mapping is read afresh on each call, so an edited groups.json takes effect with the next
// request and no cache needs a lock.
Answer StandInServer::Impl::AnswerController(const Request& req, bool enableSwitch) const {
    if (!req.HasParam("unique_identifier")) return TextAnswer(400, "400 Bad Request: unique_identifier is missing\n");
    const std::string package = req.Param("unique_identifier");
    Fd file = OpenInside(kMappingFile);
    if (!file) return TextAnswer(500, "500 Internal Server Error: no mapping file\n");
    auto text = ReadWholeFile(file.get());
    std::string error;
    auto mapping = text ? ReadGroupsMapping(*text, error) : std::nullopt;
    if (!mapping) return TextAnswer(500, "500 Internal Server Error: mapping file is not a JSON object\n");
    auto entry = mapping->find(package);
    // An unknown package is no error here: the client gets 200 with an empty body, while a missing
    // parameter gives 400 and an unusable mapping 500.
    if (entry == mapping->end()) return TextAnswer(200, "");
    return TextAnswer(200, enableSwitch ? entry->second.enabled : entry->second.group);
}

// Handles GET and HEAD. The fixed paths are compared before the folder is searched, so a file of
// the same name in the folder is not reached through them.
Answer StandInServer::Impl::AnswerFor(const Request& req) const {
    if (req.path == kCollectPath) return TextAnswer(405, "405 Method Not Allowed: the collector takes POST\n");
    if (req.path == kGroupsController) return AnswerController(req, false);
    if (req.path == kEnableController) return AnswerController(req, true);
    Answer answer;
    bool unreadable = false;
    answer.file = OpenInside(req.path, &unreadable);
    if (unreadable) return TextAnswer(500, "500 Internal Server Error: file unreadable\n");
    struct stat info {};
    if (!answer.file || ::fstat(answer.file.get(), &info) != 0) return NotFound();
    // The size is fixed here and becomes Content-Length. Should the file shrink before it is sent,
    // the senders notice the missing bytes and give up the connection.
    answer.length = std::uint64_t(info.st_size);
    answer.contentType = ContentTypeFor(fs::path(req.path));
    return answer;
}

// A request body of `length` bytes: what the reading loop already took, then the rest from the
// socket. False when the client stops sending for kHeadTimeoutMs, hangs up, or the server stops.
bool StandInServer::Impl::ReadBody(Connection& c, std::size_t length, std::string& body) {
    // The head must already be gone from c.in. Bytes beyond the body stay there as the start of
    // the next request: with length 10 and 14 buffered bytes, 4 remain.
    const std::size_t have = std::min(length, c.in.size());
    body.assign(c.in, 0, have);
    c.in.erase(0, have);
    auto lastProgress = Clock::now();
    char buffer[16 * 1024];
    while (body.size() < length) {
        if (stopRequested) return false;
        pollfd p{c.fd.get(), POLLIN, 0};
        // Waiting in slices of 50 ms lets the loop notice a stop request and the timeout even when
        // the client sends nothing.
        if (::poll(&p, 1, 50) > 0) {
            // Asks for no more than the body still lacks, so the next request's bytes are left in
            // the socket.
            ssize_t got = ::recv(c.fd.get(), buffer, std::min(sizeof buffer, length - body.size()), 0);
            if (got == 0) return false;
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            if (got > 0) {
                body.append(buffer, std::size_t(got));
                // The timeout runs from the last bytes received, not from the start, so a long
                // body may take longer than kHeadTimeoutMs as long as it keeps coming.
                lastProgress = Clock::now();
            }
        }
        if (Clock::now() - lastProgress > std::chrono::milliseconds(kHeadTimeoutMs)) return false;
    }
    return true;
}

// Newline-delimited JSON: every line one JSON value (the last line break optional). Anything
// else is refused whole with 400; so is every batch under a forced status outside 2xx.
Answer StandInServer::Impl::AnswerCollect(const std::string& body, const ServerFaults& now) {
    // Views into body, not copies, so body must stay unchanged until the lines are written.
    std::vector<std::string_view> lines;
    std::string_view rest(body);
    if (rest.ends_with('\n')) rest.remove_suffix(1);
    // The condition merely skips an empty body; for others the loop ends at the break, after the
    // last line has been added.
    while (!body.empty()) {
        const std::size_t cut = rest.find('\n');
        lines.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (lines.empty()) return TextAnswer(400, "400 Bad Request: empty body\n");
    // The whole batch is checked before anything is written, so a bad last line leaves no earlier
    // lines in the collect file.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty() || !nlohmann::json::accept(lines[i]))
            return TextAnswer(400, "400 Bad Request: line " + std::to_string(i + 1) + " is not JSON\n");
    }
    if (now.status != 0 && (now.status < 200 || now.status > 299)) return TextAnswer(now.status, "not collected\n");
    if (!options.collectFile.empty()) {
        std::string out;
        out.reserve(body.size() + 1);
        // Puts a line break after each line, the last one too, so the next batch starts on a new
        // line even if this body ended without one.
        for (std::string_view line : lines) (out += line) += '\n';
        std::lock_guard lock(collectMutex);
        // Opened for each batch and created if missing, so the file may be moved away while the
        // server runs.
        Fd file(::open(options.collectFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
        std::size_t written = 0;
        // write may take part of the buffer, so it is repeated from where it stopped. A file that
        // did not open skips the loop and is reported by the length test below.
        while (file && written < out.size()) {
            ssize_t n = ::write(file.get(), out.data() + written, out.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += std::size_t(n);
        }
        if (written < out.size()) return TextAnswer(500, "500 Internal Server Error: cannot write the collect file\n");
    }
    Answer answer = TextAnswer(200, "{\"accepted\":" + std::to_string(lines.size()) + "}\n");
    answer.contentType = "application/json";
    return answer;
}

// ---- Accepting and reading request heads (one thread, epoll) ------------------------------------

bool StandInServer::Impl::Listen(std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(options.port);
    if (::getaddrinfo(options.host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "cannot resolve " + options.host;
        return false;
    }
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking is required: the accept loop in RunLoop goes on until accept4 reports that
        // nobody is waiting, and would hang on a blocking listener.
        Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd) continue;
        // No SO_REUSEPORT: a second server must not share a busy port.
        int yes = 1;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // A failed address is closed as fd goes out of scope and the next one is tried; the first
        // that binds and listens is used.
        if (::bind(fd.get(), a->ai_addr, a->ai_addrlen) != 0) continue;
        if (::listen(fd.get(), SystemMaxBacklog()) != 0) continue;
        sockaddr_storage bound{};
        socklen_t len = sizeof bound;
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &len);
        // The port is read back from the socket, because with options.port 0 the kernel picks one
        // and port() has to report it.
        port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        listener = std::move(fd);
        break;
    }
    ::freeaddrinfo(found);
    if (!listener) {
        error = "cannot listen on " + options.host +
                (options.port == 0 ? std::string(" (any port)") : " port " + std::to_string(options.port));
        return false;
    }
    return true;
}

// Hands the connection to the reading loop. Bytes already in c->in raise no event, so a connection
// must not arrive here with a complete request in its buffer; bytes still in the socket are
// reported by the next epoll_wait.
void StandInServer::Impl::Watch(std::unique_ptr<Connection> c,
                                std::unordered_map<int, std::unique_ptr<Connection>>& owned) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = c->fd.get();
    if (::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, c->fd.get(), &event) != 0) return;  // closes c
    // Read before the move: afterwards c is empty and could not supply the key.
    const int fd = c->fd.get();
    owned[fd] = std::move(c);
}

void StandInServer::Impl::Dispatch(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex);
    ready.push_back(std::move(c));
    // A worker per waiting request, up to the cap: requests held by delays or pauses do not
    // hold up the others.
    if (idleWorkers < int(ready.size()) && int(workers.size()) < kMaxWorkers) {
        // The new thread first waits for the mutex held here, then finds the entry in the queue by
        // itself and needs no notification. With one idle worker and two entries waiting, a second
        // worker is started.
        workers.emplace_back([this] { RunWorker(); });
    } else {
        work.notify_one();
    }
}

void StandInServer::Impl::RunLoop() {
    std::unordered_map<int, std::unique_ptr<Connection>> owned;
    std::vector<epoll_event> events(256);
    auto nextSweep = Clock::now();
    for (;;) {
        // The 100 ms limit keeps the sweep for expired connections running when no socket has
        // anything to report. On failure n is -1 and the event loop below is skipped.
        const int n = ::epoll_wait(epoll.get(), events.data(), int(events.size()), 100);
        {
            std::unique_lock lock(mutex);
            if (stopping) break;
            // The list is taken under the lock and registered after unlocking, so workers can go
            // on returning connections meanwhile.
            std::vector<std::unique_ptr<Connection>> back = std::move(returned);
            returned.clear();
            lock.unlock();
            for (auto& c : back) Watch(std::move(c), owned);
        }
        const auto now = Clock::now();
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wakeup.get()) {
                std::uint64_t count;
                // Reading sets the eventfd back to zero; left alone it would stay readable and the
                // loop would spin.
                [[maybe_unused]] ssize_t r = ::read(fd, &count, sizeof count);
                continue;
            }
            if (fd == listener.get()) {
                for (;;) {
                    sockaddr_storage from{};
                    socklen_t len = sizeof from;
                    int client = ::accept4(fd, reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    // Normally this means the backlog is empty. Other errors end the round too,
                    // and a listener with clients still waiting is reported again.
                    if (client < 0) break;
                    auto c = std::make_unique<Connection>();
                    c->fd = Fd(client);
                    // Turns off Nagle's algorithm, so a short answer leaves at once instead of
                    // waiting for an earlier packet to be acknowledged.
                    int yes = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                    char text[INET6_ADDRSTRLEN] = "";
                    if (from.ss_family == AF_INET)
                        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&from)->sin_addr, text, sizeof text);
                    else if (from.ss_family == AF_INET6)
                        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&from)->sin6_addr, text, sizeof text);
                    c->remote = text;
                    c->deadline = now + std::chrono::milliseconds(kHeadTimeoutMs);
                    Watch(std::move(c), owned);
                }
                continue;
            }
            auto it = owned.find(fd);
            if (it == owned.end()) continue;
            Connection& c = *it->second;
            bool closed = false;
            char buffer[16 * 1024];
            // Reads until the socket is empty, so several small packets are gathered in one pass
            // and searched once.
            for (;;) {
                ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got > 0) {
                    c.in.append(buffer, std::size_t(got));
                    // Stops a client from growing the buffer without end; what it sent beyond this
                    // stays in the socket.
                    if (c.in.size() > kMaxHeadBytes) break;
                    continue;
                }
                // The client may have closed just its sending side, so a request already complete
                // is still answered and the connection closes afterwards.
                if (got == 0) c.peerClosed = true;
                else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) closed = true;
                if (got < 0 && errno == EINTR) continue;
                break;
            }
            // An oversized head counts as complete too, which takes it to Admit and its 431 answer
            // instead of leaving it to time out.
            bool complete = c.in.find("\r\n\r\n") != std::string::npos || c.in.size() > kMaxHeadBytes;
            // Answers that need no waiting and fit the socket at once are sent from here: no
            // hand-over to a worker.
            while (complete && !closed && Admit(c, false)) {
                const Next next = Finish(c, false);
                if (next == Next::KeepAlive) {
                    // A client may send several requests without waiting; those already in the
                    // buffer are answered here one after the other, in order.
                    complete = c.in.find("\r\n\r\n") != std::string::npos || c.in.size() > kMaxHeadBytes;
                    if (!complete && c.peerClosed) closed = true;
                    continue;
                }
                if (next == Next::Close) closed = true;
                if (next == Next::DrainAndClose) c.drainOnly = true;
                break;  // NeedsWorker or DrainAndClose: a worker takes it from here
            }
            if (complete && !closed) {
                ::epoll_ctl(epoll.get(), EPOLL_CTL_DEL, fd, nullptr);
                // Taken out of the map before the entry is erased; erasing first would destroy the
                // connection. The epoll registration has gone too, so loop and worker do not both
                // read the socket.
                std::unique_ptr<Connection> taken = std::move(it->second);
                owned.erase(it);
                Dispatch(std::move(taken));
            } else if (closed || c.peerClosed) {
                owned.erase(it);  // hung up before a whole request: nothing to answer
            }
        }
        // Idle connections and heads that arrive too slowly are closed without an answer.
        if (now >= nextSweep) {
            nextSweep = now + std::chrono::milliseconds(100);
            for (auto it = owned.begin(); it != owned.end();) {
                if (it->second->deadline > now) {
                    ++it;
                    continue;
                }
                // A client that sent part of a head is told 408; one that sent nothing is closed
                // without a word. The result of send is ignored because the connection ends in
                // either case.
                if (!it->second->in.empty()) {
                    static constexpr std::string_view kTimeout =
                        "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                    [[maybe_unused]] ssize_t r = ::send(it->first, kTimeout.data(), kTimeout.size(), MSG_NOSIGNAL);
                }
                // erase returns the following entry, which keeps the walk valid; destroying the
                // connection closes its socket, and that takes it out of epoll as well.
                it = owned.erase(it);
            }
        }
    }
    // Stopping: connections waiting for a request are closed; ready ones are answered by the workers.
}

// ---- Answering (worker threads) -----------------------------------------------------------------

void StandInServer::Impl::RunWorker() {
    std::unique_lock lock(mutex);
    for (;;) {
        ++idleWorkers;
        // The condition is tested before sleeping, so an entry queued while this worker was busy
        // is picked up without a notification.
        work.wait(lock, [this] { return !ready.empty() || stopping; });
        --idleWorkers;
        // The queue is tested rather than stopping, so requests already waiting when the server
        // stops are still served.
        if (ready.empty()) return;  // stopping and nothing left
        std::unique_ptr<Connection> c = std::move(ready.front());
        ready.pop_front();
        // Serving may take seconds under a delay or a slow client, so the lock must not be held
        // across it.
        lock.unlock();
        Serve(std::move(c));
        lock.lock();
    }
}

// Sends everything unless the client stops reading for kSendTimeoutMs or the server's stop
// deadline passes.
bool StandInServer::Impl::SendAll(int fd, const char* data, std::size_t size) {
    auto lastProgress = Clock::now();
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 50);
        const auto now = Clock::now();
        if (now - lastProgress > std::chrono::milliseconds(kSendTimeoutMs)) return false;
        std::lock_guard lock(mutex);
        // stopDeadline is written together with stopping under the mutex, so it is read here under
        // the same lock and after that flag.
        if (stopping && now >= stopDeadline) return false;
    }
    return true;
}

// Streams answers too large for one buffer. sent must come in as 0; it is a reference so that the
// caller can still log how far the body got when this returns false.
bool StandInServer::Impl::SendAnswer(int fd, const Request& req, Answer& answer, const ServerFaults& now,
                                     std::uint64_t& sent) {
    const bool head = req.method == "HEAD";
    // The headers still announce answer.length: a truncated 200001-byte file sends 100000 bytes
    // and then closes, which the client sees as a broken transfer. HEAD sends headers alone.
    const std::uint64_t bodyLimit = head ? 0 : now.truncate ? answer.length / 2 : answer.length;
    const std::string headers = HeadersFor(req, answer, now);
    if (!SendAll(fd, headers.data(), headers.size())) return false;
    std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
    while (sent < bodyLimit) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(kChunkBytes, bodyLimit - sent));
        std::size_t got = want;
        if (answer.file) {
            // sent doubles as the file offset, so a short read simply continues at the right place
            // in the next round.
            ssize_t n = ::pread(answer.file.get(), chunk.get(), want, off_t(sent));
            if (n <= 0) return false;  // the file shrank: the client sees a short body
            got = std::size_t(n);
        } else {
            std::memcpy(chunk.get(), answer.body.data() + sent, want);
        }
        // Replaces the bytes and keeps their number, so the length still matches while the content
        // does not.
        if (now.garbage) FillRandom(chunk.get(), got);
        if (!SendAll(fd, chunk.get(), got)) return false;
        sent += got;
    }
    return true;
}

// Reads the next request off the connection's buffer and decides what to answer. With
// mayWait false (the reading loop), a request that a pause or delay would hold is left unread
// and false returned.
bool StandInServer::Impl::Admit(Connection& c, bool mayWait) {
    auto pending = std::make_unique<Pending>();
    Request& req = pending->req;
    const std::size_t end = c.in.find("\r\n\r\n");
    req = ParseHead(std::string_view(c.in).substr(0, end == std::string::npos ? c.in.size() : end));
    req.remote = c.remote;
    // Covers a head with no end in sight and one that ended but is longer than the limit; the 4
    // are the bytes of the closing blank line.
    const bool tooLong = end == std::string::npos || end + 4 > kMaxHeadBytes;
    if (tooLong) {
        req.badStatus = 431;
        // Keeps the log line short. The request carries badStatus 431 and so is not recorded as
        // received.
        req.target = req.target.substr(0, 200) + "...";
    }

    const bool collect = !req.badStatus && req.method == "POST" && req.path == kCollectPath;
    // The reading loop never waits for a body: a worker reads it.
    if (collect && !mayWait) return false;
    // The body is read before the pause and the delay below, so a held collector request has
    // already been received in full.
    std::string body;
    int bodyStatus = 0;
    if (collect) {
        c.in.erase(0, end + 4);
        // Without a usable length the end of the body is unknown, and chunked bodies are not
        // decoded. These refusals leave the body unread, so keepAlive is cleared further down.
        if (req.chunked || req.contentLength < 0) bodyStatus = 411;
        else if (std::uint64_t(req.contentLength) > kMaxCollectBytes) bodyStatus = 413;
        else if (!ReadBody(c, std::size_t(req.contentLength), body)) bodyStatus = 408;
        else req.hasBody = false;  // read whole: the connection may stay open
    }

    // Malformed heads get their own status at once: they are neither recorded nor paused nor
    // delayed, and a forced status does not apply to them.
    if (req.badStatus) {
        pending->answer = TextAnswer(req.badStatus, std::to_string(req.badStatus) + " " + ReasonPhrase(req.badStatus) + "\n");
        req.keepAlive = false;
    } else {
        {
            // Checking and recording under one lock: a pause set in between cannot catch the
            // reading loop.
            std::unique_lock lock(mutex);
            // Tested before anything is recorded, so a request handed to a worker appears once in
            // the list. Even a delay of 1 ms goes to a worker, as the reading loop serves
            // everybody.
            if (!mayWait && (paused || faults.delayMs > 0 || stopping)) return false;
            // Recorded before the wait, so a test can see that a request has arrived while its
            // answer is still held.
            received.push_back(req.target);
            if (received.size() > kMaxRecordedTargets) received.pop_front();
            wake.wait(lock, [this] { return !paused || stopping; });
            // Copied after the pause, so faults set while the request was held apply to it; those
            // set during the following delay do not. Stopping ends both waits and the request is
            // still answered.
            pending->now = faults;
            if (pending->now.delayMs > 0)
                wake.wait_for(lock, std::chrono::milliseconds(pending->now.delayMs), [this] { return stopping; });
        }
        if (req.method == "GET" || req.method == "HEAD") {
            pending->answer = AnswerFor(req);
        } else if (collect && bodyStatus) {
            pending->answer = TextAnswer(bodyStatus, std::to_string(bodyStatus) + " " + ReasonPhrase(bodyStatus) + "\n");
            req.keepAlive = false;
        } else if (collect) {
            pending->answer = AnswerCollect(body, pending->now);
        } else {
            pending->answer = TextAnswer(405, "405 Method Not Allowed\n");
            req.keepAlive = false;
        }
        // Changes the status and leaves body and length alone, so a missing file under a forced
        // 200 still carries the 404 text. Values outside 200 to 599 force nothing.
        if (pending->now.status >= 200 && pending->now.status <= 599) pending->answer.status = pending->now.status;
    }
    // An oversized head has no usable end, so the whole buffer goes, and 431 closes the
    // connection. A collector request was removed before its body was read; removing it again
    // would eat the next one.
    if (tooLong) c.in.clear();
    else if (!collect) c.in.erase(0, end + 4);
    c.pending = std::move(pending);
    return true;
}

// Sends the connection's pending answer, logs it and decides what becomes of the connection.
// With mayBlock false, only an answer that fits the socket's buffer at once is sent; otherwise
// nothing more happens and NeedsWorker is returned.
StandInServer::Impl::Next StandInServer::Impl::Finish(Connection& c, bool mayBlock) {
    Pending& p = *c.pending;
    const int fd = c.fd.get();
    std::uint64_t sent = 0;
    bool complete = false;
    if (!mayBlock) {
        if (!BuildSmallMessage(p)) return Next::NeedsWorker;
        ssize_t n = ::send(fd, p.message.data(), p.message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // The client is gone: complete stays false, so this is logged and the connection is
            // closed below.
            sent = 0;
        } else if (std::size_t(std::max<ssize_t>(n, 0)) < p.message.size()) {
            // A full socket buffer gives -1, counted as 0 bytes sent. The message stays in
            // pending, and the worker carries on from this offset.
            p.messageSent = std::size_t(std::max<ssize_t>(n, 0));
            return Next::NeedsWorker;
        } else {
            complete = p.shortFile == false;
            sent = p.bodyBytes;
        }
    } else if (!p.message.empty() || BuildSmallMessage(p)) {
        complete = SendAll(fd, p.message.data() + p.messageSent, p.message.size() - p.messageSent) && !p.shortFile;
        // SendAll does not say how far it got, so a failed small answer is logged with 0 body
        // bytes.
        sent = complete ? p.bodyBytes : 0;
    } else {
        complete = SendAnswer(fd, p.req, p.answer, p.now, sent);
    }

    const Request& req = p.req;
    // Called without the mutex, from the reading loop and from workers, possibly at once, so the
    // callback has to cope with concurrent calls. The byte count is the announced length, also for
    // HEAD.
    if (options.requestLog) {
        std::string line = (req.remote.empty() ? std::string("-") : req.remote) + " \"" + EscapeForLog(req.method) +
                           (req.method.empty() ? "" : " ") + EscapeForLog(req.target) + "\" " +
                           std::to_string(p.answer.status) + " " + std::to_string(p.answer.length) + " bytes";
        if (p.now.truncate) line += " (truncated to " + std::to_string(p.answer.length / 2) + ")";
        if (p.now.garbage) line += " (garbage)";
        if (!complete) line += " (client gone after " + std::to_string(sent) + " body bytes)";
        options.requestLog(line);
    }
    // Both results are worked out before pending is reset, because req is a reference into it.
    const bool keepAlive = complete && req.keepAlive && !req.hasBody && !p.now.truncate && !c.peerClosed;
    const bool drain = req.hasBody || !c.in.empty();
    c.pending.reset();
    if (!complete) {
        // Reset rather than leave the kernel pushing the rest to a client that does not read.
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return Next::Close;
    }
    if (!keepAlive) {
        ::shutdown(fd, SHUT_WR);
        // Closing with unread bytes would reset the connection and could discard the answer
        // before the client reads it: read what it still sends, briefly (in a worker).
        return drain ? Next::DrainAndClose : Next::Close;
    }
    // The next request gets a full period of its own, counted from the end of this answer.
    c.deadline = Clock::now() + std::chrono::milliseconds(kHeadTimeoutMs);
    return Next::KeepAlive;
}

// The whole answer in one buffer when its body is at most kChunkBytes; false for larger ones.
bool StandInServer::Impl::BuildSmallMessage(Pending& p) {
    const bool head = p.req.method == "HEAD";
    // Judged by what will be sent, not by the file: 65537 bytes are too many for 65536, but
    // truncated to 32768 they fit, and a HEAD for a file of whatever size fits with 0.
    const std::uint64_t bodyLimit = head ? 0 : p.now.truncate ? p.answer.length / 2 : p.answer.length;
    if (bodyLimit > kChunkBytes) return false;
    std::string& m = p.message;
    m = HeadersFor(p.req, p.answer, p.now);
    const std::size_t at = m.size();
    if (p.answer.file) {
        m.resize(at + std::size_t(bodyLimit));
        ssize_t n = bodyLimit ? ::pread(p.answer.file.get(), m.data() + at, std::size_t(bodyLimit), 0) : 0;
        if (n < 0) n = 0;
        // Cuts the buffer to what was read, so no zero bytes from the first resize are sent as
        // content.
        m.resize(at + std::size_t(n));
        p.shortFile = std::uint64_t(n) < bodyLimit;  // the file shrank: the client sees a short body
    } else {
        m.append(p.answer.body, 0, std::size_t(bodyLimit));
    }
    // Starts behind the headers, so they stay readable and Content-Length still holds.
    if (p.now.garbage) FillRandom(m.data() + at, m.size() - at);
    p.bodyBytes = m.size() - at;
    p.messageSent = 0;
    return true;
}

// Owns the connection from here on: returning without passing it to returned destroys it and
// closes the socket.
void StandInServer::Impl::Serve(std::unique_ptr<Connection> c) {
    if (c->drainOnly) return DrainBriefly(c->fd.get());
    for (;;) {
        // An answer already pending was decided by the reading loop and goes straight to Finish.
        if (!c->pending) Admit(*c, true);
        const Next next = Finish(*c, true);
        if (next == Next::DrainAndClose) DrainBriefly(c->fd.get());
        if (next != Next::KeepAlive) return;
        // A busy client sends its next request at once: reading it here saves two hand-overs
        // between threads. Anything slower goes back to the reading loop.
        if (c->in.find("\r\n\r\n") == std::string::npos && c->in.size() <= kMaxHeadBytes) {
            pollfd p{c->fd.get(), POLLIN, 0};
            if (::poll(&p, 1, kLingerMs) > 0) {
                char buffer[16 * 1024];
                ssize_t got = ::recv(c->fd.get(), buffer, sizeof buffer, 0);
                // A clean end between two requests; leaving the function closes the connection.
                if (got == 0) return;  // the client is done
                if (got > 0) c->in.append(buffer, std::size_t(got));
            }
        }
        // A complete request must be answered here, since bytes already in c->in would raise no
        // event in the reading loop. Once a stop is requested, no further request is begun.
        if ((c->in.find("\r\n\r\n") != std::string::npos || c->in.size() > kMaxHeadBytes) && !stopRequested)
            continue;
        std::lock_guard lock(mutex);
        // Tested under the lock that guards returned: after a stop the reading loop no longer
        // collects from it, so the connection is closed here.
        if (stopping) return;
        returned.push_back(std::move(c));
        // Wakes epoll_wait, so the loop watches the connection at once and not after as much as
        // 100 ms.
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t r = ::write(wakeup.get(), &one, sizeof one);
        return;
    }
}

// ---- Public interface ---------------------------------------------------------------------------

StandInServer::StandInServer(StandInServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->faults = impl_->options.faults;
}

StandInServer::~StandInServer() { Stop(); }

bool StandInServer::Start(std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    Impl& d = *impl_;
    if (d.used) return fail("a server is started once");
    // Set before the steps that can fail, so a server whose Start failed cannot be started again
    // either.
    d.used = true;

    std::error_code ec;
    // IsInside compares with this path component by component, so it must be free of symlinks and
    // "..".
    d.root = fs::canonical(d.options.root, ec);
    if (ec || !fs::is_directory(d.root, ec)) return fail("content folder not found: " + d.options.root.string());
    // O_PATH gives a handle that serves to resolve names beneath the folder, which is how
    // OpenInside uses it.
    d.rootFd = Fd(::open(d.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!d.rootFd) return fail("content folder not readable: " + d.root.string());

    std::string why;
    if (!d.Listen(why)) return fail(why);
    d.epoll = Fd(::epoll_create1(EPOLL_CLOEXEC));
    d.wakeup = Fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!d.epoll || !d.wakeup) return fail("cannot create the event loop");
    // Registered before the thread starts. The listener is already accepting into its backlog, so
    // a client may connect as soon as Start returns.
    for (int fd : {d.listener.get(), d.wakeup.get()}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(d.epoll.get(), EPOLL_CTL_ADD, fd, &event);
    }
    d.started = true;
    d.loop = std::thread([&d] { d.RunLoop(); });
    return true;
}

// Does nothing unless the server is running, so the destructor may call it after an explicit Stop.
// Queued requests are still answered, with kStopGraceMs as the limit for answers that are stuck.
void StandInServer::Stop() {
    Impl& d = *impl_;
    if (!d.started) return;
    {
        // The flags change under the mutex so that a thread about to wait sees them or is woken by
        // the notifications that follow; without the lock a wake-up could be lost.
        std::lock_guard lock(d.mutex);
        d.stopping = true;
        d.stopRequested = true;
        d.stopDeadline = Clock::now() + std::chrono::milliseconds(kStopGraceMs);
    }
    d.wake.notify_all();
    d.work.notify_all();
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(d.wakeup.get(), &one, sizeof one);
    // The loop goes first because Dispatch, which runs on it, adds to workers; joining that list
    // while it could still grow would miss threads.
    if (d.loop.joinable()) d.loop.join();
    // Closed after the loop has ended, so its descriptor number cannot be taken by another file
    // while the loop still uses it.
    d.listener.Reset();
    // The loop has ended: no worker is started any more.
    for (std::thread& worker : d.workers) worker.join();
    d.workers.clear();
    d.ready.clear();
    // Connections handed back after the loop's last pass are closed here.
    d.returned.clear();
    d.started = false;
}

bool StandInServer::IsRunning() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->started && !impl_->stopping;
}
const std::string& StandInServer::host() const { return impl_->options.host; }
// Reads 0 until Start has bound an address, and the real port afterwards, also when port 0 was
// asked for.
int StandInServer::port() const { return impl_->port; }

std::string StandInServer::BaseUrl() const {
    const std::string& host = impl_->options.host;
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(impl_->port) + "/";
}

// Applies to requests that have not yet taken their copy in Admit. It wakes nobody, so a delay
// already running keeps its old length.
void StandInServer::SetFaults(const ServerFaults& faults) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults = faults;
}

ServerFaults StandInServer::faults() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->faults;
}

// Holds requests that reach the wait in Admit from now on; answers already past it are still sent.
// Held requests each occupy a worker.
void StandInServer::PauseAnswers() {
    std::lock_guard lock(impl_->mutex);
    impl_->paused = true;
}

void StandInServer::ResumeAnswers() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->paused = false;
    }
    // All held workers must wake, not just one, since each waits with its own request.
    impl_->wake.notify_all();
}

// Returns a copy, oldest first, with the targets as sent: query included and escapes not decoded.
// At most the last kMaxRecordedTargets are kept.
std::vector<std::string> StandInServer::ReceivedTargets() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->received.begin(), impl_->received.end()};
}

void StandInServer::ClearReceived() {
    std::lock_guard lock(impl_->mutex);
    impl_->received.clear();
}

}  // namespace herorescue::server
