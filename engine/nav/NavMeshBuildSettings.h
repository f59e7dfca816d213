#pragma once

namespace engine {

/// How Recast cuts the walkable area into regions before it makes polygons.
enum class NavPartition {
    /// Best polygons for crowds; the slowest of the three.
    Watershed,
    /// Fastest; long thin polygons.
    Monotone,
    /// In between.
    Layers,
};

/// Voxel sizes and the agent the navmesh is built for. Lengths in metres unless said; the
/// defaults suit people 1.8 m tall and 0.3 m in radius on flat ground.
struct NavMeshBuildSettings {
    /// Horizontal voxel size: walls are found to this precision.
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    /// Walls and obstacles are kept this far from agents' centres.
    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    /// Steps up to this height are walkable.
    float agentMaxClimb = 0.4f;
    /// Degrees; steeper ground is not walkable.
    float agentMaxSlope = 45.0f;
    /// Regions smaller than this many cells squared are dropped (stray islands on props).
    float regionMinSize = 8.0f;
    /// Regions smaller than this many cells squared are merged into their neighbours.
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;
    /// In cells: how far a simplified polygon edge may stray from the voxel outline.
    float edgeMaxError = 1.3f;
    int vertsPerPoly = 6;
    /// In cells; 0 leaves out the height detail (flat ground needs none).
    float detailSampleDistance = 6.0f;
    /// In cell heights.
    float detailSampleMaxError = 1.0f;
    NavPartition partition = NavPartition::Watershed;

    /// The crowd made with the navmesh steers at most this many agents at once; each slot costs
    /// about a kilobyte whether used or not.
    static constexpr int kDefaultMaxAgents = 256;
    int maxAgents = kDefaultMaxAgents;
};

}  // namespace engine
