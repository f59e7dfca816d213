/*
 * Runs the promotion panel against a loopback server and checks what it downloads, draws, reports
 * to the host and opens. The fixture swaps process-wide state, then starts the server, and brings
 * the scene up last because the scene's addresses need the port. Tests either step frames until
 * the server has answered, or put a list into ExampleVi and run one showing; they read the result
 * from recorded pairs, opened links and the panel's fields. Server handlers run on other threads,
 * so what they share with the tests is behind a mutex. The last tests feed the list parser alone.
 */
#include "engine/anim/Animator.h"
#include "engine/core/AppIdentity.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/HostChannel.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "host/ExampleVi.h"
#include "host/LoadImageMgr.h"
#include "scenes/PromoUi.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/SceneTest.h"
#include "ui/ClickWebtoButtonNew.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

using testing_support::LogCapture;

// The UTF-8 byte-order mark. Served lists that should be accepted start with it, and three bytes
// are dropped from the front of a body before the text is kept.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Keeps each pair in the order sent. The tests take the number of pairs as the number of showings
// that got as far as sending.
class RecordingHost : public engine::HostChannel {
public:
    void SendItemInfo(std::int32_t) override {}
    void SendStatisticInfo(std::int32_t kill, std::int32_t headshoots) override { statistics.emplace_back(kill, headshoots); }
    std::vector<std::pair<int, int>> statistics;
};

std::string PngBytes(int w, int h, std::array<std::uint8_t, 4> colour) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = colour[i % 4];
    std::string out;
    // The encoder hands its output to this callback, possibly in several pieces, so each is
    // appended to the string passed as context. The last argument is the row stride in bytes: 32
    // for a picture 8 wide.
    stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
                           &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

std::string GifBytes() {
    // Three RGB triples: black, red, green. The frames below are 16 pixels of index 1 and 16 of
    // index 2, so the animation is one red and one green picture of 4 by 4.
    constexpr std::uint8_t palette[] = {0, 0, 0, 255, 0, 0, 0, 255, 0};
    const engine::GifEncodeFrame frames[] = {{std::vector<std::uint8_t>(16, 1), 10}, {std::vector<std::uint8_t>(16, 2), 10}};
    const auto bytes = engine::EncodeGif(4, 4, palette, frames);
    return {bytes.begin(), bytes.end()};
}

/// One list entry; keys left empty are left out.
nlohmann::json Entry(std::string desc, std::string url, std::string jifen, std::string type = "", std::string name = "") {
    // Made an object explicitly, so an entry with nothing filled in is written as {} and not as
    // null.
    nlohmann::json e = nlohmann::json::object();
    if (!desc.empty()) e["desc"] = desc;
    if (!url.empty()) e["url"] = url;
    if (!jifen.empty()) e["jifen"] = jifen;
    if (!type.empty()) e["type"] = type;
    if (!name.empty()) e["name"] = name;
    return e;
}

class PromotionTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        // Process id and test name make the directory unique, so tests running in parallel
        // processes do not see each other's cached files.
        m_DataHome = std::filesystem::temp_directory_path() / ("nc-promo-" + std::to_string(::getpid()) + "-" +
                                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_DataHome);
        std::filesystem::create_directories(m_DataHome);
        // Kept as an optional, so that TearDown can tell a variable that was unset from one that
        // was empty.
        if (const char* old = std::getenv("XDG_DATA_HOME")) m_OldDataHome = old;
        ::setenv("XDG_DATA_HOME", m_DataHome.c_str(), 1);
        m_OldIdentity = engine::AppIdentity::Get();
        engine::Platform::SetKindForTesting(engine::PlatformKind::Android);
        engine::HostChannel::Install(&m_Host);
        ClickWebtoButtonNew::SetBrowserForTesting([this](const std::string& url) { m_Opened.push_back(url); });
        // The image manager outlives a scene, so pictures remembered from an earlier test would
        // hide a download in this one.
        LoadImageMgr::instance().ClearMemoryCacheForTesting();

        // Answers with the current body and status and logs the number from the path, which tells
        // which store's list was asked for.
        m_Server.Get(R"(/uppic/Home/Index/index/sid/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_Mutex);
            m_ListHits.push_back(std::stoi(req.matches[1]));
            res.status = m_ListStatus;
            res.set_content(m_ListBody, "application/json");
        });
        m_Server.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) { res.set_content(PngBytes(8, 4, {200, 30, 30, 255}), "image/png"); });
        m_Server.Get("/anim.gif", [](const httplib::Request&, httplib::Response& res) { res.set_content(GifBytes(), "image/gif"); });
        m_Server.Get("/cut.gif", [](const httplib::Request&, httplib::Response& res) {
            const std::string gif = GifBytes();
            res.set_content(gif.substr(0, gif.size() / 2), "image/gif");
        });
        // Routes are in place before the server starts, and the port it returns is needed by
        // BeforeSceneLoad, so the base SetUp comes after it.
        m_Port = m_Loopback.Start();
        SceneTest::SetUp();
    }

    void TearDown() override {
        // The scene goes first, while the server, the hooks and m_Host still exist. The host
        // pointer and the browser callback refer to this fixture and must be removed before it is
        // destroyed.
        SceneTest::TearDown();
        m_Loopback.Stop();
        ClickWebtoButtonNew::SetBrowserForTesting(nullptr);
        engine::HostChannel::Install(nullptr);
        engine::Platform::ResetKindForTesting();
        engine::AppIdentity::Set(m_OldIdentity);
        if (m_OldDataHome) ::setenv("XDG_DATA_HOME", m_OldDataHome->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(m_DataHome);
    }

    // A subclass overrides this to run as another store build; BeforeSceneLoad reads it while the
    // scene is set up.
    virtual std::string Identifier() const { return "com.night.checkpoint"; }

    void BeforeSceneLoad() override {
        // The host sets who the program is when it starts; the store build is this test's.
        engine::AppIdentity id = engine::AppIdentity::Get();
        id.identifier = Identifier();
        engine::AppIdentity::Set(id);
        // Both promotion servers, and the region lookups of the vivo build, are this test's own.
        engine::Prefs::SetString(promo_keys::kEndpoint, Base());
        engine::Prefs::SetString(promo_keys::kEndpointOther, Base());
        for (const char* key : {"Endpoint.IpLookup", "Endpoint.IpLookupChinese", "Endpoint.IpLookupText"})
            engine::Prefs::SetString(key, "http://127.0.0.1:1/none");
    }

    void BuildScene(engine::Scene& scene) override {
        engine::Object* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        BuildPromotion(scene, canvas);
        m_Promo = scene.FindObjectOfType<ClickWebtoButtonNew>();
    }

    /// Steps frames, sleeping a little between them, until `done` holds or `seconds` of real time
    /// passed: for what the loopback server answers.
    template <typename Pred>
    bool WaitFor(Pred done, double seconds = 10.0) {
        // Uses real time, because the server answers in real time however fast the frames are
        // stepped. The condition is tested before the clock, so one that already holds returns
        // true without a step.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    void SetListBody(std::string body, int status = 200) {
        std::lock_guard lock(m_Mutex);
        m_ListBody = std::move(body);
        m_ListStatus = status;
    }
    std::vector<int> ListHits() {
        std::lock_guard lock(m_Mutex);
        return m_ListHits;
    }

    ExampleVi& Vi() { return *ExampleVi::_instance; }
    ClickWebtoButtonNew& Promo() { return *m_Promo; }
    engine::Image& Picture() { return *Promo().buttonWebImage; }
    const std::string& Notice() { return Promo().NoticeText->GetText(); }
    /// Puts `list` where a download would have, and runs one showing.
    void ShowWith(const nlohmann::json& list) {
        Vi().urlJsonString = list.dump();
        Promo().ShowAdPicFromJson();
    }

    /// A list of the five entries the design reads: weights 1 and 0, class "3", the notice, the
    /// city text, the switch.
    nlohmann::json FiveEntries(std::string switchType = "true", std::string w0 = "1", std::string w1 = "0") {
        // The leading "T" of the first name does not reach the notice, which reads "Hello, night
        // owl". Tests change entries by index, so their order must stay: 0 and 1 carry the weights
        // under test, 4 is the switch.
        return nlohmann::json::array({Entry(Base() + "/pic.png", "https://example.com/app", w0, "3", "THello, night owl"),
                                      Entry(Base() + "/anim.gif", "market://details?id=x", w1, "", "second"),
                                      Entry("d2", "u2", "0", "percent"), Entry("XiamenChengdu", "u3", "0"),
                                      Entry("d4", "u4", "0", switchType)});
    }

    RecordingHost m_Host;
    std::vector<std::string> m_Opened;
    ClickWebtoButtonNew* m_Promo = nullptr;
    testing_support::LoopbackServer m_Loopback;
    // Refers into m_Loopback, so it has to be declared after it.
    httplib::Server& m_Server = m_Loopback.Routes();
    int m_Port = 0;
    // Guards m_ListBody, m_ListStatus and m_ListHits, which the handler threads and the test both
    // use.
    std::mutex m_Mutex;
    std::string m_ListBody;
    int m_ListStatus = 200;
    std::vector<int> m_ListHits;
    std::filesystem::path m_DataHome;
    std::optional<std::string> m_OldDataHome;
    engine::AppIdentity m_OldIdentity;
};

