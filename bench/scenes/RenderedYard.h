#pragma once

#include "bench/scenes/BenchHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderSystem.h"
#include "scenes/GameHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

/// The game as a player sees it: the yard rendered at 1280x720 with its HUD, offscreen, with the
/// rasteriser on two threads, on the game's own host. Made, it has loaded the yard and drawn its
/// first frame.
class RenderedYard {
public:
    using Clock = std::chrono::steady_clock;

    RenderedYard() : m_Host(BenchHostOptions(true, 1, "nc-bench-prefs.json")), engine(m_Host.GetEngine()), platform(m_Host.GetPlatform()) {
        m_Host.Open();
        if (!HasGpu()) return;
        // The load as the game does it: the scene is built, then its first frame is drawn.
        const auto start = Clock::now();
        engine.Scenes().LoadScene("13_3");
        m_BuildMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        m_Host.Tick(1.0 / 60.0);
        glFinish();
        m_LoadMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    ~RenderedYard() { engine::Log::SetEnabled(true); }
    RenderedYard(const RenderedYard&) = delete;
    RenderedYard& operator=(const RenderedYard&) = delete;

    bool HasGpu() { return m_Host.Render().HasGpu(); }
    engine::RenderSystem& Render() { return m_Host.Render(); }
    /// Building the scene and drawing its first frame (the renderer's warm-up included), waited
    /// for until drawn.
    double LoadMilliseconds() const { return m_LoadMilliseconds; }
    /// Of the load, building the scene (no GL).
    double BuildMilliseconds() const { return m_BuildMilliseconds; }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) m_Host.Tick(1.0 / 60.0);
        glFinish();  // queued frames are not the next measured frame's
    }
    /// One frame, waited for until drawn, in milliseconds.
    double TimedFrame() {
        const auto start = Clock::now();
        m_Host.Tick(1.0 / 60.0);
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    /// The median of `frames` timed frames (see TimedFrame), in milliseconds.
    double MedianFrame(int frames) {
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) times.push_back(TimedFrame());
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    GameHost m_Host;

public:
    engine::Engine& engine;
    engine::Platform& platform;

private:
    double m_LoadMilliseconds = 0.0;
    double m_BuildMilliseconds = 0.0;
};

/// Skips `state`'s benchmark where `yard` has no GL context to draw with; true if it did.
inline bool SkipWithoutGpu(benchmark::State& state, RenderedYard& yard) {
    if (yard.HasGpu()) return false;
    state.SkipWithError("no GL context");
    return true;
}
