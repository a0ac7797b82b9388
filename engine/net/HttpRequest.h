// HTTP GET and POST for the game, on libcurl. A request is sent either blocking (Send) or in the
// background of the main thread (Start), where its HttpClient moves it forward each time
// HttpClient::Poll is called (in a game, once a frame by HttpPollSystem); no worker threads are
// involved, so a routine can wait with `co_await engine::WaitUntil([&] { return request.IsDone(); })`.
//
// Outcome: exactly one of success, HTTP error (a complete answer with status >= 400) or network
// error (no connection, failed name lookup, time-out, truncated transfer, body over the size
// limit, unsupported URL, too many redirects). Only http and https URLs are fetched, redirects
// included; at most kMaxRedirects redirects are followed.
//
// Time limits: every request has them unless its caller changes them before sending: the whole
// transfer within kDefaultTimeoutSeconds, the connection within kDefaultConnectTimeoutSeconds,
// and no stretch of kDefaultLowSpeedSeconds below kDefaultLowSpeedBytesPerSecond (a server that
// accepts and never answers, or trickles its answer, ends as a network error). Callers with
// larger bodies or stricter needs set their own.
//
// POST: HttpRequest::Post sends a body of at most kMaxRequestBodyBytes as it is, with the
// Content-Type given (no "Expect: 100-continue" round trip); a longer body ends as a network error
// before anything is sent. A 301 or 302 redirect keeps the POST; a 303 turns it into a GET.
//
// User agent: none by default (the engine names no product); the host sets its own on its
// client (HttpClient::SetUserAgent), or a request on itself.
//
// Logging: this layer writes nothing to the engine log. Callers decide what a failure means and
// log ErrorText() themselves. Nothing here throws (short of std::bad_alloc).
//
// Threads: a request and its client belong to one thread (the main thread in the game; a worker
// thread may own its own client and requests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

namespace detail {
struct HttpMulti;
struct HttpTransfer;
}  // namespace detail

// Drives every request started through it. In a game it belongs to the world's HttpPollSystem,
// which calls Poll once a frame.
class HttpClient {
public:
    HttpClient();
    // Requests still in flight end as network errors ("Request aborted").
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Moves every started request forward without blocking; finished ones become done.
    // Returns how many are still in flight.
    int Poll();
    // Number of started requests that are not done yet.
    int ActiveCount() const;
    // Blocks up to timeoutMs, returning early when a started request has something to move
    // (data to read or write, a connection made); Poll afterwards. For a thread that does nothing
    // else while its requests run.
    void WaitForActivity(int timeoutMs);

    // The User-Agent sent by requests started through this client that set none of their own;
    // empty (the default) sends none.
    void SetUserAgent(std::string userAgent);
    const std::string& userAgent() const;

private:
    friend class HttpRequest;
    std::shared_ptr<detail::HttpMulti> multi_;
    std::string userAgent_;
};

enum class HttpOutcome { Pending, Success, HttpError, NetworkError };

class HttpRequest {
public:
    // Default cap on the size of a response body.
    static constexpr std::size_t kDefaultMaxBodyBytes = 8u * 1024u * 1024u;
    // Default limits (see the top of this header).
    static constexpr int kDefaultTimeoutSeconds = 30;
    static constexpr int kDefaultConnectTimeoutSeconds = 10;
    static constexpr long kDefaultLowSpeedBytesPerSecond = 100;
    static constexpr int kDefaultLowSpeedSeconds = 15;
    // Redirects followed before the request fails.
    static constexpr int kMaxRedirects = 8;
    // Largest body a POST may send.
    static constexpr std::size_t kMaxRequestBodyBytes = 8u * 1024u * 1024u;

    // A GET for the URL, not sent yet.
    explicit HttpRequest(std::string url);
    // A POST of body to the URL with the given Content-Type, not sent yet.
    static HttpRequest Post(std::string url, std::string body, std::string contentType);
    // Destroying a request in flight cancels it. A moved-from request may only be assigned or destroyed.
    ~HttpRequest();
    HttpRequest(HttpRequest&&) noexcept;
    HttpRequest& operator=(HttpRequest&&) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& url() const;
    // "GET" or "POST".
    const char* method() const;

    // Whole-transfer time-out in seconds (default kDefaultTimeoutSeconds); 0 means none, the
    // connect time-out and low-speed limit still apply. Set before sending.
    void SetTimeout(int seconds);
    int timeout() const;
    // Time allowed for the connection (name lookup included); 0 means curl's own (300 s).
    // Set before sending.
    void SetConnectTimeout(int seconds);
    int connectTimeout() const;
    // Fails the transfer once it has run below bytesPerSecond for `seconds` in a row, waiting
    // for the answer included; 0 for either switches the limit off. Set before sending.
    void SetLowSpeedLimit(long bytesPerSecond, int seconds);
    long lowSpeedBytesPerSecond() const;
    int lowSpeedSeconds() const;
    // The User-Agent of this request; empty (the default) takes its client's. Set before sending.
    void SetUserAgent(std::string userAgent);
    // Largest body accepted; a longer one ends the transfer with a network error. Set before sending.
    void SetMaxBodyBytes(std::size_t bytes);
    std::size_t maxBodyBytes() const;

    // Sends and blocks until done. A request is sent once; later Send/Start calls do nothing.
    void Send();
    // Starts sending without blocking; the client's Poll moves it forward from then on (the
    // connection opens at the next Poll).
    void Start(HttpClient& client);
    // Blocks until a started request is done (moving the rest of its client's requests too).
    void Wait();
    // Gives up a started request: done, with a network error.
    void Abort();

    // True once the outcome is known. Does not move the transfer forward: its client's Poll does.
    bool IsDone() const;
    HttpOutcome outcome() const;
    // The answer was complete and its status is 400 or more.
    bool IsHttpError() const;
    // The transfer failed: see the list at the top of this header.
    bool IsNetworkError() const;
    // Empty on success; curl's description on a network error; the status line
    // (e.g. "HTTP/1.1 404 Not Found") on an HTTP error.
    const std::string& ErrorText() const;
    // The HTTP status received (0 when no answer arrived).
    long StatusCode() const;

    // The body of the answer, also for HTTP errors; empty after a network error.
    const std::string& Text() const;
    std::span<const std::uint8_t> Bytes() const;

private:
    std::unique_ptr<detail::HttpTransfer> transfer_;
};

}  // namespace engine
