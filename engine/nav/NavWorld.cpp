/*
 * Owns a scene's navmesh, a query object and a crowd, and moves the registered agents through
 * them. A build gathers the enabled sources, replaces the Detour objects, labels which polygons
 * connect and puts the agents back into the new crowd. A step first hands agents that changed
 * scene to their new world, then updates the crowd and lets its agents read the result. Path and
 * reachability questions snap their points to the mesh and leave the crowd alone. Agents are held
 * by raw pointer, so each must unregister before it is destroyed.
 */
#include "engine/nav/NavWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/nav/NavFlags.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshSource.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cassert>
#include <chrono>

namespace engine {
namespace {

struct DetourDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

/// Nodes for our own queries (paths, reachability); the crowd has its own.
constexpr int kQueryNodes = 2048;
// Caps both the polygons and the corners of a path. A corridor cut off here does not end on the
// target's polygon, so CalculatePath reports it as Partial.
constexpr int kMaxPathPolys = 256;
/// How far from a point CalculatePath and IsReachable look for the navmesh.
const glm::vec3 kSnapExtents{2.0f, 2.0f, 2.0f};

}  // namespace

// Members are destroyed in reverse order, so the crowd and the query go before the navmesh they
// point into. Keep navMesh first.
struct NavWorld::Detour {
    std::unique_ptr<dtNavMesh, DetourDeleter> navMesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query;
    std::unique_ptr<dtCrowd, DetourDeleter> crowd;
    dtQueryFilter filter;
};

// Creates the world on first use, so merely asking for it adds the service to the scene.
NavWorld& NavWorld::Of(Scene& scene) {
    if (NavWorld* world = scene.GetService<NavWorld>()) return *world;
    return scene.AddService(std::make_unique<NavWorld>(scene));
}

bool NavWorld::Build(Scene& scene, const NavMeshBuildSettings& settings) { return Of(scene).Build(settings); }

NavWorld::NavWorld(Scene& scene) : m_Scene(scene), m_Detour(std::make_unique<Detour>()) {
    // Must match the flag that NavMeshBuilder gives walkable polygons; polygons with flag 0 are
    // invisible to the queries.
    m_Detour->filter.setIncludeFlags(kNavWalkableFlag);
    m_Detour->filter.setExcludeFlags(0);
}

NavWorld::~NavWorld() {
    // The scene destroys its objects before its services: whatever is still registered moved to
    // another scene and goes on there.
    HandOverMovedAgents();
    // Clears the links by hand because Unregister would reorder m_Agents under this loop.
    for (NavMeshAgent* agent : m_Agents) {
        RemoveFromCrowd(*agent);
        agent->m_World = nullptr;
    }
}

// If the builder fails, nothing has been torn down yet and the old navmesh keeps working. If
// Detour fails later, the world is left without a navmesh: agents stay registered with a crowd
// index of -1 and join at the next build that succeeds.
bool NavWorld::Build(const NavMeshBuildSettings& settings) {
    const auto started = std::chrono::steady_clock::now();
    NavMeshGeometry geometry;
    std::vector<NavMeshSource*> sources;
    m_Scene.FindObjectsOfType(sources);
    for (const NavMeshSource* source : sources)
        if (source->IsActiveAndEnabled()) source->CollectGeometry(geometry);

    NavMeshData data;
    std::string error;
    if (!NavMeshBuilder::Build(geometry, settings, data, error)) {
        Log::Error("NavWorld '{}': navmesh not built: {}", m_Scene.Name(), error);
        return false;
    }

    // Agents leave first, so that no index into the old crowd survives it. Crowd and query are
    // then freed before the mesh they refer to.
    for (NavMeshAgent* agent : m_Agents) RemoveFromCrowd(*agent);
    m_Detour->crowd.reset();
    m_Detour->query.reset();
    m_Detour->navMesh.reset();
    m_NavMesh = nullptr;
    m_Islands.clear();
    m_PolygonCount = 0;

    std::unique_ptr<dtNavMesh, DetourDeleter> navMesh(dtAllocNavMesh());
    if (!navMesh || dtStatusFailed(navMesh->init(data.data, data.size, DT_TILE_FREE_DATA))) {
        dtFree(data.data);  // the mesh only owns the data once init succeeded
        Log::Error("NavWorld '{}': Detour refused the navmesh", m_Scene.Name());
        return false;
    }
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, DetourDeleter> crowd(dtAllocCrowd());
    if (!query || dtStatusFailed(query->init(navMesh.get(), kQueryNodes)) || !crowd ||
        !crowd->init(std::max(1, settings.maxAgents), kMaxAgentRadius, navMesh.get())) {
        // The mesh owns the tile data by now and frees it when the local pointer goes, so dtFree
        // must not be called here.
        Log::Error("NavWorld '{}': out of memory for navigation queries", m_Scene.Name());
        return false;
    }
    // Filter 0 is the one ParamsFor selects through queryFilterType.
    crowd->getEditableFilter(0)->setIncludeFlags(kNavWalkableFlag);
    crowd->getEditableFilter(0)->setExcludeFlags(0);
    // Avoidance presets by NavAvoidance - 1. Low samples 11 velocities per agent, about a third of
    // what Detour would do by default: 150 people stay well under half a millisecond a step.
    struct Preset {
        unsigned char divs, rings, depth;
    };
    // A pass tries the centre plus divs x rings velocities, and depth is the number of passes: up
    // to 1 + 5 x 2 = 11 for Low, 2 x 11 = 22 for Medium and 3 x 15 = 45 for High.
    const Preset presets[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}};
    for (int i = 0; i < 3; ++i) {
        // From the second round on this copies the already changed slot 0, which is harmless
        // because all four changed fields are set again.
        dtObstacleAvoidanceParams params = *crowd->getObstacleAvoidanceParams(0);
        params.velBias = 0.5f;
        params.adaptiveDivs = presets[i].divs;
        params.adaptiveRings = presets[i].rings;
        params.adaptiveDepth = presets[i].depth;
        crowd->setObstacleAvoidanceParams(i, &params);
    }

