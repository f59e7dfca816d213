/*
 * Turns triangle lists into the data of one Detour tile by running Recast's stages in a fixed
 * order: voxels, filters, regions, contours, polygons, height detail. Each stage reads what an
 * earlier one left, so the steps cannot be swapped freely. Unique pointers hold the intermediate
 * results, so an early return frees them, and only the finished tile block passes to the caller. A
 * Recast stage that fails returns through one helper, which joins the step's name with Recast's
 * last logged error.
 */
#include "engine/nav/NavMeshBuilder.h"

#include "engine/nav/NavFlags.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace engine {
namespace {

/// Keeps Recast's own complaints: the last error line becomes the build's error.
class BuildContext final : public rcContext {
public:
    // Logging has to stay on, or rcContext would not call doLog; only the timers are switched off.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string m_LastError;

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        // A later error replaces an earlier one. A negative length would become a huge size_t, so
        // it is clamped to an empty message.
        if (category == RC_LOG_ERROR) m_LastError.assign(message, static_cast<std::size_t>(std::max(length, 0)));
    }
};

// Recast's objects come from its own allocator, so plain delete would be wrong; the overloads let
// one deleter serve all five types.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <typename T>
using RecastPtr = std::unique_ptr<T, HeightfieldDeleter>;

// Returns false in every case so that callers can write `return Fail(...)`. With nothing logged
// the error is just the step, "erosion"; otherwise it is "erosion: " and the message.
bool Fail(std::string& error, const BuildContext& context, const char* step) {
    error = context.m_LastError.empty() ? std::string(step) : std::string(step) + ": " + context.m_LastError;
    return false;
}

}  // namespace

