/*
 * Runs HTTP transfers on libcurl, either blocking on a single easy handle or side by side on a
 * client's multi handle. HttpRequest fills in an HttpTransfer, Prepare turns its settings into an
 * easy handle, curl's callbacks collect the status line and body, and Finish settles the outcome
 * and frees the handle. For started requests, HttpMulti's Poll moves the transfers and passes
 * curl's result to Finish. The state goes from Idle through Running to Done, or straight to Done
 * when sending fails early, and never back, which is why a request is sent once.
 */
#include "engine/net/HttpRequest.h"

#include <curl/curl.h>

#include <cassert>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Clients and blocking requests may first be used on different threads; call_once lets one of them
// run curl's global set-up while the others wait for it.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A status outside the table gives an empty string, not null, so Finish can test the first
// character.
const char* ReasonPhrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 410: return "Gone";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

// Spaces go as well as the line break: "HTTP/2 404 \r\n" becomes "HTTP/2 404", which lets Finish
// see that the reason phrase is missing.
std::string TrimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    return std::string(line);
}

}  // namespace

namespace detail {

struct HttpTransfer;

// Shared by the client and its attached transfers. The list does not own its transfers, and active
// changes together with it: Attach adds to both, Poll and DetachFromMulti take from both.
struct HttpMulti {
    CURLM* handle = nullptr;
    int active = 0;
    std::vector<HttpTransfer*> running;  // attached to handle, in order of starting

    HttpMulti() {
        EnsureCurlInitialised();
        handle = curl_multi_init();
    }
    ~HttpMulti() {
        // Every transfer holds a reference to its multi, so none is attached any more.
        if (handle) curl_multi_cleanup(handle);
    }
    HttpMulti(const HttpMulti&) = delete;
    HttpMulti& operator=(const HttpMulti&) = delete;

    int Poll();
    void Attach(HttpTransfer* transfer);
    void Forget(HttpTransfer* transfer);
    // Ends every transfer still attached (the client goes away).
    void AbortAll();
};

// One request's settings, results and curl handle. Curl keeps pointers to this object, its request
// body and its error buffer, so it must stay at one address, with the body unchanged, until
// ReleaseEasy.
struct HttpTransfer {
    enum class State { Idle, Running, Done };

    std::string url;
    int timeoutSeconds = HttpRequest::kDefaultTimeoutSeconds;
    int connectTimeoutSeconds = HttpRequest::kDefaultConnectTimeoutSeconds;
    long lowSpeedBytesPerSecond = HttpRequest::kDefaultLowSpeedBytesPerSecond;
    int lowSpeedSeconds = HttpRequest::kDefaultLowSpeedSeconds;
    std::string userAgent;
    std::size_t maxBodyBytes = HttpRequest::kDefaultMaxBodyBytes;
    bool post = false;
    std::string requestBody;
    std::string contentType;
    // Owned here; curl only borrows the list.
    curl_slist* headers = nullptr;

    State state = State::Idle;
    HttpOutcome outcome = HttpOutcome::Pending;
    long status = 0;
    std::string body;
    std::string statusLine;
    std::string errorText;
    // Set by OnBody when it refuses data, because curl itself would report just a failed write.
    bool overLimit = false;
    bool sawFirstWrite = false;

    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Set by Start and dropped when the transfer leaves the multi; a blocking Send leaves it null.
    std::shared_ptr<HttpMulti> multi;

    // The easy handle has to leave the multi before it is cleaned up, hence this order.
    ~HttpTransfer() {
        DetachFromMulti();
        ReleaseEasy();
    }

