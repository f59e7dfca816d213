/*
 * Runs WebRequest against a real HTTP server on the loopback interface and checks how each kind of
 * answer or failure is reported. The fixture registers one route per behaviour and starts the
 * server; a test then calls WebRequest::Get, polls with Await until the request is done and reads
 * its result, status, body and error. Transfers run on their own threads, so nothing but IsDone is
 * relied on before Await returns. Handlers run beside the test thread too and share the atomics
 * m_Hits and m_Release with it.
 */
#include "engine/net/WebRequest.h"
#include "tests/support/LoopbackServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using engine::WebRequest;
using engine::WebRequestOptions;
using Result = engine::WebRequest::Result;

namespace {

/// A loopback server on a free port, serving the cases below on its own thread.
class WebRequestTest : public ::testing::Test {
protected:
    // The routes go in before Start, so a request can never meet a server that lacks them. The
    // handlers capture this, so they must have ended before the fixture is destroyed.
    void SetUp() override {
        m_Server.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            // Counts requests that arrive by way of /moved as well, since the redirect leads here.
            ++m_Hits;
            res.set_content("hello, night", "text/plain");
        });
        m_Server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        m_Server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        m_Server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("it broke", "text/plain");
        });
        // The client has to follow this by itself; the test expects the text of /hello under this
        // path.
        m_Server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        m_Server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        m_Server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
        m_Server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4000, 'x'), "application/octet-stream");
        });
        // No length up front: the cap has to hold while the body streams in.
        m_Server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
                // The offset is the number of bytes sent so far: pieces go out at 0, 500 and so on
                // up to 3500, and the call at 4000 ends the body.
                if (offset >= 4000) {
                    sink.done();
                    return true;
                }
                const std::string piece(500, 'y');
                return sink.write(piece.data(), piece.size());
            });
        });
        // Promises 1000 bytes, sends 10 and hangs up.
        m_Server.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/octet-stream", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first call sends 10 bytes; returning false on the next makes httplib give up
                // on the response with 990 bytes still owed.
                if (offset == 0) return sink.write("0123456789", 10);
                return false;
            });
        });
        // Answers only once released (or after 5 s), so time-outs and cancels have something to stop.
        m_Server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Looks at the flag every 10 ms, so a release is noticed quickly instead of after the
            // full 5 s.
            for (int i = 0; i < 500 && !m_Release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        m_Port = m_Loopback.Start();
        ASSERT_GT(m_Port, 0);
    }

    void TearDown() override {
        // Comes first so that a handler waiting in /slow can return; otherwise it could keep the
        // server busy for up to 5 s. The clients are then cancelled while the server is still
        // there, and the server goes last.
        m_Release = true;
        WebRequest::CancelAll();
        m_Loopback.Stop();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

    /// Polls the way a routine does, for at most `seconds`; true once done.
    static bool Await(const WebRequest& request, double seconds = 10.0) {
        // The steady clock keeps the deadline right even if the system time is changed during the
        // run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!request.IsDone() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Asks once more instead of reporting how the loop ended, so a request that finishes right
        // at the deadline still counts as done.
        return request.IsDone();
    }

    testing_support::LoopbackServer m_Loopback;
    // Refers into m_Loopback and therefore has to be declared after it, because members are
    // initialised in the order of declaration.
    httplib::Server& m_Server = m_Loopback.Routes();
    int m_Port = 0;
    std::atomic<int> m_Hits{0};
    // Set by the test thread in TearDown and read by the /slow handlers on the server's threads,
    // hence atomic.
    std::atomic<bool> m_Release{false};
};

}  // namespace

