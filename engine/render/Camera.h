#pragma once

#include "engine/core/Component.h"
#include "engine/render/ComponentRegistry.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class RenderPass;

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

/// A ray from a camera through a point of its image.
struct ViewRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

/// A perspective view from its object, looking along the object's +Z with +Y up (a left-handed
/// view, as the game's axes are). Cameras draw in increasing Depth(); the main camera is the active
/// one whose object is tagged "MainCamera" (the lowest Depth() if several are).
class Camera final : public Component {
public:
    ~Camera() override { ComponentRegistry<Camera>::Remove(m_Slot); }

    static constexpr const char* kMainCameraTag = "MainCamera";
    static Camera* Main();
    static const std::vector<Camera*>& All() { return ComponentRegistry<Camera>::Members(); }

    /// Vertical, in degrees; clamped to 0.01..179.
    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return m_Near; }
    void SetNearClipPlane(float metres) { m_Near = metres; }
    float FarClipPlane() const { return m_Far; }
    void SetFarClipPlane(float metres) { m_Far = metres; }
    CameraClear ClearFlags() const { return m_Clear; }
    void SetClearFlags(CameraClear clear) { m_Clear = clear; }
    /// Used by SolidColor.
    const glm::vec4& BackgroundColor() const { return m_Background; }
    void SetBackgroundColor(const glm::vec4& color) { m_Background = color; }
    /// Bit n set draws objects on layer n.
    std::uint32_t CullingMask() const { return m_CullingMask; }
    void SetCullingMask(std::uint32_t mask) { m_CullingMask = mask; }
    float Depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    /// Part of the target drawn into, as fractions (x, y, width, height) from the bottom left.
    const glm::vec4& Rect() const { return m_Rect; }
    void SetRect(const glm::vec4& rect) { m_Rect = rect; }

    /// Pixel size of the image this camera drew last as the window shows it (1280x720 before its
    /// first frame, and in headless runs), for the conversions below: window pixels, also when the
    /// 3D frame is drawn with fewer and stretched (RenderResolution).
    glm::ivec2 PixelSize() const { return m_PixelSize; }
    void SetPixelSize(glm::ivec2 size) { m_PixelSize = glm::max(size, glm::ivec2(1)); }
    float Aspect() const { return static_cast<float>(m_PixelSize.x) / static_cast<float>(m_PixelSize.y); }

    /// World to camera space (+Z ahead).
    glm::mat4 ViewMatrix() const;
    /// Camera space to GL clip space.
    glm::mat4 ProjectionMatrix() const;
    /// Pixels from the top left of the camera's image; z is the distance ahead of the camera in
    /// metres (negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// `pixel` from the top left of the camera's image.
    ViewRay ScreenPointToRay(const glm::vec2& pixel) const;

    /// Adds `pass` to this camera's frame that is about to render, after the pipeline's own passes
    /// of the same event: for begin-camera-rendering callbacks (RenderEvents), which inject passes
    /// for one camera without a renderer feature. The pass must outlive that frame; the renderer
    /// takes the list every frame, so a pass runs once per enqueue.
    void EnqueuePass(RenderPass& pass) { m_EnqueuedPasses.push_back(&pass); }
    /// Moves the passes enqueued since the last call to the end of `out`.
    void TakeEnqueuedPasses(std::vector<RenderPass*>& out) {
        out.insert(out.end(), m_EnqueuedPasses.begin(), m_EnqueuedPasses.end());
        m_EnqueuedPasses.clear();
    }

    /// What the renderer's image probe last read of this camera's image (ImageProbe): the mean
    /// colour (0..1) of the centred square and the frame it was drawn in (0: none yet).
    struct ProbedImage {
        glm::vec3 mean{0.0f};
        std::uint64_t frame = 0;
    };
    /// Asks the renderer to read back, at the end of the frame about to be drawn, the centred
    /// square whose side is `share` of the image's shorter side; for a pass or feature that wants
    /// it every frame it runs (the read arrives a frame or two later).
    void RequestImageProbe(float share) {
        m_ProbeRequested = true;
        m_ProbeShare = std::clamp(share, 0.01f, 1.0f);
    }
    /// True once after a request; the renderer takes it at the end of the camera's frame.
    bool TakeImageProbeRequest() {
        const bool requested = m_ProbeRequested;
        m_ProbeRequested = false;
        return requested;
    }
    float ImageProbeShare() const { return m_ProbeShare; }
    const ProbedImage& LastProbedImage() const { return m_Probed; }
    void SetProbedImage(const ProbedImage& image) { m_Probed = image; }

    std::size_t& RegistrySlot() { return m_Slot; }

protected:
    void OnEnable() override { ComponentRegistry<Camera>::Add(this, m_Slot); }
    void OnDisable() override { ComponentRegistry<Camera>::Remove(m_Slot); }

private:
    float m_FieldOfView = 60.0f;
    float m_Near = 0.3f;
    float m_Far = 1000.0f;
    CameraClear m_Clear = CameraClear::Skybox;
    glm::vec4 m_Background{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_CullingMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    glm::vec4 m_Rect{0.0f, 0.0f, 1.0f, 1.0f};
    glm::ivec2 m_PixelSize{1280, 720};
    std::size_t m_Slot = ComponentRegistry<Camera>::kNone;
    std::vector<RenderPass*> m_EnqueuedPasses;
    bool m_ProbeRequested = false;
    float m_ProbeShare = 0.5f;
    ProbedImage m_Probed;
};

}  // namespace engine
