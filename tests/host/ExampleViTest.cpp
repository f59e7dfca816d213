/*
 * Checks ExampleVi, which looks up the player's region over HTTP, compares it with a text of city
 * names and receives calls from the host. The fixture stores the addresses of a local server in
 * Prefs before a component is made, because in the store's build the lookups start on creation;
 * the tests then step frames until the routine count is back at its baseline and read the names.
 * The pickers and parsers are also called directly, without any request. Further tests cover the
 * reward flow, host messages, the instance pointer and the log switch, and a timed fuzz loop ends
 * the run.
 */
#include "engine/core/AppIdentity.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Utf8.h"
#include "engine/platform/HostChannel.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScreenOrientation.h"
#include "engine/prefs/Prefs.h"
#include "host/ExampleVi.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/SceneTest.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

/// One canned answer of a lookup service.
struct Answer {
    // The defaults describe a good JSON answer, so {.body = ...} is enough for one and a failing
    // answer names only what differs.
    int status = 200;
    std::string body;
    std::string type = "application/json";
};

/// The three lookup services on 127.0.0.1, answering what the test sets, counting what they got.
class LookupServices {
public:
    // The paths are registered before the server starts, so no request can meet a missing handler,
    // and the port is known once the constructor ends.
    LookupServices() {
        Serve("/ip", m_Ip);
        Serve("/ip1", m_Ip1);
        Serve("/text", m_Text);
        m_Port = m_Loopback.Start();
    }

    // Needs the port that Start returned, so it is of use only on a finished object.
    std::string Url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + std::string(path); }
    void SetIp(Answer a) { Set(m_Ip, std::move(a)); }
    void SetIp1(Answer a) { Set(m_Ip1, std::move(a)); }
    void SetText(Answer a) { Set(m_Text, std::move(a)); }
    int Hits(std::string_view path) const {
        std::lock_guard lock(m_Mutex);
        // Anything other than "/ip" and "/ip1" reads the text page's counter.
        return path == "/ip" ? m_Ip.hits : path == "/ip1" ? m_Ip1.hits : m_Text.hits;
    }

private:
    // Holds what to answer and how often it was asked. The server's thread and the test both touch
    // it, so m_Mutex guards the pair.
    struct Route {
        Answer answer;
        int hits = 0;
    };
    void Serve(const char* path, Route& route) {
        // The handler keeps a reference to the route and reads it at each request, so an answer
        // set between two lookups applies to the next one without registering again.
        m_Server.Get(path, [this, &route](const httplib::Request&, httplib::Response& res) {
            // Runs on the server's side, not in the test's thread. Counting and copying under one
            // lock means a request never sees a half-replaced answer.
            std::lock_guard lock(m_Mutex);
            ++route.hits;
            res.status = route.answer.status;
            res.set_content(route.answer.body, route.answer.type.c_str());
        });
    }
    void Set(Route& route, Answer a) {
        std::lock_guard lock(m_Mutex);
        route.answer = std::move(a);
    }

    // Declared, like the routes, before m_Loopback: members are destroyed in reverse order, so the
    // server goes first and its handlers cannot outlive what they use. It is mutable so that the
    // const Hits can lock it.
    mutable std::mutex m_Mutex;
    Route m_Ip, m_Ip1, m_Text;
    testing_support::LoopbackServer m_Loopback;
    // Bound to a part of m_Loopback and therefore declared after it; the constructor's body uses
    // both.
    httplib::Server& m_Server = m_Loopback.Routes();
    int m_Port = 0;
};

/// Records what the game hands to the host.
class RecordingHost : public engine::HostChannel {
public:
    // Kept in call order with duplicates, so a test can check how many requests went out as well
    // as which.
    std::vector<std::int32_t> items;
    void SendItemInfo(std::int32_t item) override { items.push_back(item); }
    void SendStatisticInfo(std::int32_t, std::int32_t) override {}
};

/// The vivo store's build or another one, for one test.
class ScopedIdentifier {
public:
    // Changes the identifier alone and keeps the rest of the identity. It has to stand before
    // Make() in a test, since the component decides on its lookups when it is created.
    explicit ScopedIdentifier(std::string identifier) : m_Previous(engine::AppIdentity::Get()) {
        engine::AppIdentity changed = m_Previous;
        changed.identifier = std::move(identifier);
        engine::AppIdentity::Set(changed);
    }
    // Being a destructor, this also runs when an ASSERT leaves the test early, so the next test
    // gets the former identity back.
    ~ScopedIdentifier() { engine::AppIdentity::Set(m_Previous); }
    // A copy would put the old identity back a second time, possibly over a newer one.
    ScopedIdentifier(const ScopedIdentifier&) = delete;
    ScopedIdentifier& operator=(const ScopedIdentifier&) = delete;

private:
    engine::AppIdentity m_Previous;
};

// This answer leads to Beijing and the next one to Xiamen, so the name found in a field tells
// which lookup wrote it.
constexpr const char* kBeijingAnswer =
    R"({"status":"success","country":"China","countryCode":"CN","region":"BJ","regionName":"Beijing","city":"Beijing",)"
    R"("zip":"","lat":39.9042,"lon":116.407,"timezone":"Asia/Shanghai","isp":"China Unicom","org":"","query":"1.2.3.4","as":"AS4808"})";
