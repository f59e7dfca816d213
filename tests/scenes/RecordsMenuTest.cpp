/*
 * Works the main menu through its own widgets: stored prefs are written first, the menu scene is
 * loaded, and labels, pages and focus are read back. In the records test the input goes in as SDL
 * key events, and each one gets a frame to take effect before the next check. The daily test fixes
 * the clock, loads the menu a second time and follows the card's button into the run it starts.
 */
#include "engine/core/Object.h"
#include "engine/input/SdlInputDevices.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/PrefKeys.h"
#include "tests/scenes/GameScenesTest.h"
#include "tests/support/SdlEvents.h"
#include "ui/MainMenuPanel.h"
#include "ui/RecordsPanel.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

namespace testing_support {
namespace {

/// The main menu's records page, worked with the keys through the real device layer on a
/// 1280 x 720 window.
class RecordsMenuTest : public GameScenesTest {
protected:
    std::optional<engine::AppHostOptions> HostOptions() const override {
        engine::AppHostOptions options;
        options.size = {1280, 720};
        options.ui = true;
        options.devices = true;
        return options;
    }
    void SetUp() override {
        GameScenesTest::SetUp();
        // Events left in SDL's queue from before would otherwise arrive among the test's own keys
        // and could move the focus.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_Devices = GetHost().Devices();
        ASSERT_NE(m_Devices, nullptr);
        // What earlier runs left: one kind found, a few runs.
        engine::Prefs::SetInt(prefkeys::FoundCount(32), 3);
        engine::Prefs::SetString(prefkeys::FoundFirst(32), "2026-11-02");
        engine::Prefs::SetInt(prefkeys::kStatRunsStarted, 12);
        engine::Prefs::SetInt(prefkeys::kStatPlaySeconds, 3725);
        GetEngine().Scenes().LoadScene("MainMenu");
        Step();
        Step();
        m_Menu = MainMenuPanel::FindInstance();
        ASSERT_NE(m_Menu, nullptr);
        // Both pointers belong to the menu loaded here. A test that loads the scene again has to
        // look the menu up anew, as the daily test does.
        m_Records = m_Menu->records.Get();
        ASSERT_NE(m_Records, nullptr);
    }
    // Press and release get a frame each, so the UI sees them apart and the same key can be
    // pressed twice running, as Enter is on the next button.
    void Press(SDL_Scancode key) {
        m_Devices->HandleEvent(Key(true, key));
        Step();
        m_Devices->HandleEvent(Key(false, key));
        Step();
    }
    engine::Selectable* Focused() { return GetHost().Ui()->Focused(); }
    /// The compendium's row of kind `kind` on its page, by its name label.
    std::string KindName(int kind) {
        // Rows are reused from page to page, so the answer is right only while the kind's own page
        // is showing. Were there 20 rows, kind 32 would be row 12 of the second page.
        const int row = kind % static_cast<int>(m_Records->kindRows.size());
        return m_Records->kindRows[static_cast<std::size_t>(row)].name->GetText();
    }