    bool Prepare(const std::string& fallbackUserAgent);
    bool RequestBodyTooLong() const { return requestBody.size() > HttpRequest::kMaxRequestBodyBytes; }
    std::string RequestBodyError() const {
        return "Request body of " + std::to_string(requestBody.size()) + " bytes exceeds the limit of " +
               std::to_string(HttpRequest::kMaxRequestBodyBytes) + " bytes";
    }
    void Finish(CURLcode result);
    void FailBeforeSending(std::string text);
    void DetachFromMulti();
    void ReleaseEasy();

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
};

// Moves the attached transfers as far as they go without blocking, then collects the finished
// ones. With three active and one finishing, it returns 2.
int HttpMulti::Poll() {
    if (!handle || active == 0) return active;
    int running = 0;
    curl_multi_perform(handle, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(handle, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // The message dies with remove_handle: copy what is needed first.
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        HttpTransfer* transfer = nullptr;
        // Prepare stored the transfer's address in the handle; this gets it back.
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        // Must come before Finish, which cleans up the easy handle.
        curl_multi_remove_handle(handle, easy);
        --active;
        Forget(transfer);
        if (transfer) {
            // This multi stays alive through the loop because the caller has a reference of its
            // own: the client's, or the local one in Wait.
            transfer->multi.reset();
            transfer->Finish(result);
        }
    }
    return active;
}

// Bookkeeping only: Start has already added the easy handle to the multi.
void HttpMulti::Attach(HttpTransfer* transfer) {
    running.push_back(transfer);
    ++active;
}

void HttpMulti::Forget(HttpTransfer* transfer) {
    auto it = std::find(running.begin(), running.end(), transfer);
    if (it != running.end()) running.erase(it);
}

void HttpMulti::AbortAll() {
    // Each abort detaches its transfer, which takes it off the list.
    while (!running.empty()) {
        HttpTransfer* transfer = running.back();
        // Detaching works only while the state is Running, so it comes before FailBeforeSending
        // sets Done; the other way round the list would never empty.
        transfer->DetachFromMulti();
        transfer->FailBeforeSending("Request aborted");
    }
}

// Builds the easy handle from the settings, which are not passed to curl again later. Returns
// false only when curl gives no handle, and then there is nothing to release.
bool HttpTransfer::Prepare(const std::string& fallbackUserAgent) {
    EnsureCurlInitialised();
    easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    if (post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Curl does not copy this buffer. The size is passed separately, so the body may contain
        // zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requestBody.size()));
        // By default curl turns a POST into a GET after a 301 or 302; these bits keep it a POST.
        curl_easy_setopt(easy, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
        // An empty "Expect:" keeps curl from waiting for a 100 Continue before a larger body.
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // Signals are unsafe in a multi-threaded process; time-outs work without them.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // Newer curl takes the protocols as text, older curl as a bit mask. Both branches allow the
    // same two, for the first URL and for redirects, so an answer cannot redirect to a file URL,
    // for instance.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(HttpRequest::kMaxRedirects));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(connectTimeoutSeconds));
    // Either value at 0 switches off both: 100 bytes per second over 0 seconds is passed as limit
    // 0 and time 0.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, lowSpeedSeconds > 0 ? lowSpeedBytesPerSecond : 0L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(lowSpeedBytesPerSecond > 0 ? lowSpeedSeconds : 0));
    // The request's own agent wins over the client's; with both empty the option stays unset and
    // curl sends no such header.
    const std::string& agent = userAgent.empty() ? fallbackUserAgent : userAgent;
    if (!agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    return true;
}

// Called by curl for each piece of the body; keeps it only while the total stays within
// maxBodyBytes.
std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    const std::size_t n = size * count;
    // The announced length is looked at once. With a limit of 1000, an announced 5000 ends the
    // transfer before a byte is kept, while 600 reserves the space in one go. An answer without a
    // length leaves announced at -1 or 0 and is judged piece by piece below.
    if (!t->sawFirstWrite) {
        t->sawFirstWrite = true;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0) {
            if (static_cast<std::uint64_t>(announced) > t->maxBodyBytes) {
                t->overLimit = true;
                return 0;
            }
            t->body.reserve(static_cast<std::size_t>(announced));
        }
    }
    // The body never grows past the limit, so the subtraction cannot wrap. With a limit of 10 and
    // 8 bytes held, a piece of 2 is taken and a piece of 3 refused.
    if (n > t->maxBodyBytes - t->body.size()) {
        t->overLimit = true;
        return 0;  // anything but n aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

// Curl passes one complete header line per call, without a terminating zero, hence the view of
// exactly n bytes. Later status lines overwrite earlier ones: after a 302 that leads to a 404, the
// 404 line remains.
std::size_t HttpTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    // Each answer (a redirect, a 100 Continue, the final one) starts with its status line.
    if (line.starts_with("HTTP/")) t->statusLine = TrimLineEnd(line);
    return n;
}

// Turns curl's result into the outcome. The size limit is tested first to give its own message,
// then curl's failure, and only a complete transfer is judged by its status. The handle must be
// off its multi by now, as it is freed at the end.
void HttpTransfer::Finish(CURLcode result) {
    // Read while the handle still exists. A transfer cut off after its headers keeps the status it
    // received, even though it ends as a network error.
    if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (overLimit) {
        outcome = HttpOutcome::NetworkError;
        errorText = "Response body exceeds the limit of " + std::to_string(maxBodyBytes) + " bytes";
    } else if (result != CURLE_OK) {
        outcome = HttpOutcome::NetworkError;
        // The buffer holds curl's detailed message if it wrote one; otherwise the general text for
        // the code is used.
        errorText = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result));
    } else if (status >= 400) {
        outcome = HttpOutcome::HttpError;
        errorText = statusLine;
        // HTTP/2 status lines carry no reason phrase.
        if (errorText.empty()) errorText = "HTTP " + std::to_string(status);
        // Looks for a second space. "HTTP/1.1 404 Not Found" has one at index 12 and stays as it
        // is; "HTTP/2 404" has only the one at index 6 and gets " Not Found" added. A status
        // missing from the table stays without a phrase.
        if (errorText.find(' ', errorText.find(' ') + 1) == std::string::npos) {
            if (const char* reason = ReasonPhrase(status); *reason) errorText += std::string(" ") + reason;
        }
    } else {
        outcome = HttpOutcome::Success;
    }
    // A partial body must not pass for the real one.
    if (outcome == HttpOutcome::NetworkError) std::string().swap(body);
    state = State::Done;
    ReleaseEasy();
}

// Also ends running transfers for Abort and AbortAll, which detach them first: the handle is
// cleaned up here and must not be on a multi.
void HttpTransfer::FailBeforeSending(std::string text) {
    outcome = HttpOutcome::NetworkError;
    errorText = std::move(text);
    state = State::Done;
    ReleaseEasy();
}

// Can be called in any state: a transfer that is idle, done or in a blocking Send is not on a
// multi, and then only the empty reference is reset.
void HttpTransfer::DetachFromMulti() {
    if (state == State::Running && multi && easy) {
        curl_multi_remove_handle(multi->handle, easy);
        --multi->active;
        multi->Forget(this);
    }
    multi.reset();
}

// Safe to repeat, since both pointers are nulled. The header list is freed after the handle that
// refers to it.
void HttpTransfer::ReleaseEasy() {
    if (easy) curl_easy_cleanup(easy);
    easy = nullptr;
    if (headers) curl_slist_free_all(headers);
    headers = nullptr;
}

}  // namespace detail

HttpClient::HttpClient() : multi_(std::make_shared<detail::HttpMulti>()) {}
// Marks requests in flight as Done, so code waiting on IsDone does not wait for a Poll that will
// never come.
HttpClient::~HttpClient() { multi_->AbortAll(); }

int HttpClient::Poll() { return multi_->Poll(); }
int HttpClient::ActiveCount() const { return multi_->active; }
// Returns at once when nothing is in flight, so a loop around it needs ActiveCount or Poll's
// result to know when to stop.
void HttpClient::WaitForActivity(int timeoutMs) {
    if (multi_->handle && multi_->active > 0) curl_multi_poll(multi_->handle, nullptr, 0, timeoutMs, nullptr);
}
void HttpClient::SetUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }
const std::string& HttpClient::userAgent() const { return userAgent_; }