constexpr const char* kXiamenAnswer1 =
    R"({"country":"中国","short_name":"CN","province":"福建省","city":"厦门市","area":"思明区","isp":"电信","ip":"1.2.3.4","code":"200","desc":"success"})";

class ExampleViTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        // The base goes first because the engine asked for its routine count below has to exist.
        SceneTest::SetUp();
        // The lookups take their addresses from these keys, so they stay on this machine. A test
        // that wants other addresses must overwrite them before Make().
        engine::Prefs::SetString(ExampleVi::kIpLookupEndpointKey, m_Services.Url("/ip"));
        engine::Prefs::SetString(ExampleVi::kIpLookupChineseEndpointKey, m_Services.Url("/ip1"));
        engine::Prefs::SetString(ExampleVi::kIpLookupTextEndpointKey, m_Services.Url("/text"));
        m_Services.SetIp({.body = kBeijingAnswer});
        m_Services.SetIp1({.body = kXiamenAnswer1});
        m_Services.SetText({.body = "当前 IP：1.2.3.4  来自于：中国 福建 厦门  电信\n", .type = "text/plain"});
        m_EngineRoutines = GetEngine().Routines().Count();  // the engine's own, before any lookup
    }
    void TearDown() override {
        SceneTest::TearDown();
        engine::Log::SetDebugEnabled(true);  // a release build's Awake turns it off for the process
    }

    // The object's name matters: HostMessages::Post finds the component by "ExampleVi". Calling
    // this again adds another copy beside the first.
    ExampleVi* Make() { return Create("ExampleVi")->AddComponent<ExampleVi>(); }

    /// Routines of this component now running (the lookups).
    std::size_t Lookups() { return GetEngine().Routines().Count() - m_EngineRoutines; }

    /// Frames until every lookup has ended, for at most a few seconds of real time.
    bool WaitForLookups() {
        // Measured on the real clock because the requests travel over real sockets, which
        // simulated frame time does not hurry. The limit of 10 s only matters when something
        // hangs.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            // Steps before it looks, so even a lookup that has its answer gets the frame it needs
            // to finish.
            Step();
            if (Lookups() == 0) return true;
            // Gives the server and the requests time to run instead of spinning through frames.
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    /// A port nobody listens on: one the system handed out and got back at once.
    static std::string RefusedUrl() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind lets the system choose a free one; getsockname then
        // writes the chosen port back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        ::close(fd);
        // The port is in network byte order and must be turned round before it is printed. The
        // socket was bound but never listened, and is closed by now, so a connection to it is
        // refused.
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ip";
    }

    // Built anew with each test's fixture, so the hit counters start at zero and no answer carries
    // over.
    LookupServices m_Services;
    // The baseline for Lookups. The subtraction is unsigned, so it counts correctly only while the
    // engine's own routines stay as many as they were in SetUp.
    std::size_t m_EngineRoutines = 0;
};

}  // namespace

// ---- the region rule and the pickers

TEST_F(ExampleViTest, RegionRuleIsASubstringTestOfEitherName) {
    // restricted has three outcomes: true, false, and unset for "cannot be decided", which must
    // not be read as false.
    struct Case {
        const char* total;
        std::optional<std::string> name0, name1;
        std::optional<bool> restricted;
    };
    // The names are searched for in the total text, not the reverse: "厦门" lies within "北京厦门成都" and
    // restricts, "福建省" does not. One unset name leaves the result unset even if the other would
    // match, as "Beijing" does in the last row.
    const Case cases[] = {
        {"BeijingXiamenChengdu", "xxx", "xxx", false},  // outside vivo: the defaults apply
        {"BeijingXiamenChengduxxx", "xxx", "xxx", true},
        {"BeijingXiamenChengdu", "Xiamen", "xxx", true},
        {"BeijingXiamenChengdu", "xxx", "Chengdu", true},
        {"BeijingXiamenChengdu", "xiamen", "xxx", false},  // case-sensitive
        {"BeijingXiamenChengdu", "", "xxx", true},         // an empty city is in every text
        {"北京厦门成都", "xxx", "厦门", true},
        {"北京厦门成都", "Xiamen", "福建省", false},
        {"BeijingXiamenChengdu", std::nullopt, "Xiamen", std::nullopt},  // an unset name cannot be tested
        {"BeijingXiamenChengdu", "Beijing", std::nullopt, std::nullopt},
    };
    ExampleVi* vi = Make();
    // One component serves all rows because each row overwrites all three fields the rule reads.
    for (const Case& c : cases) {
        vi->totalcityname = c.total;
        vi->selfcityregionname0 = c.name0;
        vi->selfcityregionname1 = c.name1;
        EXPECT_EQ(vi->RegionRestricted(), c.restricted)
            << c.total << " / " << c.name0.value_or("<unset>") << " / " << c.name1.value_or("<unset>");
    }
}

