#pragma once

#include "engine/core/Handle.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

/// What a suspended routine waits for before the runner resumes it.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, RealSeconds, Until };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> until;
};

/// A coroutine driven by the engine once per frame: `co_await NextFrame{}`,
/// `co_await WaitForSeconds{2.0f}` (scaled time), `co_await WaitForSecondsRealtime{3.0f}`,
/// `co_await WaitUntil{[&] { return request.IsDone(); }}`. Started through
/// Component::StartRoutine and owned by the runner from then on.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
        /// Routine frames come from a recycling pool: starting a routine in the steady state
        /// (a sound's end watcher, say) allocates nothing once the pool is warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_Handle(other.m_Handle) { other.m_Handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// Hands the coroutine over to whoever runs it.
    Handle Release() {
        Handle h = m_Handle;
        m_Handle = {};
        return h;
    }

private:
    explicit Routine(Handle h) : m_Handle(h) {}
    Handle m_Handle;
};

namespace detail {
template <RoutineWait::Kind K>
struct TimedAwait {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait.kind = K;
        h.promise().wait.seconds = seconds;
        h.promise().wait.until = nullptr;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::TimedAwait<RoutineWait::Kind::NextFrame> {};
/// Seconds of scaled game time (the speed-up shortens it).
struct WaitForSeconds : detail::TimedAwait<RoutineWait::Kind::Seconds> {
    explicit WaitForSeconds(double s) { seconds = s; }
};
/// Seconds of real time; neither the speed-up nor a paused clock changes it.
struct WaitForSecondsRealtime : detail::TimedAwait<RoutineWait::Kind::RealSeconds> {
    explicit WaitForSecondsRealtime(double s) { seconds = s; }
};
/// Checked once per frame; the routine resumes in the first frame in which it holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait.kind = RoutineWait::Kind::Until;
        h.promise().wait.until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : m_Id(id) {}
    void Stop() const;
    bool IsRunning() const;
    std::uint64_t Id() const { return m_Id; }

private:
    std::uint64_t m_Id = 0;
};

/// Runs every routine of the engine. A routine belongs to a component: it stops when the
/// component is destroyed or its object is deactivated.
class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    RoutineHandle Start(Routine routine, HandleId owner);
    void Stop(std::uint64_t id);
    void StopOwnedBy(HandleId owner);
    bool IsRunning(std::uint64_t id) const;
    /// Resumes every routine whose wait is over; `frame` keeps a routine that suspended in this
    /// frame from being resumed again before the next one.
    void Update(std::uint64_t frame, double deltaTime, double unscaledDeltaTime);
    std::size_t Count() const;

private:
    struct Entry {
        Routine::Handle handle;
        HandleId owner;
        std::uint64_t id = 0;
        std::uint64_t suspendedFrame = 0;
        bool dead = false;
    };
    void Resume(Entry& entry);
    void Compact();

    std::vector<Entry> m_Entries;
    std::uint64_t m_NextId = 1;
    bool m_Updating = false;
    int m_Resuming = 0;  // a routine may stop itself; its frame is freed only once it is suspended
};

}  // namespace engine
