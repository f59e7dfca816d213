#pragma once

#include "engine/core/Scene.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshHit.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavMeshAgent;

/// The navigation of one scene: its navmesh (built on request from the scene's NavMeshSource
/// components), queries on it, and the DetourCrowd that steers its NavMeshAgents. Created on
/// first use, destroyed with the scene.
///
/// The crowd moves once per frame, on scaled time, when the first agent's Update of the frame
/// runs; every agent's object then takes its new position at once.
class NavWorld final : public SceneService {
public:
    /// Cap of the crowd unless the build settings name another (NavMeshBuildSettings::maxAgents):
    /// agents beyond it stay out and say so in the log.
    static constexpr int kMaxAgents = NavMeshBuildSettings::kDefaultMaxAgents;
    /// Agents larger than this are steered as if this large.
    static constexpr float kMaxAgentRadius = 1.0f;

    static NavWorld& Of(Scene& scene);
    static NavWorld* Find(const Scene& scene) { return scene.GetService<NavWorld>(); }
    /// Builds (or rebuilds) the scene's navmesh from its enabled NavMeshSource components.
    static bool Build(Scene& scene, const NavMeshBuildSettings& settings = {});

    explicit NavWorld(Scene& scene);
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;
    ~NavWorld() override;

    bool Build(const NavMeshBuildSettings& settings = {});
    bool HasNavMesh() const { return m_NavMesh != nullptr; }
    const NavMeshBuildSettings& Settings() const { return m_Settings; }
    int PolygonCount() const { return m_PolygonCount; }
    /// Milliseconds the last build took.
    double LastBuildMilliseconds() const { return m_LastBuildMilliseconds; }

    /// The nearest navmesh point within `maxDistance` metres of `position`.
    bool SamplePosition(const glm::vec3& position, float maxDistance, NavMeshHit& hit) const;
    /// Corners of the path from `from` to `to` (both snapped to the navmesh within 2 m), start
    /// and end included.
    NavPathStatus CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const;
    /// True when a walk from `from` to `to` exists (both snapped as in CalculatePath).
    bool IsReachable(const glm::vec3& from, const glm::vec3& to) const;

    /// Steps the crowd by `seconds` and moves the agents' objects. Agents call it through
    /// UpdateOncePerFrame; call it directly only where no frame runs (benchmarks, tools).
    void Step(float seconds);
    void UpdateOncePerFrame();

    std::size_t AgentCount() const { return m_Agents.size(); }
    /// Agents currently steered by the crowd.
    int CrowdAgentCount() const;
    Scene& GetScene() const { return m_Scene; }

private:
    friend class NavMeshAgent;
    struct Detour;

    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void AddToCrowd(NavMeshAgent& agent);
    void RemoveFromCrowd(NavMeshAgent& agent);
    void UpdateParameters(NavMeshAgent& agent);
    /// Null until the navmesh is built.
    dtCrowd* Crowd() const;
    void HandOverMovedAgents();
    void ComputeIslands();
    /// Nearest polygon to `position` within `halfExtents`; 0 when none. Writes the point on it.
    std::uint32_t NearestPoly(const glm::vec3& position, const glm::vec3& halfExtents, glm::vec3& nearest) const;
    /// The point of `island` nearest to `target`.
    bool NearestOnIsland(int island, const glm::vec3& target, std::uint32_t& ref, glm::vec3& point) const;
    int IslandOf(std::uint32_t ref) const;

    Scene& m_Scene;
    std::unique_ptr<Detour> m_Detour;
    dtNavMesh* m_NavMesh = nullptr;  // owned by m_Detour; null until built
    NavMeshBuildSettings m_Settings;
    int m_PolygonCount = 0;
    double m_LastBuildMilliseconds = 0.0;
    /// Connected part of the navmesh each polygon belongs to (by polygon index; one tile).
    std::vector<int> m_Islands;
    std::uint64_t m_LastSteppedFrame = std::numeric_limits<std::uint64_t>::max();
    // Enabled agents of this world. Added in OnEnable, removed in OnDisable, which the lifecycle
    // always sends before it frees a component.
    std::vector<NavMeshAgent*> m_Agents;
};

}  // namespace engine