    engine::SdlInputDevices* m_Devices = nullptr;
    MainMenuPanel* m_Menu = nullptr;
    RecordsPanel* m_Records = nullptr;
};

}  // namespace

// Each key press starts from the focus the last one left, so the focus is asserted before Enter is
// pressed on it.
TEST_F(RecordsMenuTest, TheKeysOpenTheRecordsTurnTheirPagesAndBackClosesThem) {
    // The first press shows the focus on the first mode; down from there is the records button.
    Press(SDL_SCANCODE_DOWN);
    ASSERT_EQ(Focused(), m_Menu->startBtn.Get());
    Press(SDL_SCANCODE_DOWN);
    ASSERT_EQ(Focused(), m_Menu->recordsBtn.Get());
    Press(SDL_SCANCODE_RETURN);
    Simulate(0.4);
    ASSERT_TRUE(m_Records->IsOpen());
    EXPECT_EQ(m_Records->CurrentPage(), 0u);
    EXPECT_EQ(Focused(), m_Records->pages[0].tab.Get()) << "the records start on their first tab";
    EXPECT_EQ(m_Records->statValues[0]->GetText(), "12");
    // 3725 stored seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
    EXPECT_EQ(m_Records->statValues[10]->GetText(), "1:02:05");
    // This counts kinds, not finds: the one kind was found three times and still adds one.
    EXPECT_EQ(m_Records->statValues[9]->GetText(), "1/37");

    // Right to the compendium's tab and into it: the horned guard by name, the rest unknown.
    Press(SDL_SCANCODE_RIGHT);
    ASSERT_EQ(Focused(), m_Records->pages[1].tab.Get());
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(m_Records->CurrentPage(), 1u);
    // Labels count from one while kinds count from zero, so kind 0 reads 01 and kind 32 reads 33.
    EXPECT_EQ(KindName(0), "01  ???");
    EXPECT_EQ(m_Records->KindPages(), 2);

    // Down through the page to its page buttons: the next page holds the guard.
    for (int i = 0; i < 4 && Focused() != m_Records->nextBtn.Get(); ++i) Press(i == 0 ? SDL_SCANCODE_DOWN : SDL_SCANCODE_RIGHT);
    ASSERT_EQ(Focused(), m_Records->nextBtn.Get());
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(m_Records->KindPage(), 1);
    EXPECT_EQ(m_Records->pageLabel->GetText(), "2/2");
    EXPECT_EQ(KindName(32), "33  Horned guard");
    const int row = 32 % static_cast<int>(m_Records->kindRows.size());
    EXPECT_EQ(m_Records->kindRows[static_cast<std::size_t>(row)].count->GetText(), "\u00d73");
    EXPECT_EQ(m_Records->kindRows[static_cast<std::size_t>(row)].date->GetText(), "2026-11-02");
    EXPECT_EQ(KindName(33), "34  ???");
    EXPECT_FALSE(m_Records->kindRows.back().row->ActiveInHierarchy()) << "no row past the last kind";
    // The focus is still on the next button, so Enter turns the page again, from index 1 of two
    // pages round to 0.
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(m_Records->KindPage(), 0) << "the pages go round";

    // Back closes the records: the menu again, the keys on the records button.
    Press(SDL_SCANCODE_ESCAPE);
    Simulate(0.4);
    EXPECT_FALSE(m_Records->IsOpen());
    EXPECT_EQ(Focused(), m_Menu->recordsBtn.Get());
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(m_Records->IsOpen()) << "and Enter opens them again";
}

TEST_F(RecordsMenuTest, TheDailyCardShowsTodaysDayAndSeedAndItsButtonStartsTheDaysRun) {
    // Fixed before the menu is loaded again, so the day and the seed on the card don't depend on
    // when the test runs.
    GameData::SetClockForTesting([] { return std::time_t{1798200000}; });  // 2026-12-25 12:00 UTC
    engine::Prefs::SetInt(prefkeys::kDailyBest, 700);
    engine::Prefs::SetString(prefkeys::kDailyBestDate, "2026-12-24");
    GetEngine().Scenes().LoadScene("MainMenu");
    Step();
    Step();
    MainMenuPanel* menu = MainMenuPanel::FindInstance();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->dailyInfo->GetText(), "2026-12-25  \u00b7  Seed 1294219629");
    EXPECT_EQ(menu->dailyBest->GetText(), "--") << "yesterday's best is not today's";
    engine::Prefs::SetString(prefkeys::kDailyBestDate, "2026-12-25");
    // Without a reload the card picks up the new date within 1.1 s. The stored 700 seconds then
    // show as 11 x 60 + 40, or 11:40.
    Simulate(1.1);
    EXPECT_EQ(menu->dailyBest->GetText(), "11:40");

    menu->dailyBtn->Press();
    EXPECT_FALSE(menu->startBtn->IsInteractable()) << "one run at a time";
    EXPECT_FALSE(menu->dailyBtn->IsInteractable());
    Simulate(1.0);
    // The run's scene takes a while to come up, so the wait is for its manager. Should the wait
    // give up, the assert below reports it.
    StepUntil([] { return GameManager::FindInstance() != nullptr; }, 30.0, 0.1);
    ASSERT_NE(GameManager::FindInstance(), nullptr);
    Step();
    EXPECT_TRUE(GameData::DailyRun());
    // The same number the card showed, so the run uses the seed the player was promised.
    EXPECT_EQ(GameData::RunSeed(), 1294219629u);
    EXPECT_EQ(GameData::GameMode, GameMode::Normal) << "the daily run is a normal run";
}

}  // namespace testing_support