TEST_F(ExampleViTest, ShowInfoKeepsEnglishMunicipalitiesByRegionAndOtherPlacesByCity) {
    struct Case {
        std::optional<std::string> regionName, city;
        bool picked;
        std::optional<std::string> name0;
    };
    // The region is tested and decides which field is kept: "Beijing" keeps the region, "Fujian"
    // the city. The result tells whether there was a region to test, not whether a name was found,
    // so "Fujian" without a city returns true and leaves the name unset.
    const Case cases[] = {
        {"Beijing", "Haidian", true, "Beijing"},
        {"Shanghai", "Pudong", true, "Shanghai"},
        {"Chongqing Municipality", "Yuzhong", true, "Chongqing Municipality"},
        {"Tianjin", "Hexi", true, "Hexi"},  // no English name for Tianjin in the list
        {"Fujian", "Xiamen", true, "Xiamen"},
        {"Fujian", "", true, ""},
        {"Fujian", std::nullopt, true, std::nullopt},  // the picked field is missing: the name is unset
        {std::nullopt, "Xiamen", false, "xxx"},        // the tested field is missing: nothing changes
    };
    for (const Case& c : cases) {
        // A new component for each row, since the last row expects the default "xxx" to be still
        // there.
        ExampleVi* vi = Make();
        IpInfo info;
        info.regionName = c.regionName;
        info.city = c.city;
        EXPECT_EQ(vi->ShowInfo(info), c.picked) << c.regionName.value_or("<unset>");
        EXPECT_EQ(vi->selfcityregionname0, c.name0) << c.regionName.value_or("<unset>");
        EXPECT_EQ(vi->selfcityregionname1, "xxx") << "each lookup writes only its own field";
    }
}

TEST_F(ExampleViTest, ShowInfo1KeepsChineseMunicipalitiesByProvinceAndOtherPlacesByCity) {
    struct Case {
        std::optional<std::string> city, province;
        bool picked;
        std::optional<std::string> name1;
    };
    // The roles differ from ShowInfo: here the city is tested, and for a municipality the province
    // is kept. "北京市" gives "北京", while "厦门市" is kept as it is. A missing city changes nothing; a
    // missing province unsets the name when it is the one picked.
    const Case cases[] = {
        {"北京市", "北京", true, "北京"},
        {"上海市", "上海", true, "上海"},
        {"重庆市", "重庆", true, "重庆"},
        {"天津市", "天津", true, "天津"},  // the Chinese list has Tianjin
        {"厦门市", "福建省", true, "厦门市"},
        {"天津市", std::nullopt, true, std::nullopt},
        {std::nullopt, "福建省", false, "xxx"},
    };
    for (const Case& c : cases) {
        ExampleVi* vi = Make();
        IpInfo1 info;
        info.city = c.city;
        info.province = c.province;
        EXPECT_EQ(vi->ShowInfo1(info), c.picked) << c.city.value_or("<unset>");
        EXPECT_EQ(vi->selfcityregionname1, c.name1) << c.city.value_or("<unset>");
        // The mirror of the check in the ShowInfo test: this picker must leave the first name
        // alone.
        EXPECT_EQ(vi->selfcityregionname0, "xxx");
    }
}

// ---- the parsers

TEST_F(ExampleViTest, ParseIpInfoReadsExactKeysAndFailsOnWrongTypes) {
    const std::optional<IpInfo> full = ExampleVi::ParseIpInfo(kBeijingAnswer);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->regionName, "Beijing");
    EXPECT_EQ(full->as, "AS4808");
    // Present but empty, which differs from a missing key: the optional holds "".
    EXPECT_EQ(full->zip, "");
    // Must stop the test on failure, because the next line reads through the optional.
    ASSERT_TRUE(full->lat && full->lon);
    EXPECT_DOUBLE_EQ(*full->lat, 39.9042);

    // Mixes a key in the wrong case, a whole number and an unknown nested value. The object still
    // parses: unknown keys are ignored and fields not found stay unset.
    const std::optional<IpInfo> sparse = ExampleVi::ParseIpInfo(R"({"city":"Xiamen","RegionName":"Fujian","lat":24,"extra":[1,{"a":null}]})");
    ASSERT_TRUE(sparse);
    EXPECT_EQ(sparse->city, "Xiamen");
    EXPECT_FALSE(sparse->regionName) << "keys match exactly, case included";
    EXPECT_FALSE(sparse->status);
    EXPECT_EQ(sparse->lat, 24.0) << "an integer is a number";
    EXPECT_FALSE(sparse->lon);

    EXPECT_TRUE(ExampleVi::ParseIpInfo("\xEF\xBB\xBF{\"city\":\"Xiamen\"}")) << "libcurl keeps a byte-order mark";
    // A known key with the wrong type refuses the whole answer, not just that field, and null
    // counts as a wrong type although a missing key does not. 1e999 is well-formed JSON but beyond
    // the range of a double.
    const char* refused[] = {
        "",
        "not json",
        R"({"city":"Xiamen")",
        R"(["city","Xiamen"])",
        R"("Xiamen")",
        "null",
        "42",
        R"({"city":7})",
        R"({"city":null})",
        R"({"regionName":["Beijing"]})",
        R"({"lat":"39.9"})",
        R"({"lon":true})",
        R"({"as":{"name":"x"}})",
        "{\"city\":\"\xC3\x28\"}",  // invalid UTF-8 inside a string
        R"({"lat":1e999})",
    };
    for (const char* json : refused) EXPECT_FALSE(ExampleVi::ParseIpInfo(json)) << json;

    // The padding alone is as long as the cap, so the text around it pushes the total over. The
    // JSON is otherwise correct, which leaves size as the reason for the refusal.
    std::string big = R"({"city":"Xiamen","pad":")" + std::string(ExampleVi::kMaxAnswerBytes, 'a') + "\"}";
    EXPECT_FALSE(ExampleVi::ParseIpInfo(big)) << "above the size cap";
}