    m_Detour->navMesh = std::move(navMesh);
    m_Detour->query = std::move(query);
    m_Detour->crowd = std::move(crowd);
    m_NavMesh = m_Detour->navMesh.get();
    m_Settings = settings;
    m_PolygonCount = data.polygons;
    // Reads m_NavMesh, so it has to follow the assignment above.
    ComputeIslands();

    for (NavMeshAgent* agent : m_Agents) {
        AddToCrowd(*agent);
        agent->RequestMove();
    }
    m_LastBuildMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return true;
}

// Flood-fills along the polygon links and gives each connected group a number, so that
// reachability becomes a comparison of two integers. If polygons 0, 1 and 2 are linked and 3
// stands alone, m_Islands is {0, 0, 0, 1}. It relies on the mesh being a single tile: the polygon
// index alone identifies a polygon.
void NavWorld::ComputeIslands() {
    const dtNavMesh& mesh = *m_NavMesh;
    const dtMeshTile* tile = mesh.getTile(0);
    const int count = tile && tile->header ? tile->header->polyCount : 0;
    m_Islands.assign(static_cast<std::size_t>(count), -1);
    std::vector<int> open;
    int island = 0;
    for (int start = 0; start < count; ++start) {
        if (m_Islands[static_cast<std::size_t>(start)] >= 0) continue;
        m_Islands[static_cast<std::size_t>(start)] = island;
        open.assign(1, start);
        while (!open.empty()) {
            const int index = open.back();
            open.pop_back();
            const dtPoly& poly = tile->polys[index];
            for (unsigned int link = poly.firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
                const auto next = static_cast<int>(mesh.decodePolyIdPoly(tile->links[link].ref));
                if (next < 0 || next >= count || m_Islands[static_cast<std::size_t>(next)] >= 0) continue;
                // Labelled when pushed, not when popped, so a polygon enters the stack only once.
                m_Islands[static_cast<std::size_t>(next)] = island;
                open.push_back(next);
            }
        }
        ++island;
    }
}

