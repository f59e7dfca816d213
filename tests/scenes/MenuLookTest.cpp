/*
 * Loads the main menu scene, photographs the menu, its settings pages and its records pages, and
 * checks each layout in numbers. The test parameter supplies window size and language, and the
 * fixture applies both before the scene comes up. A test opens a panel by pressing its button,
 * waits, shoots a frame and calls one shared check, which measures whatever the kept and the
 * active scene show at that moment; so a page must be on screen before it is judged. The language
 * is shared by the whole process and is put back afterwards.
 */
#include "engine/core/Object.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/scenes/YardPictureFixture.h"
#include "ui/GobalPanel.h"
#include "engine/prefs/Prefs.h"
#include "game/PrefKeys.h"
#include "ui/MainMenuPanel.h"
#include "ui/RecordsPanel.h"
#include "ui/SettingPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace testing_support {
namespace {

using Case = std::tuple<glm::ivec2, const char*>;

/// The main menu and each page of its settings as a player sees them, at the window sizes and in
/// the languages the game is played in. Every picture is written under artifacts/menu.
class MenuLookTest : public YardPictureFixture, public testing::WithParamInterface<Case> {
protected:
    const char* PictureFolder() const override { return "menu"; }
    const char* StartScene() const override { return "MainMenu"; }
    glm::ivec2 Window() const override { return std::get<0>(GetParam()); }
    void BeforeSceneLoad() override {
        YardPictureFixture::BeforeSceneLoad();
        engine::Localization::SetCurrentLanguage(std::get<1>(GetParam()));
    }
    // Back to English, or a Chinese case would pass its language on to the next test in this
    // process.
    void TearDown() override {
        engine::Localization::SetCurrentLanguage(engine::Localization::kEnglish);
        YardPictureFixture::TearDown();
    }
    // Window and language go into the name so that the six cases do not overwrite each other's
    // pictures: "menu" becomes "menu-800x600-English".
    std::string Name(const std::string& what) const {
        const glm::ivec2 w = Window();
        return what + "-" + std::to_string(w.x) + "x" + std::to_string(w.y) + "-" + std::get<1>(GetParam());
    }

