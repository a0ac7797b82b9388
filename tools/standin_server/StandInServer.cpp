#include "tools/standin_server/StandInServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

namespace herorescue::server {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kGroupsController = "/CrossPromotion/GroupsController.php";
constexpr std::string_view kEnableController = "/CrossPromotion/EnableController.php";
constexpr std::string_view kMappingFile = "/CrossPromotion/groups.json";
constexpr const char* kPlainText = "text/plain; charset=utf-8";

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = kPlainText;
};

Answer TextAnswer(int status, std::string body) { return {status, std::move(body), kPlainText}; }
Answer NotFound() { return TextAnswer(404, "404 Not Found\n"); }

std::string ContentTypeFor(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".txt") return kPlainText;
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

bool IsInside(const fs::path& root, const fs::path& candidate) {
    auto [r, c] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return r == root.end();
}

// One of the mapping file's values as the plain text a controller answers.
std::string ControllerText(const nlohmann::json& entry, bool enableSwitch) {
    const char* key = enableSwitch ? "enabled" : "group";
    if (!entry.is_object()) return "";
    auto it = entry.find(key);
    if (it == entry.end()) return enableSwitch ? "0" : "";
    if (it->is_string()) return it->get<std::string>();
    if (enableSwitch && it->is_boolean()) return it->get<bool>() ? "1" : "0";
    return enableSwitch ? "0" : "";
}

std::string RandomBytes(std::size_t n) {
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out(n, '\0');
    for (char& c : out) c = char(byte(engine));
    return out;
}

}  // namespace

struct StandInServer::Impl {
    StandInServerOptions options;
    fs::path root;  // canonical
    httplib::Server http;
    std::thread listener;
    std::atomic<bool> listenerDone{false};
    int port = 0;
    bool started = false;
    bool used = false;  // an httplib server is not restarted

    mutable std::mutex mutex;
    std::condition_variable wake;
    ServerFaults faults;
    bool paused = false;
    bool stopping = false;
    std::deque<std::string> received;

    std::optional<fs::path> Resolve(std::string_view path) const;
    Answer AnswerFor(const httplib::Request& req) const;
    Answer AnswerController(const httplib::Request& req, bool enableSwitch) const;
    void Handle(const httplib::Request& req, httplib::Response& res);
};

// Maps a decoded request path to a regular file inside the content folder, or nothing.
std::optional<fs::path> StandInServer::Impl::Resolve(std::string_view path) const {
    if (path.size() < 2 || path.front() != '/') return std::nullopt;
    path.remove_prefix(1);
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F || c == '\\') return std::nullopt;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
        start = end + 1;
    }
    std::error_code ec;
    fs::path resolved = fs::canonical(root / fs::path(std::string(path)), ec);
    if (ec || !IsInside(root, resolved)) return std::nullopt;
    if (!fs::is_regular_file(resolved, ec)) return std::nullopt;
    return resolved;
}

Answer StandInServer::Impl::AnswerController(const httplib::Request& req, bool enableSwitch) const {
    if (!req.has_param("unique_identifier")) return TextAnswer(400, "400 Bad Request: unique_identifier is missing\n");
    const std::string package = req.get_param_value("unique_identifier");
    auto file = Resolve(kMappingFile);
    if (!file) return TextAnswer(500, "500 Internal Server Error: no mapping file\n");
    auto text = ReadWholeFile(*file);
    nlohmann::json mapping = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!mapping.is_object()) return TextAnswer(500, "500 Internal Server Error: mapping file is not a JSON object\n");
    auto entry = mapping.find(package);
    if (entry == mapping.end()) return TextAnswer(200, "");
    return TextAnswer(200, ControllerText(*entry, enableSwitch));
}

Answer StandInServer::Impl::AnswerFor(const httplib::Request& req) const {
    if (req.path == kGroupsController) return AnswerController(req, false);
    if (req.path == kEnableController) return AnswerController(req, true);
    auto file = Resolve(req.path);
    if (!file) return NotFound();
    auto body = ReadWholeFile(*file);
    if (!body) return TextAnswer(500, "500 Internal Server Error: file unreadable\n");
    return {200, std::move(*body), ContentTypeFor(*file)};
}

