/*
 * Checks phrase lookup, token replacement, loading of phrase documents and the choice of language.
 * All of this works on process-wide state: the phrase table, the installed preference store, the
 * log sink and the environment, which the fixture sets up for each test and puts back or clears
 * afterwards. The language comes from the stored preference if there is one and otherwise from the
 * locale variables. Rejected input shows up as captured log lines and a table that has not
 * changed.
 */
#include "engine/i18n/Localization.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// The last three phrases lack a usable Chinese text for different reasons: absent, empty and not a
// string.
constexpr std::string_view kPhrases = R"({
    "Pause": {"English": "Pause", "Chinese": "暂停"},
    "Win": {"English": "You made it through {[nights]} nights", "Chinese": "你守住了{[nights]}个夜晚"},
    "EnglishOnly": {"English": "Only in English"},
    "EmptyChinese": {"English": "Blank in Chinese", "Chinese": ""},
    "NumberChinese": {"English": "Numbered", "Chinese": 42}
})";

// In order of precedence. SetLocale() pairs its arguments with these names by index, so both must
// keep the same order.
const char* const kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

/// Each test gets its own preference file, an empty phrase table, a captured log and the locale
/// variables it sets restored afterwards.
class LocalizationTest : public ::testing::Test {
protected:
    LocalizationTest() {
        std::string pattern = (fs::temp_directory_path() / "nc-i18n-test-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer and
        // pattern then holds the real path. Throwing here is harmless to later tests: the
        // destructor of a half-built fixture does not run, and nothing shared has been changed
        // yet.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_Folder = pattern;
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            // Copied into a string because the setenv calls below may invalidate the pointer from
            // getenv. An empty optional keeps "not set" apart from "set to nothing".
            m_SavedLocale.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        // A known starting point, so the language of the machine running the tests does not decide
        // any result.
        SetLocale(nullptr, nullptr, "en_US.UTF-8");
        OpenStore();
        Localization::Clear();
        m_PreviousSink = Log::SetSink([this](LogLevel, std::string_view line) { m_Log.emplace_back(line); });
    }
    ~LocalizationTest() override {
        // The installed sink writes to m_Log through this, so it must be replaced before the
        // members are destroyed.
        Log::SetSink(std::move(m_PreviousSink));
        Localization::Clear();
        // Prefs was given a raw pointer, so it has to let go before the store is deleted.
        Prefs::Install(nullptr);
        m_Store.reset();
        for (const auto& [name, value] : m_SavedLocale) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
        std::error_code ec;
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        fs::remove_all(m_Folder, ec);
    }

    /// Opens (again) the preference file and makes it the process-wide store.
    void OpenStore() {
        // The old store is destroyed before the new one opens the same file; a plain assignment
        // would have both alive for a moment.
        m_Store.reset();
        m_Store = std::make_unique<PrefsStore>(m_Folder / "prefs.json");
        Prefs::Install(m_Store.get());
    }

    /// nullptr unsets the variable.
    static void SetLocale(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (std::size_t i = 0; i < std::size(kLocaleVariables); ++i) {
            if (values[i] != nullptr) ::setenv(kLocaleVariables[i], values[i], 1);
            else ::unsetenv(kLocaleVariables[i]);
        }
    }

    fs::path m_Folder;
    std::unique_ptr<PrefsStore> m_Store;
    std::vector<std::string> m_Log;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_SavedLocale;
    Log::Sink m_PreviousSink;
};

TEST_F(LocalizationTest, APhraseReadsInTheCurrentLanguage) {
    ASSERT_TRUE(Localization::LoadPhrases(kPhrases));
    Localization::SetCurrentLanguage("English");
    EXPECT_EQ(Localization::Translate("Pause"), "Pause");
    Localization::SetCurrentLanguage("Chinese");
    EXPECT_EQ(Localization::CurrentLanguage(), "Chinese");
    EXPECT_EQ(Localization::Translate("Pause"), "暂停");
}

TEST_F(LocalizationTest, WithoutTextToShowTheKeyItselfIsShown) {
    ASSERT_TRUE(Localization::LoadPhrases(kPhrases));
    Localization::SetCurrentLanguage("Chinese");
    // The fallback is the key and not the English text: "EnglishOnly" has an English entry, yet
    // Chinese shows the key. The empty key gives back an empty string.
    for (const char* key : {"NoSuchPhrase", "EnglishOnly", "EmptyChinese", "NumberChinese", ""}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Localization::Translate(key), key);
    }
    Localization::SetCurrentLanguage("English");
    // Only the bad Chinese text was dropped; the rest of the phrase is still usable.
    EXPECT_EQ(Localization::Translate("NumberChinese"), "Numbered");
}

