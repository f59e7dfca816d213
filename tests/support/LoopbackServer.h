#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace testing_support {

/// An http server on a free port of the loopback address, its loop on a thread of its own. Routes
/// go on Routes() before Start(); Stop(), or the destructor, ends it.
class LoopbackServer {
public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() { Stop(); }

    httplib::Server& Routes() { return m_Server; }

    /// Binds a free port and starts the loop; the port, or a negative number when none could be
    /// bound. Returns once the loop runs: until then the server ignores stop(), and a test quick
    /// enough to end first would wait for it for ever.
    int Start() {
        const int port = m_Server.bind_to_any_port("127.0.0.1");
        if (port <= 0) return port;
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        while (!m_Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port;
    }

    void Stop() {
        if (!m_Thread.joinable()) return;
        m_Server.stop();
        m_Thread.join();
    }

private:
    httplib::Server m_Server;
    std::thread m_Thread;
};

}  // namespace testing_support
