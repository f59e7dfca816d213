/*
 * Shows the statistics of all runs and a paged list of anomaly kinds. Refresh is the one place
 * that reads RunRecords and writes the labels; ShowKindPage picks a page of kinds and then calls
 * it, while ShowPage only switches objects on and off. SetActive opens on the first tab and the
 * first page of kinds, and Close hands the screen back to MainMenuPanel. While the panel is open,
 * Update follows language changes and the back control.
 */
#include "ui/RecordsPanel.h"

#include "engine/core/Object.h"
#include "engine/i18n/Localization.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/AbnormalType.h"
#include "game/ControlNames.h"
#include "game/GameData.h"
#include "ui/MainMenuPanel.h"

#include <fmt/format.h>

#include <algorithm>

void RecordsPanel::Awake() {
    engine::Ref<RecordsPanel> self = this;
    if (engine::Button* b = closeBtn.Get()) b->AddPressHandler([self] {
            if (self) self->Close();
        });
    // The index is captured by value, so each tab keeps its own page number after the loop has
    // ended.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (engine::Button* b = pages[i].tab.Get()) b->AddPressHandler([self, i] {
                if (self) self->ShowPage(i);
            });
    if (engine::Button* b = prevBtn.Get()) b->AddPressHandler([self] {
            // Stepping below 0 or past the last page is fine here, since ShowKindPage wraps the
            // number.
            if (self) self->ShowKindPage(self->m_KindPage - 1);
        });
    if (engine::Button* b = nextBtn.Get()) b->AddPressHandler([self] {
            if (self) self->ShowKindPage(self->m_KindPage + 1);
        });
    ShowPage(0);
}

void RecordsPanel::Update() {
    // A closed panel leaves the back control alone. A language change missed meanwhile is picked
    // up by the Refresh on the next opening.
    if (!m_Open) return;
    // The kinds' names are set from code: a change of language relabels them at once.
    if (engine::Localization::Revision() != m_Revision) Refresh();
    const engine::Input* input = engine::Input::Current();
    if (input && input->GetButtonDown(controls::kBack)) Close();
}

void RecordsPanel::SetActive(bool isActive) {
    m_Open = isActive;
    engine::CanvasGroup* group = canvasGroup.Get();
    if (group) {
        // Unscaled, so the fade does not depend on the game's time scale.
        group->FadeTo(isActive ? 1.0f : 0.0f, kFadeSeconds).SetUnscaled();
        group->SetBlocksRaycasts(isActive);
        group->SetInteractable(isActive);
    }
    if (!isActive) return;
    ShowPage(0);
    // This call also brings the statistics up to date, because it ends in Refresh and ShowPage
    // reads nothing.
    ShowKindPage(0);
    if (engine::UiSystem* ui = engine::UiSystem::Current())
        if (!pages.empty())
            if (engine::Button* first = pages[0].tab.Get()) ui->SetFocus(first);
}

void RecordsPanel::Close() {
    SetActive(false);
    MainMenuPanel* menu = MainMenuPanel::FindInstance();
    if (!menu) return;
    // The menu's SetActive puts the focus on its settings button, so the focus on the records
    // button must be set after it.
    menu->SetActive(true);
    if (engine::UiSystem* ui = engine::UiSystem::Current())
        if (engine::Button* back = menu->recordsBtn.Get()) ui->SetFocus(back);
}

void RecordsPanel::ShowPage(std::size_t index) {
    // An index past the end keeps the current page. This also covers the ShowPage(0) in Awake when
    // no pages are wired.
    if (index >= pages.size()) return;
    m_Page = index;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (engine::Object* page = pages[i].page.Get()) page->SetActive(i == index);
        if (engine::Object* mark = pages[i].mark.Get()) mark->SetActive(i == index);
    }
}

int RecordsPanel::KindPages() const {
    const int perPage = static_cast<int>(kindRows.size());
    // Rounds up so that a part-filled last page counts: 21 kinds at 10 rows would give (21 + 9) /
    // 10 = 3. With no rows the answer is 1, which keeps ShowKindPage from dividing by zero.
    return perPage == 0 ? 1 : (kAbnormalTypeCount + perPage - 1) / perPage;
}

void RecordsPanel::ShowKindPage(int index) {
    const int count = KindPages();
    // The remainder of a negative number is negative in C++, hence the added count. With 3 pages,
    // -1 becomes -1 + 3 = 2, the last page, and 3 becomes 0.
    m_KindPage = ((index % count) + count) % count;
    Refresh();
}

std::string RecordsPanel::PlayTimeLabel(int seconds) {
    // A negative total shows as 0:00:00.
    seconds = std::max(seconds, 0);
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string RecordsPanel::StatValue(std::size_t index, const RunRecords::Stats& s, int kindsFound) {
    // The case numbers follow the order of kStatPhrases, so the two must change together. An index
    // beyond them gives an empty text.
    switch (index) {
    case 0: return std::to_string(s.runsStarted);
    case 1: return std::to_string(s.runsWon);
    case 2: return std::to_string(s.runsFailed);
    case 3: return std::to_string(s.threatDeaths);
    case 4: return std::to_string(s.nightsSurvived);
    case 5: return std::to_string(s.mostNights);
    case 6: return std::to_string(s.anomaliesFound);
    case 7: return std::to_string(s.wrongMarks);
    case 8: return std::to_string(s.anomaliesMissed);
    case 9: return fmt::format("{}/{}", kindsFound, kAbnormalTypeCount);
    case 10: return PlayTimeLabel(s.playSeconds);
    case 11: return std::to_string(s.winStreak);
    case 12: return std::to_string(s.bestWinStreak);
    default: return {};
    }
}

void RecordsPanel::Refresh() {
    // Stored here so that Update does not refresh again until the next language change.
    m_Revision = engine::Localization::Revision();
    const RunRecords::Stats stats = RunRecords::Read();
    const int kindsFound = RunRecords::KindsFound();
    for (std::size_t i = 0; i < statValues.size(); ++i)
        if (engine::Text* text = statValues[i].Get()) text->SetText(StatValue(i, stats, kindsFound));
    const int first = m_KindPage * static_cast<int>(kindRows.size());
    for (std::size_t i = 0; i < kindRows.size(); ++i) {
        const KindRow& row = kindRows[i];
        // Kinds are numbered on across the pages: with 10 rows, row index 3 on page index 1 is
        // kind 13, shown as 14.
        const int kind = first + static_cast<int>(i);
        const bool exists = kind < kAbnormalTypeCount;
        // Rows past the final kind are hidden, or they would keep the texts of the page shown
        // before.
        if (engine::Object* o = row.row.Get()) o->SetActive(exists);
        if (!exists) continue;
        const RunRecords::Entry entry = RunRecords::Found(static_cast<AbnormalType>(kind));
        const bool found = entry.count > 0;
        // A kind not yet found keeps its number but shares one phrase, so its name is not given
        // away.
        const std::string name = GameData::GetLanguage(found ? "Kind" + std::to_string(kind) : std::string("UnknownKind"));
        if (engine::Text* t = row.name.Get()) t->SetText(fmt::format("{:02}  {}", kind + 1, name));
        if (engine::Text* t = row.count.Get()) t->SetText(found ? fmt::format("×{}", entry.count) : std::string());
        if (engine::Text* t = row.date.Get()) t->SetText(entry.firstFound);
    }
    if (engine::Text* t = pageLabel.Get()) t->SetText(fmt::format("{}/{}", m_KindPage + 1, KindPages()));
}