TEST_F(LocalizationTest, TextsThatAreNotStringsAreSkippedWithOneWarning) {
    ASSERT_TRUE(Localization::LoadPhrases(R"({
        "Pause": {"English": "Pause", "Chinese": ["暂停"]},
        "Broken": "not a table of languages",
        "Night": {"English": null, "Chinese": "夜晚"}
    })"));
    ASSERT_EQ(m_Log.size(), 1u);
    // The three are the Chinese list of "Pause", the whole of "Broken" and the English null of
    // "Night", added up in a single line.
    EXPECT_NE(m_Log[0].find("skipped 3"), std::string::npos) << m_Log[0];
    // A phrase stays as long as one text is left, so "Broken", which has none, is the only one
    // absent.
    EXPECT_EQ(Localization::PhraseKeys(), (std::vector<std::string>{"Pause", "Night"}));
    ASSERT_EQ(Localization::Entries("Pause").size(), 1u);
    EXPECT_EQ(Localization::Entries("Pause")[0].language, "English");
    Localization::SetCurrentLanguage("Chinese");
    EXPECT_EQ(Localization::Translate("Night"), "夜晚");
}

TEST_F(LocalizationTest, KnownTokensAreReplacedAndUnknownOnesLeftAsWritten) {
    Localization::SetParameter("n", "14");
    // The value looks like a token itself, to show that inserted text is taken as it is.
    Localization::SetParameter("who", "{[n]}");
    // Pairs of text and expected result. In "{[x{[n]}" the first opening has no end of its own, so
    // it stays as written and the search goes on to the inner token. An empty name and a token
    // without both ends also count as plain text.
    const std::pair<const char*, const char*> kCases[] = {
        {"Night {[n]}", "Night 14"},
        {"{[n]}/{[n]}", "14/14"},
        {"{[missing]} left", "{[missing]} left"},
        {"{[n]", "{[n]"},
        {"n]}", "n]}"},
        {"{[x{[n]}", "{[x14"},
        {"{[]}", "{[]}"},
        {"guard {[who]}", "guard {[n]}"},  // a value is not scanned again
    };
    nlohmann::json doc = nlohmann::json::object();
    // Only English texts are needed, because no language has been chosen and the fixture's locale
    // leads to English.
    for (std::size_t i = 0; i < std::size(kCases); ++i) doc["T" + std::to_string(i)]["English"] = kCases[i].first;
    ASSERT_TRUE(Localization::LoadPhrases(doc.dump()));
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].first);
        EXPECT_EQ(Localization::Translate("T" + std::to_string(i)), kCases[i].second);
        // With tokens switched off the text comes back exactly as loaded.
        EXPECT_EQ(Localization::Translate("T" + std::to_string(i), /*applyTokens=*/false), kCases[i].first);
    }

    ASSERT_TRUE(Localization::LoadPhrases(kPhrases));
    Localization::SetParameter("nights", "14");
    Localization::SetCurrentLanguage("Chinese");
    EXPECT_EQ(Localization::Translate("Win"), "你守住了14个夜晚");
    // Parameters are filled in when a phrase is translated, not when it is loaded, so a new value
    // shows without reloading.
    Localization::SetParameter("nights", "3");
    EXPECT_EQ(Localization::Translate("Win"), "你守住了3个夜晚");
}

TEST_F(LocalizationTest, TheChosenLanguageIsKeptInThePreferencesUnderItsOwnKey) {
    Localization::SetCurrentLanguage("Chinese");
    EXPECT_EQ(m_Store->GetString("Language", ""), "Chinese");
    ASSERT_TRUE(m_Store->Save());

    // An English locale means that the Chinese read below can only come from the saved file.
    SetLocale(nullptr, nullptr, "en_US.UTF-8");
    OpenStore();
    EXPECT_EQ(Localization::CurrentLanguage(), "Chinese");

    std::ifstream in(m_Folder / "prefs.json");
    const auto file = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    // The whole section is compared, so any further string key written along the way would fail
    // the test.
    EXPECT_EQ(file["string"], (nlohmann::json{{"Language", "Chinese"}}));
    EXPECT_TRUE(file["float"].empty());
    EXPECT_TRUE(file["int"].empty());
}

