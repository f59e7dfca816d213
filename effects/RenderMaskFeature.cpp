#include "effects/RenderMaskFeature.h"

#include "engine/core/Log.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/RenderTargetId.h"
#include "engine/render/ShaderProperty.h"

namespace {

constexpr const char* kMaskName = "_MaskSoildColor";

}  // namespace

RenderMaskFeature::RenderMaskRenderPass::RenderMaskRenderPass(const RenderMaskSetting& setting)
    : engine::RenderPass("RenderMask", setting.Event), m_Setting(setting), m_FilteringSettings{engine::RenderQueueRange::All, setting.LayerMask} {}

void RenderMaskFeature::RenderMaskRenderPass::Execute(engine::CommandBuffer& commands, const engine::CameraFrame& /*frame*/) {
    // Configure: a fixed 128 x 128 target whatever the screen, bound globally by its name.
    m_SoildColorID = engine::ShaderProperty::Id(kMaskName);
    engine::RenderTextureDesc desc;
    desc.width = kMaskSize;
    desc.height = kMaskSize;
    commands.GetTemporaryRT(engine::ShaderProperty::Name(m_SoildColorID), desc);
    commands.SetRenderTarget(engine::RenderTargetId{engine::RenderTargetId::Kind::Temporary, m_SoildColorID});
    commands.ClearRenderTarget(true, true, {0, 0, 0, 1});
    // Every object of the layers, whatever its queue, in the one material. Not released: it is
    // read for the rest of the camera frame, whose end returns it to the pool.
    if (m_Setting.Material) commands.DrawRenderers(m_FilteringSettings.layerMask, m_FilteringSettings.queues, m_Setting.Material.get());
    commands.SetRenderTarget(engine::RenderTargetId::Camera());
}

RenderMaskFeature::RenderMaskFeature(std::string name) : engine::RendererFeature(std::move(name)) {}

void RenderMaskFeature::Create() {
    if (!Setting.Material) engine::Log::Error("{}: no mask material; the mask stays black", Name());
    m_ScriptableMaskRenderPass = std::make_unique<RenderMaskRenderPass>(Setting);
    m_ScriptableMaskRenderPass->SetEvent(Setting.Event);
}

void RenderMaskFeature::AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame& /*frame*/) {
    if (m_ScriptableMaskRenderPass) queue.Enqueue(*m_ScriptableMaskRenderPass);
}
