#include "engine/platform/HostChannel.h"
#include "engine/platform/Platform.h"
#include "host/SendToAndroid.h"
#include "tests/support/SceneTest.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

/// Records what the game hands to the host; optionally throws like a host missing its method.
class RecordingHost : public engine::HostChannel {
public:
    std::vector<std::int32_t> items;
    std::vector<std::pair<std::int32_t, std::int32_t>> statistics;
    bool fail = false;
    void SendItemInfo(std::int32_t item) override {
        // Thrown before the push, so a failed send leaves items unchanged.
        if (fail) throw std::runtime_error("no such method on the host activity");
        items.push_back(item);
    }
    // Does not consult fail: statistics are recorded even when item sends throw.
    void SendStatisticInfo(std::int32_t kill, std::int32_t headshoots) override { statistics.emplace_back(kill, headshoots); }
};

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::HostChannel::Install(&m_Host); }
    // As a member it is constructed before SetUp runs, hence before Install replaces the channel.
    testing_support::GlobalStateGuard m_GlobalState;  // puts the host channel and platform kind back
    RecordingHost m_Host;
    testing_support::LogCapture m_Log;
};

}  // namespace

TEST_F(HostBridgeTest, CodeTableHoldsItsValuesWithTheGaps) {
    const SendToAndroid& s = SendToAndroid::Instance();
    // Samples the edges of each run of codes: Buy1 to Buy7 spans 16 to 22, while 8 to 15 and 34 to
    // 51 are jumps.
    const std::pair<std::int32_t, std::int32_t> table[] = {
        {s.MenuScene, 0},  {s.OptionScene, 1}, {s.PauseScene, 6},   {s.MissionFailScene, 7}, {s.MissionCompleteScene, 8},
        {s.RestartBtn, 15}, {s.Buy1, 16},      {s.Buy7, 22},        {s.ExitBtn, 23},         {s.RemoveAds, 25},
        {s.Char20, 30},    {s.Char24, 34},     {s.Restorebtn, 51}};
    for (auto [field, code] : table) EXPECT_EQ(field, code);
    EXPECT_EQ(&SendToAndroid::Instance(), &s);
}

TEST_F(HostBridgeTest, OnTheDesktopAnItemSendOnlyLogs) {
    SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().MissionFailScene);
    SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().MenuScene);
    EXPECT_EQ(m_Log.Lines(), (std::vector<std::string>{"Call Android : 7", "Call Android : 0"}));
    EXPECT_TRUE(m_Host.items.empty());

    SendToAndroid::Instance().SendToAndroidWithStatisticInfo(30, 30);
    SendToAndroid::SendLiteralItem(52);
    // Still the two lines from the item sends above.
    EXPECT_EQ(m_Log.Lines().size(), 2u) << "statistics and literal codes write nothing";
    EXPECT_TRUE(m_Host.statistics.empty());
    EXPECT_TRUE(m_Host.items.empty());
}

TEST_F(HostBridgeTest, OnAndroidTheHostReceivesCodesAndStatistics) {
    engine::Platform::SetKindForTesting(engine::PlatformKind::Android);
    SendToAndroid::Instance().SendToAndroidWithItemInfo(1);
    SendToAndroid::SendLiteralItem(23);
    SendToAndroid::Instance().SendToAndroidWithStatisticInfo(60, 60);
    EXPECT_EQ(m_Host.items, (std::vector<std::int32_t>{1, 23}));
    EXPECT_EQ(m_Host.statistics, (std::vector<std::pair<std::int32_t, std::int32_t>>{{60, 60}}));
    // Code 23 reached the host but left no line, since only SendToAndroidWithItemInfo logs.
    EXPECT_EQ(m_Log.Lines(), std::vector<std::string>{"Call Android : 1"});
}

TEST_F(HostBridgeTest, AFailingHostCallReachesTheCallerUnchanged) {
    engine::Platform::SetKindForTesting(engine::PlatformKind::Android);
    // Set after the Android switch, because the desktop path never calls the host and so could not
    // throw.
    m_Host.fail = true;
    EXPECT_THROW(SendToAndroid::Instance().SendToAndroidWithItemInfo(7), std::runtime_error);
    EXPECT_TRUE(m_Log.Contains("Call Android : 7")) << "the line is written before the call";
}
