/*
 * Checks that calls posted by the host wait in one shared queue and reach their registered
 * handlers on the thread that ticks the engine. A test registers a handler under an object and
 * operation name, posts text from some thread, then calls Tick and looks at what arrived in
 * m_Calls or a local vector. Handlers stay in place only while the Registration returned by
 * Register is alive, so tests hold it in a variable even when they never use it again. LogCapture
 * counts the complaints about calls that could not be delivered.
 */
#include "engine/core/Engine.h"
#include "engine/platform/HostMessages.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::HostMessages;

class HostMessagesTest : public ::testing::Test {
protected:
    // Post and ClearPending are static, so waiting calls belong to no fixture object. Clearing
    // before and after keeps one test's posts out of another's first Tick.
    void SetUp() override { HostMessages::ClearPending(); }
    void TearDown() override { HostMessages::ClearPending(); }

    engine::Engine m_Engine;
    // Built from m_Engine, so it must stay declared after it; members are destroyed in reverse
    // order, which ends the dispatcher first.
    HostMessages m_Messages{m_Engine};
    testing_support::LogCapture m_Log;
    std::vector<std::string> m_Calls;
};

}  // namespace

TEST_F(HostMessagesTest, CallsFromOtherThreadsRunOnTheMainThreadAtTheNextFrameInOrder) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    auto registration = m_Messages.Register("AdControl", "setOrienTation", HostMessages::StringHandler([&](const std::string& s) {
        m_Calls.push_back(s);
        ranOn.push_back(std::this_thread::get_id());
    }));
    std::thread host([] {
        for (int i = 0; i < 3; ++i) HostMessages::Post("AdControl", "setOrienTation", "landscape " + std::to_string(i));
    });
    // Joining first means all three posts are finished, so the empty m_Calls below shows that they
    // wait and is no accident of timing.
    host.join();
    EXPECT_TRUE(m_Calls.empty()) << "nothing runs before the frame";
    m_Engine.Tick(0.02);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"landscape 0", "landscape 1", "landscape 2"}));
    for (std::thread::id id : ranOn) EXPECT_EQ(id, mainThread);
    m_Engine.Tick(0.02);
    EXPECT_EQ(m_Calls.size(), 3u) << "each call runs once";
}

TEST_F(HostMessagesTest, IntOperationsReadTheHostsTextAsADecimal) {
    // Blanks around the number and one sign are accepted, but "- 1" has a blank after its sign and
    // fails. 2147483647 is the largest 32-bit value, so 2147483648 gives no value instead of
    // wrapping round.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } kCases[] = {
        {"16", 16}, {"-3", -3}, {"+7", 7}, {" 42 ", 42}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"12a", std::nullopt}, {"1.5", std::nullopt},
        {"0x10", std::nullopt}, {"+-1", std::nullopt}, {"+", std::nullopt}, {"- 1", std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(HostMessages::ParseInt(c.text), c.value) << '"' << c.text << '"';

    std::vector<std::int32_t> received;
    auto registration = m_Messages.Register("AdControl", "showControlRewardedAds",
                                            HostMessages::IntHandler([&](std::int32_t v) { received.push_back(v); }));
    HostMessages::Post("AdControl", "showControlRewardedAds", "5");
    HostMessages::Post("AdControl", "showControlRewardedAds", "five");
    // The same bad text goes in twice to show that the second is not logged, and "-9" follows to
    // show that a bad call does not hold up later ones.
    HostMessages::Post("AdControl", "showControlRewardedAds", "five");
    HostMessages::Post("AdControl", "showControlRewardedAds", "-9");
    m_Engine.Tick(0.02);
    EXPECT_EQ(received, (std::vector<std::int32_t>{5, -9}));
    EXPECT_EQ(m_Log.Count("takes a whole number"), 1) << "a text that is no number is logged once";
}

TEST_F(HostMessagesTest, UnknownObjectsAndOperationsAreLoggedOnceAndIgnored) {
    auto registration = m_Messages.Register("AdControl", "set233GameEnv", HostMessages::StringHandler([&](const std::string& s) { m_Calls.push_back(s); }));
    for (int i = 0; i < 3; ++i) {
        HostMessages::Post("Nobody", "set233GameEnv", "");
        HostMessages::Post("AdControl", "setOrienTation", "");
        HostMessages::Post("AdControl", "set233GameEnv", "x");
    }
    m_Engine.Tick(0.02);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"x", "x", "x"})) << "the known operation still runs between unknown ones";
    EXPECT_EQ(m_Log.Count("no object 'Nobody'"), 1);
    EXPECT_EQ(m_Log.Count("has no host operation 'setOrienTation'"), 1);
}

