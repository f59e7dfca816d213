#pragma once

#include "actors/CanMark.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

#include <glm/glm.hpp>

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
class Object;
class ParticleSystem;
}  // namespace engine

/// An incoming missile: from its first frame it flies straight at the yard's impact point (the
/// game manager's missileTrans) at `speed` in game time, and explodes there, ending the run. Shot
/// down by a mark, it bursts where it is and falls silent.
class Missile : public CanMark {
public:
    /// Metres a second of game time.
    float speed = 20.0f;
    /// Its own emitter, playing its flight sound (looped) from its first frame.
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> explosionClip;
    /// Its last seconds: takes over from the flight sound so that it ends at the impact.
    std::shared_ptr<engine::AudioClip> incomingClip;
    engine::Ref<engine::ParticleSystem> trailPS;
    /// The visible missile (hidden when it is shot down).
    engine::Ref<engine::Object> body;
    /// The burst when it is shot down.
    engine::Template explosionPre;

    void Marked() override;
    /// Starts the flight towards `pos`, facing it.
    void SetTarget(const glm::vec3& pos);
    void Explosion();

    bool InFlight() const { return isFly; }
    bool Impacted() const { return m_Impacted; }
    /// The last seconds' sound has started.
    bool Incoming() const { return m_Incoming; }
    glm::vec3 Target() const { return target; }

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    /// Real seconds between the refreshes of its caption while it is heard.
    static constexpr float kCaptionInterval = 1.0f;

    void Play(const std::shared_ptr<engine::AudioClip>& clip, bool loop);
    void CaptionFlight();

    glm::vec3 target{0.0f};
    bool isFly = false;
    bool m_Impacted = false;
    bool m_Incoming = false;
    double m_NextCaption = 0.0;
};