TEST_F(ExampleViTest, ParseIpInfo1ReadsExactKeysAndFailsOnWrongTypes) {
    const std::optional<IpInfo1> full = ExampleVi::ParseIpInfo1(kXiamenAnswer1);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->city, "厦门市");
    EXPECT_EQ(full->province, "福建省");
    EXPECT_EQ(full->short_name, "CN");
    EXPECT_EQ(full->desc, "success");

    // An object without any fields still parses. Whether the fields a lookup needs are there is
    // the picker's question, not the parser's.
    const std::optional<IpInfo1> empty = ExampleVi::ParseIpInfo1("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->city);
    // "code" is text in this service's answers, so the bare number 200 is refused like any other
    // wrong type.
    const char* refused[] = {R"({"city":110000})", R"({"code":200})", R"({"province":null})", "[]", "{", R"({"city":"北京")"};
    for (const char* json : refused) EXPECT_FALSE(ExampleVi::ParseIpInfo1(json)) << json;
}

TEST_F(ExampleViTest, FallbackComparesTheFirstBannedCityOnlyAndBoundsThePage) {
    const std::vector<std::string> ban = {"北京", "厦门", "成都"};
    struct Case {
        std::string page;
        std::vector<std::string> list;
        std::optional<std::string> name;
    };
    // A page containing the first entry gives that entry; any other page gives its own trimmed
    // text. The second row contains "厦门", the second entry, and still comes back whole. Trimming
    // also takes off a byte-order mark and the wide space U+3000, as the fourth row shows.
    const Case cases[] = {
        {"当前 IP：1.2.3.4  来自于：中国 北京 北京  联通", ban, "北京"},
        {"  当前 IP：1.2.3.4  来自于：中国 福建 厦门  电信\r\n", ban, "当前 IP：1.2.3.4  来自于：中国 福建 厦门  电信"},
        {"\t成都\n", ban, "成都"},  // the third city: the whole trimmed page, by coincidence the city
        {"\xEF\xBB\xBF 中国 四川 成都 \xE3\x80\x80", ban, "中国 四川 成都"},
        {"中国 \xFF 厦门", ban, "中国 \xEF\xBF\xBD 厦门"},  // a stray byte shows as U+FFFD
        {"   \n\t ", ban, ""},
        {"中国 北京", {}, std::nullopt},  // an empty list sets nothing
        {"anything", {""}, ""},            // every page contains an empty entry
    };
    for (const Case& c : cases) EXPECT_EQ(ExampleVi::FallbackRegionName(c.page, c.list), c.name) << c.page;

    // A page far longer than a region name keeps at most the cap, cut between characters.
    std::string huge = "  ";
    // Each round adds 7 bytes, two characters of three and a space, so the page reaches about
    // 28000 bytes.
    for (int i = 0; i < 4000; ++i) huge += "厦门 ";
    const std::string kept = ExampleVi::RegionNameFromPage(huge);
    EXPECT_LE(kept.size(), ExampleVi::kMaxPageRegionBytes);
    // Cutting between characters can cost up to two bytes here and trimming a space left at the
    // end one more, so the result ends just below the cap; 8 leaves some room.
    EXPECT_GE(kept.size(), ExampleVi::kMaxPageRegionBytes - 8);
    // Six bytes are the first two characters, so this also shows that the leading spaces are gone.
    EXPECT_EQ(kept.substr(0, 6), "厦门");
    EXPECT_NE(kept.back(), ' ');
    std::vector<char32_t> decoded;
    // The decoder puts the replacement character where a sequence is broken. The page held none,
    // so one found here could only come from the cut.
    engine::DecodeUtf8(kept, decoded);
    for (char32_t c : decoded) EXPECT_NE(c, engine::kReplacementCharacter) << "no character was cut in two";
}

// ---- the lookups against local services

TEST_F(ExampleViTest, InTheVivoBuildBothLookupsSetTheirNames) {
    ScopedIdentifier vivo("com.example.nightcheckpoint.vivo");
    ExampleVi* vi = Make();
    // Stops the test if a lookup hangs, because the names and counters below mean something only
    // after all have ended.
    ASSERT_TRUE(WaitForLookups());
    EXPECT_EQ(vi->selfcityregionname0, "Beijing");
    EXPECT_EQ(vi->selfcityregionname1, "厦门市");
    EXPECT_EQ(m_Services.Hits("/ip"), 1);
    EXPECT_EQ(m_Services.Hits("/ip1"), 1);
    EXPECT_EQ(m_Services.Hits("/text"), 0) << "the fallback runs only when the second lookup gives up";
    EXPECT_EQ(vi->RegionRestricted(), true);
    // This text contains neither "Beijing" nor "厦门市", so the same two names now restrict nothing.
    vi->totalcityname = "Chengdu成都";
    EXPECT_EQ(vi->RegionRestricted(), false);
}

