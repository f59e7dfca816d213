#pragma once

#include <string>

namespace engine {

class RenderPassQueue;
struct CameraFrame;

/// A named piece of the render pipeline (a screen effect) that can be switched on and off. While
/// active it enqueues its passes for every camera frame; while inactive it adds nothing and costs
/// nothing.
class RendererFeature {
public:
    explicit RendererFeature(std::string name) : m_Name(std::move(name)) {}
    virtual ~RendererFeature() = default;
    RendererFeature(const RendererFeature&) = delete;
    RendererFeature& operator=(const RendererFeature&) = delete;

    const std::string& Name() const { return m_Name; }
    bool IsActive() const { return m_Active; }
    void SetActive(bool active) { m_Active = active; }

    /// Called once per camera frame while active.
    virtual void AddRenderPasses(RenderPassQueue& queue, const CameraFrame& frame) = 0;
    /// Called by the renderer's warm-up, active or not, so that switching the feature on later
    /// compiles nothing: the passes it may add, drawn once into a corner. A feature whose passes
    /// keep state from frame to frame enqueues them here without advancing it.
    virtual void AddWarmupPasses(RenderPassQueue& queue, const CameraFrame& frame) { AddRenderPasses(queue, frame); }

private:
    std::string m_Name;
    bool m_Active = true;
};

}  // namespace engine