bool NavMeshBuilder::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings, NavMeshData& out,
                           std::string& error) {
    // The old pointer is overwritten, not freed: a block from an earlier build must already have
    // been handed over or freed.
    out = {};
    if (geometry.walkableTriangles.empty()) {
        error = "no walkable geometry";
        return false;
    }
    BuildContext context;
    const int vertexCount = geometry.VertexCount();
    const float* verts = geometry.vertices.data();

    // The bounds span every vertex, obstacles included, so a distant obstacle enlarges the grid
    // too.
    float bmin[3], bmax[3];
    rcCalcBounds(verts, vertexCount, bmin, bmax);
    // Room above the highest surface for the agents' height.
    bmax[1] += settings.agentHeight;

    const float cs = settings.cellSize;
    const float ch = settings.cellHeight;
    // Height and radius round up and climb rounds down, so the agent in voxels is never smaller or
    // better at climbing than asked. By default a radius of 0.3 / 0.2 = 1.5 becomes 2 cells, which
    // keeps centres about 0.4 m from walls.
    const int walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));
    int width = 0, height = 0;
    rcCalcGridSize(bmin, bmax, cs, &width, &height);
    // At 0.2 m cells the limit of 32767 is about 6.5 km a side. A footprint under half a cell wide
    // rounds to zero cells and is turned away here as well.
    if (width <= 0 || height <= 0 || width > 0x7fff || height > 0x7fff) {
        error = "geometry too large for one tile";
        return false;
    }

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, width, height, bmin, bmax, cs, ch))
        return Fail(error, context, "heightfield");

    // Walkable triangles first (their slope decides), obstacles after, with no area: where an
    // obstacle's span merges with the ground's, the obstacle's top wins.
    {
        const int count = static_cast<int>(geometry.walkableTriangles.size() / 3);
        // Marking only touches triangles within the slope limit. Steeper ones keep the null area
        // but are still rasterised, so they take up space without being walkable.
        std::vector<unsigned char> areas(static_cast<std::size_t>(count), RC_NULL_AREA);
        rcMarkWalkableTriangles(&context, settings.agentMaxSlope, verts, vertexCount, geometry.walkableTriangles.data(),
                                count, areas.data());
        if (!rcRasterizeTriangles(&context, verts, vertexCount, geometry.walkableTriangles.data(), areas.data(), count,
                                  *solid, walkableClimb))
            return Fail(error, context, "rasterising walkable ground");
    }
    if (!geometry.obstacleTriangles.empty()) {
        const int count = static_cast<int>(geometry.obstacleTriangles.size() / 3);
        std::vector<unsigned char> areas(static_cast<std::size_t>(count), RC_NULL_AREA);
        if (!rcRasterizeTriangles(&context, verts, vertexCount, geometry.obstacleTriangles.data(), areas.data(), count,
                                  *solid, walkableClimb))
            return Fail(error, context, "rasterising obstacles");
    }

    // The order matters: the first filter makes low steps such as kerbs walkable again, then the
    // other two remove spans beside drops deeper than the climb and spans without headroom. Run
    // last, the first could undo what the ledge filter decided.
    rcFilterLowHangingWalkableObstacles(&context, walkableClimb, *solid);
    rcFilterLedgeSpans(&context, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *solid, *compact))
        return Fail(error, context, "compact heightfield");
    // The compact heightfield holds all that the later stages read, so freeing the voxels here
    // lowers the peak memory.
    solid.reset();

    // Rasterised surfaces leave the inside of a closed box empty, so the ground under a wall would
    // still look walkable with 3 m of headroom; the volumes close it. Before erosion, so agents
    // keep their radius from obstacles too.
    for (const NavMeshVolume& volume : geometry.volumes)
        rcMarkConvexPolyArea(&context, volume.outline.data(), static_cast<int>(volume.outline.size() / 3), volume.minY,
                             volume.maxY, RC_NULL_AREA, *compact);
    // Takes walkableRadius cells off every border of the walkable area. With the default 2 cells,
    // a passage about 0.8 m wide or less closes completely.
    if (!rcErodeWalkableArea(&context, walkableRadius, *compact)) return Fail(error, context, "erosion");

    // The settings give the side of a square, Recast wants its area in cells: 8 becomes 64 cells
    // (2.56 square metres at 0.2 m) and 20 becomes 400.
    const int minRegionArea = static_cast<int>(settings.regionMinSize * settings.regionMinSize);
    const int mergeRegionArea = static_cast<int>(settings.regionMergeSize * settings.regionMergeSize);
    // Only the watershed needs the distance field, and it must be built before the regions. The
    // border size is 0 because a single tile has no neighbours to overlap. Layers has no merge
    // step, so regionMergeSize has no effect there.
    switch (settings.partition) {
        case NavPartition::Watershed:
            if (!rcBuildDistanceField(&context, *compact)) return Fail(error, context, "distance field");
            if (!rcBuildRegions(&context, *compact, 0, minRegionArea, mergeRegionArea))
                return Fail(error, context, "regions");
            break;
        case NavPartition::Monotone:
            if (!rcBuildRegionsMonotone(&context, *compact, 0, minRegionArea, mergeRegionArea))
                return Fail(error, context, "regions");
            break;
        case NavPartition::Layers:
            if (!rcBuildLayerRegions(&context, *compact, 0, minRegionArea)) return Fail(error, context, "regions");
            break;
    }

    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    // Metres to cells: 12 m at 0.2 m is 60.
    const int maxEdgeLength = static_cast<int>(settings.edgeMaxLength / cs);
    if (!contours || !rcBuildContours(&context, *compact, settings.edgeMaxError, maxEdgeLength, *contours))
        return Fail(error, context, "contours");

    RecastPtr<rcPolyMesh> mesh(rcAllocPolyMesh());
    // A polygon needs three corners, and Detour refuses tile data with more than
    // DT_VERTS_PER_POLYGON.
    const int vertsPerPoly = std::clamp(settings.vertsPerPoly, 3, DT_VERTS_PER_POLYGON);
    if (!mesh || !rcBuildPolyMesh(&context, *contours, vertsPerPoly, *mesh)) return Fail(error, context, "polygons");
    // Filtering and erosion can remove everything without any stage failing, so the empty result
    // needs its own check.
    if (mesh->npolys == 0) {
        error = "nothing walkable left after filtering";
        return false;
    }
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    // Cells to metres: the default 6 samples every 1.2 m. Anything under 0.9 cells counts as 0,
    // which turns sampling off.
    const float sampleDistance = settings.detailSampleDistance < 0.9f ? 0.0f : cs * settings.detailSampleDistance;
    if (!detail || !rcBuildPolyMeshDetail(&context, *mesh, *compact, sampleDistance,
                                          ch * settings.detailSampleMaxError, *detail))
        return Fail(error, context, "height detail");

    // Detour's default filter passes nothing without flags: every walkable polygon gets ours.
    for (int i = 0; i < mesh->npolys; ++i)
        mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? kNavWalkableFlag : 0;

    // The params only borrow the arrays of `mesh` and `detail`, so both must live until
    // dtCreateNavMeshData has copied them. The agent's sizes go in as metres here, not as the
    // voxel counts used above.
    dtNavMeshCreateParams params{};
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, mesh->bmin);
    rcVcopy(params.bmax, mesh->bmax);
    params.cs = cs;
    params.ch = ch;
    // Lets Detour find polygons near a point through a tree instead of testing each one in the
    // tile.
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        error = "Detour tile data (too many vertices for one tile?)";
        return false;
    }
    out.polygons = mesh->npolys;
    out.vertices = mesh->nverts;
    return true;
}

}  // namespace engine
