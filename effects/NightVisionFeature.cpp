#include "effects/NightVisionFeature.h"

#include "effects/NightVisionShader.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFrame.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderPassQueue.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view kSource = "_NvSource";

engine::RenderTextureDesc CameraSized() {
    engine::RenderTextureDesc desc;
    desc.filtered = false;
    return desc;
}

}  // namespace

NightVisionPass::NightVisionPass()
    : engine::RenderPass("NightVision", engine::RenderPassEvent::AfterTransparent), m_Material(night_vision::Shader(), "NightVision") {}

void NightVisionPass::Execute(engine::CommandBuffer& commands, const engine::CameraFrame&) {
    using engine::RenderTargetId;
    // Only the eyepiece's square is copied and shaded; the rest of the view is black.
    commands.GetTemporaryRT(kSource, CameraSized());
    commands.ConfineToRect(m_Eyepiece);
    commands.Blit(RenderTargetId::Camera(), RenderTargetId::Temporary(kSource));
    commands.ClearConfine();
    commands.SetRenderTarget(RenderTargetId::Camera());
    commands.ClearRenderTarget(false, true, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    commands.ConfineToRect(m_Eyepiece);
    commands.DrawFullScreen(m_Material);
    commands.ClearConfine();
    commands.ReleaseTemporaryRT(kSource);
}

NightVisionFeature::NightVisionFeature(const NightVisionSettings& settings) : RendererFeature(std::string(kName)) {
    SetSettings(settings);
    m_Log2Gain = std::log2(std::clamp(m_Settings.firstGain, m_Settings.minGain, m_Settings.maxGain));
}

void NightVisionFeature::SetSettings(const NightVisionSettings& settings) {
    m_Settings = settings;
    m_Settings.minGain = std::max(m_Settings.minGain, 1e-3f);
    m_Settings.maxGain = std::max(m_Settings.maxGain, m_Settings.minGain);
    m_Log2Gain = std::clamp(m_Log2Gain, std::log2(m_Settings.minGain), std::log2(m_Settings.maxGain));
    m_Size = glm::ivec2(0);
}

float NightVisionFeature::Gain() const { return std::exp2(m_Log2Gain); }

void NightVisionFeature::AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame& frame) {
    const std::uint64_t number = engine::Time::FrameCount();
    // Switched on this frame (or never drawn before): what the probe read before belongs to
    // another picture (the device off, or an earlier look through it).
    const bool fresh = !m_Ran || (number != m_LastFrame && number != m_LastFrame + 1);
    if (fresh) {
        m_LastRead = frame.camera ? frame.camera->LastProbedImage().frame : 0;
        m_SinceRead = 0.0f;
        m_FirstRead = true;
    }
    // Once a frame, for the first camera that draws it (a second camera or the renderer's
    // warm-up in the same frame keeps the frame's gain).
    if (number != m_LastFrame || fresh) FollowRead(frame, fresh ? 0.0f : engine::Time::UnscaledDeltaTime());
    m_LastFrame = number;
    m_Ran = true;
    if (frame.camera) frame.camera->RequestImageProbe(m_Settings.measuredShare);
    WriteMaterial(frame);
    queue.Enqueue(m_Pass);
}

void NightVisionFeature::AddWarmupPasses(engine::RenderPassQueue& queue, const engine::CameraFrame& frame) {
    WriteMaterial(frame);
    queue.Enqueue(m_Pass);
}

void NightVisionFeature::FollowRead(const engine::CameraFrame& frame, float realSeconds) {
    m_SinceRead += std::max(realSeconds, 0.0f);
    if (!frame.camera || frame.camera->LastProbedImage().frame <= m_LastRead) return;
    const engine::Camera::ProbedImage& read = frame.camera->LastProbedImage();
    m_LastRead = read.frame;
    // The phosphor's level is its green; log2 of the gain moves towards what would bring it to
    // the target, at the tube's rate in that direction. A read is taken once, so the step covers
    // the time since the last one (at most a quarter of a second: a hitch in the frame rate must
    // not swing the gain across its range in one step).
    const float level = std::max(read.mean.g, 1.0f / 255.0f);
    const float error = std::log2(std::max(m_Settings.targetLevel, 1e-3f) / level);
    const float seconds = error < 0.0f ? m_Settings.dropSeconds : m_Settings.recoverSeconds;
    const float dt = std::min(m_SinceRead, 0.25f);
    // The first read after switching on sets the gain the view wants at once: the picture comes
    // up at its level instead of fading from the last view's.
    const float share = m_FirstRead || seconds <= 0.0f ? 1.0f : 1.0f - std::exp(-dt / seconds);
    m_FirstRead = false;
    m_Log2Gain = std::clamp(m_Log2Gain + error * share, std::log2(m_Settings.minGain), std::log2(m_Settings.maxGain));
    m_SinceRead = 0.0f;
}

void NightVisionFeature::WriteMaterial(const engine::CameraFrame& frame) {
    engine::Material& m = m_Pass.GetMaterial();
    // Game time in 240ths of a second seeds the grain: new every frame of play at any frame
    // rate, still while the game is paused, wrapped well inside a float's exact integers.
    const auto ticks = static_cast<std::uint64_t>(std::max(engine::Time::GameTime(), 0.0) * 240.0);
    m.SetVector("_NvGrade", {Gain(), m_Settings.grain, static_cast<float>(ticks % 65536u), 0.0f});
    if (frame.size == m_Size) return;
    m_Size = glm::max(frame.size, glm::ivec2(1));
    const glm::vec2 size(m_Size);
    const glm::vec2 scale = 2.0f * size / std::min(size.x, size.y);
    const float inner = m_Settings.vignetteInner * m_Settings.vignetteInner;
    const float outer = std::max(m_Settings.vignetteOuter * m_Settings.vignetteOuter, inner + 1e-4f);
    m.SetVector("_NvEyepiece", {scale.x, scale.y, 1.0f / (outer - inner), outer});
    // The square round the eyepiece's rim, in fractions of the view.
    const glm::vec2 half = m_Settings.vignetteOuter / scale;
    m_Pass.SetEyepiece({0.5f - half.x, 0.5f - half.y, 0.5f + half.x, 0.5f + half.y});
    m.SetVector("_NvGreen", glm::vec4(m_Settings.phosphorGreen, 1.0f));
    m.SetVector("_NvWhite", glm::vec4(m_Settings.phosphorWhite, 1.0f));
}