void StandInServer::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
    ServerFaults now;
    {
        std::unique_lock lock(mutex);
        received.push_back(req.target);
        if (received.size() > kMaxRecordedTargets) received.pop_front();
        wake.wait(lock, [this] { return !paused || stopping; });
        now = faults;
        if (now.delayMs > 0)
            wake.wait_for(lock, std::chrono::milliseconds(now.delayMs), [this] { return stopping; });
    }

    Answer answer = AnswerFor(req);
    if (now.status >= 200 && now.status <= 599) answer.status = now.status;
    if (now.garbage) answer.body = RandomBytes(answer.body.size());
    res.status = answer.status;
    const std::size_t length = answer.body.size();

    if (now.truncate) {
        const std::size_t half = length / 2;
        auto body = std::make_shared<std::string>(std::move(answer.body));
        // Returning false once half is written makes the server drop the connection.
        res.set_content_provider(length, answer.contentType,
                                 [body, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset >= half) return false;
                                     return sink.write(body->data() + offset, half - offset);
                                 });
    } else {
        res.set_content(std::move(answer.body), answer.contentType);
    }

    if (options.requestLog) {
        std::string line = req.remote_addr + " \"" + req.method + " " + req.target + "\" " +
                           std::to_string(answer.status) + " " + std::to_string(length) + " bytes";
        if (now.truncate) line += " (truncated to " + std::to_string(length / 2) + ")";
        if (now.garbage) line += " (garbage)";
        options.requestLog(line);
    }
}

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
    d.used = true;

    std::error_code ec;
    d.root = fs::canonical(d.options.root, ec);
    if (ec || !fs::is_directory(d.root, ec)) return fail("content folder not found: " + d.options.root.string());

    // One request per connection: nothing idles on a kept-alive connection when the server stops.
    d.http.set_keep_alive_max_count(1);
    // httplib's default also sets SO_REUSEPORT, which lets a second server share a busy port.
    d.http.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    d.http.Get(R"([\s\S]*)", [&d](const httplib::Request& req, httplib::Response& res) { d.Handle(req, res); });

    if (d.options.port == 0) {
        d.port = d.http.bind_to_any_port(d.options.host);
        if (d.port <= 0) return fail("cannot listen on " + d.options.host + " (any port)");
    } else {
        if (!d.http.bind_to_port(d.options.host, d.options.port))
            return fail("cannot listen on " + d.options.host + " port " + std::to_string(d.options.port));
        d.port = d.options.port;
    }

    d.started = true;
    d.listener = std::thread([&d] {
        d.http.listen_after_bind();
        d.listenerDone = true;
    });
    // stop() only takes effect once the accept loop runs, so wait for it (the socket is already
    // listening, connections made meanwhile are queued).
    while (!d.http.is_running() && !d.listenerDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void StandInServer::Stop() {
    Impl& d = *impl_;
    if (!d.started) return;
    {
        std::lock_guard lock(d.mutex);
        d.stopping = true;
    }
    d.wake.notify_all();
    d.http.stop();
    if (d.listener.joinable()) d.listener.join();
    d.started = false;
}

bool StandInServer::IsRunning() const { return impl_->started && impl_->http.is_running(); }
const std::string& StandInServer::host() const { return impl_->options.host; }
int StandInServer::port() const { return impl_->port; }

std::string StandInServer::BaseUrl() const {
    const std::string& host = impl_->options.host;
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(impl_->port) + "/";
}

void StandInServer::SetFaults(const ServerFaults& faults) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults = faults;
}

ServerFaults StandInServer::faults() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->faults;
}

void StandInServer::PauseAnswers() {
    std::lock_guard lock(impl_->mutex);
    impl_->paused = true;
}

void StandInServer::ResumeAnswers() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->paused = false;
    }
    impl_->wake.notify_all();
}

std::vector<std::string> StandInServer::ReceivedTargets() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->received.begin(), impl_->received.end()};
}

void StandInServer::ClearReceived() {
    std::lock_guard lock(impl_->mutex);
    impl_->received.clear();
}

}  // namespace herorescue::server