TEST_F(ExampleViTest, OutsideTheVivoBuildNoLookupRunsAndTheNamesStayDefault) {
    // The last identifier has the store's letters inside a longer part, so it catches a check that
    // merely searches for them anywhere.
    for (const char* identifier : {"", "com.example.nightcheckpoint.nearme.gamecenter", "com.examplevivo.game"}) {
        ScopedIdentifier other(identifier);
        ExampleVi* vi = Make();
        EXPECT_EQ(Lookups(), 0u) << identifier;
        // Checks again after some frames, in case a lookup were to start later than on creation.
        Simulate(0.2);
        EXPECT_EQ(vi->selfcityregionname0, "xxx");
        EXPECT_EQ(vi->selfcityregionname1, "xxx");
        EXPECT_EQ(vi->RegionRestricted(), false);
        vi->totalcityname = "Beijingxxx";
        EXPECT_EQ(vi->RegionRestricted(), true) << "only when the text contains the default";
    }
    // Summed after the loop, so one request under any of the three identifiers fails it.
    EXPECT_EQ(m_Services.Hits("/ip") + m_Services.Hits("/ip1") + m_Services.Hits("/text"), 0);
}

TEST_F(ExampleViTest, ASecondLookupThatFailsHandsOverToTheTextPage) {
    ScopedIdentifier vivo("com.example.nightcheckpoint.vivo");
    // An error status makes the second lookup give up, which is the way into the text page.
    m_Services.SetIp1({.status = 404, .body = "not here", .type = "text/plain"});
    ExampleVi* vi = Make();
    ASSERT_TRUE(WaitForLookups());
    EXPECT_EQ(m_Services.Hits("/text"), 1);
    EXPECT_EQ(vi->selfcityregionname1, "当前 IP：1.2.3.4  来自于：中国 福建 厦门  电信") << "the second city: the whole trimmed page";
    EXPECT_EQ(m_Log.Count("404"), 1) << "the failed request is logged with its error";
    EXPECT_EQ(vi->selfcityregionname0, "Beijing");

    m_Services.SetText({.body = "来自于：中国 北京 北京", .type = "text/plain"});
    // The second service still answers 404, so calling the lookup by hand reaches the text page
    // again. That page now contains the first city, so the name becomes "北京" alone and not the
    // page's text.
    vi->GetIP1();
    ASSERT_TRUE(WaitForLookups());
    EXPECT_EQ(vi->selfcityregionname1, "北京");
}

TEST_F(ExampleViTest, MalformedAnswersEndCleanly) {
    ScopedIdentifier vivo("com.example.nightcheckpoint.vivo");
    // Broken off after "city":, with a readable region before the break. The name still stays
    // "xxx", since a broken answer is refused as a whole.
    m_Services.SetIp({.body = R"({"regionName":"Beijing","city":)"});
    // Well-formed JSON, but the city is a number, so ParseIpInfo1 refuses it even though the
    // province could be used.
    m_Services.SetIp1({.body = R"({"city":110000,"province":"北京"})"});
    ExampleVi* vi = Make();
    ASSERT_TRUE(WaitForLookups());
    EXPECT_EQ(vi->selfcityregionname0, "xxx");
    EXPECT_EQ(m_Log.Count("IP1:Error"), 1);
    EXPECT_EQ(m_Services.Hits("/text"), 1) << "a second answer that does not parse goes to the fallback";
    EXPECT_EQ(m_Log.Count("/ip1"), 0) << "without a log line of its own";
    EXPECT_EQ(vi->selfcityregionname1, "当前 IP：1.2.3.4  来自于：中国 福建 厦门  电信");

    // An answer without the field the picker tests fails the same way.
    m_Services.SetIp({.body = R"({"status":"fail","message":"private range","query":"127.0.0.1"})"});
    vi->GetIP0();
    ASSERT_TRUE(WaitForLookups());
    // The log keeps counting: one line from the broken answer and one from this one, which parses
    // but has no region for ShowInfo to test.
    EXPECT_EQ(m_Log.Count("IP1:Error"), 2);
    EXPECT_EQ(vi->selfcityregionname0, "xxx");
}

