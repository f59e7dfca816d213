#pragma once

#include "engine/render/CommandBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPass.h"
#include "engine/render/RendererFeature.h"

#include <cstdint>
#include <memory>
#include <string>

/// While active, draws the objects of chosen layers with one solid material into a 128 x 128
/// texture bound globally as "_MaskSoildColor" for the rest of each camera frame (the heat haze
/// reads it to know where to shimmer); inactive, it adds no pass.
class RenderMaskFeature final : public engine::RendererFeature {
public:
    struct RenderMaskSetting {
        engine::RenderPassEvent Event = engine::RenderPassEvent::AfterOpaque;
        /// Layers whose objects are drawn into the mask (bits over Object::Layer).
        std::uint32_t LayerMask = 0;
        /// What every masked object is drawn with.
        std::shared_ptr<engine::Material> Material;
    };

    /// Which of the camera's culled objects the mask takes.
    struct FilteringSettings {
        engine::RenderQueueRange queues = engine::RenderQueueRange::All;
        std::uint32_t layerMask = 0;
    };

    class RenderMaskRenderPass final : public engine::RenderPass {
    public:
        explicit RenderMaskRenderPass(const RenderMaskSetting& setting);
        void Execute(engine::CommandBuffer& commands, const engine::CameraFrame& frame) override;

        static constexpr int kMaskSize = 128;

    private:
        int m_SoildColorID = -1;
        RenderMaskSetting m_Setting;
        FilteringSettings m_FilteringSettings;
    };

    explicit RenderMaskFeature(std::string name = "RenderMaskFeature");

    /// Makes the pass from the setting: once the setting is set, as the pipeline does when it takes
    /// the feature in.
    void Create();
    void AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame& frame) override;

    RenderMaskSetting Setting;

private:
    std::unique_ptr<RenderMaskRenderPass> m_ScriptableMaskRenderPass;
};