    /// Every shown text is laid out inside its own rect and inside the window, in one line unless
    /// it wraps (then in at most two); no two shown buttons overlap.
    void ExpectEverythingFits(const char* when) {
        SCOPED_TRACE(when);
        GetHost().Ui()->OverlayFor(Window());
        const glm::vec2 window(Window());
        std::vector<engine::Text*> texts;
        std::vector<engine::Button*> buttons;
        for (engine::Scene* scene : {&GetEngine().Scenes().KeptScene(), GetEngine().Scenes().ActiveScene()}) {
            scene->FindObjectsOfType(texts);
            scene->FindObjectsOfType(buttons);
        }
        // Counts the texts really checked, so that a screen without text cannot pass by skipping
        // them all.
        int measured = 0;
        for (const engine::Text* text : texts) {
            if (!text->GetObject().ActiveInHierarchy() || text->GetText().empty()) continue;
            const engine::UiRect& r = text->GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
            const std::string what = "\"" + text->GetText() + "\"";
            // Half a pixel of slack: a rect 200 wide takes a line of 200.5.
            EXPECT_LE(text->WidestLinePixels(), r.Width() + 0.5f) << what << " runs over its rect";
            EXPECT_LE(text->LineCount(), text->Wrap() ? 2 : 1) << what;
            EXPECT_GE(r.min.x, 0.0f) << what;
            EXPECT_GE(r.min.y, 0.0f) << what;
            EXPECT_LE(r.max.x, window.x) << what;
            EXPECT_LE(r.max.y, window.y) << what;
            ++measured;
        }
        EXPECT_GE(measured, 8);
        std::vector<engine::UiRect> shown;
        for (const engine::Button* button : buttons) {
            if (!button->IsInteractable()) continue;
            const engine::UiRect& r = button->GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
            // Each button is compared with those accepted before it, so a pair is tested once. The
            // comparisons are strict: rects spanning 0 to 100 and 100 to 200 touch but do not
            // overlap.
            for (const engine::UiRect& other : shown)
                EXPECT_FALSE(r.min.x < other.max.x && other.min.x < r.max.x && r.min.y < other.max.y && other.min.y < r.max.y)
                    << button->GetObject().Name() << " overlaps another button";
            shown.push_back(r);
        }
    }
};

constexpr glm::ivec3 kPhosphorInk{140, 255, 153};

TEST_P(MenuLookTest, TheMenuAndEveryPageOfTheSettingsReadAndFit) {
    MainMenuPanel* menu = MainMenuPanel::FindInstance();
    ASSERT_NE(menu, nullptr);
    const Frame title = Shoot(Name("menu"));
    ExpectEverythingFits("the menu");
    engine::Object* heading = menu->GetObject().Find("Title");
    ASSERT_NE(heading, nullptr);
    // Looks for the ink in the picture itself: a correct string and rect would not show that the
    // letters were drawn.
    EXPECT_GT(title.CountNear(heading->GetComponent<engine::RectTransform>()->ScreenRect(), kPhosphorInk, 40), 400)
        << "the game's title is drawn";

    SettingPanel* settings = GobalPanel::FindInstance()->settingPanel.Get();
    menu->settingBtn->Press();
    Wait(0.5);
    // Runs to the panel's own page count, so an added page is checked without a change here.
    for (std::size_t page = 0; page < settings->pages.size(); ++page) {
        settings->ShowPage(page);
        const Frame frame = Shoot(Name("settings-page" + std::to_string(page)));
        ExpectEverythingFits(("settings page " + std::to_string(page)).c_str());
        const engine::UiRect body = settings->bg->GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_LT(frame.MeanLevel(body), 60.0) << "the plate is dark enough for the letters to read";
    }
}

TEST_P(MenuLookTest, EveryPageOfTheRecordsReadsAndFits) {
    // A long-played record: big counts, and the kinds with the longest names found.
    for (std::string_view key : {prefkeys::kStatRunsStarted, prefkeys::kStatNightsSurvived, prefkeys::kStatWrongMarks})
        engine::Prefs::SetInt(key, 123456);
    // 999 hours, 59 minutes and 59 seconds, or 3,599,999 seconds: the longest time with three
    // digits of hours.
    engine::Prefs::SetInt(prefkeys::kStatPlaySeconds, 3600 * 999 + 59 * 60 + 59);
    // Steps by two, so kinds 0 to 36 get 19 records and the 18 odd ones between them get none
    // here. Kind 2 has the four-digit count; kind 4, for example, has 5.
    for (int kind = 0; kind < 37; kind += 2) {
        engine::Prefs::SetInt(prefkeys::FoundCount(kind), kind == 2 ? 9999 : kind + 1);
        engine::Prefs::SetString(prefkeys::FoundFirst(kind), "2026-12-25");
    }
    MainMenuPanel* menu = MainMenuPanel::FindInstance();
    ASSERT_NE(menu, nullptr);
    RecordsPanel* records = menu->records.Get();
    ASSERT_NE(records, nullptr);
    menu->recordsBtn->Press();
    Wait(0.5);
    ASSERT_TRUE(records->IsOpen());
    // Adds to the shared check that the dialog itself lies inside the window, which the texts and
    // buttons alone would not prove.
    const auto look = [&](const std::string& what) {
        const Frame frame = Shoot(Name(what));
        ExpectEverythingFits(what.c_str());
        const engine::UiRect body = records->GetObject().Find("Dialog")->GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_LT(frame.MeanLevel(body), 60.0) << what << ": the plate is dark enough for the letters to read";
        EXPECT_GE(body.min.x, 0.0f);
        EXPECT_GE(body.min.y, 0.0f);
        EXPECT_LE(body.max.x, static_cast<float>(Window().x));
        EXPECT_LE(body.max.y, static_cast<float>(Window().y));
    };
    look("records-statistics");
    records->ShowPage(1);
    for (int page = 0; page < records->KindPages(); ++page) {
        records->ShowKindPage(page);
        look("records-compendium" + std::to_string(page));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuLookTest,
                         testing::Combine(testing::Values(glm::ivec2(800, 600), glm::ivec2(1280, 720), glm::ivec2(1920, 1080)),
                                          testing::Values("English", "Chinese")),
                         [](const testing::TestParamInfo<Case>& param) {
                             const glm::ivec2 w = std::get<0>(param.param);
                             // gtest takes letters, digits and underscores in these names, so size
                             // and language are joined without the hyphens of the picture names:
                             // "800x600English".
                             return std::to_string(w.x) + "x" + std::to_string(w.y) + std::get<1>(param.param);
                         });

}  // namespace
}  // namespace testing_support