TEST_F(ExampleViTest, RefusedConnectionsAreLoggedAndLeaveTheNames) {
    ScopedIdentifier vivo("com.example.nightcheckpoint.vivo");
    // Taken once and stored under all three keys, so the log count below adds up the failures of
    // all the lookups.
    const std::string refused = RefusedUrl();
    engine::Prefs::SetString(ExampleVi::kIpLookupEndpointKey, refused);
    engine::Prefs::SetString(ExampleVi::kIpLookupChineseEndpointKey, refused);
    engine::Prefs::SetString(ExampleVi::kIpLookupTextEndpointKey, refused);
    ExampleVi* vi = Make();
    ASSERT_TRUE(WaitForLookups());
    EXPECT_EQ(vi->selfcityregionname0, "xxx");
    EXPECT_EQ(vi->selfcityregionname1, "xxx");
    EXPECT_EQ(m_Log.Count(refused), 3) << "first, second and fallback each log their failure once";
    // This message belongs to answers that arrived and could not be used; a connection that fails
    // is logged with its address instead.
    EXPECT_EQ(m_Log.Count("IP1:Error"), 0);
}

TEST_F(ExampleViTest, AnOversizePageIsRefusedAndALongOneIsCut) {
    ScopedIdentifier vivo("com.example.nightcheckpoint.vivo");
    // Keeps the second service failing for the whole test, so both rounds go on to the text page.
    m_Services.SetIp1({.status = 500, .body = "", .type = "text/plain"});
    // One byte over the cap, the smallest body that must be refused.
    m_Services.SetText({.body = std::string(ExampleVi::kMaxAnswerBytes + 1, 'x'), .type = "text/plain"});
    ExampleVi* vi = Make();
    ASSERT_TRUE(WaitForLookups());
    EXPECT_EQ(vi->selfcityregionname1, "xxx") << "a body above the cap is not an answer";
    EXPECT_EQ(m_Log.Count(m_Services.Url("/text")), 1);

    // The tags add 13 bytes to the cap less 100, which makes 87 bytes below it: accepted as an
    // answer, then cut as a name.
    m_Services.SetText({.body = "<html>" + std::string(ExampleVi::kMaxAnswerBytes - 100, 'x') + "</html>", .type = "text/html"});
    vi->GetIP1();
    ASSERT_TRUE(WaitForLookups());
    ASSERT_TRUE(vi->selfcityregionname1);
    // Exactly the limit and not merely at most: the page is plain ASCII without spaces, so neither
    // a character boundary nor trimming shortens it further.
    EXPECT_EQ(vi->selfcityregionname1->size(), ExampleVi::kMaxPageRegionBytes);
    EXPECT_EQ(vi->selfcityregionname1->substr(0, 7), "<html>x");
}

// ---- the host's callbacks and the reward flow

TEST_F(ExampleViTest, ARewardRunsOnceAndALaterRequestReplacesAnEarlierOne) {
    RecordingHost host;
    engine::HostChannel::Install(&host);
    engine::Platform::SetKindForTesting(engine::PlatformKind::Android);
    ExampleVi* vi = Make();

    vi->ADSuccessCallBack("done");  // nothing pending: nothing happens
    EXPECT_FALSE(vi->buyAction);

    int first = 0, second = 0;
    vi->SetADBuy([&] { ++first; });
    vi->SetADBuy([&] { ++second; });
    // Both requests reach the host although the second action has already replaced the first, so
    // requests and pending actions are not counted alike.
    EXPECT_EQ(host.items, (std::vector<std::int32_t>{16, 16})) << "each request asks the host for an advertisement";
    vi->ADSuccessCallBack("");
    // The first call used up the pending action, so this one finds none and second stays at 1.
    vi->ADSuccessCallBack("");
    EXPECT_EQ(first, 0) << "a replaced action never runs";
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(vi->buyAction);

    // A reward that asks for the next one leaves that one pending.
    int chained = 0;
    // The inner request is made while the outer action is still running. The callback therefore
    // has to let go of the pending action before it runs it; clearing it afterwards would wipe out
    // the new one.
    vi->SetADBuy([&] { vi->SetADBuy([&] { ++chained; }); });
    vi->ADSuccessCallBack("");
    EXPECT_TRUE(vi->buyAction);
    vi->ADSuccessCallBack("");
    EXPECT_EQ(chained, 1);
    // Two requests from the start of the test, the outer one and the one made inside it.
    EXPECT_EQ(host.items.size(), 4u);
}

TEST_F(ExampleViTest, HostCallbacksSetTheirFields) {
    // The handler writes to this by reference, so the former handler must be back before the
    // vector goes out of scope.
    std::vector<engine::Orientation> turned;
    engine::ScreenOrientation::Handler previous =
        engine::ScreenOrientation::SetHandler([&](engine::Orientation o) { turned.push_back(o); });
    ExampleVi* vi = Make();
    using engine::Orientation;
    // Only the two exact lower-case words turn the screen to landscape; other spellings and empty
    // text fall back to portrait.
    const std::pair<const char*, Orientation> cases[] = {
        {"landscape", Orientation::LandscapeLeft}, {"sensorlandscape", Orientation::LandscapeLeft},
        {"Landscape", Orientation::Portrait},      {"LANDSCAPE", Orientation::Portrait},
        {"portrait", Orientation::Portrait},       {"", Orientation::Portrait},
    };
    for (auto [text, orientation] : cases) {
        EXPECT_EQ(ExampleVi::OrientationFor(text), orientation) << text;
        vi->setOrienTation(text);
        ASSERT_FALSE(turned.empty());
        EXPECT_EQ(turned.back(), orientation) << text << " reaches the screen";
    }
    // One call for each of the six rows, also where the orientation repeats the one before, so the
    // component does not filter out equal values.
    EXPECT_EQ(turned.size(), std::size(cases));
    engine::ScreenOrientation::SetHandler(std::move(previous));

    // Cleared first so that the callback has something to change; the text passed to it makes no
    // difference.
    vi->is233Game = false;
    vi->set233GameEnv("anything");
    EXPECT_TRUE(vi->is233Game);
    vi->showControlRewardedAds(3);
    EXPECT_EQ(vi->rewardedIndexAD, 3);
    EXPECT_EQ(vi->getScreenOrientationConfig(), 1);
}

