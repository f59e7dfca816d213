#pragma once

#include "effects/NightVisionSettings.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RendererFeature.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string_view>

/// The device's one pass: copies the camera's image aside, then draws the phosphor picture of it
/// over the camera target.
class NightVisionPass final : public engine::RenderPass {
public:
    NightVisionPass();
    engine::Material& GetMaterial() { return m_Material; }
    /// The square the eyepiece shows in: (x0, y0, x1, y1) in fractions of the view.
    void SetEyepiece(const glm::vec4& square) { m_Eyepiece = square; }
    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame& frame) override;

private:
    engine::Material m_Material;
    glm::vec4 m_Eyepiece{0.0f, 0.0f, 1.0f, 1.0f};
};

/// The lookout's night vision device as a screen effect: a green phosphor picture of the view with
/// grain and a round eyepiece, and an auto-gain that follows the picture: the camera's image
/// probe reads the middle of the view a frame or two late, and the gain moves towards the level
/// the settings aim at, down fast when a searchlight sweeps in, back up as it leaves. Switched
/// with the device (GameManager::SetNightVision); while off it adds no pass and no read at all.
/// A camera without a GPU behind it (headless) never reads, so the gain stays where it is.
class NightVisionFeature final : public engine::RendererFeature {
public:
    /// Its name in the renderer's feature list.
    static constexpr std::string_view kName = "NightVisionFeature";

    explicit NightVisionFeature(const NightVisionSettings& settings = {});

    const NightVisionSettings& Settings() const { return m_Settings; }
    void SetSettings(const NightVisionSettings& settings);
    /// The tube's gain now.
    float Gain() const;

    void AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame& frame) override;
    /// The pass as it is, without touching the gain or asking for a read.
    void AddWarmupPasses(engine::RenderPassQueue& queue, const engine::CameraFrame& frame) override;

private:
    /// Moves the gain by the camera's newest read, if it has one this feature has not taken.
    void FollowRead(const engine::CameraFrame& frame, float realSeconds);
    void WriteMaterial(const engine::CameraFrame& frame);

    NightVisionSettings m_Settings;
    NightVisionPass m_Pass;
    float m_Log2Gain = 1.0f;
    /// The engine frame the passes were last added in; a gap means the device was off.
    std::uint64_t m_LastFrame = 0;
    bool m_Ran = false;
    /// The probe's frame number of the last read taken, and the real time since.
    std::uint64_t m_LastRead = 0;
    float m_SinceRead = 0.0f;
    bool m_FirstRead = false;
    glm::ivec2 m_Size{0};
};