TEST_F(LocalizationTest, WithoutAStoredChoiceTheLanguageFollowsTheSystemLocale) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        std::string_view expected;
    };
    // Only the language part of a locale counts: "zh" with or without region or encoding gives
    // Chinese, and whatever else is listed, "C" and nothing at all included, gives English.
    const Case kCases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "Chinese"},
        {nullptr, nullptr, "zh_TW", "Chinese"},
        {nullptr, nullptr, "zh", "Chinese"},
        {nullptr, nullptr, "en_US.UTF-8", "English"},
        {nullptr, nullptr, "de_DE.UTF-8", "English"},
        {nullptr, nullptr, "C", "English"},
        {nullptr, nullptr, nullptr, "English"},
        {"en_GB.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "English"},  // LC_ALL decides first
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "Chinese"},        // then LC_MESSAGES
        {"", "", "zh_CN.UTF-8", "Chinese"},                        // empty counts as unset
    };
    for (const Case& c : kCases) {
        // A std::string cannot be built from a null pointer, so unset variables are shown as "-".
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        SetLocale(c.all, c.messages, c.lang);
        // The cases run in one test without resetting anything, so with no stored choice the
        // variables must be read afresh for each.
        EXPECT_EQ(Localization::CurrentLanguage(), c.expected);
    }
    // Reading the default does not write it: the next locale still decides.
    EXPECT_FALSE(m_Store->HasKey("Language"));
}

TEST_F(LocalizationTest, AnUnknownLanguageFallsBackToEnglish) {
    // The locale says Chinese here, so an English result shows that an unknown name does not fall
    // back to the system language.
    SetLocale(nullptr, nullptr, "zh_CN.UTF-8");
    Localization::SetCurrentLanguage("Klingon");
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    EXPECT_EQ(m_Log.size(), 1u);

    // A hand-edited preference file is not trusted either.
    m_Store->SetString("Language", "chinese");
    // Language names are compared with case, so "chinese" is unknown, and a stored value is
    // checked again when it is read.
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
}

TEST_F(LocalizationTest, AMalformedDocumentIsLoggedOnceAndChangesNothing) {
    ASSERT_TRUE(Localization::LoadPhrases(kPhrases));
    Localization::SetCurrentLanguage("Chinese");
    const std::vector<std::string> keysBefore = Localization::PhraseKeys();
    const std::string full(kPhrases);
    // The array is valid JSON with the wrong kind of top level. The oversized document is valid
    // too, since trailing spaces are allowed, so only the size limit can reject it. Both carry
    // another Chinese text for "Pause", which would show if any part were taken over.
    const std::pair<const char*, std::string> kCases[] = {
        {"garbage", "\x01\x02 not json"},
        {"truncated", full.substr(0, full.size() / 2)},
        {"empty", ""},
        {"an array", R"([{"Pause": {"Chinese": "停"}}])"},
        {"oversized", R"({"Pause": {"Chinese": "停"}})" + std::string(Localization::kMaxDocumentBytes, ' ')},
    };
    for (const auto& [name, document] : kCases) {
        SCOPED_TRACE(name);
        // Emptied for each case, so the count below belongs to this document alone.
        m_Log.clear();
        EXPECT_FALSE(Localization::LoadPhrases(document));
        EXPECT_EQ(m_Log.size(), 1u);
        EXPECT_EQ(Localization::Translate("Pause"), "暂停");
        EXPECT_EQ(Localization::PhraseKeys(), keysBefore);
    }
}

TEST_F(LocalizationTest, EntriesAndKeysKeepDocumentOrderAndALaterDocumentReplacesWholePhrases) {
    ASSERT_TRUE(Localization::LoadPhrases(R"({
        "Zeta": {"Chinese": "泽塔", "English": "Zeta", "Japanese": "ゼータ"},
        "Alpha": {"English": "Alpha"}
    })"));
    const std::vector<PhraseEntry> zeta = Localization::Entries("Zeta");
    ASSERT_EQ(zeta.size(), 3u);
    EXPECT_EQ(zeta[0].language, "Chinese");
    EXPECT_EQ(zeta[0].text, "泽塔");
    EXPECT_EQ(zeta[1].language, "English");
    EXPECT_EQ(zeta[2].language, "Japanese");
    EXPECT_TRUE(Localization::Entries("Missing").empty());

    ASSERT_TRUE(Localization::LoadPhrases(R"({"Beta": {"English": "Beta"}, "Zeta": {"English": "Zed"}})"));
    // A replaced phrase keeps its first position, and a new one goes to the end.
    EXPECT_EQ(Localization::PhraseKeys(), (std::vector<std::string>{"Zeta", "Alpha", "Beta"}));
    // The replacement had one language, so the earlier three are not merged into it.
    ASSERT_EQ(Localization::Entries("Zeta").size(), 1u);
    Localization::SetCurrentLanguage("Chinese");
    EXPECT_EQ(Localization::Translate("Zeta"), "Zeta");  // the old Chinese text went with the phrase
}

}  // namespace
}  // namespace engine