TEST_F(ExampleViTest, TheHostReachesTheCallbacksByTheObjectsNameInTheNextFrame) {
    ExampleVi* vi = Make();
    bool rewarded = false;
    vi->SetADBuy([&] { rewarded = true; });
    vi->is233Game = false;
    // Posted from the host's thread, as the bridge's native entry does.
    std::thread([] {
        // All three are queued in this order before join returns. The number travels as text and
        // becomes an int on delivery.
        engine::HostMessages::Post("ExampleVi", "showControlRewardedAds", "42");
        engine::HostMessages::Post("ExampleVi", "set233GameEnv", "");
        engine::HostMessages::Post("ExampleVi", "ADSuccessCallBack", "done");
    }).join();
    // Posting alone changes nothing: the field keeps its starting value until the next Step hands
    // the messages over in the engine's own thread.
    EXPECT_EQ(vi->rewardedIndexAD, 16) << "before the next frame";
    Step();
    EXPECT_EQ(vi->rewardedIndexAD, 42);
    EXPECT_TRUE(vi->is233Game);
    EXPECT_TRUE(rewarded);
    // Gone with its object: the host's calls find nobody.
    vi->GetObject().Destroy();
    // Lets the destruction finish, so that the message posted next meets a name without an object.
    // Nothing is checked after it; getting through the Step is the test.
    Step();
    engine::HostMessages::Post("ExampleVi", "showControlRewardedAds", "7");
    Step();
}

TEST_F(ExampleViTest, TheNewestCopyIsTheInstanceAndSurvivesLoads) {
    ExampleVi* older = Make();
    EXPECT_EQ(ExampleVi::_instance, older);
    ExampleVi* newer = Make();
    EXPECT_EQ(ExampleVi::_instance, newer);
    // The kept scene is not replaced by LoadScene, which is why the component outlives the load
    // below.
    EXPECT_EQ(&newer->GetScene(), &GetEngine().Scenes().KeptScene());

    GetEngine().Scenes().LoadScene("Test");
    Step();
    EXPECT_EQ(ExampleVi::_instance, newer) << "kept across the load";
    // Both copies survive, and the search returns the older one, so _instance and FindObjectOfType
    // may name different copies.
    EXPECT_EQ(GetEngine().Scenes().FindObjectOfType<ExampleVi>(), older);

    // A copy may clear _instance on its way out only when it is the one stored there; otherwise
    // this would lose the newer copy.
    older->GetObject().Destroy();
    Step();
    EXPECT_EQ(ExampleVi::_instance, newer) << "an older copy going leaves the newest";
    newer->GetObject().Destroy();
    Step();
    EXPECT_EQ(ExampleVi::_instance, nullptr) << "no pointer to a destroyed copy";
}

TEST_F(ExampleViTest, TheDebugSwitchSilencesInfoButKeepsWarningsAndErrors) {
    engine::Log::SetDebugEnabled(false);
    engine::Log::Info("info line");
    // The switch must work by level and not just inside Info, so the same level is also written
    // through the general call.
    engine::Log::Write(engine::LogLevel::Info, "written info line");
    engine::Log::Warning("warning line");
    engine::Log::Error("error line");
    engine::Log::SetDebugEnabled(true);
    engine::Log::Info("info again");
    // Compares the whole log in order: the two info lines are dropped for good, not held back
    // until the switch is on again.
    EXPECT_EQ(m_Log.Lines(), (std::vector<std::string>{"warning line", "error line", "info again"}));
}

// ---- fuzz: the parsers and the page's text handling under mutated answers