TEST_F(PromotionTest, DownloadsTheListOnceThenShowsEveryThirtySeconds) {
    SetListBody(std::string(kBom) + FiveEntries().dump());
    ASSERT_TRUE(m_Promo);
    EXPECT_FALSE(Promo().PromotionButton()->Interactable());
    EXPECT_FALSE(Promo().gifWindow->ActiveSelf());

    ASSERT_TRUE(WaitFor([&] { return !m_Host.statistics.empty(); }));
    EXPECT_EQ(ListHits(), std::vector<int>{122});
    EXPECT_EQ(Vi().urlJsonString, FiveEntries().dump()) << "the three bytes of the mark are dropped";
    EXPECT_EQ(m_Host.statistics.front(), std::make_pair(60, 60));
    EXPECT_EQ(Vi().adCounttype, "3");
    EXPECT_EQ(Vi().name1, "second");
    EXPECT_EQ(Vi().AdsPercentStr, "percent");
    EXPECT_EQ(Vi().totalcityname, "XiamenChengdu");
    EXPECT_EQ(Notice(), "Hello, night owl");
    // Weights 1 and 0 make a draw list of {0}, so entry 0 is the sure result of the draw.
    EXPECT_EQ(Promo().linkValue, "https://example.com/app");
    EXPECT_TRUE(Promo().PromotionButton()->Interactable());
    EXPECT_TRUE(Promo().buttonCloseWeb->Interactable());
    ASSERT_TRUE(WaitFor([&] { return Picture().GetTexture() != nullptr; }));
    EXPECT_EQ(Picture().GetTexture()->Width(), 8);
    const auto sprite = ClickWebtoButtonNew::GetSprite(Picture().GetTexture());
    EXPECT_EQ(sprite.rect.max, glm::vec2(8, 4));
    EXPECT_EQ(sprite.pivot, glm::vec2(0, 0));

    // The next showings come every 30 s; the list is not fetched again.
    const std::size_t after = m_Host.statistics.size();
    // Brackets the period: nothing at 29 s, one more showing by 31 s, a second by 61 s.
    Simulate(29.0);
    EXPECT_EQ(m_Host.statistics.size(), after);
    Simulate(2.0);
    EXPECT_EQ(m_Host.statistics.size(), after + 1);
    Simulate(30.0);
    EXPECT_EQ(m_Host.statistics.size(), after + 2);
    EXPECT_EQ(ListHits().size(), 1u);

    // Disabled: nothing is left waiting.
    Promo().SetEnabled(false);
    EXPECT_EQ(Promo().PendingTimedCalls(), 0u);
    Simulate(31.0);
    EXPECT_EQ(m_Host.statistics.size(), after + 2);
}