// Gives -1 for a null reference, without a navmesh, or for an index outside the table.
int NavWorld::IslandOf(std::uint32_t ref) const {
    if (!ref || !m_NavMesh) return -1;
    const unsigned int index = m_NavMesh->decodePolyIdPoly(ref);
    return index < m_Islands.size() ? m_Islands[index] : -1;
}

// Returns 0 and leaves `nearest` untouched when there is no navmesh or nothing in the box. Detour
// reports success even for an empty box, hence the separate test of `ref`.
std::uint32_t NavWorld::NearestPoly(const glm::vec3& position, const glm::vec3& halfExtents, glm::vec3& nearest) const {
    if (!m_NavMesh) return 0;
    dtPolyRef ref = 0;
    float point[3];
    if (dtStatusFailed(m_Detour->query->findNearestPoly(&position.x, &halfExtents.x, &m_Detour->filter, &ref, point)) ||
        !ref)
        return 0;
    nearest = {point[0], point[1], point[2]};
    return ref;
}

// Scans the island's polygons for the point closest to `target`, comparing squared distances. On
// false, `ref` and `point` keep their old values.
bool NavWorld::NearestOnIsland(int island, const glm::vec3& target, std::uint32_t& ref, glm::vec3& point) const {
    // Only for destinations that cannot be reached, so a walk over every polygon is affordable.
    const dtNavMesh* mesh = m_NavMesh;
    const dtMeshTile* tile = mesh ? mesh->getTile(0) : nullptr;
    if (!tile || island < 0) return false;
    const dtPolyRef base = m_NavMesh->getPolyRefBase(tile);
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < m_Islands.size(); ++i) {
        if (m_Islands[i] != island) continue;
        // The base carries the tile's part of the reference; the polygon index fills the low bits.
        const dtPolyRef candidate = base | static_cast<dtPolyRef>(i);
        float closest[3];
        if (dtStatusFailed(m_Detour->query->closestPointOnPoly(candidate, &target.x, closest, nullptr))) continue;
        const glm::vec3 p(closest[0], closest[1], closest[2]);
        const float d = glm::dot(p - target, p - target);
        if (d < best) {
            best = d;
            ref = candidate;
            point = p;
        }
    }
    return std::isfinite(best);
}

bool NavWorld::SamplePosition(const glm::vec3& position, float maxDistance, NavMeshHit& hit) const {
    // Written as a negation so that NaN is refused too.
    if (!m_NavMesh || !(maxDistance > 0.0f)) return false;
    glm::vec3 nearest;
    if (!NearestPoly(position, glm::vec3(maxDistance), nearest)) return false;
    const float distance = glm::length(nearest - position);
    // The search covers a box, whose corners lie beyond maxDistance: with 2 m, a point offset by
    // 1.5 m in both x and z is found but is 2.12 m away.
    if (distance > maxDistance) return false;
    hit.position = nearest;
    hit.distance = distance;
    return true;
}

// Compares island numbers without searching a path. The two reference checks are needed because
// points off the mesh would otherwise both be -1 and look connected.
bool NavWorld::IsReachable(const glm::vec3& from, const glm::vec3& to) const {
    glm::vec3 a, b;
    const std::uint32_t start = NearestPoly(from, kSnapExtents, a);
    const std::uint32_t end = NearestPoly(to, kSnapExtents, b);
    return start && end && IslandOf(start) == IslandOf(end);
}

