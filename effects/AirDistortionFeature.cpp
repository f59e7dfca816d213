#include "effects/AirDistortionFeature.h"

#include "engine/core/Log.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/ShaderProperty.h"

int AirDistortionFeature::DistortTimeFactor = -1;
int AirDistortionFeature::DistortStrength = -1;
int AirDistortionFeature::NoiseTex = -1;

AirDistortionFeature::AirDistortionRenderPass::AirDistortionRenderPass(engine::RenderPassEvent renderPassEvent, engine::Material* material,
                                                                       std::uint32_t confineToLayers, int confinePadding)
    : engine::RenderPass("AirDistortion", renderPassEvent),
      blitMaterial(material),
      m_TemporaryColorTexture(engine::RenderTargetId::Temporary("_TemporaryColorTexture")),
      m_ConfineToLayers(confineToLayers),
      m_ConfinePadding(confinePadding) {}

void AirDistortionFeature::AirDistortionRenderPass::Setup(engine::RenderTargetId sourceTarget, engine::RenderTargetId destinationTarget) {
    source = sourceTarget;
    destination = destinationTarget;
}

void AirDistortionFeature::AirDistortionRenderPass::Execute(engine::CommandBuffer& commands, const engine::CameraFrame& /*frame*/) {
    if (!blitMaterial) return;
    // The camera target's size and format, unchanged. The copy goes out plain and comes back
    // through the haze, which draws only where its mask is lit: the same image as hazing the copy
    // and copying it back whole, without shading every pixel of the screen.
    commands.GetTemporaryRT("_TemporaryColorTexture", {});
    if (m_ConfineToLayers) commands.ConfineToRenderers(m_ConfineToLayers, engine::RenderQueueRange::All, m_ConfinePadding);
    commands.Blit(source, m_TemporaryColorTexture);
    commands.Blit(m_TemporaryColorTexture, source, blitMaterial, 0);
    commands.ReleaseTemporaryRT("_TemporaryColorTexture");
}

AirDistortionFeature::AirDistortionFeature(std::string name) : engine::RendererFeature(std::move(name)) {}

void AirDistortionFeature::Create() {
    // Looked up once, when the first feature is made (not at static initialisation).
    if (DistortTimeFactor < 0) {
        DistortTimeFactor = engine::ShaderProperty::Id("_DistortTimeFactor");
        DistortStrength = engine::ShaderProperty::Id("_DistortStrength");
        NoiseTex = engine::ShaderProperty::Id("_NoiseTex");
    }
    if (engine::Material* m = settings.AirDistortionMaterial.get()) {
        m->SetFloat(engine::ShaderProperty::Name(DistortTimeFactor), settings.DistortTimeFactor);
        m->SetFloat(engine::ShaderProperty::Name(DistortStrength), settings.DistortStrength);
        m->SetTexture(engine::ShaderProperty::Name(NoiseTex), settings.NoiseTex);
    } else {
        engine::Log::Error("{}: no haze material; the feature draws nothing", Name());
    }
    _airDistortionRenderPass = std::make_unique<AirDistortionRenderPass>(settings.Event, settings.AirDistortionMaterial.get(),
                                                                         settings.ConfineToLayers, settings.ConfinePadding);
}

void AirDistortionFeature::AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame& /*frame*/) {
    if (!_airDistortionRenderPass) return;
    _airDistortionRenderPass->Setup(engine::RenderTargetId::Camera(), engine::RenderTargetId::Camera());
    queue.Enqueue(*_airDistortionRenderPass);
}
