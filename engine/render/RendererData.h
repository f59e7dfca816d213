#pragma once

#include "engine/render/RendererFeature.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RenderPassQueue;
struct CameraFrame;

/// The render pipeline's configuration: an ordered list of features. Owned by the render system
/// and present in headless runs too, so the game switches effects the same way everywhere.
class RendererData {
public:
    template <typename T, typename... Args>
    T& AddFeature(Args&&... args) {
        auto feature = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *feature;
        m_Features.push_back(std::move(feature));
        return ref;
    }
    /// Null when no feature has that name.
    RendererFeature* Feature(std::string_view name) const {
        for (const auto& f : m_Features)
            if (f->Name() == name) return f.get();
        return nullptr;
    }
    /// The first feature whose name contains `part` ("RenderMask" finds "RenderMaskFeature").
    RendererFeature* FeatureContaining(std::string_view part) const {
        for (const auto& f : m_Features)
            if (f->Name().find(part) != std::string::npos) return f.get();
        return nullptr;
    }

    template <typename T>
    T* Feature() const {
        for (const auto& f : m_Features)
            if (auto* t = dynamic_cast<T*>(f.get())) return t;
        return nullptr;
    }
    void RemoveFeature(std::string_view name) {
        std::erase_if(m_Features, [&](const auto& f) { return f->Name() == name; });
    }
    const std::vector<std::unique_ptr<RendererFeature>>& Features() const { return m_Features; }

    /// Lets every active feature enqueue its passes for one camera frame, in list order.
    void AddRenderPasses(RenderPassQueue& queue, const CameraFrame& frame) const {
        for (const auto& f : m_Features)
            if (f->IsActive()) f->AddRenderPasses(queue, frame);
    }
    /// The renderer's warm-up: every feature, active or not, enqueues what it may draw.
    void AddWarmupPasses(RenderPassQueue& queue, const CameraFrame& frame) const {
        for (const auto& f : m_Features) f->AddWarmupPasses(queue, frame);
    }

private:
    std::vector<std::unique_ptr<RendererFeature>> m_Features;
};

}  // namespace engine