TEST_F(HostMessagesTest, AnOperationGoesWithItsRegistrationAndTheEarlierOneAnswersAgain) {
    std::vector<std::string> first, second;
    auto a = m_Messages.Register("AdControl", "ADSuccessCallBack", HostMessages::StringHandler([&](const std::string& s) { first.push_back(s); }));
    {
        // While b lives it takes the calls alone. The block's end removes it before "2" is posted,
        // so that call goes to a.
        auto b = m_Messages.Register("AdControl", "ADSuccessCallBack", HostMessages::StringHandler([&](const std::string& s) { second.push_back(s); }));
        HostMessages::Post("AdControl", "ADSuccessCallBack", "1");
        m_Engine.Tick(0.02);
    }
    HostMessages::Post("AdControl", "ADSuccessCallBack", "2");
    m_Engine.Tick(0.02);
    EXPECT_EQ(second, (std::vector<std::string>{"1"}));
    EXPECT_EQ(first, (std::vector<std::string>{"2"}));

    HostMessages::Registration moved = std::move(a);
    EXPECT_FALSE(a);
    // The move left the handler registered, so this Reset is what removes it. It was the last
    // operation of AdControl, hence the log then says the object is unknown, not the operation.
    moved.Reset();
    HostMessages::Post("AdControl", "ADSuccessCallBack", "3");
    m_Engine.Tick(0.02);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(m_Log.Contains("no object 'AdControl'"));
}

TEST_F(HostMessagesTest, AHandlerThatPostsOrUnregistersItselfIsSafeAndItsPostWaitsAFrame) {
    HostMessages::Registration self;
    self = m_Messages.Register("AdControl", "once", HostMessages::StringHandler([&](const std::string& s) {
        m_Calls.push_back(s);
        self.Reset();  // destroys the handler that is running
        // Posted while the frame is handing out calls, so it joins the next frame's batch; two
        // handlers posting to each other therefore cannot keep one Tick running for ever.
        HostMessages::Post("AdControl", "again", "later");
    }));
    auto again = m_Messages.Register("AdControl", "again", HostMessages::StringHandler([&](const std::string& s) { m_Calls.push_back(s); }));
    HostMessages::Post("AdControl", "once", "now");
    // Waits in the same batch as "now", but its handler is gone when its turn comes, so it is
    // discarded.
    HostMessages::Post("AdControl", "once", "dropped");
    m_Engine.Tick(0.02);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"now"}));
    m_Engine.Tick(0.02);
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"now", "later"}));
}

TEST_F(HostMessagesTest, TheQueueIsBoundedAndOverlongCallsAreDropped) {
    for (std::size_t i = 0; i < HostMessages::kMaxPending; ++i) ASSERT_TRUE(HostMessages::Post("o", "m", ""));
    EXPECT_FALSE(HostMessages::Post("o", "m", ""));
    EXPECT_FALSE(HostMessages::Post("o", "m", ""));
    EXPECT_EQ(HostMessages::PendingCount(), HostMessages::kMaxPending);
    // Two posts were refused, yet the full queue is reported once.
    EXPECT_EQ(m_Log.Count("already waiting"), 1);
    m_Engine.Tick(0.02);
    EXPECT_EQ(HostMessages::PendingCount(), 0u);
    EXPECT_TRUE(HostMessages::Post("o", "m", "")) << "room again after a frame";
    // The limit is inclusive: kMaxTextBytes bytes pass and one more is refused, although the queue
    // has room.
    EXPECT_FALSE(HostMessages::Post("o", "m", std::string(HostMessages::kMaxTextBytes + 1, 'x')));
    EXPECT_TRUE(HostMessages::Post("o", "m", std::string(HostMessages::kMaxTextBytes, 'x')));
}

TEST_F(HostMessagesTest, ARegistrationMayOutliveTheDispatcher) {
    HostMessages::Registration kept;
    {
        HostMessages messages(m_Engine);
        // The newest dispatcher is the current one, although the fixture's m_Messages is still
        // alive.
        EXPECT_EQ(HostMessages::Current(), &messages);
        kept = messages.Register("o", "m", HostMessages::StringHandler([](const std::string&) {}));
    }
    // The dispatcher that issued this registration is already destroyed, so Reset must not reach
    // into it.
    kept.Reset();
    EXPECT_FALSE(kept);
}
