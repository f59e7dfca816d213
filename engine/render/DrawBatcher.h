#pragma once

#include "engine/render/DrawBatch.h"
#include "engine/render/DrawInstance.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Camera;
class CameraDrawList;
class DrawPrograms;
class Material;
class MergedGeometry;
class ProgramWarmup;
struct CameraFrame;
struct RendererTuning;
struct WarmupSettings;

/// Turns a camera's items into draws: consecutive items of one mesh, one material state and one
/// set of lights share an instanced draw; runs of small meshes (RendererTuning::mergedMeshVertices)
/// of one material state, set of lights and emission are transformed into the merged geometry and
/// drawn as one, whatever their meshes. Opaque draws are then ordered for a software rasteriser
/// (light geometry first, biggest first, then the heavy ones) and the points after which the
/// drawn ones are flushed are chosen. Passes (DrawRenderers) get their own instanced draws.
class DrawBatcher {
public:
    explicit DrawBatcher(MergedGeometry& merged) : m_Merged(merged) {}

    /// The camera's draws of this frame, seen through `frame` from `cameraPosition`; `allLights`
    /// is the set of every light (transparent items keep it: per-item sets would split the
    /// particles of one system).
    void BuildCamera(const CameraDrawList& list, const CameraFrame& frame, const glm::vec3& cameraPosition, std::uint32_t allLights,
                     const RendererTuning& tuning);
    /// The warm-up's draws, after BuildCamera: the heavy draws of the view keep a light count of
    /// their own (see WarmupSettings), the rest take the generic variant; and each of `warmup`'s
    /// materials once on a box just in front of `camera`.
    void AddWarmup(const Camera& camera, const ProgramWarmup& warmup, DrawPrograms& programs, const RendererTuning& tuning,
                   std::uint32_t allLights);

    std::span<const DrawBatch> Opaque() const { return m_Opaque; }
    std::span<const DrawBatch> Transparent() const { return m_Transparent; }
    const std::vector<DrawInstance>& Instances() const { return m_Instances; }
    /// Counts of opaque draws after which what is drawn so far goes to the rasteriser.
    std::span<const std::size_t> OpaqueFlushes() const { return {m_Flushes, m_FlushCount}; }

    /// A pass's draws of `order` (items of `list`), with `override` instead of their own
    /// materials when given. With `afterCamera` the records follow the camera's in one buffer.
    void BuildPass(const CameraDrawList& list, std::span<const std::uint32_t> order, const Material* override, bool afterCamera,
                   std::uint32_t allLights);
    std::span<const DrawBatch> PassBatches() const { return m_PassBatches; }
    const std::vector<DrawInstance>& PassInstances() const { return m_PassInstances; }

private:
    /// Instanced draws of `order`, each item with its own lights (`ownLights`) or `allLights`.
    static void AddInstanced(const CameraDrawList& list, std::span<const std::uint32_t> order, const Material* override,
                             bool ownLights, std::uint32_t allLights, std::vector<DrawBatch>& batches,
                             std::vector<DrawInstance>& instances);
    /// One merged draw of the items `run` (two or more, see BuildCamera).
    void AddMerged(const CameraDrawList& list, std::span<const std::uint32_t> run);
    void OrderOpaque(const RendererTuning& tuning);

    MergedGeometry& m_Merged;
    std::vector<DrawBatch> m_Opaque;
    std::vector<DrawBatch> m_Transparent;
    std::vector<DrawInstance> m_Instances;
    std::size_t m_Flushes[2] = {0, 0};
    std::size_t m_FlushCount = 0;
    std::vector<std::uint32_t> m_PassOrder;
    std::vector<DrawBatch> m_PassBatches;
    std::vector<DrawInstance> m_PassInstances;
};

}  // namespace engine
