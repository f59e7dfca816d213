#pragma once

#include "engine/core/Handle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Object;

class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::uint64_t id) : m_Id(id) {}
    /// Drops the timer without running its action; harmless when it already fired.
    void Cancel() const;
    /// True while the timer is waiting (neither fired nor cancelled nor dropped).
    bool IsPending() const;
    std::uint64_t Id() const { return m_Id; }

private:
    std::uint64_t m_Id = 0;
};

struct TimerOptions {
    /// Real (unscaled) seconds instead of game seconds.
    bool realTime = false;
    bool repeat = false;
    /// With an owner the timer lives as long as the owner and survives scene changes with it;
    /// without one it belongs to the current scene and is dropped when the scene changes.
    Object* owner = nullptr;
    /// Called every frame while waiting with the seconds elapsed so far.
    std::function<void(float)> onUpdate;
};

/// One-shot (or repeating) timers. An action runs on the main thread in a later frame than the one
/// that registered it, in the first frame by which its time has passed.
class Timers {
public:
    TimerHandle Register(double seconds, std::function<void()> action, TimerOptions options = {});
    void Cancel(std::uint64_t id);
    bool IsPending(std::uint64_t id) const;
    /// Drops every timer that has no owner, without running it (a scene change).
    void DropSceneTimers();
    void Update(std::uint64_t frame, double deltaTime, double unscaledDeltaTime);
    std::size_t PendingCount() const;

    /// The current engine's timers (what game code calls).
    static TimerHandle Delay(double seconds, std::function<void()> action, TimerOptions options = {});

private:
    struct Timer {
        std::uint64_t id = 0;
        double duration = 0.0;
        double elapsed = 0.0;
        std::uint64_t registeredFrame = 0;
        bool realTime = false;
        bool repeat = false;
        bool hasOwner = false;
        bool dead = false;
        HandleId owner;
        std::function<void()> action;
        std::function<void(float)> onUpdate;
    };

    std::vector<Timer> m_Timers;
    std::uint64_t m_NextId = 1;
};

}  // namespace engine