TEST_F(PromotionTest, ListEndpointFollowsTheApplicationIdentifier) {
    // Two different hosts, so that a row also shows which of the two settings was read; the
    // fixture points both at one server.
    engine::Prefs::SetString(promo_keys::kEndpoint, "https://a.test");
    engine::Prefs::SetString(promo_keys::kEndpointOther, "https://b.test");
    // For ".vivo" there is no address at all. An identifier that matches no store name, the empty
    // one included, falls to the other endpoint with 122.
    const struct {
        const char* identifier;
        std::optional<std::string> url;
    } cases[] = {
        {"com.game.vivo", std::nullopt},
        {"com.game.nearme.gamecenter", "https://a.test/uppic/Home/Index/index/sid/51"},
        {"com.game.mi", "https://a.test/uppic/Home/Index/index/sid/52"},
        // ".vivo" is looked for first, ".mi" last.
        {"com.mi.vivo", std::nullopt},
        {"com.game.nearme.gamecenter.mi", "https://a.test/uppic/Home/Index/index/sid/51"},
        {"com.game.huawei", "https://b.test/uppic/Home/Index/index/sid/122"},
        {"", "https://b.test/uppic/Home/Index/index/sid/122"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClickWebtoButtonNew::ListUrlFor(c.identifier), c.url) << c.identifier;
}

class VivoPromotionTest : public PromotionTest {
protected:
    std::string Identifier() const override { return "com.night.checkpoint.vivo"; }
};

TEST_F(VivoPromotionTest, ShowsNothingUnlessTheListIsAlreadyThere) {
    SetListBody(std::string(kBom) + FiveEntries().dump());
    // The server holds a valid list all this time, so the empty logs show that no request was
    // made, not that one failed.
    Simulate(3.0);
    EXPECT_TRUE(ListHits().empty());
    EXPECT_TRUE(m_Host.statistics.empty());
    EXPECT_EQ(Notice(), "");

    // Enabled again with a list in ExampleVi: one showing, no repetition.
    Promo().SetEnabled(false);
    Vi().urlJsonString = FiveEntries().dump();
    // Region names that "XiamenChengdu" does not contain. An empty or unset selfcityregionname1
    // would stop the showing before the notice.
    Vi().selfcityregionname0 = "xxx";
    Vi().selfcityregionname1 = "xxx";
    Promo().SetEnabled(true);
    Simulate(1.0);
    ASSERT_EQ(m_Host.statistics.size(), 1u);
    EXPECT_EQ(Notice(), "Hello, night owl");
    Simulate(65.0);
    EXPECT_EQ(m_Host.statistics.size(), 1u);
    EXPECT_TRUE(ListHits().empty());
}

TEST_F(PromotionTest, ABodyOfUnderThreeBytesOrAnErrorStatusEndsTheDownload) {
    // Three ways to get nothing usable: no bytes, two bytes although "[]" is valid JSON, and a
    // full list under status 404. In each, the old text must stay and no showing may be waiting.
    const struct {
        std::string body;
        int status;
    } cases[] = {{"", 200}, {"[]", 200}, {std::string(kBom) + FiveEntries().dump(), 404}};
    Simulate(3.0);  // the download of the first enable, of an empty body
    for (const auto& c : cases) {
        SetListBody(c.body, c.status);
        Vi().urlJsonString = "xdsd";
        Promo().SetEnabled(false);
        Promo().SetEnabled(true);
        const std::size_t hits = ListHits().size();
        ASSERT_TRUE(WaitFor([&] { return ListHits().size() > hits; }));
        Simulate(3.0);
        EXPECT_EQ(Vi().urlJsonString, "xdsd") << c.body.size() << " bytes, status " << c.status;
        EXPECT_TRUE(m_Host.statistics.empty());
        EXPECT_EQ(Promo().PendingTimedCalls(), 0u) << "no showing is waiting";
    }
}

// An entry's index is put into the draw list as many times as its weight, in list order, until ten
// places are full. With 6, 6 and 6 that is six times 0, four times 1 and none of entry 2.
TEST_F(PromotionTest, WeightsBuildADrawListOfAtMostTen) {
    auto list = FiveEntries("true", "6", "6");
    list[2]["jifen"] = "6";
    ShowWith(list);
    EXPECT_EQ(Promo().LastDrawList(), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));

    // Weights that are not positive whole numbers add nothing: "-4", "x" and "1.5". Spaces around
    // a number are accepted, and 12 is cut to ten.
    const struct {
        const char* w0;
        const char* w1;
        std::vector<int> draws;
    } cases[] = {{"2", "3", {0, 0, 1, 1, 1}}, {"-4", "x", {}}, {"0", "12", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, {" 1 ", "1.5", {0}}};
    for (const auto& c : cases) {
        ShowWith(FiveEntries("true", c.w0, c.w1));
        EXPECT_EQ(Promo().LastDrawList(), c.draws) << c.w0 << " " << c.w1;
    }
}

// The numbers are sent and the fields copied before an entry is drawn. An empty draw list
// therefore stops the showing too late to prevent those, but in time to leave notice, link and
// button alone.
TEST_F(PromotionTest, NoPositiveWeightShowsNothingButStillCopiesAndSends) {
    ShowWith(FiveEntries("true", "0", "0"));
    EXPECT_EQ(m_Host.statistics, (std::vector<std::pair<int, int>>{{60, 60}}));
    EXPECT_EQ(Vi().AdsPercentStr, "percent");
    EXPECT_EQ(Notice(), "") << "the showing ends at the draw";
    EXPECT_EQ(Promo().linkValue, "");
    EXPECT_FALSE(Promo().PromotionButton()->Interactable());

    // With the switch off the draw is skipped and the notice is still set.
    ShowWith(FiveEntries("false", "0", "0"));
    EXPECT_EQ(Notice(), "Hello, night owl");
    EXPECT_EQ(Promo().linkValue, "");
}

TEST_F(PromotionTest, FrequencyFollowsTheClassTableAndTheRegionRule) {
    // The type of entry 0 selects a number, which is sent as both halves of the pair: "3" gives
    // {60, 60}. A class that is no number, "x" here, gives 20 rather than the 15 of class "0".
    const struct {
        const char* type;
        int n;
    } table[] = {{"16", 180}, {"6", 180}, {"5", 120}, {"45", 120}, {"4", 80}, {"3", 60}, {"2", 40}, {"1", 30}, {"0", 15}, {"x", 20}};
    for (const auto& row : table) {
        auto list = FiveEntries();
        list[0]["type"] = row.type;
        m_Host.statistics.clear();
        ShowWith(list);
        EXPECT_EQ(m_Host.statistics, (std::vector<std::pair<int, int>>{{row.n, row.n}})) << row.type;
    }
}

TEST_F(PromotionTest, ARestrictedOrUnknownRegionShowsNothing) {
    // An empty region name is in every city text: restricted.
    Vi().selfcityregionname1 = "";
    ShowWith(FiveEntries());
    // Class "3" would give 60; the restricted region raises it to 180.
    EXPECT_EQ(m_Host.statistics, (std::vector<std::pair<int, int>>{{180, 180}}));
    EXPECT_EQ(Notice(), "");
    EXPECT_EQ(Promo().linkValue, "");
    EXPECT_EQ(Promo().DesPath(), "");

    // A name the city text holds.
    m_Host.statistics.clear();
    Vi().selfcityregionname1 = "Chengdu";
    ShowWith(FiveEntries());
    EXPECT_EQ(m_Host.statistics, (std::vector<std::pair<int, int>>{{180, 180}}));
    EXPECT_EQ(Promo().linkValue, "");

    // An unset name cannot be tested: the first step that needs the rule ends the showing; with
    // class 6 the value is sent before the rule is needed.
    Vi().selfcityregionname1 = std::nullopt;
    Vi().AdsPercentStr = "single";
    m_Host.statistics.clear();
    ShowWith(FiveEntries());
    EXPECT_TRUE(m_Host.statistics.empty());
    EXPECT_EQ(Vi().AdsPercentStr, "single") << "the copy after the frequency is not reached";
    auto six = FiveEntries();
    six[0]["type"] = "6";
    ShowWith(six);
    EXPECT_EQ(m_Host.statistics, (std::vector<std::pair<int, int>>{{180, 180}}));
    EXPECT_EQ(Notice(), "");
    EXPECT_EQ(Promo().linkValue, "");
}

TEST_F(PromotionTest, MissingKeysSkipGuardedCopiesButEndUnguardedSteps) {
    // Only two entries: the copies from entries 2 and 3 are skipped; the switch is entry 1's.
    auto two = nlohmann::json::array({Entry(Base() + "/pic.png", "https://example.com/a", "1", "2", "Tshort"), Entry("d", "u", "0", "true")});
    ShowWith(two);
    EXPECT_EQ(Vi().totalcityname, "BeijingXiamenChengdu");
    EXPECT_EQ(Vi().AdsPercentStr, "single");
    EXPECT_EQ(m_Host.statistics, (std::vector<std::pair<int, int>>{{40, 40}}));
    EXPECT_EQ(Promo().linkValue, "https://example.com/a");
    EXPECT_EQ(Notice(), "short");

    // No "jifen" in an entry ends the showing at the draw list: nothing copied or sent.
    auto noWeight = FiveEntries();
    noWeight[1].erase("jifen");
    // A copied class would put "5" into adCounttype; the expected "2" is left over from the
    // two-entry list above.
    noWeight[0]["type"] = "5";
    m_Host.statistics.clear();
    ShowWith(noWeight);
    EXPECT_TRUE(m_Host.statistics.empty());
    EXPECT_EQ(Vi().adCounttype, "2");

    // A value that is not a string fails the parse: nothing at all.
    auto number = FiveEntries();
    number[0]["jifen"] = 3;
    ShowWith(number);
    EXPECT_TRUE(m_Host.statistics.empty());
}

TEST_F(PromotionTest, LastEntryIsShownWhenGamePanelCountIsOne) {
    auto list = FiveEntries();
    list[4]["desc"] = Base() + "/pic.png";
    list[4]["url"] = "https://example.com/last";
    // Weights 1 and 0 would draw entry 0. A count of 1 overrides that with the last entry, whose
    // own weight is "0".
    Promo().GamePanelCount = 1;
    ShowWith(list);
    EXPECT_EQ(Promo().linkValue, "https://example.com/last");
}

TEST_F(PromotionTest, AGifEntryPlaysInTheGifWindowFromTheCacheWhenThere) {
    auto list = FiveEntries("true", "0", "1");
    ShowWith(list);
    EXPECT_EQ(Promo().pictureValue, Base() + "/anim.gif");
    EXPECT_EQ(Promo().linkValue, "market://details?id=x");
    EXPECT_TRUE(Promo().gifWindow->ActiveSelf());
    EXPECT_FALSE(Promo().PromotionButton()->Interactable());
    engine::GifPlayer* player = Promo().GifPlayer();
    ASSERT_TRUE(player);
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == engine::GifPlayer::State::Ready; }));
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->Animation().frames.size(), 2u);
    const std::string expected = Promo().path + std::to_string(ClickWebtoButtonNew::StringHash(Base() + "/anim.gif")) + ".gif";
    EXPECT_EQ(Promo().DesPath(), expected);
    EXPECT_EQ(player->FileName, Base() + "/anim.gif");

    // A file in the cache under the hashed name is played from there.
    const std::string gif = GifBytes();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next showing looks for it.
    std::ofstream(expected, std::ios::binary).write(gif.data(), static_cast<std::streamsize>(gif.size()));
    // No frame is stepped after this showing: a cached file has to be ready when the call returns,
    // without the wait a download needs.
    ShowWith(list);
    EXPECT_EQ(Promo().DesPath(), "file://" + expected);
    EXPECT_EQ(player->FileName, "file://" + expected);
    EXPECT_EQ(player->GetState(), engine::GifPlayer::State::Ready);

    // A broken GIF: logged, the window stays open.
    LogCapture log;
    // A new address hashes to a new file name, so the cached animation is not used and the cut
    // file is fetched.
    list[1]["desc"] = Base() + "/cut.gif";
    ShowWith(list);
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == engine::GifPlayer::State::Failed; }));
    EXPECT_TRUE(log.Contains("Error Loading GIF"));
    EXPECT_TRUE(Promo().gifWindow->ActiveSelf());
}

