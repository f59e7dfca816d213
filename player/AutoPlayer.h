#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <string_view>
#include <glm/glm.hpp>

class CanMark;

/// A scripted lookout for end-to-end runs: it plays through the named controls only (turn, zoom,
/// night vision, speed-up, mark, pass), reading each night's truth from the scene to decide, and
/// with `errorChance` takes the wrong decision. It logs each decision and the run's result.
class AutoPlayer : public engine::Component {
public:
    /// Chance in [0, 1] of deciding a night wrongly.
    float errorChance = 0.0f;
    /// Real seconds spent looking before each decision.
    float thinkSeconds = 2.0f;
    /// Called once when the run is over (won or failed).
    std::function<void(bool won)> onRunOver;

    /// Nights of this run the lookout has begun to watch, the one that ended the run included.
    int NightsPlayed() const { return m_NightsPlayed; }

protected:
    void Update() override;

private:
    enum class Phase { Waiting, Thinking, Aiming, Passing, Decided, Over };
    void BeginNight();
    void Aim();
    /// A press and release; refused within a short while of the previous one, so a control read
    /// next frame is never pressed twice by accident.
    bool Tap(std::string_view control);
    CanMark* FindAnomaly() const;
    CanMark* FindInnocent() const;

    Phase m_Phase = Phase::Waiting;
    double m_Clock = 0.0;
    int m_Nights = 0;
    int m_NightsPlayed = 0;
    int m_AimTry = 0;
    double m_AimSince = 0.0;
    bool m_SpeedUpPressed = false;
    double m_SinceTap = 1.0;
    engine::Ref<CanMark> m_Intended;
};
