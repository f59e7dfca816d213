#include "scenes/AutoplayRuns.h"

#include "audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "player/AutoPlayer.h"
#include "ui/FailPanel.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

#include <string_view>

namespace {

constexpr std::string_view kYardScene = "13_3";

/// Error chances of the pattern, by weight: flawless half the time, a slip of a few per cent a
/// third of the time (most such runs are still won), and one run in six so careless that it fails
/// within a few nights. Most runs last their fourteen nights, so a long series plays many nights.
struct ErrorShare {
    float chance;
    int weight;
};
constexpr ErrorShare kErrorShares[] = {{0.0f, 3}, {0.03f, 2}, {0.5f, 1}};

/// SplitMix64: a run's draw from the seed and the run's number alone.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

const char* ModeName(GameMode mode) { return mode == GameMode::HardCorde ? "hard" : "normal"; }

}  // namespace

LiveCounts CountLive(engine::Engine& engine) {
    LiveCounts counts;
    engine::SceneManager& scenes = engine.Scenes();
    counts.objects = scenes.KeptScene().Objects().size();
    if (const engine::Scene* active = scenes.ActiveScene()) counts.objects += active->Objects().size();
    counts.tracked = engine::Tracked::LiveCount();
    // Idle pooled sources beyond the pool's limit would be growth after all: they count.
    if (const AudioManager* audio = AudioManager::FindInstance())
        for (const auto& ref : audio->unusedSoundAudioSourceList)
            if (const engine::AudioSource* source = ref.Get(); source && counts.idlePooled < static_cast<std::size_t>(audio->poolCount)) {
                const engine::Object& object = source->GetObject();
                ++counts.idlePooled;
                --counts.objects;
                counts.tracked -= 1 + object.Components().size();
            }
    if (const engine::AudioSystem* audio = engine::AudioSystem::Current()) counts.sources = audio->ActiveSources();
    counts.timers = engine.GetTimers().PendingCount();
    counts.tweens = engine.GetTweens().ActiveCount();
    counts.routines = engine.Routines().Count();
    return counts;
}

RunPlan AutoplayRuns::PlanOf(const AutoplayRunsDef& def, int run) {
    const std::uint64_t draw = Mix(def.seed ^ Mix(static_cast<std::uint64_t>(run)));
    RunPlan plan;
    plan.mode = def.mode.value_or((draw & 1u) != 0 ? GameMode::HardCorde : GameMode::Normal);
    int total = 0;
    for (const ErrorShare& share : kErrorShares) total += share.weight;
    int pick = static_cast<int>((draw >> 8) % static_cast<std::uint64_t>(total));
    plan.errorChance = kErrorShares[0].chance;
    for (const ErrorShare& share : kErrorShares) {
        if (pick < share.weight) {
            plan.errorChance = share.chance;
            break;
        }
        pick -= share.weight;
    }
    if (def.errorChance) plan.errorChance = *def.errorChance;
    return plan;
}

AutoplayRuns* AutoplayRuns::Begin(engine::Engine& engine, const AutoplayRunsDef& def) {
    GameData::GameMode = PlanOf(def, 1).mode;
    engine.Scenes().LoadScene(kYardScene);
    engine::Object* object = engine.Scenes().KeptScene().CreateObject("AutoplayRuns");
    auto* runs = object->AddComponent<AutoplayRuns>();
    runs->def = def;
    engine::Log::Info("Autoplay: {} runs, pattern seed {}", def.runs, def.seed);
    return runs;
}

void AutoplayRuns::StartRun(GameManager& manager) {
    const RunPlan plan = PlanOf(def, m_Run);
    auto* lookout = manager.GetScene().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
    lookout->errorChance = plan.errorChance;
    engine::Ref<AutoplayRuns> self = this;
    lookout->onRunOver = [self](bool won) {
        if (AutoplayRuns* runs = self.Get()) runs->RunOver(won);
    };
    m_Lookout = lookout;
    // The mode is the yard's: the plan's after a fresh load, the previous run's after a restart in place.
    engine::Log::Info("Autoplay: run {} of {}: {} mode, error chance {:.2f}{}", m_Run, def.runs, ModeName(GameData::GameMode),
                      plan.errorChance, plan.mode == GameData::GameMode ? "" : " (restarted in place, the mode stays)");
    m_State = State::Playing;
    m_Clock = 0.0;
    m_Settled = false;
    if (onRunStarted) onRunStarted(MomentNow());
}

