#pragma once

#include "engine/render/Bounds.h"
#include "engine/render/LightReach.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Light;
struct DrawBatch;
struct RendererTuning;

/// The lights of one camera frame: which of the scene's lights take part, where each reaches, which
/// are dim enough to be summed per vertex, and one light block per set of lights the batches use,
/// uploaded together and bound per draw. A set is a bit mask over the frame's lights (bit i: the
/// i-th light gathered). Owns its GL buffer; needs the renderer's context current.
class FrameLights {
public:
    FrameLights();
    ~FrameLights();
    FrameLights(const FrameLights&) = delete;
    FrameLights& operator=(const FrameLights&) = delete;

    /// Takes the enabled lights; when there are more than `tuning` allows, the directional ones
    /// and then the brightest as seen from `cameraPosition`. Lights at zero intensity keep their
    /// place but reach nothing.
    void Gather(const glm::vec3& cameraPosition, const RendererTuning& tuning);
    std::size_t Count() const { return m_Lights.size(); }
    /// Every light of the frame.
    std::uint32_t All() const;
    /// The lights that may reach `bounds` (see LightReach).
    std::uint32_t Reaching(const Bounds& bounds) const;
    /// Of `lights`, the dim ones that open its light block, to be summed per vertex by objects
    /// shaded per pixel (at most the tuning's maxVertexLights, the lowest first).
    std::uint32_t DimOf(std::uint32_t lights) const;

    /// Uploads the block of every light, then one for each set `batches` use, and binds the block
    /// of every light (what any other draw is shaded with).
    void Upload(std::span<const DrawBatch> batches);
    /// Binds the block of `lights`; sets never uploaded fall back to every light, never wrong.
    void Bind(std::uint32_t lights);

private:
    struct Entry {
        glm::vec4 position, direction, color, spot;
    };

    std::vector<const Light*> m_Lights;
    /// Per light: where it reaches, and its entry of the light block.
    std::vector<LightReach> m_Reach;
    std::vector<Entry> m_Entries;
    /// The lights dim enough to be summed per vertex.
    std::uint32_t m_Dim = 0;
    int m_MaxVertexLights = 0;
    /// The sets uploaded this frame, and each one's block in m_Buffer.
    std::vector<std::uint32_t> m_Sets;
    std::vector<std::uint8_t> m_Blocks;
    std::size_t m_BlockStride = 0;
    /// The set bound to the light block binding; ~0u: none known.
    std::uint32_t m_Bound = ~0u;
    std::uint32_t m_Buffer = 0;
};

}  // namespace engine