TEST_F(WebRequestTest, EachAnswerEndsWithItsResultAndOnlySuccessKeepsTheBody) {
    struct Case {
        const char* path;
        Result result;
        long status;
        const char* body;
    };
    // /moved expects 200, the status of the page it leads to and not that of the redirect.
    // /missing and /broken do send text, but a failed request must not hand it out as its body.
    const Case cases[] = {
        {"/hello", Result::Success, 200, "hello, night"}, {"/empty", Result::Success, 204, ""},
        {"/moved", Result::Success, 200, "hello, night"}, {"/missing", Result::ProtocolError, 404, ""},
        {"/broken", Result::ProtocolError, 500, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto request = WebRequest::Get(Url(c.path));
        ASSERT_TRUE(Await(*request));
        EXPECT_EQ(request->GetResult(), c.result);
        EXPECT_EQ(request->Succeeded(), c.result == Result::Success);
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_EQ(request->Text(), c.body);
        // The error text is empty exactly when the request succeeded, so callers can rely on there
        // being a message for any failure here.
        EXPECT_EQ(request->Error().empty(), c.result == Result::Success) << request->Error();
        if (c.result == Result::ProtocolError) {
            // The message has to contain the status number, for example 404, so that the log alone
            // tells what went wrong.
            EXPECT_NE(request->Error().find(std::to_string(c.status)), std::string::npos) << request->Error();
        }
    }
}

TEST_F(WebRequestTest, AnAddressThatIsNotOnTheWebIsRefusedAtOnceWithoutAThread) {
    // Covers other schemes in either case, a missing scheme, an empty string, a scheme without a
    // host, a single slash and a leading space.
    const char* refused[] = {
        "file:///etc/passwd",  "FILE:///etc/passwd",  "ftp://127.0.0.1/x",     "127.0.0.1/hello",   "", "http://", "https://",
        "javascript:alert(1)", "gopher://127.0.0.1/", "http:/127.0.0.1/hello", " http://127.0.0.1/"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(WebRequest::IsWebAddress(url));
        const auto request = WebRequest::Get(url);
        // Checked without Await: a refusal is decided inside Get, so the request comes back
        // already finished.
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetResult(), Result::Refused);
        EXPECT_FALSE(request->Error().empty());
        EXPECT_TRUE(request->Body().empty());
    }
    // Shows that none of the refused addresses started a thread.
    EXPECT_EQ(WebRequest::Running(), 0);
    // A control character would let an address smuggle a second line into the request.
    EXPECT_FALSE(WebRequest::IsWebAddress(Url("/hello\r\nX-Evil: 1")));
    // The length of 20 is needed to keep the zero byte and the b after it. Built from the plain
    // literal, the string would end at the zero byte and become a valid address.
    EXPECT_FALSE(WebRequest::IsWebAddress(std::string("http://127.0.0.1/a\0b", 20)));
    // Schemes are compared without regard to case, and the request below shows that such an
    // address can really be fetched.
    EXPECT_TRUE(WebRequest::IsWebAddress("HTTP://127.0.0.1/hello"));
    // Only the form of the address is judged; nothing is looked up or fetched for this one.
    EXPECT_TRUE(WebRequest::IsWebAddress("https://example.invalid/pic.png"));
    const auto upper = WebRequest::Get("HTTP://127.0.0.1:" + std::to_string(m_Port) + "/hello");
    ASSERT_TRUE(Await(*upper));
    EXPECT_EQ(upper->GetResult(), Result::Success);
}

TEST_F(WebRequestTest, ARedirectOffTheWebIsRefusedAndReadsNothing) {
    for (const char* path : {"/to-file", "/to-ftp"}) {
        SCOPED_TRACE(path);
        const auto request = WebRequest::Get(Url(path));
        // The first address is a valid one, so the refusal can come only once the server has
        // answered; that is why this case waits while the refused addresses above do not.
        ASSERT_TRUE(Await(*request));
        EXPECT_EQ(request->GetResult(), Result::Refused) << request->Error();
        EXPECT_TRUE(request->Body().empty());
        EXPECT_FALSE(request->Error().empty());
    }
}

TEST_F(WebRequestTest, APortNobodyListensOnIsAConnectionError) {
    // A socket bound but not listening holds the port, so the connection is refused for sure.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    // The port stays zero from the initialiser, which asks the system to pick a free one;
    // getsockname reads back which it was.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port is stored in network byte order, so it has to go through ntohs before it is printed
    // into the address.
    const auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/hello");
    // The socket stays open until the request is over, so no other program can take the port
    // meanwhile. The result is kept and asserted after the close, because a failing ASSERT returns
    // at once and would leave the descriptor open.
    const bool done = Await(*request);
    ::close(holder);
    ASSERT_TRUE(done);
    EXPECT_EQ(request->GetResult(), Result::ConnectionError);
    // Zero stands for no HTTP status, since no answer ever came.
    EXPECT_EQ(request->Status(), 0);
    EXPECT_FALSE(request->Error().empty());
}

TEST_F(WebRequestTest, AnAnswerSlowerThanTheTimeLimitTimesOut) {
    // 0.0004 s is 0.4 ms, which would become 0 if it were cut to whole milliseconds.
    for (const double limit : {0.2, 0.0004}) {  // under a millisecond still is a limit, not "none"
        SCOPED_TRACE(limit);
        const auto request = WebRequest::Get(Url("/slow"), WebRequestOptions{.timeoutSeconds = limit});
        // Waits 4 s, less than the 5 s after which /slow answers by itself, so only the limit can
        // have ended the request in time.
        ASSERT_TRUE(Await(*request, 4.0)) << "the limit did not stop the request";
        EXPECT_EQ(request->GetResult(), Result::TimedOut);
        EXPECT_TRUE(request->Body().empty());
        EXPECT_FALSE(request->Error().empty());
    }
}

