/*
 * Checks that the static Prefs calls act on whichever store was last installed, and that they
 * still work once that store is gone. Each test runs in its own temporary folder, so no real
 * preference file is touched. The installed store is shared static state, and the fixture clears
 * it on teardown so that nothing carries over between tests.
 */
#include "engine/prefs/Prefs.h"

#include "engine/prefs/PrefsStore.h"
#include "tests/support/ScopedAppIdentity.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
protected:
    PrefsTest() {
        // mkdtemp overwrites the X's in place, so it needs a writable string, which afterwards
        // holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "nc-prefs-facade-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_Folder = pattern;
    }
    ~PrefsTest() override {
        Prefs::Install(nullptr);
        // The error_code overload reports failure instead of throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(m_Folder, ec);
    }

    testing_support::ScopedAppIdentity m_Identity;
    fs::path m_Folder;
};

TEST_F(PrefsTest, TheFacadeReadsAndWritesTheInstalledStore) {
    PrefsStore store(m_Folder / "prefs.json");
    Prefs::Install(&store);
    EXPECT_EQ(&Prefs::Store(), &store);

    Prefs::SetFloat("Sensitivity", 0.8f);
    Prefs::SetInt("BestNight", 9);
    Prefs::SetString("Language", "Chinese");
    EXPECT_EQ(store.GetFloat("Sensitivity", 0.0f), 0.8f);
    EXPECT_EQ(Prefs::GetInt("BestNight", 0), 9);
    EXPECT_EQ(Prefs::GetString("Language", ""), "Chinese");
    EXPECT_TRUE(Prefs::HasKey("BestNight"));
    Prefs::DeleteKey("BestNight");
    EXPECT_FALSE(store.HasKey("BestNight"));

    ASSERT_TRUE(Prefs::Save());
    EXPECT_FALSE(store.IsDirty());
    // A second store loads the file afresh, so the value must have reached the disk.
    EXPECT_EQ(PrefsStore(m_Folder / "prefs.json").GetString("Language", ""), "Chinese");
}

TEST_F(PrefsTest, ADestroyedStoreUninstallsItselfAndTheFacadeFallsBackToItsOwnStoreAtTheDefaultFile) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv below may invalidate the pointer getenv returned.
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", m_Folder.c_str(), 1);
    {
        PrefsStore installed(m_Folder / "installed.json");
        Prefs::Install(&installed);
    }
    PrefsStore& fallback = Prefs::Store();
    EXPECT_EQ(fallback.File(), m_Folder / "night-checkpoint" / "prefs.json");
    EXPECT_EQ(&Prefs::Store(), &fallback);
    if (oldXdg != nullptr) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace engine
