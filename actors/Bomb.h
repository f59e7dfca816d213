#pragma once

#include "actors/CanMark.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

/// A time bomb left in the yard: it counts down in game time from its first frame (the speed-up
/// hurries it), ticks on its own source as the remaining time passes each of `clipTime`, and
/// explodes when the time runs out, ending the run. Marked, it is defused: silent and harmless.
class Bomb : public CanMark {
public:
    /// Seconds of game time left.
    float bombTime = 10.0f;
    /// Remaining times, in descending order, at which a tick sounds; at least one.
    std::vector<float> clipTime;
    /// The next threshold of clipTime.
    std::int32_t clipIndex = 0;
    /// Every tick has sounded.
    bool playFinish = false;
    bool isCountdown = false;
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> countdownClip;
    std::shared_ptr<engine::AudioClip> explosionClip;
    engine::Template explosionPre;

    void Marked() override;
    void Explosion();
    bool Exploded() const { return m_Exploded; }

protected:
    void Start() override;
    void Update() override;

private:
    void Play(const std::shared_ptr<engine::AudioClip>& clip);

    bool m_Exploded = false;
};
