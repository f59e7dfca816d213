#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

#include <glm/glm.hpp>

namespace engine {
class Object;
class ParticleSystem;
}  // namespace engine

/// The signal flare the lookout fires after a pass: it flies along its forward direction under
/// gravity, turning to face where it goes, and bursts overhead after three seconds of flight.
class SignalFlare : public engine::Component {
public:
    /// Seconds of flight (game time) before the burst.
    static constexpr float kFlightSeconds = 3.0f;
    static constexpr float kBurstHearing = 500.0f;
    /// Seconds of game time the burst stays before the flare's object goes.
    static constexpr float kLingerSeconds = 5.0f;

    /// Launch speed along the forward direction, metres per second.
    float Power = 10.0f;
    float Gravity = -9.8f;
    engine::Template explosionPre;
    engine::Ref<engine::Object> body;
    engine::Ref<engine::ParticleSystem> trailPS;

    bool InFlight() const { return isFire; }
    void Explosion();

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    glm::vec3 MoveSpeed{0.0f};
    glm::vec3 GritySpeed{0.0f};
    float dTime = 0.0f;
    bool isFire = false;
};
