#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Singleton.h"

#include <string>

namespace engine {
class Button;
class CanvasGroup;
class Object;
class Text;
}  // namespace engine

class RecordsPanel;

/// The main menu: a run in either mode, the best time of each, the settings, and on a phone build
/// for the game centre its more-games entry. The mode buttons lock once pressed, so a second press
/// cannot start a second load while the yard is loading. On a desktop it also offers to quit.
/// Beside the two modes, today's daily run (its date, seed and the day's best time) and the
/// records of every run.
class MainMenuPanel : public engine::Singleton<MainMenuPanel> {
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::Button> settingBtn;
    engine::Ref<engine::Button> startBtn;
    engine::Ref<engine::Button> hardCordeBtn;
    engine::Ref<engine::Text> normalBest;
    engine::Ref<engine::Text> hardBest;
    /// Hidden unless the build is the game centre's.
    engine::Ref<engine::Object> moreFun;
    /// Desktop only (a phone's host owns leaving the app); may be empty.
    engine::Ref<engine::Button> quitBtn;
    /// Today's daily run: a normal run of the day's seed (GameData::DailySeed).
    engine::Ref<engine::Button> dailyBtn;
    /// The day's best daily time, and the day and its seed.
    engine::Ref<engine::Text> dailyBest;
    engine::Ref<engine::Text> dailyInfo;
    /// Opens `records`.
    engine::Ref<engine::Button> recordsBtn;
    engine::Ref<RecordsPanel> records;

    static constexpr float kFadeSeconds = 0.3f;
    /// The part of the application identifier that marks the game centre's build.
    static constexpr const char* kGameCentreMark = "nearme.gamecenter";
    /// The scene a mode button loads.
    static constexpr const char* kGameScene = "13_3";

    /// Fades the menu in or out; whether it takes touches changes at once.
    void SetActive(bool isActive);
    /// The host's privacy page (phones only).
    void PrivacyBtnClick();
    /// The host's more-games page (phones only).
    void MoreFunBtnClick();

    /// "--" for no record (0 or less), else minutes and seconds, "00" each at least: 754 -> 12:34.
    static std::string BestTimeLabel(int seconds);
    /// What the daily card shows under its name: "2026-12-25 · Seed 1234", the seed's word translated.
    static std::string DailyInfoLabel(const std::string& utcDate);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    enum class RunKind { Normal, Hard, Daily };
    void StartRun(RunKind kind);
    void ShowDaily();
};
