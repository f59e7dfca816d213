/*
 * Remembers the last blend, cull, depth and program settings sent to GL and skips calls that would
 * repeat them. This holds only while all such changes go through here; after any direct GL change,
 * Reset must run before the cache is used again.
 */
#include "engine/render/GlStateCache.h"

#include "engine/render/Gl.h"

namespace engine {

void GlStateCache::Reset() { *this = {}; }

void GlStateCache::SetBlend(BlendMode blend) {
    const int b = static_cast<int>(blend);
    if (m_Blend == b) return;
    m_Blend = b;
    switch (blend) {
        // Returns before the enable below. The blend function is left as it was, since any later
        // blended mode sets its own.
        case BlendMode::Opaque: glDisable(GL_BLEND); return;
        // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
        // 0.5 = 0.75.
        case BlendMode::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        // Zero and one for alpha leave the target's alpha untouched, here and for Multiply.
        case BlendMode::Additive: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
        case BlendMode::Multiply: glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE); break;
    }
    glEnable(GL_BLEND);
}

void GlStateCache::SetCull(CullMode cull) {
    const int c = static_cast<int>(cull);
    if (m_Cull == c) return;
    m_Cull = c;
    switch (cull) {
        case CullMode::Back: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
        case CullMode::Front: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
        case CullMode::Off: glDisable(GL_CULL_FACE); break;
    }
}

void GlStateCache::SetDepth(bool test, bool write) {
    const int t = test ? 1 : 0;
    const int w = write ? 1 : 0;
    if (m_DepthTest != t) {
        m_DepthTest = t;
        // Always-pass instead of disabling keeps depth writes working without a test.
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a surface drawn again at exactly the same depth pass.
        glDepthFunc(test ? GL_LEQUAL : GL_ALWAYS);
    }
    if (m_DepthWrite != w) {
        m_DepthWrite = w;
        glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::ApplyMaterialState(const Material& material) {
    SetBlend(material.GetBlendMode());
    SetCull(material.GetCullMode());
    SetDepth(material.DepthTest(), material.DepthWrite());
}

void GlStateCache::UseProgram(std::uint32_t program) {
    // Program 0 also stands for unknown, so a request for it is never skipped.
    if (m_Program == program && program != 0) return;
    glUseProgram(program);
    m_Program = program;
}

}  // namespace engine