AutoplayRuns::Moment AutoplayRuns::MomentNow() const {
    const GameManager* manager = GameManager::FindInstance();
    return {.run = m_Run, .cleanNight = manager && !manager->Abnormal(), .freshYard = m_FreshYard, .mode = GameData::GameMode};
}

void AutoplayRuns::RunOver(bool won) {
    if (m_State != State::Playing) return;
    ++m_Done.runs;
    if (won) ++m_Done.won;
    if (const AutoPlayer* lookout = m_Lookout.Get()) m_Done.nights += lookout->NightsPlayed();
    m_LastWon = won;
    if (onRunOver) onRunOver(m_Run, won);
    if (m_Done.runs >= def.runs) {
        Finish();
        return;
    }
    m_State = State::Restarting;
    m_Clock = 0.0;
}

void AutoplayRuns::PressRestart() {
    UIManager* ui = UIManager::FindInstance();
    ResultPanel* panel = nullptr;
    if (ui) panel = m_LastWon ? static_cast<ResultPanel*>(ui->WinPanel.Get()) : static_cast<ResultPanel*>(ui->FailPanel.Get());
    engine::Button* restart = panel ? panel->restartBtn.Get() : nullptr;
    // Pressed as a player's press would be: only once the panel has come up and takes touches.
    if (!restart || !panel->TakesTouches() || !restart->IsInteractable()) {
        if (m_Clock > kPanelPatienceSeconds) {
            engine::Log::Error("Autoplay: the {} panel never offered its restart; stopping after {} runs", m_LastWon ? "win" : "fail",
                               m_Done.runs);
            Finish();
        }
        return;
    }
    ++m_Run;
    if (AutoPlayer* lookout = m_Lookout.Get()) lookout->GetObject().Destroy();
    m_Lookout.Reset();
    m_FreshYard = m_LastWon;
    if (m_LastWon) {
        // The win panel loads the yard afresh, in the mode of the next run.
        GameData::GameMode = PlanOf(def, m_Run).mode;
        m_Replaced = GameManager::FindInstance();
    }
    m_State = State::Starting;
    m_Clock = 0.0;
    restart->Press();
}

void AutoplayRuns::Finish() {
    m_State = State::Over;
    engine::Log::Info("Autoplay: {} runs played, {} won, {} nights", m_Done.runs, m_Done.won, m_Done.nights);
    if (onAllOver) onAllOver(m_Done);
}

void AutoplayRuns::OnDestroy() {
    if (m_State == State::Over) return;
    engine::Log::Info("Autoplay: stopped after {} of {} runs, {} won, {} nights", m_Done.runs, def.runs, m_Done.won, m_Done.nights);
}

void AutoplayRuns::Update() {
    m_Clock += engine::Time::UnscaledDeltaTime();
    switch (m_State) {
    case State::Starting: {
        // A win restart replaces the yard: the old one is still there until the load completes.
        GameManager* manager = m_Replaced ? nullptr : GameManager::FindInstance();
        const engine::Scene* active = GetScene().GetEngine().Scenes().ActiveScene();
        if (manager && active && active->Name() == kYardScene && &manager->GetScene() == active) {
            StartRun(*manager);
        } else if (m_Clock > kPanelPatienceSeconds) {
            engine::Log::Error("Autoplay: run {} never started in the yard; stopping after {} runs", m_Run, m_Done.runs);
            Finish();
        }
        break;
    }
    case State::Playing:
        if (!m_Settled && m_Clock >= kSettleSeconds) {
            m_Settled = true;
            const Moment now = MomentNow();
            // What is alive, in the log of every run, so that a long series shows any growth.
            const LiveCounts live = CountLive(GetScene().GetEngine());
            engine::Log::Info("Autoplay: run {} settled ({}, {} first night): {} objects, {} tracked, {} sources, {} timers, "
                              "{} tweens, {} routines; {} idle in the sound pool",
                              now.run, now.freshYard ? "fresh yard" : "restarted in place", now.cleanNight ? "clean" : "anomalous",
                              live.objects, live.tracked, live.sources, live.timers, live.tweens, live.routines, live.idlePooled);
            if (onSettled) onSettled(now);
        }
        break;
    case State::Restarting: PressRestart(); break;
    case State::Over: break;
    }
}
