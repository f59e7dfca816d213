#include "engine/prefs/PrefsStore.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

/// A fresh folder per test, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "nc-prefs-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_Path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogCapture {
public:
    LogCapture() {
        m_Previous = Log::SetSink([this](LogLevel level, std::string_view text) {
            m_Lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() { Log::SetSink(std::move(m_Previous)); }
    const std::vector<LogLine>& Lines() const { return m_Lines; }
    void Clear() { m_Lines.clear(); }

private:
    Log::Sink m_Previous;
    std::vector<LogLine> m_Lines;
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FolderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Sets or unsets environment variables for one scope and restores them afterwards.
class ScopedEnv {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_Saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

class PrefsStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return m_Folder.Path() / "prefs.json"; }

    TempFolder m_Folder;
    LogCapture m_Log;
};

TEST_F(PrefsStoreTest, ASecondStoreOverTheSameFileReadsWhatTheFirstSaved) {
    {
        PrefsStore first(File());
        first.SetFloat("Sensitivity", 0.35f);
        first.SetInt("BestNight", 14);
        first.SetString("Language", "Chinese");
        first.SetString("Nickname", "守夜人");
        first.SetInt("Dropped", 1);
        first.DeleteKey("Dropped");
        ASSERT_TRUE(first.Save());
        EXPECT_FALSE(first.IsDirty());
    }
    PrefsStore second(File());
    EXPECT_EQ(second.GetFloat("Sensitivity", 0.0f), 0.35f);
    EXPECT_EQ(second.GetInt("BestNight", 0), 14);
    EXPECT_EQ(second.GetString("Language", ""), "Chinese");
    EXPECT_EQ(second.GetString("Nickname", ""), "守夜人");
    EXPECT_FALSE(second.HasKey("Dropped"));
    EXPECT_FALSE(second.IsDirty());
    EXPECT_TRUE(m_Log.Lines().empty());
}

TEST_F(PrefsStoreTest, FloatsAndIntsRoundTripBitForBit) {
    const float kFloats[] = {0.1f,
                             1.0f / 3.0f,
                             -0.0f,
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::lowest(),
                             16777217.0f,
                             std::nextafter(1.0f, 2.0f)};
    const int kInts[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    {
        PrefsStore store(File());
        for (std::size_t i = 0; i < std::size(kFloats); ++i) store.SetFloat("f" + std::to_string(i), kFloats[i]);
        for (std::size_t i = 0; i < std::size(kInts); ++i) store.SetInt("i" + std::to_string(i), kInts[i]);
        ASSERT_TRUE(store.Save());
    }
    // Exact, yet still the number a person would type when editing the file.
    EXPECT_NE(ReadFile(File()).find("\"f0\": 0.1,"), std::string::npos) << ReadFile(File());
    PrefsStore reread(File());
    for (std::size_t i = 0; i < std::size(kFloats); ++i) {
        SCOPED_TRACE(i);
        const float back = reread.GetFloat("f" + std::to_string(i), std::nanf(""));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(kFloats[i]));
    }
    for (std::size_t i = 0; i < std::size(kInts); ++i) EXPECT_EQ(reread.GetInt("i" + std::to_string(i), 7), kInts[i]);
}

TEST_F(PrefsStoreTest, AMissingKeyOrAKeyOfAnotherTypeGivesTheCallersDefault) {
    PrefsStore store(File());
    store.SetInt("Nights", 3);
    store.SetString("Name", "guard");
    EXPECT_EQ(store.GetInt("Absent", 7), 7);
    EXPECT_EQ(store.GetFloat("Nights", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("Nights", "none"), "none");
    EXPECT_EQ(store.GetInt("Name", -2), -2);
    EXPECT_TRUE(store.HasKey("Nights"));
    EXPECT_FALSE(store.HasKey("Absent"));

    // Setting another type replaces the value rather than keeping two.
    store.SetFloat("Nights", 2.5f);
    EXPECT_EQ(store.GetInt("Nights", -1), -1);
    EXPECT_EQ(store.GetFloat("Nights", 0.0f), 2.5f);
}

TEST_F(PrefsStoreTest, AMissingFileIsAnEmptyStoreWithoutALogLineAndTheFirstSaveCreatesItsFolder) {
    const fs::path file = m_Folder.Path() / "config" / "night-checkpoint" / "prefs.json";
    PrefsStore store(file);
    EXPECT_FALSE(store.HasKey("Language"));
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(m_Log.Lines().empty());

    store.SetInt("Nights", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(file).GetInt("Nights", 0), 1);
    EXPECT_EQ(FolderListing(file.parent_path()), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsStoreTest, OnlyAChangeMakesTheStoreDirtyAndACleanSaveWritesNothing) {
    PrefsStore store(File());
    store.SetFloat("Volume", 0.5f);
    store.SetFloat("Volume", 0.5f);
    ASSERT_TRUE(store.Save());

    // The file is gone behind the store's back: a save with nothing changed must not bring it back.
    fs::remove(File());
    store.SetFloat("Volume", 0.5f);
    store.DeleteKey("NeverSet");
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(fs::exists(File()));

    store.SetFloat("Volume", 0.25f);
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(File()).GetFloat("Volume", 0.0f), 0.25f);
}

TEST_F(PrefsStoreTest, DestroyingADirtyStoreSavesIt) {
    { PrefsStore(File()).SetString("Language", "English"); }
    EXPECT_EQ(PrefsStore(File()).GetString("Language", ""), "English");
}

TEST_F(PrefsStoreTest, AWriteInterruptedBeforeTheRenameKeepsTheOldFileAndTheNextSaveSucceeds) {
    PrefsStore store(File());
    store.SetInt("Nights", 3);
    ASSERT_TRUE(store.Save());
    const std::string before = ReadFile(File());

    store.SetInt("Nights", 4);
    store.SetWriteFaultForTesting(PrefsStore::WriteFault::BeforeRename);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(ReadFile(File()), before);
    // What a crash at that moment leaves: the old file and a complete temporary file beside it.
    const std::vector<std::string> afterCrash = FolderListing(m_Folder.Path());
    ASSERT_EQ(afterCrash.size(), 2u);
    EXPECT_EQ(afterCrash[0], "prefs.json");
    EXPECT_EQ(PrefsStore(File()).GetInt("Nights", 0), 3);  // also clears the leftover

    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(PrefsStore(File()).GetInt("Nights", 0), 4);
    EXPECT_EQ(FolderListing(m_Folder.Path()), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsStoreTest, ACorruptFileIsLoggedOnceKeptAsideAndReadAsEmptyAndTheNextSaveWorks) {
    const std::string header = R"("format":"night-checkpoint-prefs","version":1)";
    const std::string valid = "{" + header + R"(,"int":{"Nights":3}})";
    const std::string tooDeep = "{" + header + R"(,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::string huge = valid + std::string(PrefsStore::kMaxFileBytes, ' ');
    const std::pair<const char*, std::string> kCases[] = {
        {"garbage", "\x89PNG\r\n\x1a\n\x01\x02 not json at all"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"empty", ""},
        {"not an object", "[1,2,3]"},
        {"another program's file", R"({"format":"something-else","version":1,"int":{"Nights":3}})"},
        {"unknown version", R"({"format":"night-checkpoint-prefs","version":2,"int":{"Nights":3}})"},
        {"section of the wrong type", "{" + header + R"(,"int":[3]})"},
        {"float that is a string", "{" + header + R"(,"float":{"Volume":"loud"},"int":{"Nights":3}})"},
        {"float out of range", "{" + header + R"(,"float":{"Volume":1e300},"int":{"Nights":3}})"},
        {"int with a fraction", "{" + header + R"(,"int":{"Nights":3.5}})"},
        {"int beyond 32 bits", "{" + header + R"(,"int":{"Nights":4294967299}})"},
        {"string that is a number", "{" + header + R"(,"string":{"Language":5},"int":{"Nights":3}})"},
        {"nested too deeply", tooDeep},
        {"larger than the limit", huge},
    };
    for (const auto& [name, contents] : kCases) {
        SCOPED_TRACE(name);
        TempFolder folder;
        const fs::path file = folder.Path() / "prefs.json";
        WriteFile(file, contents);
        m_Log.Clear();

        PrefsStore store(file);
        EXPECT_FALSE(store.HasKey("Nights"));
        ASSERT_EQ(m_Log.Lines().size(), 1u);
        EXPECT_EQ(m_Log.Lines()[0].level, LogLevel::Warning);
        EXPECT_NE(m_Log.Lines()[0].text.find(file.string()), std::string::npos) << m_Log.Lines()[0].text;
        EXPECT_EQ(ReadFile(folder.Path() / "prefs.json.corrupt-1"), contents);
        // Reopening does not report the same file again.
        EXPECT_FALSE(PrefsStore(file).HasKey("Nights"));
        EXPECT_EQ(m_Log.Lines().size(), 1u);

        store.SetInt("Nights", 5);
        EXPECT_TRUE(store.Save());
        EXPECT_EQ(PrefsStore(file).GetInt("Nights", 0), 5);
        EXPECT_EQ(m_Log.Lines().size(), 1u);
    }
}

TEST_F(PrefsStoreTest, AnEarlierCorruptCopyIsNeverOverwritten) {
    WriteFile(m_Folder.Path() / "prefs.json.corrupt-1", "kept from last week");
    WriteFile(File(), "{ broken");
    PrefsStore store(File());
    EXPECT_EQ(ReadFile(m_Folder.Path() / "prefs.json.corrupt-1"), "kept from last week");
    EXPECT_EQ(ReadFile(m_Folder.Path() / "prefs.json.corrupt-2"), "{ broken");
    ASSERT_EQ(m_Log.Lines().size(), 1u);
    EXPECT_NE(m_Log.Lines()[0].text.find("prefs.json.corrupt-2"), std::string::npos);
}

TEST_F(PrefsStoreTest, UnknownSectionsAndKeysSurviveARewrite) {
    const nlohmann::ordered_json original = nlohmann::ordered_json::parse(R"({
        "format": "night-checkpoint-prefs", "version": 1,
        "window": {"width": 1280, "layout": [1, {"docked": null}]},
        "note": "edited by hand",
        "float": {"FutureSlider": 0.75},
        "int": {"Nights": 3},
        "string": {"FutureName": "x"},
        "bool": {"Subtitles": true}
    })");
    WriteFile(File(), original.dump());
    {
        PrefsStore store(File());
        store.SetInt("Nights", 4);
        ASSERT_TRUE(store.Save());
    }
    const auto rewritten = nlohmann::ordered_json::parse(ReadFile(File()));
    EXPECT_EQ(rewritten["window"], original["window"]);
    EXPECT_EQ(rewritten["note"], original["note"]);
    EXPECT_EQ(rewritten["bool"], original["bool"]);
    EXPECT_EQ(rewritten["float"]["FutureSlider"], 0.75);
    EXPECT_EQ(rewritten["string"]["FutureName"], "x");
    EXPECT_EQ(rewritten["int"]["Nights"], 4);
    EXPECT_EQ(rewritten["format"], "night-checkpoint-prefs");
    EXPECT_EQ(rewritten["version"], 1);
}

TEST_F(PrefsStoreTest, ASaveThatCannotWriteReturnsFalseLogsOnceAndSucceedsOnceTheWayIsClear) {
    // A plain file where the preferences folder should be.
    const fs::path blocker = m_Folder.Path() / "night-checkpoint";
    WriteFile(blocker, "not a folder");
    PrefsStore store(blocker / "prefs.json");
    store.SetInt("Nights", 2);
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty());
    ASSERT_EQ(m_Log.Lines().size(), 1u);
    EXPECT_EQ(m_Log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(m_Log.Lines()[0].text.find((blocker / "prefs.json").string()), std::string::npos);

    fs::remove(blocker);
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(blocker / "prefs.json").GetInt("Nights", 0), 2);
}

TEST_F(PrefsStoreTest, ANonFiniteFloatIsRefusedAndTheStoredValueKept) {
    PrefsStore store(File());
    store.SetFloat("Volume", 0.5f);
    ASSERT_TRUE(store.Save());
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        store.SetFloat("Volume", bad);
        store.SetFloat("Fresh", bad);
    }
    EXPECT_EQ(store.GetFloat("Volume", 0.0f), 0.5f);
    EXPECT_FALSE(store.HasKey("Fresh"));
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(m_Log.Lines().size(), 4u);
}

TEST(PrefsStoreDefaultFile, FollowsXdgConfigHomeElseHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case kCases[] = {
        {"/xdg/config", "/home/guard", "/xdg/config/night-checkpoint/prefs.json"},
        {nullptr, "/home/guard", "/home/guard/.config/night-checkpoint/prefs.json"},
        {"", "/home/guard", "/home/guard/.config/night-checkpoint/prefs.json"},
        {"relative/config", "/home/guard", "/home/guard/.config/night-checkpoint/prefs.json"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", c.xdg);
        env.Set("HOME", c.home);
        EXPECT_EQ(PrefsStore::DefaultFile(), fs::path(c.expected));
    }
}

}  // namespace
}  // namespace engine