namespace {

double FuzzSeconds() {
    if (const char* env = std::getenv("NC_FUZZ_SECONDS")) {
        // atof gives 0 for text that is not a number, so such a value, like zero or a negative
        // one, falls through to the default of 2 seconds.
        const double s = std::atof(env);
        if (s > 0.0) return s;
    }
    return 2.0;
}

std::string Mutate(std::string input, std::mt19937& rng) {
    // Pieces that random bytes would rarely form: JSON structure, keys the parsers know, a number
    // out of range, a lone surrogate escape and broken UTF-8, such as the first two of the three
    // bytes of "北".
    static const char* const kTokens[] = {"{", "}", "[", "]", "\"", ":", ",", "null", "true", "1e999", "-0", "\\u0000",
                                          "\\uD800", "\"city\"", "\"regionName\"", "\"lat\"", "北京", "\xFF", "\xE5\x8C",
                                          " ", "\n", "\xEF\xBB\xBF", "\xE3\x80\x80", "厦门"};
    std::uniform_int_distribution<int> op(0, 6);
    // One to four changes, so many results stay close enough to a real answer to get deep into the
    // parsers.
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        // May equal the size, which lets the insertions also append; an empty input always gives
        // 0.
        const std::size_t pos = input.empty() ? 0 : rng() % (input.size() + 1);
        switch (op(rng)) {
        case 0:
            // The remainder is needed because pos may lie one past the last byte: with 5 bytes,
            // pos 5 becomes index 0.
            if (!input.empty()) input[pos % input.size()] = static_cast<char>(rng());
            break;
        case 1: input.insert(pos, 1, static_cast<char>(rng())); break;
        case 2: input.erase(pos, rng() % 8); break;
        case 3: input.insert(pos, kTokens[rng() % std::size(kTokens)]); break;
        case 4: input.resize(pos); break;
        case 5: input.insert(pos, input.substr(pos, rng() % 64)); break;
        case 6:
            // The size check keeps repeated doubling from blowing the input up.
            if (input.size() < 4096) input += input.substr(0, rng() % (input.size() + 1));
            break;
        }
    }
    return input;
}

// Decodes and encodes again, then compares the bytes. A lone FF decodes to U+FFFD, which encodes
// as EF BF BD, so the texts differ and the answer is false. A genuine U+FFFD comes back unchanged
// and counts as valid.
bool IsValidUtf8(const std::string& text) {
    std::vector<char32_t> decoded;
    engine::DecodeUtf8(text, decoded);
    std::string again;
    for (char32_t c : decoded) {
        // Re-encoding what was decoded gives the same bytes only when nothing was replaced.
        if (c < 0x80) {
            again += static_cast<char>(c);
        } else if (c < 0x800) {
            again += static_cast<char>(0xC0 | (c >> 6));
            again += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three-byte form: for "厦", U+53A6, the top four bits give E5, the next six 8E and the
            // last six A6.
            again += static_cast<char>(0xE0 | (c >> 12));
            again += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            again += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            again += static_cast<char>(0xF0 | (c >> 18));
            again += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            again += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            again += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return again == text;
}

}  // namespace

// Needs no fixture, since the functions called here are static and take the input as text. The
// first failed ASSERT ends the loop, and most of them print the input that caused it.
TEST(ExampleViFuzz, MutatedAnswersParseToADefinedResult) {
    const std::string samples[] = {kBeijingAnswer, kXiamenAnswer1, R"({"city":"Xiamen","lat":24})", "{}",
                                   "当前 IP：1.2.3.4  来自于：中国 福建 厦门  电信\n", R"({"status":"fail"})"};
    const std::vector<std::string> ban = {"北京", "厦门", "成都"};
    // The fixed seed gives the same sequence of inputs in each run; only how far the loop gets
    // depends on the machine and the time allowed.
    std::mt19937 rng(20240518u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(FuzzSeconds());
    long runs = 0, parsed = 0;
    while (std::chrono::steady_clock::now() < end) {
        const std::string input = Mutate(samples[rng() % std::size(samples)], rng);
        const std::optional<IpInfo> info = ExampleVi::ParseIpInfo(input);
        const std::optional<IpInfo1> info1 = ExampleVi::ParseIpInfo1(input);
        if (info || info1) {
            ++parsed;
            ASSERT_LE(input.size(), ExampleVi::kMaxAnswerBytes);
            // Treats the three bytes of the mark as single characters to skip, along with white
            // space, so first is where the JSON itself begins.
            const std::size_t first = input.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
            ASSERT_NE(first, std::string::npos);
            ASSERT_EQ(input[first], '{') << "only an object parses: " << input;
        }
        // A parsed string must never carry broken UTF-8 onward, so bad bytes have to be refused by
        // the parser.
        if (info && info->city) {
            ASSERT_TRUE(IsValidUtf8(*info->city)) << input;
        }
        if (info1 && info1->province) {
            ASSERT_TRUE(IsValidUtf8(*info1->province)) << input;
        }

        const std::string name = ExampleVi::RegionNameFromPage(input);
        ASSERT_LE(name.size(), ExampleVi::kMaxPageRegionBytes);
        ASSERT_TRUE(IsValidUtf8(name)) << input;
        // Applying the function to its own result must change nothing. A cut that left a space at
        // the end, for example, would be trimmed further the second time.
        ASSERT_EQ(ExampleVi::RegionNameFromPage(name), name) << "trimmed and cut already: " << input;
        const std::optional<std::string> fallback = ExampleVi::FallbackRegionName(input, ban);
        // The list is not empty, so there is always a name, if only an empty one.
        ASSERT_TRUE(fallback);
        ASSERT_TRUE(*fallback == "北京" || *fallback == name) << input;
        ++runs;
    }
    // Guards against a loop that ended almost at once and so proved nothing.
    EXPECT_GT(runs, 100);
    EXPECT_GT(parsed, 0) << "the mutations reach the parsers' success path too";
}
