#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/GameMode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace engine {
class Engine;
}

class AutoPlayer;
class GameManager;

/// What is alive in the engine at one moment, the things a long session must not pile up.
struct LiveCounts {
    /// Objects in the active and the kept scene, the idle sound sources aside.
    std::size_t objects = 0;
    /// Objects and components alive anywhere, in a scene or not, the idle sound sources aside.
    std::size_t tracked = 0;
    /// Idle sources of the sound pool (their objects), up to the pool's limit: a cache that fills
    /// to the most sounds played at once so far and keeps at most AudioManager::poolCount idle, so
    /// not counted as growth; any beyond the limit are counted with the objects.
    std::size_t idlePooled = 0;
    /// Audio sources registered with the audio system.
    std::size_t sources = 0;
    std::size_t timers = 0;
    std::size_t tweens = 0;
    std::size_t routines = 0;

    /// Everything that must not grow: all but the idle sound pool.
    std::size_t Total() const { return objects + tracked + sources + timers + tweens + routines; }
    friend bool operator==(const LiveCounts&, const LiveCounts&) = default;
};

/// Counts what is alive in `engine` now (the sources of the current audio system, if any).
LiveCounts CountLive(engine::Engine& engine);

/// How one run of a series is played.
struct RunPlan {
    GameMode mode = GameMode::Normal;
    float errorChance = 0.0f;
};

/// How a series of scripted runs is played: how many, and the seed of the pattern of modes and
/// error chances; a mode or chance given here holds for every run instead.
struct AutoplayRunsDef {
    int runs = 1;
    std::uint64_t seed = 1;
    std::optional<GameMode> mode;
    std::optional<float> errorChance;
};

/// Plays runs of the yard one after another in one process, as a player at the checkpoint would:
/// the scripted lookout plays each run, then the result panel's restart starts the next (the win
/// panel's loads the yard afresh, the fail panel's restarts it in place). Modes and error chances
/// follow a fixed pattern drawn from the seed, independent of the game's own random source, and
/// each run's is logged. A new mode takes effect when the yard is loaded afresh; a restart in place
/// keeps the mode of the yard it restarts, as the fail panel does for a player. Lives in the kept
/// scene; a fresh lookout plays each run.
class AutoplayRuns : public engine::Component {
public:
    struct Summary {
        int runs = 0;
        int won = 0;
        int nights = 0;
    };

    /// Real seconds into a run at which it is settled (any panel faded away, the crowd standing,
    /// the first night undecided: the lookout decides at 2 s): `onSettled` is called then.
    static constexpr double kSettleSeconds = 1.5;
    /// Real seconds a result panel may take to offer its restart before the series gives up.
    static constexpr double kPanelPatienceSeconds = 60.0;

    /// Runs 1 to `runs`; the first one's mode is set before the yard is loaded.
    AutoplayRunsDef def;

    /// A run at its settled moment: a moment of the same shape in every run, at which what is
    /// alive can be compared between runs that started alike.
    struct Moment {
        /// 1-based.
        int run = 0;
        /// The first night has no anomaly on.
        bool cleanNight = false;
        /// The yard was loaded for this run (the first run, or after a win); else restarted in place.
        bool freshYard = false;
        GameMode mode = GameMode::Normal;
    };
    /// When a run's lookout starts, its first night set up (`cleanNight` as it was set up).
    std::function<void(const Moment& moment)> onRunStarted;
    std::function<void(const Moment& moment)> onSettled;
    /// When run `run` is over, before its panel's restart is pressed.
    std::function<void(int run, bool won)> onRunOver;
    /// Once, when the last run is over or the series cannot go on (`summary.runs` says how far).
    std::function<void(const Summary& summary)> onAllOver;

    /// The plan of run `run` (1-based) under `def`: the same for the same seed, whatever happens
    /// in the runs.
    static RunPlan PlanOf(const AutoplayRunsDef& def, int run);

    /// Sets the first run's mode, loads the yard now and starts the series in it; the engine's
    /// frames then play it. Not owned: the kept scene holds it.
    static AutoplayRuns* Begin(engine::Engine& engine, const AutoplayRunsDef& def);

    const Summary& Done() const { return m_Done; }
    bool IsOver() const { return m_State == State::Over; }

protected:
    void Update() override;
    /// A series cut short (the window closed, a signal) still says how far it came.
    void OnDestroy() override;

private:
    enum class State { Starting, Playing, Restarting, Over };
    void StartRun(GameManager& manager);
    void RunOver(bool won);
    void PressRestart();
    void Finish();
    Moment MomentNow() const;

    State m_State = State::Starting;
    Summary m_Done;
    /// 1-based number of the run being played or started.
    int m_Run = 1;
    bool m_LastWon = false;
    /// The run being played began on a yard loaded for it.
    bool m_FreshYard = true;
    bool m_Settled = false;
    double m_Clock = 0.0;
    engine::Ref<AutoPlayer> m_Lookout;
    /// The yard a win restart replaces: the next run waits until it is gone.
    engine::Ref<GameManager> m_Replaced;
};
