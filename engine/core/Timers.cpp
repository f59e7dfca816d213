/*
 * Keeps timers in one vector and advances them once per Update. Cancelling, losing the owner and
 * firing a one-shot just mark an entry dead; the erase at the end of Update is the sole removal.
 * Indices therefore stay valid while callbacks register or cancel timers in the middle of the
 * loop. Handles carry an id alone and look it up in the current engine.
 */
#include "engine/core/Timers.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cassert>

namespace engine {

void TimerHandle::Cancel() const {
    if (Engine* e = Engine::Current()) e->GetTimers().Cancel(m_Id);
}

bool TimerHandle::IsPending() const {
    Engine* e = Engine::Current();
    return e && e->GetTimers().IsPending(m_Id);
}

TimerHandle Timers::Register(double seconds, std::function<void()> action, TimerOptions options) {
    Timer timer;
    timer.id = m_NextId++;
    timer.duration = seconds;
    timer.registeredFrame = Time::FrameCount();
    timer.realTime = options.realTime;
    // A repeat with zero or negative length becomes a one-shot, since it would otherwise be due on
    // each update.
    timer.repeat = options.repeat && seconds > 0.0;
    // Stored apart from the id, so a timer whose owner has died is still told apart from one that
    // never had an owner.
    timer.hasOwner = options.owner != nullptr;
    timer.owner = options.owner ? options.owner->Id() : HandleId{};
    timer.action = std::move(action);
    timer.onUpdate = std::move(options.onUpdate);
    m_Timers.push_back(std::move(timer));
    return TimerHandle(m_Timers.back().id);
}

TimerHandle Timers::Delay(double seconds, std::function<void()> action, TimerOptions options) {
    Engine* engine = Engine::Current();
    assert(engine && "Timers::Delay needs a running engine");
    if (!engine) return {};
    return engine->GetTimers().Register(seconds, std::move(action), std::move(options));
}

void Timers::Cancel(std::uint64_t id) {
    for (Timer& t : m_Timers)
        if (t.id == id) t.dead = true;
}

bool Timers::IsPending(std::uint64_t id) const {
    return std::any_of(m_Timers.begin(), m_Timers.end(), [id](const Timer& t) { return t.id == id && !t.dead; });
}

std::size_t Timers::PendingCount() const {
    return static_cast<std::size_t>(std::count_if(m_Timers.begin(), m_Timers.end(), [](const Timer& t) { return !t.dead; }));
}

void Timers::DropSceneTimers() {
    for (Timer& t : m_Timers)
        if (!t.hasOwner) t.dead = true;
}

void Timers::Update(std::uint64_t frame, double deltaTime, double unscaledDeltaTime) {
    // Timers registered from now on (including by the actions below) count from the next frame.
    const std::size_t count = m_Timers.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer& t = m_Timers[i];
        // Even a delay of 0 seconds waits for an update with a different frame number.
        if (t.dead || t.registeredFrame == frame) continue;
        if (t.hasOwner) {
            auto* owner = static_cast<Object*>(Tracked::Resolve(t.owner));
            if (!owner || owner->IsDestroying()) {
                t.dead = true;
                continue;
            }
        }
        t.elapsed += t.realTime ? unscaledDeltaTime : deltaTime;
        // Runs before the due check, so it also sees the final step and may be given more than the
        // duration: a 0.5 s timer in 0.3 s steps reports 0.3, then 0.6.
        if (t.onUpdate) m_Timers[i].onUpdate(static_cast<float>(t.elapsed));
        // Re-fetch: the callback may have registered timers and moved the vector.
        Timer& now = m_Timers[i];
        // The callback may have cancelled this timer, so `dead` is tested again. The tolerance
        // absorbs rounding: ten additions of 0.1 in double fall just short of 1.0.
        if (now.dead || now.elapsed + 1e-7 < now.duration) continue;
        if (now.repeat) {
            // Carries the overshoot so repeats do not drift: 0.6 elapsed on a 0.5 s timer leaves
            // 0.1. It fires at most once per update, and a larger remainder fires again in the
            // next one.
            now.elapsed -= now.duration;
        } else {
            // Marked before the action runs, so IsPending is already false inside it.
            now.dead = true;
        }
        // Take the action out of the vector: it may register timers (moving the vector) or
        // cancel itself while it runs.
        std::function<void()> action;
        if (now.repeat) {
            action = now.action;
        } else {
            action = std::move(now.action);
        }
        if (action) action();
    }
    std::erase_if(m_Timers, [](const Timer& t) { return t.dead; });
}

}  // namespace engine
