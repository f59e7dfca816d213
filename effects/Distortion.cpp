#include "effects/Distortion.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFrame.h"
#include "engine/render/RenderEvents.h"
#include "engine/render/ShaderProperty.h"

#include <algorithm>
#include <vector>

namespace {

/// Enabled Distortion components, in the order they were enabled.
std::vector<const Distortion*>& EnabledDistortions() {
    static std::vector<const Distortion*> enabled;
    return enabled;
}

/// A 64th of `pixels` by integer division, at least one texel (a target under 64 pixels would
/// otherwise ask for an empty texture).
int SixtyFourth(int pixels) { return std::max(1, pixels / 64); }

}  // namespace

int Distortion::NoiseTexture = -1;
int Distortion::NoiseStrength = -1;
int Distortion::NoiseSpeed = -1;

DrawMaskRT::DrawMaskRT() : engine::RenderPass("Draw Mask RT", engine::RenderPassEvent::BeforeTransparent) {}

void DrawMaskRT::Setup(engine::RenderTargetId dest, engine::RenderPassEvent passEvent) {
    // The first enabled component's settings, whichever component asked.
    _filterSettings = Distortion::FirstActive();
    _destination = dest;
    SetEvent(passEvent);
    if (!_filterSettings) return;
    _renderQueueType = _filterSettings->renderQueueType;
    _filteringSettings.queues = _renderQueueType == RenderQueueType::Transparent ? engine::RenderQueueRange::Transparent
                                                                                 : engine::RenderQueueRange::Opaque;
    _filteringSettings.layerMask = _filterSettings->layerMask;
}

void DrawMaskRT::Execute(engine::CommandBuffer& commands, const engine::CameraFrame& frame) {
    // Configure: a 64th of the camera's size, one 8-bit channel, bilinear, no depth.
    engine::RenderTextureDesc desc;
    desc.width = SixtyFourth(frame.size.x);
    desc.height = SixtyFourth(frame.size.y);
    desc.format = engine::RenderTextureFormat::R8;
    desc.filtered = true;
    commands.GetTemporaryRT(engine::ShaderProperty::Name(_destination.nameId), desc);
    commands.SetRenderTarget(_destination);
    commands.ClearRenderTarget(true, true, {0, 0, 0, 1});
    // The draw list sorts opaque objects front to back and transparent ones back to front.
    if (_filterSettings && _filterSettings->material)
        commands.DrawRenderers(_filteringSettings.layerMask, _filteringSettings.queues, _filterSettings->material.get());
    commands.SetRenderTarget(engine::RenderTargetId::Camera());
}

BlitDistortion::BlitDistortion()
    : engine::RenderPass("Blit Distortion", engine::RenderPassEvent::BeforeTransparent),
      _temp(engine::RenderTargetId::Temporary("_BlitDistortionTemp")) {}

void BlitDistortion::Setup(engine::Material* material, engine::RenderPassEvent passEvent) {
    _material = material;
    SetEvent(passEvent);
}

void BlitDistortion::Execute(engine::CommandBuffer& commands, const engine::CameraFrame& frame) {
    if (!_material) return;
    // OnCameraSetup: the camera's colour in, its own target out, a small point-filtered image
    // between (8 bits a channel: the pipeline has no float targets).
    _source = engine::RenderTargetId::Camera();
    _destination = engine::RenderTargetId::Camera();
    engine::RenderTextureDesc desc;
    desc.width = SixtyFourth(frame.size.x);
    desc.height = SixtyFourth(frame.size.y);
    desc.filtered = false;
    commands.GetTemporaryRT(engine::ShaderProperty::Name(_temp.nameId), desc);
    if (_destination == engine::RenderTargetId::Camera()) {
        // A shader with a pass 1 makes the small image itself; without one it is the camera's image
        // scaled down by the framebuffer blit, which spares a full-size copy of the image.
        if (_material->GetShader()->PassCount() > 1) Render(commands, _source, _temp, *_material, 1);
        else commands.Blit(_source, _temp);
        // The composite can only change pixels where the mask is lit: around the masked objects
        // (grown by the mask's bilinear reach, a texel of 64 pixels, and the noise's shift).
        if (const Distortion* settings = Distortion::FirstActive()) {
            const auto queues = settings->renderQueueType == RenderQueueType::Transparent ? engine::RenderQueueRange::Transparent
                                                                                           : engine::RenderQueueRange::Opaque;
            commands.ConfineToRenderers(settings->layerMask, queues, 64 + frame.size.y / 10);
        }
        Render(commands, _temp, _source, *_material, 0);
        commands.ClearConfine();
    } else {
        Render(commands, _source, _destination, *_material, 0);
    }
    // OnCameraCleanup.
    commands.ReleaseTemporaryRT(engine::ShaderProperty::Name(_temp.nameId));
}