TEST_F(PromotionTest, StringHashIsStableFnv1a) {
    // The FNV-1a offset basis is the hash of no bytes. As a signed 32-bit value it is -2128831035,
    // so cache file names can hold a minus sign. The results must not change, or files already in
    // the cache would no longer be found.
    EXPECT_EQ(ClickWebtoButtonNew::StringHash(""), static_cast<std::int32_t>(2166136261u));
    EXPECT_EQ(ClickWebtoButtonNew::StringHash("a"), static_cast<std::int32_t>(0xE40C292Cu));
    EXPECT_NE(ClickWebtoButtonNew::StringHash("ab"), ClickWebtoButtonNew::StringHash("ba"));
}

TEST_F(PromotionTest, LinksOpenOnlyAsWebAddressesAndStoreLinksNeverInTheBrowser) {
    // The scheme is compared without regard to case. The https row with "//details?id=" counts as
    // a store link and is held back, and the rows that are neither http nor https are refused, the
    // empty link included.
    const struct {
        const char* link;
        bool browser;
    } cases[] = {
        {"https://example.com/app", true},
        {"HTTP://example.com/x", true},
        {"https://play.example.com//details?id=com.x", false},
        {"market://details?id=com.x", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"; rm -rf ~", false},
        {"", false},
    };
    for (const auto& c : cases) {
        m_Opened.clear();
        Promo().linkValue = c.link;
        Promo().OpenLinkUrl();
        EXPECT_EQ(m_Opened.size(), c.browser ? 1u : 0u) << c.link;
        if (c.browser) {
            EXPECT_EQ(m_Opened.front(), c.link);
        }
    }
}

