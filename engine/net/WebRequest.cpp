#include "engine/net/WebRequest.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine {
namespace {

/// Requests whose worker threads are running, so shutdown can stop and wait for them.
struct Registry {
    std::mutex mutex;
    std::condition_variable idle;
    std::vector<std::weak_ptr<WebRequest>> running;
    int threads = 0;
};

Registry& Workers() {
    static Registry registry;
    return registry;
}

void StartCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::vector<std::uint8_t>* body;
    std::size_t limit;
    bool tooLarge = false;
    const std::atomic<bool>* cancel;
};

std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body->size() + bytes > transfer->limit) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    transfer->body->insert(transfer->body->end(), data, data + bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

/// Whole milliseconds for curl, where 0 means "no limit": a limit under a millisecond stays one.
long Milliseconds(double seconds) {
    constexpr double kMaxMs = 24.0 * 3600.0 * 1000.0;
    return static_cast<long>(std::clamp(std::ceil(seconds * 1000.0), 1.0, kMaxMs));
}

}  // namespace

bool WebRequest::IsWebAddress(std::string_view url) {
    const auto starts = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return url.size() > scheme.size();
    };
    // A control character or a space would let an address end early at a NUL, or smuggle another
    // line into the request; a real address has them percent-encoded.
    const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    return plain && (starts("http://") || starts("https://"));
}

WebRequest::WebRequest(std::string url, WebRequestOptions options) : m_Url(std::move(url)), m_Options(options) {}

WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebRequestOptions options) {
    std::shared_ptr<WebRequest> request(new WebRequest(std::move(url), options));
    if (!IsWebAddress(request->m_Url)) {
        request->m_Result = Result::Refused;
        request->m_Error = "not an http or https address";
        request->m_Done.store(true, std::memory_order_release);
        return request;
    }
    StartCurl();
    Registry& workers = Workers();
    {
        std::lock_guard lock(workers.mutex);
        workers.running.push_back(request);
        ++workers.threads;
    }
    // The thread keeps the request alive until it is done, so a caller may let go of it at any
    // time; CancelAll still reaches it through the registry.
    try {
        std::thread([request] {
            request->Run();
            Registry& registry = Workers();
            std::lock_guard lock(registry.mutex);
            std::erase_if(registry.running, [&](const std::weak_ptr<WebRequest>& w) {
                const auto r = w.lock();
                return !r || r == request;
            });
            --registry.threads;
            registry.idle.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        // No thread to be had: the request ends here, and CancelAll must not wait for it.
        {
            std::lock_guard lock(workers.mutex);
            std::erase_if(workers.running, [&](const std::weak_ptr<WebRequest>& w) { return w.lock() == request; });
            --workers.threads;
        }
        request->m_Result = Result::ConnectionError;
        request->m_Error = fmt::format("could not start a worker thread: {}", e.what());
        request->m_Done.store(true, std::memory_order_release);
    }
    return request;
}

void WebRequest::Run() {
    std::vector<std::uint8_t> body;
    Transfer transfer{&body, m_Options.maxBodyBytes, false, &m_Cancel};
    CURL* curl = curl_easy_init();
    Result result = Result::ConnectionError;
    long status = 0;
    std::string error;
    // Outlives the handle, which may write to it until it is cleaned up.
    char message[CURL_ERROR_SIZE] = {};
    if (m_Cancel.load(std::memory_order_relaxed)) {
        result = Result::Cancelled;
        error = "cancelled";
    } else if (!curl) {
        error = "could not start a transfer";
    } else {
        curl_easy_setopt(curl, CURLOPT_URL, m_Url.c_str());
        // Redirects stay on the web: a redirect to file:// or another scheme is refused.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        // An announced length over the cap ends the transfer before any of the body comes; a body
        // of unknown length (or a compressed one) is still held to the cap as it arrives.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(std::min<std::size_t>(m_Options.maxBodyBytes, std::size_t{1} << 62)));
        if (m_Options.timeoutSeconds > 0.0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, Milliseconds(m_Options.timeoutSeconds));
        if (m_Options.connectTimeoutSeconds > 0.0)
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(m_Options.connectTimeoutSeconds));
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result = Result::TooLarge;
            error = fmt::format("the answer is larger than {} bytes", m_Options.maxBodyBytes);
        } else if (code == CURLE_ABORTED_BY_CALLBACK) {
            result = Result::Cancelled;
            error = "cancelled";
        } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
            // Only a redirect gets here (the address itself was checked): it led off the web.
            result = Result::Refused;
            error = message[0] ? message : curl_easy_strerror(code);
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            result = Result::TimedOut;
            error = message[0] ? message : curl_easy_strerror(code);
        } else if (code != CURLE_OK) {
            result = Result::ConnectionError;
            error = message[0] ? message : curl_easy_strerror(code);
        } else if (status >= 400) {
            result = Result::ProtocolError;
            error = fmt::format("HTTP/1.1 {}", status);
        } else {
            result = Result::Success;
        }
    }
    if (curl) curl_easy_cleanup(curl);
    if (result != Result::Success) body.clear();
    m_Body = std::move(body);
    m_Status = status;
    m_Error = std::move(error);
    m_Result = result;
    m_Done.store(true, std::memory_order_release);
}

void WebRequest::CancelAll() {
    Registry& workers = Workers();
    std::unique_lock lock(workers.mutex);
    for (const std::weak_ptr<WebRequest>& w : workers.running)
        if (const auto r = w.lock()) r->Cancel();
    workers.idle.wait(lock, [&] { return workers.threads == 0; });
}

int WebRequest::Running() {
    Registry& workers = Workers();
    std::lock_guard lock(workers.mutex);
    return workers.threads;
}

}  // namespace engine