void BlitDistortion::Render(engine::CommandBuffer& commands, engine::RenderTargetId baseMap, engine::RenderTargetId target,
                            engine::Material& material, int pass) {
    commands.SetGlobalTexture(pass > 0 ? "_MainTex" : "_SourceTex", baseMap);
    commands.SetRenderTarget(target);
    // A full-screen triangle needs no view or projection: nothing to set or restore.
    commands.DrawFullScreen(material, pass);
}

Distortion::Distortion() : _renderTargetHandle(engine::RenderTargetId::Temporary("_MaskRT")) {}

Distortion::~Distortion() {
    if (m_Subscription >= 0) engine::RenderEvents::RemoveBeginCameraRendering(m_Subscription);
    std::erase(EnabledDistortions(), this);
}

void Distortion::SetNoise(std::shared_ptr<const engine::Texture> texture, float strength, float speed) {
    noiseTexture = std::move(texture);
    noiseStrength = strength;
    noiseSpeed = speed;
}

const Distortion* Distortion::FirstActive() { return EnabledDistortions().empty() ? nullptr : EnabledDistortions().front(); }

void Distortion::OnEnable() {
    if (NoiseTexture < 0) {
        NoiseTexture = engine::ShaderProperty::Id("_NoiseTex");
        NoiseStrength = engine::ShaderProperty::Id("_NoiseStrength");
        NoiseSpeed = engine::ShaderProperty::Id("_NoiseSpeed");
    }
    _drawCustomRenderLayer = std::make_unique<DrawMaskRT>();
    _blitDistortion = std::make_unique<BlitDistortion>();
    _renderTargetHandle = engine::RenderTargetId::Temporary("_MaskRT");
    if (distortionMaterial) {
        distortionMaterial->SetTexture(engine::ShaderProperty::Name(NoiseTexture), noiseTexture);
        distortionMaterial->SetFloat(engine::ShaderProperty::Name(NoiseStrength), noiseStrength);
        distortionMaterial->SetFloat(engine::ShaderProperty::Name(NoiseSpeed), noiseSpeed);
    } else {
        engine::Log::Error("Distortion on '{}': no distortion material; it draws nothing", GetObject().Name());
    }
    EnabledDistortions().push_back(this);
    AddRenderPass();
}

void Distortion::OnDisable() {
    if (m_Subscription >= 0) engine::RenderEvents::RemoveBeginCameraRendering(m_Subscription);
    m_Subscription = -1;
    std::erase(EnabledDistortions(), this);
}

void Distortion::AddRenderPass() {
    if (m_Subscription >= 0) return;
    m_Subscription = engine::RenderEvents::AddBeginCameraRendering([this](engine::Camera& camera) { AddRenderPass(camera); });
}

void Distortion::AddRenderPass(engine::Camera& camera) {
    if (!camera.GetObject().CompareTag(engine::Camera::kMainCameraTag)) return;
    _drawCustomRenderLayer->Setup(_renderTargetHandle, engine::RenderPassEvent::BeforeTransparent);
    _blitDistortion->Setup(distortionMaterial.get(), engine::RenderPassEvent::BeforeTransparent);
    camera.EnqueuePass(*_drawCustomRenderLayer);
    camera.EnqueuePass(*_blitDistortion);
}
