#pragma once

#include <cstdint>

namespace engine {

/// The frame clock. Written only by the engine at the start of each frame.
class Time {
public:
    /// Seconds of game time this frame: the clamped real delta times the time scale. Inside
    /// FixedUpdate it is the fixed step.
    static float DeltaTime() { return s_InFixedStep ? static_cast<float>(s_FixedDeltaTime) : s_DeltaTime; }
    /// Seconds of real time this frame (clamped like DeltaTime, but not scaled).
    static float UnscaledDeltaTime() { return s_UnscaledDeltaTime; }
    static float TimeScale() { return s_TimeScale; }
    /// Takes effect from the next frame on. Negative values are taken as 0.
    static void SetTimeScale(float scale) { s_TimeScale = scale < 0.0f ? 0.0f : scale; }
    /// Seconds of game time per physics step.
    static float FixedDeltaTime() { return static_cast<float>(s_FixedDeltaTime); }
    static void SetFixedDeltaTime(double seconds) { s_FixedDeltaTime = seconds > 1e-4 ? seconds : 1e-4; }
    /// Longest real frame the engine accepts; a longer stall is cut to this.
    static double MaximumDeltaTime() { return s_MaximumDeltaTime; }
    static void SetMaximumDeltaTime(double seconds) { s_MaximumDeltaTime = seconds; }
    /// Game seconds since the engine started (sum of DeltaTime).
    static double GameTime() { return s_GameTime; }
    /// Real seconds since the engine started (sum of UnscaledDeltaTime).
    static double RealTime() { return s_RealTime; }
    static std::uint64_t FrameCount() { return s_FrameCount; }
    static bool InFixedStep() { return s_InFixedStep; }

private:
    friend class Engine;
    static void Reset();

    static inline float s_DeltaTime = 0.0f;
    static inline float s_UnscaledDeltaTime = 0.0f;
    static inline float s_TimeScale = 1.0f;
    static inline double s_FixedDeltaTime = 0.02;
    static inline double s_MaximumDeltaTime = 0.1;
    static inline double s_GameTime = 0.0;
    static inline double s_RealTime = 0.0;
    static inline std::uint64_t s_FrameCount = 0;
    static inline bool s_InFixedStep = false;
};

}  // namespace engine