using State = detail::HttpTransfer::State;

// The transfer lives on the heap so that moving the request does not change the address curl
// holds.
HttpRequest::HttpRequest(std::string url) : transfer_(std::make_unique<detail::HttpTransfer>()) {
    transfer_->url = std::move(url);
}
HttpRequest HttpRequest::Post(std::string url, std::string body, std::string contentType) {
    HttpRequest request(std::move(url));
    request.transfer_->post = true;
    request.transfer_->requestBody = std::move(body);
    request.transfer_->contentType = std::move(contentType);
    return request;
}

// Defaulted here because unique_ptr needs the complete HttpTransfer to delete it. Assigning over a
// request in flight destroys its old transfer, which cancels it.
HttpRequest::~HttpRequest() = default;
HttpRequest::HttpRequest(HttpRequest&&) noexcept = default;
HttpRequest& HttpRequest::operator=(HttpRequest&&) noexcept = default;

const std::string& HttpRequest::url() const { return transfer_->url; }
const char* HttpRequest::method() const { return transfer_->post ? "POST" : "GET"; }

// Like the other limits, this is handed to curl once, in Prepare, so it has to be set while Idle.
// A negative value counts as 0, no limit.
void HttpRequest::SetTimeout(int seconds) {
    assert(transfer_->state == State::Idle && "SetTimeout must come before Send or Start");
    transfer_->timeoutSeconds = seconds < 0 ? 0 : seconds;
}
int HttpRequest::timeout() const { return transfer_->timeoutSeconds; }

