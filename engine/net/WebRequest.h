#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Limits of one request; the defaults suit the small lists and pictures the game fetches.
struct WebRequestOptions {
    /// Whole seconds the request may take, connection included (0: no limit, never the default).
    double timeoutSeconds = 15.0;
    double connectTimeoutSeconds = 8.0;
    /// A body longer than this is refused (Result::TooLarge) and not kept: outside data is bounded.
    std::size_t maxBodyBytes = std::size_t{8} << 20;
};

/// One HTTP or HTTPS GET on a worker thread. The caller keeps the shared handle and polls IsDone()
/// on the main thread (a routine keeps the handle in a local and waits with
/// `co_await WaitUntil{[raw = request.get()] { return raw->IsDone(); }}`: a shared handle copied
/// into the wait lost a count under g++ 12 and was freed while still in use); everything
/// but IsDone and Cancel may be read only once it is done. A request nobody holds any more runs to
/// its end or its time-out on its own thread; CancelAll stops them all at shutdown. Only http://
/// and https:// addresses are fetched, redirects included: anything else (file://, ftp://, no
/// scheme) ends at once as Result::Refused.
class WebRequest {
public:
    enum class Result {
        InProgress,
        /// A response with a status below 400, its whole body within the size cap.
        Success,
        /// No response: refused connection, unknown host, broken or truncated transfer.
        ConnectionError,
        /// A response with status 400 or more.
        ProtocolError,
        TimedOut,
        TooLarge,
        /// Not an http or https address, or redirected to one that is not.
        Refused,
        Cancelled,
    };

    /// Starts the request now.
    static std::shared_ptr<WebRequest> Get(std::string url, WebRequestOptions options = {});
    /// Cancels every request still running and waits for their threads (process shutdown).
    static void CancelAll();
    /// Requests whose threads are still running.
    static int Running();

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    /// Asks the worker to stop; the request ends as Cancelled unless it was done already.
    void Cancel() { m_Cancel.store(true, std::memory_order_relaxed); }

    const std::string& Url() const { return m_Url; }
    Result GetResult() const { return m_Result; }
    bool Succeeded() const { return m_Result == Result::Success; }
    /// The HTTP status of the response, or 0 without one.
    long Status() const { return m_Status; }
    /// Empty on success; otherwise what failed, for a log line.
    const std::string& Error() const { return m_Error; }
    const std::vector<std::uint8_t>& Body() const { return m_Body; }
    std::string_view Text() const { return {reinterpret_cast<const char*>(m_Body.data()), m_Body.size()}; }

    /// Whether `url` is one this class fetches (an http or https address, case-insensitive scheme).
    static bool IsWebAddress(std::string_view url);

private:
    WebRequest(std::string url, WebRequestOptions options);
    void Run();

    std::string m_Url;
    WebRequestOptions m_Options;
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Cancel{false};
    Result m_Result = Result::InProgress;
    long m_Status = 0;
    std::string m_Error;
    std::vector<std::uint8_t> m_Body;
};

}  // namespace engine