// Snaps both ends, finds a corridor of polygons, then pulls it straight into corners. `corners` is
// cleared first and filled last, so it is empty whenever the result is Invalid.
NavPathStatus NavWorld::CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const {
    corners.clear();
    glm::vec3 start, end;
    const std::uint32_t startRef = NearestPoly(from, kSnapExtents, start);
    const std::uint32_t endRef = NearestPoly(to, kSnapExtents, end);
    if (!startRef || !endRef) return NavPathStatus::Invalid;
    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    if (dtStatusFailed(m_Detour->query->findPath(startRef, endRef, &start.x, &end.x, &m_Detour->filter, path, &count,
                                                 kMaxPathPolys)) ||
        count == 0)
        return NavPathStatus::Invalid;
    NavPathStatus status = NavPathStatus::Complete;
    // Detour returns the corridor that came closest when it cannot get to the end polygon. The
    // path then stops at the point of its last polygon nearest to the target.
    if (path[count - 1] != endRef) {
        float closest[3];
        if (dtStatusFailed(m_Detour->query->closestPointOnPoly(path[count - 1], &end.x, closest, nullptr)))
            return NavPathStatus::Invalid;
        end = {closest[0], closest[1], closest[2]};
        status = NavPathStatus::Partial;
    }
    float straight[kMaxPathPolys * 3];
    int corner = 0;
    if (dtStatusFailed(m_Detour->query->findStraightPath(&start.x, &end.x, path, count, straight, nullptr, nullptr,
                                                         &corner, kMaxPathPolys)))
        return NavPathStatus::Invalid;
    for (int i = 0; i < corner; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return status;
}

// However often this is called in a frame, only the first call steps. The frame is recorded before
// stepping, so a call made during the step returns at once.
void NavWorld::UpdateOncePerFrame() {
    if (Time::FrameCount() == m_LastSteppedFrame) return;
    m_LastSteppedFrame = Time::FrameCount();
    Step(Time::DeltaTime());
}

void NavWorld::Step(float seconds) {
    // Comes before the early return, so agents change worlds even while time stands still or no
    // crowd exists.
    HandOverMovedAgents();
    if (!m_Detour->crowd || !(seconds > 0.0f)) return;
    m_Detour->crowd->update(seconds, nullptr);
    // AfterStep must not register or unregister agents here, since that would change m_Agents
    // during the loop.
    for (NavMeshAgent* agent : m_Agents)
        if (agent->m_CrowdIndex >= 0) agent->AfterStep(seconds);
}

// Counts agents holding a crowd slot, including those the crowd could not place on the navmesh;
// registered agents without a slot are left out.
int NavWorld::CrowdAgentCount() const {
    return static_cast<int>(std::count_if(m_Agents.begin(), m_Agents.end(),
                                          [](const NavMeshAgent* a) { return a->m_CrowdIndex >= 0; }));
}

// Works before any navmesh exists: the agent is listed with no crowd slot, and Build adds it
// later. The stored index lets Unregister find it without a search.
void NavWorld::Register(NavMeshAgent& agent) {
    assert(!agent.m_World);
    agent.m_World = this;
    agent.m_WorldIndex = m_Agents.size();
    m_Agents.push_back(&agent);
    AddToCrowd(agent);
    agent.RequestMove();
}

// Fills the gap with the last agent instead of shifting the rest: removing B from {A, B, C, D}
// leaves {A, D, C}, with D's index now 1. The order of m_Agents is therefore not stable.
void NavWorld::Unregister(NavMeshAgent& agent) {
    assert(agent.m_World == this);
    RemoveFromCrowd(agent);
    NavMeshAgent* last = m_Agents.back();
    m_Agents[agent.m_WorldIndex] = last;
    last->m_WorldIndex = agent.m_WorldIndex;
    m_Agents.pop_back();
    agent.m_World = nullptr;
}

namespace {

dtCrowdAgentParams ParamsFor(const NavMeshAgent& agent) {
    dtCrowdAgentParams params{};
    // The crowd was initialised for agents up to kMaxAgentRadius, so a larger radius is cut to
    // that.
    params.radius = std::min(agent.Radius(), NavWorld::kMaxAgentRadius);
    params.height = agent.Height();
    params.maxAcceleration = agent.Acceleration();
    params.maxSpeed = agent.Speed();
    // Neighbours within 2.4 m for a 0.3 m person: in a dense crowd the six Detour steers around
    // are always nearer than that, and a shorter reach keeps the proximity queries cheap.
    params.collisionQueryRange = params.radius * 8.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    // Low is 1 in the enum and uses preset slot 0, High uses slot 2, so the enum's order and the
    // presets in Build must change together. None drops the avoidance flag but keeps separation.
    if (agent.Avoidance() != NavAvoidance::None) {
        params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        params.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(agent.Avoidance()) - 1);
    }
    params.queryFilterType = 0;
    return params;
}

}  // namespace

