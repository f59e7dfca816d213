#pragma once

#include "engine/render/Material.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RenderTargetId.h"
#include "engine/render/RendererFeature.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

/// The heat haze: while active, every camera's image goes through a full-screen material after
/// the opaque objects (two full-screen copies per camera frame); inactive, it adds no pass.
class AirDistortionFeature final : public engine::RendererFeature {
public:
    struct Settings {
        engine::RenderPassEvent Event = engine::RenderPassEvent::AfterOpaque;
        /// The full-screen haze material; its shader reads the camera image as _MainTex.
        std::shared_ptr<engine::Material> AirDistortionMaterial;
        /// Written to the material as "_DistortTimeFactor", "_DistortStrength" and "_NoiseTex".
        float DistortTimeFactor = 0.0f;
        float DistortStrength = 0.0f;
        std::shared_ptr<const engine::Texture> NoiseTex;
        /// When not 0: the haze is drawn only around where the camera sees objects of these layers
        /// (the render mask's), grown by ConfinePadding pixels; none in view, no haze is drawn at
        /// all. 0: over the whole image.
        std::uint32_t ConfineToLayers = 0;
        int ConfinePadding = 16;
    };

    class AirDistortionRenderPass final : public engine::RenderPass {
    public:
        AirDistortionRenderPass(engine::RenderPassEvent renderPassEvent, engine::Material* material, std::uint32_t confineToLayers = 0,
                                int confinePadding = 0);
        /// The colour target to process and where the result goes (the camera's own target: the
        /// result is always written back into `source`).
        void Setup(engine::RenderTargetId sourceTarget, engine::RenderTargetId destinationTarget);
        void Execute(engine::CommandBuffer& commands, const engine::CameraFrame& frame) override;

        engine::Material* blitMaterial;
        engine::RenderTargetId source;
        engine::RenderTargetId destination;

    private:
        engine::RenderTargetId m_TemporaryColorTexture;
        std::uint32_t m_ConfineToLayers;
        int m_ConfinePadding;
        std::string m_ProfilerTag = "AirDistortion";
    };

    explicit AirDistortionFeature(std::string name = "AirDistortionFeature");

    /// Writes the settings into the material and makes the pass: once the settings are set, as the
    /// pipeline does when it takes the feature in.
    void Create();
    /// Every camera, no filter: the pass on the camera's colour, back into it.
    void AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame& frame) override;

    Settings settings;

private:
    std::unique_ptr<AirDistortionRenderPass> _airDistortionRenderPass;
    static int DistortTimeFactor;
    static int DistortStrength;
    static int NoiseTex;
};
