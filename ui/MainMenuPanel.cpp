/*
 * Runs the main menu: wires its buttons, fills in the best times and the daily card, and starts
 * runs. Awake connects the presses, OnEnable tells the host that the menu is showing, Start reads
 * the stored bests, and Update keeps the daily card current. The three mode buttons all go through
 * StartRun, which writes the choice into GameData's shared state before it asks for the game
 * scene. Opening the settings or the records fades this menu out, and SetActive(true) brings it
 * back.
 */
#include "ui/MainMenuPanel.h"

#include "engine/core/AppIdentity.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ControlNames.h"
#include "game/GameData.h"
#include "game/PrefKeys.h"
#include "game/RunRecords.h"
#include "host/SendToAndroid.h"
#include "ui/GobalPanel.h"
#include "ui/RecordsPanel.h"
#include "ui/SettingPanel.h"

#include <fmt/format.h>

namespace {

/// The host's literal code for the back key on the menu (an exit prompt there).
constexpr std::int32_t kBackKeyCode = 23;
constexpr std::int32_t kPrivacyCode = 52;
constexpr std::int32_t kMoreGamesCode = 53;

}  // namespace

std::string MainMenuPanel::BestTimeLabel(int seconds) {
    if (seconds <= 0) return "--";
    // Minutes are not carried over into hours: 3725 seconds gives 62:05.
    return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

std::string MainMenuPanel::DailyInfoLabel(const std::string& utcDate) {
    return fmt::format("{}  ·  {} {}", utcDate, GameData::GetLanguage("Seed"), GameData::DailySeed(utcDate));
}

void MainMenuPanel::Awake() {
    engine::Ref<MainMenuPanel> self = this;
    if (engine::Button* button = settingBtn.Get()) button->AddPressHandler([self] {
            SendToAndroid& host = SendToAndroid::Instance();
            host.SendToAndroidWithItemInfo(host.OptionScene);
            if (GobalPanel* registry = GobalPanel::FindInstance())
                if (SettingPanel* panel = registry->settingPanel.Get()) panel->SetActive(true);
            if (self) self->SetActive(false);
        });
    if (engine::Button* button = startBtn.Get()) button->AddPressHandler([self] {
            if (self) self->StartRun(RunKind::Normal);
        });
    if (engine::Button* button = hardCordeBtn.Get()) button->AddPressHandler([self] {
            if (self) self->StartRun(RunKind::Hard);
        });
    if (engine::Button* button = dailyBtn.Get()) button->AddPressHandler([self] {
            if (self) self->StartRun(RunKind::Daily);
        });
    if (engine::Button* button = recordsBtn.Get()) button->AddPressHandler([self] {
            if (!self || !self->records) return;
            self->records->Refresh();
            self->records->SetActive(true);
            self->SetActive(false);
        });
    if (engine::Button* button = quitBtn.Get()) button->AddPressHandler([self] {
            if (self) self->GetScene().GetEngine().RequestQuit();
        });
}

void MainMenuPanel::OnEnable() {
    SendToAndroid& host = SendToAndroid::Instance();
    host.SendToAndroidWithItemInfo(host.MenuScene);
}

void MainMenuPanel::Start() {
    // This only ever switches the entry on, so it has to be inactive in the scene beforehand. The
    // mark may stand anywhere in the identifier.
    if (engine::Object* entry = moreFun.Get(); entry && engine::AppIdentity::Get().identifier.find(kGameCentreMark) != std::string::npos)
        entry->SetActive(true);
    // Takes back the flag that StartRun raises, for when the menu is loaded again after a run.
    GameData::InGame = false;
    // The default of -1 means no stored time; BestTimeLabel turns it into "--".
    const int hard = engine::Prefs::GetInt(prefkeys::kHardBest, -1);
    const int normal = engine::Prefs::GetInt(prefkeys::kNormalBest, -1);
    if (engine::Text* text = hardBest.Get()) text->SetText(BestTimeLabel(hard));
    if (engine::Text* text = normalBest.Get()) text->SetText(BestTimeLabel(normal));
    ShowDaily();
    // Keys and pads start on the first mode button.
    if (engine::UiSystem* ui = engine::UiSystem::Current())
        if (engine::Button* first = startBtn.Get()) ui->SetFocus(first);
}

void MainMenuPanel::ShowDaily() {
    // The day turns at midnight UTC for every player; the card follows when the menu is open then.
    const std::string today = GameData::UtcDate(GameData::Now());
    // Checked once a second: a label set again unchanged would be laid out again all the same.
    const auto show = [](engine::Text* text, const std::string& label) {
        if (text && text->GetText() != label) text->SetText(label);
    };
    // Both labels use the one date read above, so they cannot show different days when midnight
    // falls between the two calls.
    show(dailyInfo.Get(), DailyInfoLabel(today));
    show(dailyBest.Get(), BestTimeLabel(RunRecords::DailyBest(today)));
}

void MainMenuPanel::Update() {
    // Counted in frames: 60 of them are one second at 60 frames per second, and longer at a lower
    // rate. dailyInfo stands for the whole card, so where it is unset this skips dailyBest too.
    if (dailyInfo && engine::Time::FrameCount() % 60 == 0) ShowDaily();
    // Only Android has a host to take the back key; on other platforms the update ends here.
    if (!engine::Platform::IsAndroid()) return;
    const engine::Input* input = engine::Input::Current();
    if (input && input->GetButtonDown(controls::kBack)) SendToAndroid::SendLiteralItem(kBackKeyCode);
}

void MainMenuPanel::StartRun(RunKind kind) {
    // A daily run has no GameMode of its own. RunKind::Daily sets GameMode::Normal, and the
    // SetNextRunDaily call is what tells it apart. The other kinds call SetNextRunOrdinary, so
    // each start states its choice afresh.
    GameData::GameMode = kind == RunKind::Hard ? GameMode::HardCorde : GameMode::Normal;
    if (kind == RunKind::Daily) GameData::SetNextRunDaily();
    else GameData::SetNextRunOrdinary();
    GameData::InGame = true;
    // Asked for only after the GameData values are written, so the new scene can rely on them from
    // its start.
    GetScene().GetEngine().Scenes().LoadSceneAsync(kGameScene);
    // No method here makes these buttons interactable again, so StartRun is a one-way step for
    // this menu.
    if (engine::Button* button = startBtn.Get()) button->SetInteractable(false);
    if (engine::Button* button = hardCordeBtn.Get()) button->SetInteractable(false);
    if (engine::Button* button = dailyBtn.Get()) button->SetInteractable(false);
}

void MainMenuPanel::SetActive(bool isActive) {
    engine::CanvasGroup* group = canvasGroup.Get();
    // Without a group there is nothing to fade, and the focus stays where it is.
    if (!group) return;
    group->FadeTo(isActive ? 1.0f : 0.0f, kFadeSeconds);
    group->SetBlocksRaycasts(isActive);
    group->SetInteractable(isActive);
    // The focus goes to the settings button by default. RecordsPanel::Close calls this first and
    // then moves the focus to recordsBtn.
    if (isActive)
        if (engine::UiSystem* ui = engine::UiSystem::Current())
            if (engine::Button* button = settingBtn.Get()) ui->SetFocus(button);
}

void MainMenuPanel::PrivacyBtnClick() { SendToAndroid::SendLiteralItem(kPrivacyCode); }

void MainMenuPanel::MoreFunBtnClick() { SendToAndroid::SendLiteralItem(kMoreGamesCode); }
