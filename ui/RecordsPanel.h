#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/RunRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class CanvasGroup;
class Object;
class Text;
}  // namespace engine

/// The main menu's records: the statistics of every run on one page, and the compendium of the
/// anomaly kinds on the other, a page of rows at a time: each kind the player has found with its
/// name, how often and the day it was first found, the others as unknown. Its tabs, page buttons
/// and close button are reached with the keys and the pad as every menu's are; Back closes it.
class RecordsPanel : public engine::Component {
public:
    /// The statistics' labels (phrase keys), in the order the page shows them.
    static constexpr std::array<std::string_view, 13> kStatPhrases = {
        "StatRunsStarted",  "StatRunsWon",         "StatRunsFailed", "StatThreatDeaths", "StatNightsSurvived",
        "StatMostNights",   "StatAnomaliesFound",  "StatWrongMarks", "StatAnomaliesMissed", "StatKindsFound",
        "StatPlayTime",     "StatWinStreak",       "StatBestWinStreak",
    };
    static constexpr float kFadeSeconds = 0.3f;

    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Button> closeBtn;
    /// The two pages and the tab buttons that show them: statistics, then compendium.
    struct Page {
        engine::Ref<engine::Button> tab;
        engine::Ref<engine::Object> page;
        /// The bar under the tab of the page shown.
        engine::Ref<engine::Object> mark;
    };
    std::vector<Page> pages;
    /// One value label per entry of kStatPhrases.
    std::vector<engine::Ref<engine::Text>> statValues;
    /// The compendium's rows of one page; their number is the kinds per page.
    struct KindRow {
        engine::Ref<engine::Object> row;
        engine::Ref<engine::Text> name;
        engine::Ref<engine::Text> count;
        engine::Ref<engine::Text> date;
    };
    std::vector<KindRow> kindRows;
    engine::Ref<engine::Button> prevBtn;
    engine::Ref<engine::Button> nextBtn;
    /// "1/2".
    engine::Ref<engine::Text> pageLabel;

    /// Shows (reading the records afresh, on the statistics page, the focus on its first tab)
    /// or hides; whether it takes touches changes at once.
    void SetActive(bool isActive);
    bool IsOpen() const { return m_Open; }
    /// Hides it and brings the main menu back, its focus on the records button.
    void Close();
    void ShowPage(std::size_t index);
    std::size_t CurrentPage() const { return m_Page; }
    /// The compendium's page `index`, wrapping round at either end.
    void ShowKindPage(int index);
    int KindPage() const { return m_KindPage; }
    int KindPages() const;
    /// Reads the records into the labels.
    void Refresh();

    /// What the statistics page shows for entry `index` of kStatPhrases.
    static std::string StatValue(std::size_t index, const RunRecords::Stats& stats, int kindsFound);
    /// Hours, minutes and seconds: 3725 -> 1:02:05.
    static std::string PlayTimeLabel(int seconds);

protected:
    void Awake() override;
    void Update() override;

private:
    bool m_Open = false;
    std::size_t m_Page = 0;
    int m_KindPage = 0;
    std::uint64_t m_Revision = 0;
};