TEST_F(PromotionTest, CloseButtonHidesThePromotion) {
    // The window starts hidden, so it is shown first; otherwise the last check would hold without
    // CloseButton doing anything.
    Promo().gifWindow->SetActive(true);
    Promo().CloseButton();
    EXPECT_FALSE(Promo().buttonCloseWeb->GetObject().ActiveSelf());
    EXPECT_FALSE(Picture().GetObject().ActiveSelf());
    EXPECT_FALSE(Promo().gifWindow->ActiveSelf());
}

TEST_F(PromotionTest, ButtonAnimationPicksAStateOnlyWhileInteractable) {
    auto* animator = Picture().GetObject().GetComponent<engine::Animator>();
    ASSERT_TRUE(animator);
    Promo().OnChangeBtnAnim();
    EXPECT_EQ(animator->GetInteger("AnimStatus"), 0);
    Promo().PromotionButton()->SetInteractable(true);
    std::set<int> seen;
    // Two hundred picks make a missed state practically impossible: if the three are equally
    // likely, the chance that a given one does not come up is (2/3)^200, about 10^-35.
    for (int i = 0; i < 200; ++i) {
        Promo().OnChangeBtnAnim();
        seen.insert(animator->GetInteger("AnimStatus"));
        EXPECT_EQ(animator->GetInteger("AnimStatus"), Promo().AnimationStatus());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(PromotionListTest, ParsesOnlyArraysOfStringMaps) {
    // No value means the text is rejected, while 0 means an accepted list without entries. The
    // last two rows are unclosed brackets nested 301 deep and a value one byte over the limit.
    const struct {
        std::string text;
        std::optional<std::size_t> entries;
    } cases[] = {
        {R"([{"desc":"a","jifen":"1"},{}])", 2},
        {"[]", 0},
        {R"([{"jifen":1}])", std::nullopt},
        {R"([{"a":null}])", std::nullopt},
        {R"([{"a":["x"]}])", std::nullopt},
        {R"({"a":"b"})", std::nullopt},
        {R"(["a"])", std::nullopt},
        {R"([{"a":"b"})", std::nullopt},
        // The JSON reader skips a leading byte-order mark itself.
        {std::string(kBom) + "[]", 0},
        {"", std::nullopt},
        {"[" + std::string(300, '[') , std::nullopt},
        {"[{\"a\":\"" + std::string(ClickWebtoButtonNew::kMaxValueBytes + 1, 'x') + "\"}]", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto list = ClickWebtoButtonNew::ParseList(c.text);
        EXPECT_EQ(list.has_value(), c.entries.has_value()) << c.text.substr(0, 40);
        if (list && c.entries) {
            EXPECT_EQ(list->size(), *c.entries);
        }
    }
}

/// Seeded mutations of sample lists for a bounded time (NC_FUZZ_SECONDS, else 2 s): every text
/// parses to a bounded list of string maps or to nothing.
TEST(PromotionListTest, FuzzedListsParseOrFailCleanly) {
    double seconds = 2.0;
    if (const char* env = std::getenv("NC_FUZZ_SECONDS")) seconds = std::max(0.1, std::atof(env));
    const std::vector<std::string> samples = {
        R"([{"desc":"http://x/a.png","url":"https://y//details?id=1","jifen":"3","type":"6","name":"Tnotice"},{"desc":"b.gif","jifen":"7"}])",
        R"([{"a":"\u00e9\ud83d\ude00","b":"line\nbreak"},{},{"c":""}])",
    };
    // A fixed seed gives the same sequence of texts each time; how far a run gets along it depends
    // on the clock.
    std::mt19937 rng(77);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        std::string text = samples[rng() % samples.size()];
        // One to six edits. The loop stops on an empty text, since the next position is taken
        // modulo its size.
        for (int e = 0, n = 1 + static_cast<int>(rng() % 6); e < n && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            switch (rng() % 4) {
                case 0: text[at] = static_cast<char>(rng()); break;
                // The literal has eight characters before its terminator, so the index covers the
                // JSON punctuation and the backslash.
                case 1: text.insert(at, 1, "{}[]\",:\\"[rng() % 8]); break;
                case 2: text.erase(at, 1 + rng() % 4); break;
                default: text.insert(at, text.substr(0, std::min<std::size_t>(text.size(), 64))); break;
            }
        }
        const auto list = ClickWebtoButtonNew::ParseList(text);
        ++runs;
        if (!list) continue;
        ASSERT_LE(list->size(), ClickWebtoButtonNew::kMaxEntries);
        for (const auto& entry : *list) {
            ASSERT_LE(entry.size(), ClickWebtoButtonNew::kMaxKeys);
            for (const auto& [k, v] : entry) ASSERT_LE(v.size(), ClickWebtoButtonNew::kMaxValueBytes);
        }
    }
    // Guards against passing with hardly any text tried.
    EXPECT_GT(runs, 100);
}

}  // namespace
