// The stand-in for the maker's configuration and cross-promotion servers: an HTTP server that
// answers GET requests from a content folder laid out like theirs, with switches that make every
// answer slow, failing or broken so the game's fallbacks can be exercised. Used in-process by
// tests and by the herorescue-server program.
//
// What it answers (paths below the content folder; the query string is ignored unless noted):
//   OrinAnalytics/<package>.json, CrossPromotion/MoreApps.json, CrossPromotion/Icons/<package>.png,
//   CrossPromotion/Interstitials/<package>.jpg, CrossPromotion/Banner/<package>.jpg, and any
//   other file in the folder, with a Content-Type from its extension; not the server's own files
//   (CrossPromotion/groups.json, README.md, anything whose name starts with '.'), which get 404
//   as on nginx (deploy/nginx.conf).
//   CrossPromotion/GroupsController.php?unique_identifier=<package> and
//   CrossPromotion/EnableController.php?unique_identifier=<package>: plain text looked up in
//   CrossPromotion/groups.json (format in assets/server/README.md). The identifier is looked up
//   as sent, and only when it is a plain name ([A-Za-z0-9_][A-Za-z0-9._-]*, which percent-encoding
//   leaves as it is); a package not listed, or any other identifier, gets 200 with an empty body,
//   which the game reads as "no group" and "switched off"; a request without unique_identifier
//   gets 400; an unreadable mapping file gets 500.
//   POST OrinAnalytics/collect: the analytics collector. The body is newline-delimited JSON (one
//   JSON value a line, the last line break optional, at most kMaxCollectBytes, with a
//   Content-Length); every line is appended to StandInServerOptions::collectFile (when set) in
//   one write, as it came (a line repeating an earlier one is kept), and the answer is 200
//   {"accepted":N}. A body that is not JSON lines (empty, an empty line, a line that is not
//   JSON, a NUL byte anywhere) gets 400 and nothing is appended; no Content-Length 411; a longer
//   body 413; other methods on that path 405. Under a forced status outside 2xx
//   (ServerFaults::status) nothing is appended either; the other fault switches act on the
//   answer as everywhere, after the lines were appended.
// Anything that does not resolve to a regular file inside the folder (missing, a directory, "..",
// encoded "..", backslashes, control characters, symlinks leading out) gets 404.
// GET and HEAD are answered, and POST on the collector; other methods get 405, a malformed request
// (Content-Length twice, not a number, or beside Transfer-Encoding included) 400, a head over
// kMaxHeadBytes 431. A 204 or 304 (forced with ServerFaults::status) goes out without a body or
// a Content-Length.
//
// Serving rules (so tests and QA scripts get prompt answers whatever other clients do):
// - listens with the system's maximum backlog (net.core.somaxconn);
// - reading loops (one per processor the process may run on, at most 8) accept connections,
//   deal them out among themselves in turn, and read request heads, and collector bodies,
//   without blocking: a head must be complete within
//   kHeadTimeoutMs of the connection opening (or of the previous answer on a kept-alive
//   connection), a collector body within kBodyTimeoutMs of its head plus a second for every
//   kMinBodyBytesPerSecond of its length, else the connection gets 408 (when part of a request
//   came) and is closed; idle and trickling clients hold no worker;
// - a loop answers at once what needs no waiting and fits the socket in one send (a body
//   of at most 64 KiB, no pause or delay); anything else (collector batches included) goes to a
//   worker, and a new worker starts whenever none is free, up to kMaxWorkers, so answers held by
//   delays or pauses do not hold up the others; a worker keeps a busy kept-alive connection
//   while requests follow within 20 ms;
// - files are streamed in 64 KiB chunks, never read whole; a client that stops reading for
//   kSendTimeoutMs is dropped;
// - a client that half-closes after its request still gets its answer;
// - Stop returns within about kStopGraceMs plus 0.1 s, whatever clients do;
// - the request log escapes control bytes, quotes and backslashes of the request as \xNN; a
//   request cut off by its deadline is logged with 408.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace herorescue::server {

// Applied to every answer, errors included.
struct ServerFaults {
    int delayMs = 0;        // wait this long before answering
    int status = 0;         // answer with this status (and the normal body); 0 keeps the real one
    bool truncate = false;  // announce the full Content-Length, send half the body, close
    bool garbage = false;   // random bytes of the body's length instead of the body
};

struct StandInServerOptions {
    std::filesystem::path root;     // the content folder
    std::string host = "127.0.0.1";
    int port = 0;                   // 0 picks a free port
    ServerFaults faults;
    // Where the collector appends the lines it receives (created when missing); empty keeps
    // nothing (batches are checked and answered all the same).
    std::filesystem::path collectFile;
    // Receives one line per answered request, on server threads (possibly several at once);
    // nothing is logged when empty.
    std::function<void(std::string_view line)> requestLog;
};

class StandInServer {
public:
    static constexpr std::size_t kMaxRecordedTargets = 10000;
    static constexpr int kHeadTimeoutMs = 3000;
    // A collector body must be complete within this long after its head, plus one second for
    // every kMinBodyBytesPerSecond of its announced length.
    static constexpr int kBodyTimeoutMs = 3000;
    static constexpr std::size_t kMinBodyBytesPerSecond = 64 * 1024;
    static constexpr std::size_t kMaxHeadBytes = 16 * 1024;
    static constexpr int kMaxWorkers = 512;
    static constexpr int kSendTimeoutMs = 10000;
    // Answers still being sent when Stop is called get this long to finish.
    static constexpr int kStopGraceMs = 500;
    // Largest body the collector takes.
    static constexpr std::size_t kMaxCollectBytes = 4u * 1024u * 1024u;

    explicit StandInServer(StandInServerOptions options);
    // Stops the server if it is running.
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // Binds and starts answering on background threads; returns once connections are accepted.
    // A server is started once: after Stop, make a new one.
    // False, with *error set, when the folder is missing or the address cannot be bound.
    bool Start(std::string* error = nullptr);
    // Stops accepting, closes connections waiting for a request, cuts short delays and paused
    // answers (which are then sent), and waits for requests in flight, at most about
    // kStopGraceMs for answers still being sent.
    void Stop();
    bool IsRunning() const;

    const std::string& host() const;
    // The bound port (the real one when 0 was asked for); 0 before Start.
    int port() const;
    // "http://HOST:PORT/".
    std::string BaseUrl() const;

    // Replaces the fault switches; takes effect for requests that arrive afterwards.
    void SetFaults(const ServerFaults& faults);
    ServerFaults faults() const;

    // Holds every answer (after its request was read and recorded) until ResumeAnswers or Stop.
    void PauseAnswers();
    void ResumeAnswers();

    // Request targets (path and query, as sent) in arrival order; the most recent
    // kMaxRecordedTargets are kept.
    std::vector<std::string> ReceivedTargets() const;
    void ClearReceived();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace herorescue::server
