/*
 * Turns prepared batches and full-screen passes into GL draw calls. For a batch, a program is
 * looked up for its material and lights, made current and given its inputs, then the geometry is
 * bound and one instanced call draws every copy. Full-screen passes follow the same path with
 * fixed cull and depth settings and no mesh. Both paths skip the draw when no program is available
 * or the shader is meant for the other kind of geometry, and both add to the shared frame
 * statistics.
 */
#include "engine/render/BatchDrawer.h"

#include "engine/render/DrawInstance.h"
#include "engine/render/DrawPrograms.h"
#include "engine/render/FrameLights.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Gl.h"
#include "engine/render/GlStateCache.h"
#include "engine/render/GpuResources.h"
#include "engine/render/InstanceBuffers.h"
#include "engine/render/Material.h"
#include "engine/render/MergedGeometry.h"
#include "engine/render/Shader.h"

#include <algorithm>

namespace engine {

BatchDrawer::BatchDrawer(GlStateCache& state, DrawPrograms& programs, FrameLights& lights, GpuResources& resources,
                         const InstanceBuffers& instances, const MergedGeometry& merged, FrameStats& stats)
    : m_State(state), m_Programs(programs), m_Lights(lights), m_Resources(resources), m_Instances(instances), m_Merged(merged),
      m_Stats(stats) {
    // A core profile context refuses to draw with no vertex array bound, so even a draw without
    // attributes needs this object. A GL context must be current here and in the destructor.
    glGenVertexArrays(1, &m_EmptyVertexArray);
}

BatchDrawer::~BatchDrawer() { glDeleteVertexArrays(1, &m_EmptyVertexArray); }

void BatchDrawer::Draw(std::span<const DrawBatch> batches, std::uint32_t instanceBuffer, const Material* override,
                       std::span<const std::size_t> flushAfter) {
    for (std::size_t drawn = 0; drawn < batches.size(); ++drawn) {
        const DrawBatch& batch = batches[drawn];
        // Every triangle of a merged draw turned away from the camera.
        if (batch.Merged() && batch.indexCount == 0) continue;
        // An override replaces the material of every batch, so batch.material is not read then.
        const Material& material = override ? *override : *batch.material;
        DrawVariants::State state;
        ShaderProgram* program = m_Programs.Program(material, batch.lights, batch.perVertex, batch.generic, -1, 0, state);
        if (!program || material.GetShader()->GetGeometry() != Shader::Geometry::Object) continue;
        m_State.UseProgram(program->Name());
        m_Lights.Bind(batch.lights);
        m_State.ApplyMaterialState(material);
        m_Programs.Apply(*program, material, -1, 0);
        std::uint32_t indexCount = batch.indexCount;
        std::size_t firstIndex = batch.firstIndex;
        // Merged batches draw their own index range of the shared geometry; others draw their
        // whole mesh from index 0.
        if (batch.Merged()) {
            m_Merged.Bind();
        } else {
            indexCount = m_Resources.BindMesh(*batch.mesh).indexCount;
            firstIndex = 0;
        }
        // GL takes a byte offset here: firstIndex 300 becomes 1200.
        const void* indices = reinterpret_cast<const void*>(firstIndex * sizeof(std::uint32_t));
        if (m_Instances.BaseInstance()) {
            glDrawElementsInstancedBaseInstance(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, indices,
                                                static_cast<GLsizei>(batch.count), batch.first);
        } else {
            // Without base instance support a draw starts at instance 0, so the attributes are
            // pointed at the batch's first instance instead.
            DrawInstance::PointAttributes(instanceBuffer, batch.first);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, indices,
                                    static_cast<GLsizei>(batch.count));
        }
        m_Programs.Record(state, material.GetShader()->Name().c_str());
        ++m_Stats.drawCalls;
        // Llvmpipe rasterises only what was flushed: the surfaces drawn so far go to the
        // rasteriser threads while the rest is still being set up here.
        if (std::find(flushAfter.begin(), flushAfter.end(), drawn + 1) != flushAfter.end()) glFlush();
        // Widened before multiplying so large batches don't overflow: 36 indices and 10 instances
        // add 120.
        m_Stats.triangles += static_cast<std::int64_t>(indexCount / 3) * batch.count;
        if (!override) {
            ++m_Stats.batches;
            m_Stats.instances += static_cast<int>(batch.instances);
        }
    }
}

void BatchDrawer::DrawFullScreen(const Material& material, int overrideTextureId, std::uint32_t overrideTexture, int pass) {
    DrawVariants::State state;
    const Shader& shader = material.GetShader()->Pass(pass);
    ShaderProgram* program = m_Programs.Program(material, 0, false, false, overrideTextureId, overrideTexture, state, &shader);
    if (!program || shader.GetGeometry() != Shader::Geometry::FullScreen) return;
    // Record() receives this state, so it must match the depth settings made below.
    state.depthTest = false;
    state.depthWrite = false;
    m_State.UseProgram(program->Name());
    m_State.SetBlend(material.GetBlendMode());
    m_State.SetCull(CullMode::Off);
    m_State.SetDepth(false, false);
    m_Programs.Apply(*program, material, overrideTextureId, overrideTexture);
    glBindVertexArray(m_EmptyVertexArray);
    // No attributes are supplied, so the vertex shader must place the three corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    m_Programs.Record(state, shader.Name().c_str());
    ++m_Stats.drawCalls;
    ++m_Stats.triangles;
}

}  // namespace engine