// Does nothing without a crowd or when the agent already has a slot.
void NavWorld::AddToCrowd(NavMeshAgent& agent) {
    dtCrowd* crowd = m_Detour->crowd.get();
    if (!crowd || agent.m_CrowdIndex >= 0) return;
    const glm::vec3 position = agent.GetTransform().Position();
    const dtCrowdAgentParams params = ParamsFor(agent);
    const int index = crowd->addAgent(&position.x, &params);
    if (index < 0) {
        Log::Error("NavMeshAgent '{}': the crowd is full ({} agents); it stays where it is", agent.GetObject().Name(),
                   crowd->getAgentCount());
        return;
    }
    agent.m_CrowdIndex = index;
    const dtCrowdAgent* crowdAgent = crowd->getAgent(index);
    // The agent keeps its slot even though it found no navmesh. The flag limits the warning to one
    // per agent, however often it is added again.
    if (crowdAgent->state == DT_CROWDAGENT_STATE_INVALID) {
        if (!agent.m_LoggedOffMesh)
            Log::Warning("NavMeshAgent '{}': no navmesh within reach of ({:.2f}, {:.2f}, {:.2f}); it cannot move",
                         agent.GetObject().Name(), position.x, position.y, position.z);
        agent.m_LoggedOffMesh = true;
        return;
    }
    // The crowd moved the start onto the navmesh; copying it back makes the object and the crowd
    // agree from the beginning.
    agent.GetTransform().SetPosition({crowdAgent->npos[0], crowdAgent->npos[1], crowdAgent->npos[2]});
}

// An agent outside the crowd needs no update, because AddToCrowd reads its current values when it
// joins.
void NavWorld::UpdateParameters(NavMeshAgent& agent) {
    if (agent.m_CrowdIndex < 0 || !m_Detour->crowd) return;
    const dtCrowdAgentParams params = ParamsFor(agent);
    m_Detour->crowd->updateAgentParameters(agent.m_CrowdIndex, &params);
}

// Null until a build succeeds. The next rebuild frees this crowd, so do not keep the pointer.
dtCrowd* NavWorld::Crowd() const { return m_Detour->crowd.get(); }

void NavWorld::RemoveFromCrowd(NavMeshAgent& agent) {
    if (agent.m_CrowdIndex < 0) return;
    if (m_Detour->crowd) m_Detour->crowd->removeAgent(agent.m_CrowdIndex);
    // AddToCrowd skips agents with an index of 0 or more, so without this reset the agent could
    // not rejoin.
    agent.m_CrowdIndex = -1;
}

void NavWorld::HandOverMovedAgents() {
    for (std::size_t i = 0; i < m_Agents.size();) {
        NavMeshAgent* agent = m_Agents[i];
        if (&agent->GetScene() == &m_Scene) {
            ++i;
            continue;
        }
        // Unregister puts the last agent into slot i, so i stays where it is to examine that one
        // next.
        Unregister(*agent);
        NavWorld::Of(agent->GetScene()).Register(*agent);
    }
}

}  // namespace engine
