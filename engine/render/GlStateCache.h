#pragma once

#include "engine/render/Material.h"

#include <cstdint>

namespace engine {

/// What the renderer's GL state is known to be, so draws change only what differs. Forgotten at
/// the start of every frame (Reset): anything may have touched the context in between.
class GlStateCache {
public:
    void Reset();
    void SetBlend(BlendMode blend);
    void SetCull(CullMode cull);
    /// Without a test, depth still passes everywhere (and is written if asked).
    void SetDepth(bool test, bool write);
    void ApplyMaterialState(const Material& material);
    void UseProgram(std::uint32_t program);

private:
    // -1: unknown.
    int m_Blend = -1;
    int m_Cull = -1;
    int m_DepthTest = -1;
    int m_DepthWrite = -1;
    /// 0: unknown (or none).
    std::uint32_t m_Program = 0;
};

}  // namespace engine
