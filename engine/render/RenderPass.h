#pragma once

#include <string>

namespace engine {

class CommandBuffer;
struct CameraFrame;

/// Points of a camera's frame where passes run: after the opaque objects (before the sky), before
/// the transparent ones, and after them (the image is complete but for the UI).
enum class RenderPassEvent { AfterOpaque, BeforeTransparent, AfterTransparent };

/// Rendering work a feature adds to a camera frame. Owned by its feature; enqueued per camera
/// frame, then Execute records commands that the renderer runs at the pass's event.
class RenderPass {
public:
    explicit RenderPass(std::string name, RenderPassEvent event = RenderPassEvent::AfterOpaque)
        : m_Name(std::move(name)), m_Event(event) {}
    virtual ~RenderPass() = default;

    const std::string& Name() const { return m_Name; }
    RenderPassEvent Event() const { return m_Event; }
    void SetEvent(RenderPassEvent event) { m_Event = event; }

    virtual void Execute(CommandBuffer& commands, const CameraFrame& frame) = 0;

private:
    std::string m_Name;
    RenderPassEvent m_Event;
};

}  // namespace engine
