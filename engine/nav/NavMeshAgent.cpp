/*
 * Moves a scene object over the navmesh by means of a Detour crowd agent: orders go into the
 * crowd, and the simulated position comes back into the transform. Update asks the shared NavWorld
 * for its step, and AfterStep takes over the result, turns the object and detects arrival. The
 * order is kept here as both the point asked for and the reachable point, so it can be issued
 * again after a stop or a warp.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/nav/NavWorld.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

/// How far from a requested destination (or warp target) the navmesh is looked for.
const glm::vec3 kSearchExtents{2.0f, 2.0f, 2.0f};
/// Detour slows an agent down as it nears its goal and only ever creeps the last centimetres:
/// this close counts as there even with no stopping distance.
constexpr float kArrivalTolerance = 0.05f;

// The target states in which Detour has taken a request but has no finished path for it yet.
bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

glm::vec3 Vec(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

void NavMeshAgent::OnEnable() { NavWorld::Of(GetScene()).Register(*this); }

void NavMeshAgent::OnDisable() {
    if (m_World) m_World->Unregister(*this);
}

void NavMeshAgent::Update() {
    if (m_World) m_World->UpdateOncePerFrame();
}

bool NavMeshAgent::IsOnNavMesh() const {
    if (!m_World || m_CrowdIndex < 0) return false;
    const dtCrowdAgent* agent = m_World->Crowd()->getAgent(m_CrowdIndex);
    return agent && agent->active && agent->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!IsOnNavMesh()) return false;
    glm::vec3 point;
    std::uint32_t ref = m_World->NearestPoly(target, kSearchExtents, point);
    if (!ref) return false;
    dtCrowd& crowd = *m_World->Crowd();
    const dtCrowdAgent& agent = *crowd.getAgent(m_CrowdIndex);
    // Polygons on different islands have no path between them. In that case ref and point are
    // overwritten with the nearest place on the agent's own island, and the order counts as
    // partial.
    const int here = m_World->IslandOf(agent.corridor.getFirstPoly());
    const bool partial = m_World->IslandOf(ref) != here;
    if (partial) {
        if (!m_World->NearestOnIsland(here, target, ref, point)) return false;
        // Game code often repeats the same order every frame: one line per target is enough.
        if (glm::length(target - m_LastLoggedUnreachable) > 0.01f || !std::isfinite(m_LastLoggedUnreachable.x)) {
            // Comparing a distance with NaN gives false, so the separate finiteness test is what
            // lets the warning through while the last logged target is NaN.
            Log::Warning("NavMeshAgent '{}': ({:.2f}, {:.2f}, {:.2f}) cannot be reached; going to the nearest "
                         "reachable point ({:.2f}, {:.2f}, {:.2f})",
                         GetObject().Name(), target.x, target.y, target.z, point.x, point.y, point.z);
            m_LastLoggedUnreachable = target;
        }
    }
    // Written only after every lookup has succeeded, so a refused order leaves the previous one in
    // force.
    m_Requested = target;
    m_Destination = point;
    m_HasDestination = true;
    m_Partial = partial;
    m_Arrived = false;
    // A stopped agent records the order but holds zero velocity; SetIsStopped(false) sends it off
    // through RequestMove.
    if (m_IsStopped) {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        crowd.requestMoveVelocity(m_CrowdIndex, zero);
    } else {
        crowd.requestMoveTarget(m_CrowdIndex, ref, &point.x);
    }
    return true;
}

// Starts again from m_Requested rather than m_Destination, so an order that was partial can become
// a full one. A finished order is not restarted.
void NavMeshAgent::RequestMove() {
    if (!m_HasDestination || m_Arrived || !IsOnNavMesh()) return;
    // Reachability may differ from before (a rebuilt navmesh, a warp): decide it afresh.
    if (!SetDestination(m_Requested)) ResetPath();
}

glm::vec3 NavMeshAgent::Destination() const { return m_HasDestination ? m_Destination : GetTransform().Position(); }

bool NavMeshAgent::PathPending() const {
    if (!m_HasDestination || m_Arrived || !IsOnNavMesh()) return false;
    return Pending(m_World->Crowd()->getAgent(m_CrowdIndex)->targetState);
}

// Sums the path over the corners the crowd holds. From (0,0,0) with corners (3,0,0) and (3,0,4),
// the sum is 3 + 4 = 7; if the last corner is not the path's end and the destination is (3,0,10),
// 6 more makes 13.
float NavMeshAgent::RemainingDistance() const {
    if (!m_HasDestination) return 0.0f;
    if (!IsOnNavMesh()) return std::numeric_limits<float>::infinity();
    const dtCrowdAgent& agent = *m_World->Crowd()->getAgent(m_CrowdIndex);
    const glm::vec3 position = Vec(agent.npos);
    if (m_Arrived || m_IsStopped || agent.ncorners == 0) return glm::length(m_Destination - position);
    // Infinity keeps a test against a stopping distance from passing before the path is known.
    if (Pending(agent.targetState)) return std::numeric_limits<float>::infinity();
    float distance = glm::length(Vec(agent.cornerVerts) - position);
    for (int i = 1; i < agent.ncorners; ++i)
        distance += glm::length(Vec(agent.cornerVerts + i * 3) - Vec(agent.cornerVerts + (i - 1) * 3));
    // The crowd keeps only the next few corners: beyond them, count the straight line.
    if (!(agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END))
        distance += glm::length(m_Destination - Vec(agent.cornerVerts + (agent.ncorners - 1) * 3));
    return distance;
}

// Forgets the order but leaves m_IsStopped alone, so a stopped agent stays stopped for the next
// one.
void NavMeshAgent::ResetPath() {
    m_HasDestination = false;
    m_Partial = false;
    m_Arrived = false;
    if (m_CrowdIndex >= 0 && m_World) m_World->Crowd()->resetMoveTarget(m_CrowdIndex);
}

void NavMeshAgent::SetSpeed(float speed) {
    m_Speed = std::max(speed, 0.0f);
    PushParameters();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    m_Acceleration = std::max(acceleration, 0.0f);
    PushParameters();
}

void NavMeshAgent::SetRadius(float radius) {
    m_Radius = std::max(radius, 0.01f);
    PushParameters();
}

void NavMeshAgent::SetHeight(float height) {
    m_Height = std::max(height, 0.01f);
    PushParameters();
}

void NavMeshAgent::SetAvoidance(NavAvoidance avoidance) {
    m_Avoidance = avoidance;
    PushParameters();
}

void NavMeshAgent::PushParameters() {
    if (m_World) m_World->UpdateParameters(*this);
}

glm::vec3 NavMeshAgent::Velocity() const {
    if (!IsOnNavMesh()) return glm::vec3(0.0f);
    return Vec(m_World->Crowd()->getAgent(m_CrowdIndex)->vel);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (m_IsStopped == stopped) return;
    // Stored even off the navmesh, where later orders will still obey it.
    m_IsStopped = stopped;
    if (!IsOnNavMesh()) return;
    if (stopped) {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        m_World->Crowd()->requestMoveVelocity(m_CrowdIndex, zero);
    } else {
        RequestMove();
    }
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!m_World || !m_World->HasNavMesh()) return false;
    glm::vec3 point;
    if (!m_World->NearestPoly(position, kSearchExtents, point)) return false;
    GetTransform().SetPosition(point);
    // The crowd has no teleport: leave it and join again at the new place.
    m_World->RemoveFromCrowd(*this);
    m_World->AddToCrowd(*this);
    RequestMove();
    return true;
}

// Needs m_World set and a valid m_CrowdIndex, since neither is checked here.
void NavMeshAgent::AfterStep(float seconds) {
    const dtCrowdAgent& agent = *m_World->Crowd()->getAgent(m_CrowdIndex);
    if (!agent.active || agent.state == DT_CROWDAGENT_STATE_INVALID) return;
    Transform& transform = GetTransform();
    transform.SetPosition(Vec(agent.npos));

    const float vx = agent.vel[0], vz = agent.vel[2];
    // Below 0.01 units per second on the ground plane the heading means little, so the object
    // keeps its facing.
    if (m_AngularSpeed > 0.0f && vx * vx + vz * vz > 1e-4f) {
        // Yaw that points +Z along the velocity; turn towards it no faster than the angular speed.
        const float yaw = std::atan2(vx, vz);
        const glm::quat facing = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::quat current = transform.Rotation();
        // A quaternion and its negative are the same rotation, so abs picks the shorter turn; min
        // keeps rounding from pushing acos out of its domain.
        const float cosine = std::min(std::abs(glm::dot(current, facing)), 1.0f);
        const float angle = 2.0f * std::acos(cosine);
        const float step = glm::radians(m_AngularSpeed) * seconds;
        // At 120 degrees per second over 0.1 s the step is 12 degrees, so a 90 degree turn
        // advances by 12/90. A zero angle takes the first branch and never divides.
        transform.SetRotation(angle <= step ? facing : glm::slerp(current, facing, step / angle));
    }

    if (m_HasDestination && !m_Arrived && !m_IsStopped && agent.targetState == DT_CROWDAGENT_TARGET_VALID &&
        RemainingDistance() <= std::max(m_StoppingDistance, kArrivalTolerance)) {
        m_World->Crowd()->resetMoveTarget(m_CrowdIndex);
        // m_HasDestination stays true, so Destination() still reports the goal after arrival.
        m_Arrived = true;
    }
}

}  // namespace engine
