#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <limits>

namespace engine {

class NavWorld;

/// How carefully an agent steers around the others. Each step up costs about twice the one below.
enum class NavAvoidance { None, Low, Medium, High };

/// A person walking on the scene's navmesh, steered by DetourCrowd. Joins the crowd when enabled
/// (once the navmesh exists) and leaves it when disabled. Each frame the crowd moves it and it
/// sets its object's world position (and turns it to face where it walks); to put it somewhere
/// else, Warp it: moving the transform by hand is overwritten by the next step.
class NavMeshAgent final : public Component {
public:
    /// Heads for the navmesh point nearest to `target`. False when the agent is not on a navmesh
    /// or nothing walkable is within 2 m of `target`. A target that cannot be reached from where the
    /// agent stands is replaced by the nearest point that can, logged once per target.
    bool SetDestination(const glm::vec3& target);
    /// Where the agent is heading (the navmesh point), or its position without a destination.
    glm::vec3 Destination() const;
    bool HasPath() const { return m_HasDestination; }
    /// True while the crowd is still searching the path.
    bool PathPending() const;
    /// The requested destination cannot be reached; the agent goes to the nearest point instead.
    bool PathPartial() const { return m_HasDestination && m_Partial; }
    /// Metres left along the path: 0 without a destination, infinite while the path is pending.
    float RemainingDistance() const;
    /// Forgets the destination; the agent slows to a halt.
    void ResetPath();

    /// Metres per second.
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed);
    /// Metres per second squared.
    float Acceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    /// Degrees per second the object turns to face its velocity; 0 leaves the rotation alone.
    float AngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float degreesPerSecond) { m_AngularSpeed = degreesPerSecond; }
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    float Height() const { return m_Height; }
    void SetHeight(float height);
    /// The agent stops once its remaining distance is this short.
    float StoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float metres) { m_StoppingDistance = metres; }
    NavAvoidance Avoidance() const { return m_Avoidance; }
    void SetAvoidance(NavAvoidance avoidance);

    /// World metres per second, as the crowd moved it in the last step.
    glm::vec3 Velocity() const;
    /// A stopped agent keeps its destination but does not move (others still push it aside).
    bool IsStopped() const { return m_IsStopped; }
    void SetIsStopped(bool stopped);
    /// Puts the agent at the navmesh point nearest to `position` (within 2 m) and keeps its
    /// destination. False, and nothing moves, when there is none.
    bool Warp(const glm::vec3& position);
    /// True while the crowd steers this agent.
    bool IsOnNavMesh() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class NavWorld;

    /// After a crowd step: position, facing, arrival.
    void AfterStep(float seconds);
    void PushParameters();
    /// Sends the current destination to the crowd again (after a warp, a restart, a rebuild).
    void RequestMove();

    float m_Speed = 1.5f;
    float m_Acceleration = 8.0f;
    float m_AngularSpeed = 360.0f;
    float m_Radius = 0.3f;
    float m_Height = 1.8f;
    float m_StoppingDistance = 0.0f;
    NavAvoidance m_Avoidance = NavAvoidance::Low;

    bool m_HasDestination = false;
    bool m_Partial = false;
    bool m_IsStopped = false;
    bool m_Arrived = false;
    glm::vec3 m_Requested{0.0f};     // what the game asked for
    glm::vec3 m_Destination{0.0f};   // the navmesh point it heads for
    glm::vec3 m_LastLoggedUnreachable{std::numeric_limits<float>::infinity()};
    bool m_LoggedOffMesh = false;

    // Set while registered (enabled); the world clears both before it goes.
    NavWorld* m_World = nullptr;
    int m_CrowdIndex = -1;
    std::size_t m_WorldIndex = 0;
};

}  // namespace engine
