/*
 * Drives PrefsStore through real files in temporary folders, then checks the getters, the bytes on
 * disk, the folder's listing and the captured log. The fixture gives each test its own folder and
 * log capture, and tests that loop over cases make a further folder per case. Many tests end one
 * store's scope before opening the next, because destroying a dirty store saves it and a living
 * owner keeps later stores on that file from writing. Cases that give up an identity or use up
 * file descriptors run in a forked child, so the change ends with that process.
 */
#include "engine/prefs/PrefsStore.h"

#include "engine/core/Log.h"
#include "tests/support/ScopedAppIdentity.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
struct TempFolder : testing_support::TempFolder {
    TempFolder() : testing_support::TempFolder("nc-prefs-test") {}
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// The installed sink holds a pointer to this object, so it must stay at one address for as long as
// it is installed. Captures must also end in the reverse order of their creation, since each puts
// back the sink it found.
class LogCapture {
public:
    LogCapture() {
        m_Previous = Log::SetSink([this](LogLevel level, std::string_view text) {
            // The text arrives as a view that need not outlive the call, so the line keeps its own
            // copy.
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

// A file that cannot be opened gives an empty string, the same result as an empty file, so a test
// that must tell the two apart has to check existence as well.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole contents. The stream closes on return, so a store opened on the next line
// sees the bytes.
void WriteFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The folder's files, but for the store's lock, which stays beside the file once it was made.
std::vector<std::string> FolderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() != ".lock") names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets tests compare whole listings and index
    // into them.
    std::sort(names.begin(), names.end());
    return names;
}

/// Sets or unsets environment variables for one scope and restores them afterwards.
class ScopedEnv {
public:
    void Set(const char* name, const char* value) {
        // The old value is copied into a string before the change, because setenv or unsetenv may
        // invalidate the pointer that getenv returned.
        const char* old = std::getenv(name);
        m_Saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // Undone newest first, so a name set twice ends at its oldest value: with A=1, then Set to
        // x and to y, the saved pairs are 1 and x, and the restore writes x and then 1.
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

/// Runs `work` in a child process that may take at most `seconds`, so a hang or a crash fails the
/// test instead of stalling the run; true if it finished and returned true.
template <typename Work>
bool InChild(int seconds, Work work) {
    // The child gets a copy of the parent's memory, so nothing it changes there comes back; the
    // exit status is its only answer. It leaves through _exit, which skips exit handlers and the
    // fixture's destructors, so the parent's temporary folder is not removed by the child. Locals
    // inside `work` are still destroyed when it returns.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(static_cast<unsigned>(seconds));
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    // A child ended by a signal, SIGALRM from the time limit included, did not exit normally and
    // counts as false, just like one whose work returned false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The account of a player who is not the file's owner: root's processes become "nobody".
bool BecomeAnotherUser() {
    if (::geteuid() != 0) return true;  // already not the owner of a root-made file
    const passwd* nobody = ::getpwnam("nobody");
    // The group has to change first: once the user id is no longer root's, the process may not
    // change its group.
    return nobody && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0;
}

// Members are destroyed in reverse order, so the log sink is put back before the folder and the
// identity go. Stores are locals of the test bodies and end earlier still, so what their
// destructors log is captured too.
class PrefsStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return m_Folder.Path() / "prefs.json"; }

    /// The game's files: "night-checkpoint-prefs" is what they say they are.
    testing_support::ScopedAppIdentity m_Identity;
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
        // Set and deleted before the first save, so the key must not reach the file at all.
        first.SetInt("Dropped", 1);
        first.DeleteKey("Dropped");
        ASSERT_TRUE(first.Save());
        EXPECT_FALSE(first.IsDirty());
    }
    // Opened after the first store's scope has closed; with the first one alive this store would
    // only be a reader.
    PrefsStore second(File());
    EXPECT_EQ(second.GetFloat("Sensitivity", 0.0f), 0.35f);
    EXPECT_EQ(second.GetInt("BestNight", 0), 14);
    EXPECT_EQ(second.GetString("Language", ""), "Chinese");
    EXPECT_EQ(second.GetString("Nickname", ""), "守夜人");
    EXPECT_FALSE(second.HasKey("Dropped"));
    EXPECT_FALSE(second.IsDirty());
    // Covers both stores: neither an ordinary save nor the reload of a well-formed file may log.
    EXPECT_TRUE(m_Log.Lines().empty());
}

TEST_F(PrefsStoreTest, FloatsAndIntsRoundTripBitForBit) {
    // Chosen for what a careless text conversion loses: the sign of zero, the smallest subnormal,
    // both ends of the range, and the neighbour of 1.0, which needs nine significant digits. The
    // literal 16777217 is 2^24 + 1, which a float cannot hold, so the value stored is already
    // 16777216.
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
        // The default is a NaN, whose bits match none of the listed values, so a lost key cannot
        // pass for a stored one. The 7 used for the ints below does the same job.
        const float back = reread.GetFloat("f" + std::to_string(i), std::nanf(""));
        // Bits are compared because == treats -0.0f and 0.0f as equal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(kFloats[i]));
    }
    for (std::size_t i = 0; i < std::size(kInts); ++i) EXPECT_EQ(reread.GetInt("i" + std::to_string(i), 7), kInts[i]);
}

TEST_F(PrefsStoreTest, AMissingKeyOrAKeyOfAnotherTypeGivesTheCallersDefault) {
    PrefsStore store(File());
    store.SetInt("Nights", 3);
    store.SetString("Name", "guard");
    EXPECT_EQ(store.GetInt("Absent", 7), 7);
    // Types are not converted: the stored int 3 does not come back as 3.0f, the caller gets 1.5f.
    EXPECT_EQ(store.GetFloat("Nights", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("Nights", "none"), "none");
    EXPECT_EQ(store.GetInt("Name", -2), -2);
    EXPECT_TRUE(store.HasKey("Nights"));
    EXPECT_FALSE(store.HasKey("Absent"));

    // Setting another type replaces the value rather than keeping two.
    store.SetFloat("Nights", 2.5f);
    // The int went away when the float took the key, so the int getter falls back to its default.
    EXPECT_EQ(store.GetInt("Nights", -1), -1);
    EXPECT_EQ(store.GetFloat("Nights", 0.0f), 2.5f);
}

TEST_F(PrefsStoreTest, AMissingFileIsAnEmptyStoreWithoutALogLineAndTheFirstSaveCreatesItsFolder) {
    // Two levels of folders are absent here, so the save has to create the whole chain and not
    // just the last one.
    const fs::path file = m_Folder.Path() / "config" / "night-checkpoint" / "prefs.json";
    PrefsStore store(file);
    EXPECT_FALSE(store.HasKey("Language"));
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(m_Log.Lines().empty());

    store.SetInt("Nights", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(file).GetInt("Nights", 0), 1);
    // Also shows that a finished save leaves no temporary file beside the result.
    EXPECT_EQ(FolderListing(file.parent_path()), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsStoreTest, OnlyAChangeMakesTheStoreDirtyAndACleanSaveWritesNothing) {
    PrefsStore store(File());
    store.SetFloat("Volume", 0.5f);
    store.SetFloat("Volume", 0.5f);
    ASSERT_TRUE(store.Save());

    // The file is gone behind the store's back: a save with nothing changed must not bring it back.
    fs::remove(File());
    // Equal to the value last saved, so it is no change; neither is deleting a key that was never
    // there.
    store.SetFloat("Volume", 0.5f);
    store.DeleteKey("NeverSet");
    EXPECT_FALSE(store.IsDirty());
    // A save with nothing to write reports success, so false means that changes are still unsaved.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(fs::exists(File()));

    store.SetFloat("Volume", 0.25f);
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PrefsStore(File()).GetFloat("Volume", 0.0f), 0.25f);
}

// The store is a temporary, destroyed at the end of its statement; no Save is called, so the value
// can reach the file only through the destructor.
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
    // The fault hits one attempt: the Flush further down succeeds without the test clearing it.
    store.SetWriteFaultForTesting(PrefsStore::WriteFault::BeforeRename);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(ReadFile(File()), before);
    // What a crash at that moment leaves: the old file and a complete temporary file beside it.
    const std::vector<std::string> afterCrash = FolderListing(m_Folder.Path());
    ASSERT_EQ(afterCrash.size(), 2u);
    // The plain name sorts first because it is a prefix of the temporary file's name.
    EXPECT_EQ(afterCrash[0], "prefs.json");
    // Another store while this one lives reads the old file, and leaves the temporary file alone:
    // it may be the owner's write in progress.
    EXPECT_EQ(PrefsStore(File()).GetInt("Nights", 0), 3);
    EXPECT_EQ(FolderListing(m_Folder.Path()).size(), 2u);

    // Save would hold back until the pause after a failure is over; Flush tries at once.
    EXPECT_TRUE(store.Flush()) << "the next attempt, without waiting for the retry";
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(PrefsStore(File()).GetInt("Nights", 0), 4);
}

TEST_F(PrefsStoreTest, TheNextStartClearsWhatAnInterruptedWriteLeftBehind) {
    // Shaped like the store's own temporary names, with six characters after "tmp-". The other
    // file has seven there and must survive, so the cleanup may not simply take whatever begins
    // with "prefs.json.tmp-".
    const std::string leftover = "prefs.json.tmp-Ab12Cd";
    WriteFile(m_Folder.Path() / leftover, "half a write");
    WriteFile(m_Folder.Path() / "prefs.json.tmp-notours", "someone else's");
    PrefsStore(File()).SetInt("Nights", 2);
    EXPECT_EQ(FolderListing(m_Folder.Path()), (std::vector<std::string>{"prefs.json", "prefs.json.tmp-notours"}));
}

TEST_F(PrefsStoreTest, AFileThatIsNotOursIsLoggedOnceKeptAsideAndReadAsEmptyAndTheNextSaveWorks) {
    const std::string header = R"("format":"night-checkpoint-prefs","version":1)";
    // The good document from which the truncated and the overlong cases are built. It is 66 bytes
    // long, so its first half stops after 33, inside the format string just before the closing
    // quote.
    const std::string valid = "{" + header + R"(,"int":{"Nights":3}})";
    // The brackets balance, so depth is the only thing wrong with it and a plain syntax error
    // cannot explain the refusal.
    const std::string tooDeep = "{" + header + R"(,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::string tooMuch = "{" + header + R"(,"int":{"Nights":3},"notes":")" + std::string(PrefsStore::kMaxFileBytes, 'a') + "\"}";
    // Blanks after a JSON document are legal, so the length alone makes this one unacceptable.
    const std::string tooLong = valid + std::string(PrefsStore::kMaxReadBytes, ' ');
    const std::pair<const char*, std::string> kCases[] = {
        {"garbage", "\x89PNG\r\n\x1a\n\x01\x02 not json at all"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"empty", ""},
        {"not an object", "[1,2,3]"},
        {"another program's file", R"({"format":"something-else","version":1,"int":{"Nights":3}})"},
        {"unknown version", R"({"format":"night-checkpoint-prefs","version":2,"int":{"Nights":3}})"},
        {"nested too deeply", tooDeep},
        {"contents beyond the size rule", tooMuch},
        {"a file beyond what is read at all", tooLong},
    };
    for (const auto& [name, contents] : kCases) {
        SCOPED_TRACE(name);
        // A new folder per case, so the copy set aside is number 1 each time.
        TempFolder folder;
        const fs::path file = folder.Path() / "prefs.json";
        WriteFile(file, contents);
        m_Log.Clear();
        {
            PrefsStore store(file);
            // Several of these documents do hold Nights = 3; finding it absent shows that the file
            // is refused as a whole, not read in part.
            EXPECT_FALSE(store.HasKey("Nights"));
            ASSERT_EQ(m_Log.Lines().size(), 1u);
            EXPECT_EQ(m_Log.Lines()[0].level, LogLevel::Warning);
            EXPECT_NE(m_Log.Lines()[0].text.find(file.string()), std::string::npos) << m_Log.Lines()[0].text;
            EXPECT_EQ(ReadFile(folder.Path() / "prefs.json.corrupt-1"), contents);
            store.SetInt("Nights", 5);
            EXPECT_TRUE(store.Save());
        }
        // Reopening reads what was saved and does not report the old file again.
        EXPECT_EQ(PrefsStore(file).GetInt("Nights", 0), 5);
        // Still the single line from the first opening, since the log was not cleared in between.
        EXPECT_EQ(m_Log.Lines().size(), 1u);
    }
}

TEST_F(PrefsStoreTest, ABadEntryLosesOnlyItselfAndTheLogNamesIt) {
    const std::string header = R"("format":"night-checkpoint-prefs","version":1)";
    // Each document holds Nights = 3 and BGMVolume = 0.5 beside one defect, so the same two checks
    // serve every case. For duplicates the first value wins, 3 and not 9, and a key in both
    // sections keeps its int. The int 4294967299 is 2^32 + 3, which cut to 32 bits would turn into
    // a plausible 3, and 1e300 fits a double but not a float.
    const struct {
        const char* name;
        std::string contents;
        const char* named;  // what the log must name
    } kCases[] = {
        {"a best time written as a float", "{" + header + R"(,"float":{"BGMVolume":0.5},"int":{"NormalBest":500.0,"HardBest":700,"Nights":3}})",
         "\"int\".\"NormalBest\""},
        {"a section of the wrong type", "{" + header + R"(,"string":[3],"int":{"Nights":3},"float":{"BGMVolume":0.5}})", "\"string\""},
        {"a float that is a string", "{" + header + R"(,"float":{"Volume":"loud","BGMVolume":0.5},"int":{"Nights":3}})", "\"Volume\""},
        {"a float out of range", "{" + header + R"(,"float":{"Volume":1e300,"BGMVolume":0.5},"int":{"Nights":3}})", "\"Volume\""},
        {"an int with a fraction", "{" + header + R"(,"int":{"Nights":3,"Best":3.5},"float":{"BGMVolume":0.5}})", "\"Best\""},
        {"an int beyond 32 bits", "{" + header + R"(,"int":{"Nights":3,"Best":4294967299},"float":{"BGMVolume":0.5}})", "\"Best\""},
        {"a string that is a number", "{" + header + R"(,"string":{"Language":5},"int":{"Nights":3},"float":{"BGMVolume":0.5}})", "\"Language\""},
        {"a key twice in a section", "{" + header + R"(,"int":{"Nights":3,"Nights":9},"float":{"BGMVolume":0.5}})", "\"int\".\"Nights\" appears twice"},
        {"a section twice", "{" + header + R"(,"int":{"Nights":3},"float":{"BGMVolume":0.5},"int":{"Nights":9}})", "\"int\" appears twice"},
        {"a key in two sections", "{" + header + R"(,"int":{"Nights":3},"float":{"Nights":9.5,"BGMVolume":0.5}})", "\"float\".\"Nights\" is also in \"int\""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.Path() / "prefs.json";
        WriteFile(file, c.contents);
        m_Log.Clear();
        {
            PrefsStore store(file);
            EXPECT_EQ(store.GetInt("Nights", 0), 3) << "the good entries stay";
            EXPECT_EQ(store.GetFloat("BGMVolume", 0.0f), 0.5f);
            ASSERT_EQ(m_Log.Lines().size(), 1u);
            EXPECT_EQ(m_Log.Lines()[0].level, LogLevel::Warning);
            EXPECT_NE(m_Log.Lines()[0].text.find(c.named), std::string::npos) << m_Log.Lines()[0].text;
            EXPECT_EQ(ReadFile(folder.Path() / "prefs.json.corrupt-1"), c.contents) << "kept aside byte for byte";
            // Nothing here calls Save: being dirty is what makes the destructor write the cleaned
            // file that is opened next.
            EXPECT_TRUE(store.IsDirty()) << "the file is rewritten without the bad entry";
        }
        // The rewritten file is clean: read again, it keeps the good entries and reports nothing.
        PrefsStore again(file);
        EXPECT_EQ(again.GetInt("Nights", 0), 3);
        EXPECT_EQ(again.GetFloat("BGMVolume", 0.0f), 0.5f);
        EXPECT_EQ(m_Log.Lines().size(), 1u);
    }
    // The best times of a file with one bad entry survive it.
    TempFolder folder;
    const fs::path file = folder.Path() / "prefs.json";
    WriteFile(file, "{" + header + R"(,"float":{"SFXVolume":0.7},"int":{"NormalBest":500.0,"HardBest":700}})");
    PrefsStore store(file);
    EXPECT_EQ(store.GetInt("HardBest", -1), 700);
    EXPECT_EQ(store.GetFloat("SFXVolume", 1.0f), 0.7f);
    EXPECT_FALSE(store.HasKey("NormalBest"));
}

TEST_F(PrefsStoreTest, AnEarlierCorruptCopyIsNeverOverwritten) {
    WriteFile(m_Folder.Path() / "prefs.json.corrupt-1", "kept from last week");
    WriteFile(File(), "{ broken");
    PrefsStore store(File());
    EXPECT_EQ(ReadFile(m_Folder.Path() / "prefs.json.corrupt-1"), "kept from last week");
    // Number 1 is taken, so the copy moves on to the next free number, and the log line has to
    // give the name really used.
    EXPECT_EQ(ReadFile(m_Folder.Path() / "prefs.json.corrupt-2"), "{ broken");
    ASSERT_EQ(m_Log.Lines().size(), 1u);
    EXPECT_NE(m_Log.Lines()[0].text.find("prefs.json.corrupt-2"), std::string::npos);
}

TEST_F(PrefsStoreTest, UnknownSectionsAndKeysSurviveARewrite) {
    // Mixes sections the store has no part in, at several depths and with a null, with unknown
    // keys inside the sections it does use. The comparison is made on parsed values, so layout and
    // key order do not matter.
    const nlohmann::json original = nlohmann::json::parse(R"({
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
    // What they hold survives; the order of their keys may not (they are written sorted).
    const auto rewritten = nlohmann::json::parse(ReadFile(File()));
    EXPECT_EQ(rewritten["window"], original["window"]);
    EXPECT_EQ(rewritten["note"], original["note"]);
    EXPECT_EQ(rewritten["bool"], original["bool"]);
    // 0.75 is exact in binary, so it compares equal to the double even if it passed through a
    // float.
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
    double now = 100.0;
    // Retry pauses are measured on this clock, so the test moves through minutes without sleeping.
    store.SetClockForTesting([&now] { return now; });
    store.SetInt("Nights", 2);
    // A window saves at the end of every frame: ten seconds of frames try again after 1 s, then
    // after 2 s and 4 s more, not every frame.
    for (int frame = 0; frame < 600; ++frame, now += 1.0 / 60.0) EXPECT_FALSE(store.Save());
    // Attempts fall at about 0, 1, 3 and 7 seconds; with the pause doubling again the next would
    // come at 15, after the ten seconds are over. The calls in between return false without
    // touching the disk.
    EXPECT_EQ(store.WriteAttempts(), 4);
    EXPECT_TRUE(store.IsDirty());
    ASSERT_EQ(m_Log.Lines().size(), 1u);
    EXPECT_EQ(m_Log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(m_Log.Lines()[0].text.find((blocker / "prefs.json").string()), std::string::npos);
    // The pause between attempts stops growing at a minute.
    for (int attempt = 0; attempt < 12; ++attempt, now += PrefsStore::kLastRetrySeconds) store.Save();
    const int attempts = store.WriteAttempts();
    now += PrefsStore::kLastRetrySeconds - 0.5;
    store.Save();
    now += 1.0;
    store.Save();
    EXPECT_EQ(store.WriteAttempts(), attempts + 1);

    fs::remove(blocker);
    // Moves past the longest pause; without it Save could return false for being too early
    // although the way is clear.
    now += PrefsStore::kLastRetrySeconds;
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
    // Two bad values for two keys make four refusals, each with its own line.
    EXPECT_EQ(m_Log.Lines().size(), 4u);
}

TEST(PrefsStoreDefaultFile, FollowsXdgConfigHomeElseHome) {
    testing_support::ScopedAppIdentity identity;
    struct Case {
        // Null means the variable is unset, which differs from the empty string of the third case;
        // both must lead to HOME, and so must a relative path.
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
        // Lives for one pass of the loop, so each case starts from the real environment again.
        ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", c.xdg);
        env.Set("HOME", c.home);
        EXPECT_EQ(PrefsStore::DefaultFile(), fs::path(c.expected));
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(PrefsStoreTest, AFileThatIsThereButCannotBeReadIsNeverWrittenOver) {
    const std::string stored = R"({"format":"night-checkpoint-prefs","version":1,"int":{"NormalBest":612,"HardBest":801}})";
    // Each case opens the store in a child process, bounded in time: a FIFO once made the game
    // wait for ever, and changing who we are or how many files we may open must not outlive it.
    const struct {
        const char* name;
        // Both steps are plain function pointers, so the lambdas in the table cannot capture
        // anything; the path comes in as an argument.
        bool (*prepare)(const fs::path& file);  // in the parent: what is at the path
        bool (*inChild)();                      // in the child, before the store opens
    } kCases[] = {
        {"another user's file, 0600",
         [](const fs::path& file) {
             // Others may enter the folder, so the file's own mode is the only thing that stops
             // the child from reading it.
             fs::permissions(file.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                      fs::perms::others_read | fs::perms::others_exec);
             // Permission bits do not hold root back, so a root run leaves the file to its owner
             // and the child changes user. Any other run stays the same user and takes away every
             // permission instead.
             fs::permissions(file, ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
             return true;
         },
         BecomeAnotherUser},
        {"too many open files",
         [](const fs::path&) { return true; },
         [] {
             // Every descriptor the child may have is in use already.
             rlimit limit{};
             ::getrlimit(RLIMIT_NOFILE, &limit);
             // A low limit lets the loop below run out after a few dozen opens. The descriptors
             // stay open on purpose and are released when the child exits.
             limit.rlim_cur = 64;
             if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
             while (::open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
             }
             // Makes sure the loop ended at the process's own limit and not through some other
             // failure of open.
             return errno == EMFILE;
         }},
        {"a FIFO", [](const fs::path& file) { return fs::remove(file) && ::mkfifo(file.c_str(), 0600) == 0; }, [] { return true; }},
        {"a folder", [](const fs::path& file) { return fs::remove(file) && fs::create_directory(file); }, [] { return true; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.Path() / "prefs.json";
        WriteFile(file, stored);
        ASSERT_TRUE(c.prepare(file));
        const auto inChild = c.inChild;
        const bool refused = InChild(20, [&file, inChild] {
            // A preparation that failed counts as a failed case, so the test cannot pass without
            // the condition it is about.
            if (!inChild()) return false;
            PrefsStore store(file);
            // Makes the store dirty, because a clean one would answer true to Save. The store is
            // destroyed as the lambda returns, so a write from its destructor would show up in the
            // parent's checks.
            store.SetInt("NormalBest", 5);
            // It says why it cannot write, and never tries.
            return store.GetAccess() == PrefsStore::Access::Unreadable && !store.Save() && !store.Flush() &&
                   store.WriteAttempts() == 0;
        });
        EXPECT_TRUE(refused) << "the store must find the file unreadable, in time, and refuse to save";
        // Looks at the path without opening it, since opening a FIFO to read could block this
        // process.
        const fs::file_status status = fs::symlink_status(file);
        if (fs::is_regular_file(status)) {
            // The mode may have been cleared for the owner too, so it is opened up again before
            // reading back.
            fs::permissions(file, fs::perms::owner_all);
            EXPECT_EQ(ReadFile(file), stored) << "the best times are still there";
        } else {
            // The type must be unchanged: a save that renamed its temporary file over the FIFO
            // would have left a regular file.
            EXPECT_EQ(status.type(), std::string_view(c.name) == "a FIFO" ? fs::file_type::fifo : fs::file_type::directory);
        }
    }
    // In this process too, it says so once.
    TempFolder folder;
    fs::create_directory(folder.Path() / "prefs.json");
    // Lines logged in the children went into their own copies of the capture, so the message is
    // checked once more here.
    m_Log.Clear();
    PrefsStore store(folder.Path() / "prefs.json");
    store.SetInt("Nights", 1);
    for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(store.Save());
    ASSERT_EQ(m_Log.Lines().size(), 1u);
    EXPECT_NE(m_Log.Lines()[0].text.find("not saving"), std::string::npos) << m_Log.Lines()[0].text;
}

TEST_F(PrefsStoreTest, OneStoreAtATimeWritesAFileAndASecondOneSaysItDoesNot) {
    // Held by pointer so that the test can end this store midway, while later ones are opened.
    auto first = std::make_unique<PrefsStore>(File());
    first->SetInt("NormalBest", 612);
    ASSERT_TRUE(first->Save());
    m_Log.Clear();
    {
        // Both stores belong to one process, so the lock has to tell stores apart and not only
        // processes.
        PrefsStore second(File());
        EXPECT_EQ(second.GetAccess(), PrefsStore::Access::InUse);
        EXPECT_EQ(second.GetInt("NormalBest", -1), 612) << "it still reads";
        second.SetInt("NormalBest", 900);  // a slower run finishing last
        // The refused change is still pending when this store is destroyed, so the next read also
        // proves that the destructor wrote nothing.
        EXPECT_FALSE(second.Save());
        ASSERT_EQ(m_Log.Lines().size(), 1u);
        EXPECT_NE(m_Log.Lines()[0].text.find("in use"), std::string::npos);
    }
    EXPECT_EQ(PrefsStore(File()).GetInt("NormalBest", -1), 612);
    first->SetInt("HardBest", 801);
    EXPECT_TRUE(first->Save()) << "the first keeps writing";
    // Destroying the owner gives up the file; the lock file may stay in the folder without
    // blocking the next store.
    first.reset();
    // Once the owner is gone, the next store owns the file.
    PrefsStore next(File());
    EXPECT_EQ(next.GetAccess(), PrefsStore::Access::Writable);
    EXPECT_EQ(next.GetInt("HardBest", -1), 801);
}

TEST_F(PrefsStoreTest, ASymlinkedFileIsWrittenThroughToItsTarget) {
    const fs::path real = m_Folder.Path() / "dotfiles" / "prefs.json";
    fs::create_directories(real.parent_path());
    WriteFile(real, R"({"format":"night-checkpoint-prefs","version":1,"int":{"NormalBest":612}})");
    // The link's target is relative and counts from the link's folder, not from the working
    // directory.
    fs::create_symlink(fs::path("dotfiles") / "prefs.json", File());
    {
        PrefsStore store(File());
        EXPECT_EQ(store.GetInt("NormalBest", -1), 612);
        store.SetInt("HardBest", 801);
        ASSERT_TRUE(store.Save());
    }
    // A rename onto the link's own path would have replaced it with a regular file and left the
    // target unchanged.
    EXPECT_TRUE(fs::is_symlink(File())) << "the link stays a link";
    EXPECT_EQ(PrefsStore(real).GetInt("HardBest", -1), 801) << "its target holds the new value";
    EXPECT_EQ(FolderListing(real.parent_path()), std::vector<std::string>{"prefs.json"});
}

TEST_F(PrefsStoreTest, WhatLoadsCanBeSavedAgain) {
    // 600 KB of contents written compactly: indented it would pass 1 MiB, which once made every
    // save fail (and a new best time with it).
    nlohmann::json doc = {{"format", "night-checkpoint-prefs"}, {"version", 1}};
    // An entry takes up to 15 bytes, which comes to about 803 KB for all of them. Indented by two,
    // each gains a line break, eight blanks for its depth and one after the colon, 550 KB more,
    // for about 1.35 MB.
    for (int i = 0; i < 55000; ++i) doc["notes"]["from"]["another"]["n" + std::to_string(i)] = i;
    doc["int"]["NormalBest"] = 700;
    doc["int"]["k0"] = 0;
    const std::string compact = doc.dump();
    // These three checks hold the premise: small enough to load, too large once indented. If the
    // limit or the entry count changes, they fail before the store is blamed.
    ASSERT_GT(compact.size(), 600000u);
    ASSERT_LT(compact.size(), PrefsStore::kMaxFileBytes);
    ASSERT_GT(doc.dump(2).size(), PrefsStore::kMaxFileBytes) << "indented, it is larger than the size rule";
    WriteFile(File(), compact);
    {
        PrefsStore store(File());
        EXPECT_EQ(store.GetInt("k0", -1), 0);
        store.SetInt("NormalBest", 650);
        EXPECT_TRUE(store.Save());
    }
    PrefsStore reread(File());
    EXPECT_EQ(reread.GetInt("NormalBest", -1), 650);
    EXPECT_EQ(reread.GetInt("k0", -1), 0);
    // No line from either opening, so the file was never set aside and the saved one is within the
    // limits for loading.
    EXPECT_TRUE(m_Log.Lines().empty());
}

}  // namespace
}  // namespace engine