TEST_F(WebRequestTest, ABodyCutShortIsAConnectionErrorNeverASuccess) {
    const auto request = WebRequest::Get(Url("/truncated"));
    ASSERT_TRUE(Await(*request));
    // The headers arrived and announced success, but 10 of 1000 bytes are not the whole answer;
    // the result has to follow the body and not the status.
    EXPECT_EQ(request->GetResult(), Result::ConnectionError) << request->Error();
    EXPECT_FALSE(request->Succeeded());
    // The 10 bytes that did arrive are dropped as well, so nobody can mistake them for the full
    // content.
    EXPECT_TRUE(request->Body().empty());
}

TEST_F(WebRequestTest, ABodyOverTheCapIsTooLargeWhetherItsLengthIsKnownOrNot) {
    for (const char* path : {"/big", "/big-chunked"}) {
        SCOPED_TRACE(path);
        // /big announces 4000 bytes up front, while /big-chunked passes the cap only with its
        // third piece, at 1500 bytes. Both must end the same way.
        const auto over = WebRequest::Get(Url(path), WebRequestOptions{.maxBodyBytes = 1000});
        ASSERT_TRUE(Await(*over));
        EXPECT_EQ(over->GetResult(), Result::TooLarge) << over->Error();
        EXPECT_TRUE(over->Body().empty());
        // The message has to name the cap that was exceeded.
        EXPECT_NE(over->Error().find("1000"), std::string::npos) << over->Error();
        // Exactly at the cap is still within it.
        const auto at = WebRequest::Get(Url(path), WebRequestOptions{.maxBodyBytes = 4000});
        ASSERT_TRUE(Await(*at));
        EXPECT_EQ(at->GetResult(), Result::Success) << at->Error();
        EXPECT_EQ(at->Body().size(), 4000u);
    }
}

TEST_F(WebRequestTest, CancelStopsARunningRequestAndLeavesAFinishedOneAlone) {
    const auto slow = WebRequest::Get(Url("/slow"));
    // Gives the request time to get under way, so that Cancel meets a running transfer and not one
    // that has yet to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(slow->IsDone());
    slow->Cancel();
    // 3 s is shorter than the 5 s that /slow can hold on, so a cancel that did nothing would show
    // up here.
    ASSERT_TRUE(Await(*slow, 3.0)) << "cancel did not stop the transfer";
    EXPECT_EQ(slow->GetResult(), Result::Cancelled);
    EXPECT_TRUE(slow->Body().empty());

    const auto done = WebRequest::Get(Url("/hello"));
    ASSERT_TRUE(Await(*done));
    // A result is final once the request is done: a late Cancel changes neither the result nor the
    // text.
    done->Cancel();
    EXPECT_EQ(done->GetResult(), Result::Success);
    EXPECT_EQ(done->Text(), "hello, night");
}

TEST_F(WebRequestTest, CancelAllWaitsForEveryRunningThreadIncludingOnesNobodyHolds) {
    std::vector<std::shared_ptr<WebRequest>> held;
    for (int i = 0; i < 4; ++i) held.push_back(WebRequest::Get(Url("/slow")));
    // Its shared pointer is dropped on this very line, so the running transfer cannot depend on
    // the caller keeping the request alive.
    WebRequest::Get(Url("/slow"));  // let go of at once: still runs, still stopped
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Four held requests and the one let go of.
    EXPECT_EQ(WebRequest::Running(), 5);
    WebRequest::CancelAll();
    // Read straight after CancelAll without polling, because that call has to block until the
    // threads have ended.
    EXPECT_EQ(WebRequest::Running(), 0);
    for (const auto& request : held) {
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetResult(), Result::Cancelled);
    }
}

TEST_F(WebRequestTest, ManyRequestsAtOnceEachGetTheirOwnAnswer) {
    constexpr int kCount = 32;
    std::vector<std::shared_ptr<WebRequest>> requests;
    // Every fourth request, from index 3 to 31, goes to /missing: 8 of them against 24 for /hello.
    // Mixing the two shows up any answer that lands in the wrong request.
    for (int i = 0; i < kCount; ++i) requests.push_back(WebRequest::Get(Url(i % 4 == 3 ? "/missing" : "/hello")));
    for (const auto& request : requests) ASSERT_TRUE(Await(*request));
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        if (i % 4 == 3) {
            EXPECT_EQ(requests[i]->GetResult(), Result::ProtocolError);
        } else {
            EXPECT_EQ(requests[i]->GetResult(), Result::Success);
            EXPECT_EQ(requests[i]->Text(), "hello, night");
        }
    }
    // 32 / 4 * 3 = 24 hits. The formula holds only while kCount is a multiple of 4: with 33 it
    // would still give 24, although 25 requests would go to /hello.
    EXPECT_EQ(m_Hits.load(), kCount / 4 * 3);
    // The threads may still be winding down just after their requests read as done.
    for (int i = 0; i < 500 && WebRequest::Running() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(WebRequest::Running(), 0);
}
