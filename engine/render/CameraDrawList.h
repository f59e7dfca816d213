#pragma once

#include "engine/render/DrawItem.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class FrameLights;
struct CameraFrame;
struct RendererTuning;

/// What one camera sees this frame: the drawables' items on its layers inside its view, each with
/// its low-detail stand-in chosen, its rough share of the image and the lights that reach it, in
/// the order they are drawn. Opaque items go by state (so they batch), then near to far inside a
/// batch (hidden pixels fail the depth test before shading); transparent ones far to near, the
/// items of one drawable together. Pointers live for the frame only.
class CameraDrawList {
public:
    /// Collects every drawable's items and culls them for `frame`, seen from `cameraPosition`.
    void Build(const CameraFrame& frame, const glm::vec3& cameraPosition, std::uint32_t cullingMask, const FrameLights& lights,
               const RendererTuning& tuning);

    const std::vector<DrawItem>& Items() const { return m_Items; }
    std::span<const std::uint32_t> Opaque() const { return m_Opaque; }
    std::span<const std::uint32_t> Transparent() const { return m_Transparent; }
    /// Of a visible item: the lights that reach it.
    std::uint32_t LightsOf(std::uint32_t item) const { return m_Lights[item]; }
    /// Of a visible item: drawn from a far stand-in and lit per vertex where its shader allows.
    bool PerVertex(std::uint32_t item) const { return m_PerVertex[item] != 0; }
    /// Of a visible item: small enough to be merged with its neighbours into one draw (see
    /// RendererTuning::mergedMeshVertices).
    bool Mergeable(std::uint32_t item) const { return m_Mergeable[item] != 0; }
    /// Of a mergeable item: large in the image, merged only with other surfaces.
    bool Surface(std::uint32_t item) const { return m_Mergeable[item] == 2; }
    float Coverage(std::uint32_t item) const { return m_Coverage[item]; }

private:
    void Cull(const CameraFrame& frame, const glm::vec3& cameraPosition, std::uint32_t cullingMask, const FrameLights& lights,
              const RendererTuning& tuning);
    void Sort(const glm::vec3& cameraPosition);

    /// Opaque items sort by these, computed once per camera frame.
    struct OpaqueKey {
        int queue;
        std::uint64_t batch;
        /// 0 for mergeable items: meshes do not split their draws.
        std::uint64_t mesh;
        std::uint32_t lights;
        /// Mergeable items only (else 0): what else splits their draws (lit per vertex, a
        /// surface or not; see RendererTuning::mergedSurfaceCoverage).
        std::uint32_t perVertex;
        std::uint64_t emission;
        float distance;
        std::uint32_t index;
    };

    std::vector<DrawItem> m_Items;
    std::vector<std::uint32_t> m_Visible;
    std::vector<std::uint32_t> m_Opaque;
    std::vector<std::uint32_t> m_Transparent;
    std::vector<float> m_Distance;
    std::vector<OpaqueKey> m_OpaqueKeys;
    std::vector<float> m_Coverage;
    std::vector<std::uint32_t> m_Lights;
    std::vector<std::uint8_t> m_PerVertex;
    /// 0: drawn instanced; 1: mergeable; 2: mergeable, a surface.
    std::vector<std::uint8_t> m_Mergeable;
};

}  // namespace engine