void HttpRequest::SetConnectTimeout(int seconds) {
    assert(transfer_->state == State::Idle && "SetConnectTimeout must come before Send or Start");
    transfer_->connectTimeoutSeconds = seconds < 0 ? 0 : seconds;
}
int HttpRequest::connectTimeout() const { return transfer_->connectTimeoutSeconds; }

void HttpRequest::SetLowSpeedLimit(long bytesPerSecond, int seconds) {
    assert(transfer_->state == State::Idle && "SetLowSpeedLimit must come before Send or Start");
    transfer_->lowSpeedBytesPerSecond = bytesPerSecond < 0 ? 0 : bytesPerSecond;
    transfer_->lowSpeedSeconds = seconds < 0 ? 0 : seconds;
}
long HttpRequest::lowSpeedBytesPerSecond() const { return transfer_->lowSpeedBytesPerSecond; }
int HttpRequest::lowSpeedSeconds() const { return transfer_->lowSpeedSeconds; }

void HttpRequest::SetUserAgent(std::string userAgent) {
    assert(transfer_->state == State::Idle && "SetUserAgent must come before Send or Start");
    transfer_->userAgent = std::move(userAgent);
}

// OnBody reads this limit while the transfer runs, and its subtraction relies on the limit not
// dropping below the bytes already held.
void HttpRequest::SetMaxBodyBytes(std::size_t bytes) {
    assert(transfer_->state == State::Idle && "SetMaxBodyBytes must come before Send or Start");
    transfer_->maxBodyBytes = bytes;
}
std::size_t HttpRequest::maxBodyBytes() const { return transfer_->maxBodyBytes; }

void HttpRequest::Send() {
    auto& t = *transfer_;
    if (t.state != State::Idle) return;
    if (t.RequestBodyTooLong()) return t.FailBeforeSending(t.RequestBodyError());
    // No client is involved, so there is no fallback user agent.
    if (!t.Prepare({})) return t.FailBeforeSending("Could not create the transfer");
    t.state = State::Running;
    CURLcode result = curl_easy_perform(t.easy);
    t.Finish(result);
}

void HttpRequest::Start(HttpClient& client) {
    auto& t = *transfer_;
    if (t.state != State::Idle) return;
    if (t.RequestBodyTooLong()) return t.FailBeforeSending(t.RequestBodyError());
    if (!client.multi_->handle || !t.Prepare(client.userAgent_)) return t.FailBeforeSending("Could not create the transfer");
    CURLMcode added = curl_multi_add_handle(client.multi_->handle, t.easy);
    // The transfer is not on the multi at this point, so its handle can be released directly.
    if (added != CURLM_OK) return t.FailBeforeSending(curl_multi_strerror(added));
    // This reference keeps the multi alive for as long as the transfer is attached to it.
    t.multi = client.multi_;
    t.state = State::Running;
    t.multi->Attach(&t);
}

// Returns at once for a request that was never started or is already done.
void HttpRequest::Wait() {
    auto& t = *transfer_;
    while (t.state == State::Running) {
        // Keep a reference: Poll may finish this transfer and drop its own.
        std::shared_ptr<detail::HttpMulti> multi = t.multi;
        multi->Poll();
        // Skips the pause if the Poll above finished this request; otherwise sleeps until curl has
        // something to move, at most 50 ms.
        if (t.state == State::Running) curl_multi_poll(multi->handle, nullptr, 0, 50, nullptr);
    }
}

// A request not sent yet can be aborted too: it becomes Done, and a later Send or Start does
// nothing.
void HttpRequest::Abort() {
    auto& t = *transfer_;
    if (t.state == State::Done) return;
    t.DetachFromMulti();
    t.FailBeforeSending("Request aborted");
}

bool HttpRequest::IsDone() const { return transfer_->state == State::Done; }

HttpOutcome HttpRequest::outcome() const { return transfer_->outcome; }
bool HttpRequest::IsHttpError() const { return transfer_->outcome == HttpOutcome::HttpError; }
bool HttpRequest::IsNetworkError() const { return transfer_->outcome == HttpOutcome::NetworkError; }
const std::string& HttpRequest::ErrorText() const { return transfer_->errorText; }
long HttpRequest::StatusCode() const { return transfer_->status; }
const std::string& HttpRequest::Text() const { return transfer_->body; }
// A view into the same buffer as Text(), valid only while this request's transfer exists and its
// body is unchanged.
std::span<const std::uint8_t> HttpRequest::Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(transfer_->body.data()), transfer_->body.size()};
}

}  // namespace engine
