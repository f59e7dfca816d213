#pragma once

#include "engine/core/Component.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RenderTargetId.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Camera;
}  // namespace engine

class Distortion;

/// Draws the objects of the first enabled Distortion's layers and queue range, in its material,
/// into a single-channel target 1/64 of the camera's size in each direction, bound globally as
/// "_MaskRT".
class DrawMaskRT final : public engine::RenderPass {
public:
    DrawMaskRT();
    void Setup(engine::RenderTargetId dest, engine::RenderPassEvent passEvent);
    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame& frame) override;

    enum class RenderQueueType { Opaque, Transparent };
    struct FilteringSettings {
        engine::RenderQueueRange queues = engine::RenderQueueRange::Transparent;
        std::uint32_t layerMask = 0xFFFFFFFFu;
    };

private:
    RenderQueueType _renderQueueType = RenderQueueType::Transparent;
    FilteringSettings _filteringSettings;
    const Distortion* _filterSettings = nullptr;
    engine::RenderTargetId _destination;
    std::string m_ProfilerTag = "Draw Mask RT";
};

/// The distortion itself: the camera image into a small image (the material's pass 1, or a plain
/// scaled blit when its shader has no pass 1), then the material's pass 0 over the camera image
/// from that small image (the shader decides how: ours blends it, noise-shifted, where the mask
/// is lit), confined to around the masked objects.
class BlitDistortion final : public engine::RenderPass {
public:
    using RenderQueueType = DrawMaskRT::RenderQueueType;

    BlitDistortion();
    void Setup(engine::Material* material, engine::RenderPassEvent passEvent);
    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame& frame) override;

private:
    /// `baseMap` bound as "_MainTex" for a pass above 0, else "_SourceTex", then `material`'s
    /// `pass` over all of `target`.
    void Render(engine::CommandBuffer& commands, engine::RenderTargetId baseMap, engine::RenderTargetId target, engine::Material& material,
                int pass);

    engine::RenderTargetId _source;
    engine::RenderTargetId _temp;
    engine::RenderTargetId _destination;
    engine::Material* _material = nullptr;
    std::string m_ProfilerTag = "Blit Distortion";
};

/// A masked, noise-driven distortion of the main camera's image, from a scene component instead
/// of the renderer's feature list: while enabled it injects its two passes into the frame of the
/// camera tagged "MainCamera", just before the transparent objects are drawn. Other cameras are
/// left alone. The noise settings are written to the material when it is enabled, so a change
/// takes effect at the next enable.
class Distortion final : public engine::Component {
public:
    using RenderQueueType = DrawMaskRT::RenderQueueType;

    Distortion();
    ~Distortion() override;

    /// Which queue range the mask draws (and how it sorts).
    RenderQueueType renderQueueType = RenderQueueType::Transparent;
    /// Layers whose objects are drawn into the mask.
    std::uint32_t layerMask = 0xFFFFFFFFu;
    /// What the masked objects are drawn with.
    std::shared_ptr<engine::Material> material;

    void SetDistortionMaterial(std::shared_ptr<engine::Material> m) { distortionMaterial = std::move(m); }
    engine::Material* DistortionMaterial() const { return distortionMaterial.get(); }
    void SetNoise(std::shared_ptr<const engine::Texture> texture, float strength, float speed);

    /// The first enabled Distortion, whose settings every mask pass uses; null when none is.
    static const Distortion* FirstActive();

    /// The begin-camera-rendering handler.
    void AddRenderPass(engine::Camera& camera);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    /// Subscribes AddRenderPass(camera) to the begin-camera-rendering callbacks.
    void AddRenderPass();

    std::unique_ptr<DrawMaskRT> _drawCustomRenderLayer;
    std::unique_ptr<BlitDistortion> _blitDistortion;
    engine::RenderTargetId _renderTargetHandle;
    std::shared_ptr<engine::Material> distortionMaterial;
    std::shared_ptr<const engine::Texture> noiseTexture;
    float noiseStrength = 1.0f;
    float noiseSpeed = 0.1f;
    int m_Subscription = -1;

    static int NoiseTexture;
    static int NoiseStrength;
    static int NoiseSpeed;
};
