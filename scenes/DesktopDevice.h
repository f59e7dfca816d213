#pragma once

#include "engine/platform/DeviceProfile.h"

#include <cstdint>

namespace engine {
class RenderSystem;
}

/// The desktop as the boot step's quality rule sees it: the machine's product name, the GL
/// renderer's name, the display the window is on. What the rule asks for maps to the renderer:
/// the quality level to its preset; the design resolution to a limit on the 3D view's height,
/// only on a software rasteriser (a desktop GPU draws the window's own resolution, and the player
/// has the resolution scale), never to a change of the display's mode; the target frame rate to a
/// frame cap that holds while vsync is off (with vsync on, the display sets the pace).
class DesktopDevice final : public engine::DeviceProfile {
public:
    /// `render` may have no GPU (headless): then only the frame rate is kept.
    explicit DesktopDevice(engine::RenderSystem& render);
    ~DesktopDevice() override;

    std::string DeviceModel() const override;
    std::string GraphicsDeviceName() const override;
    bool SupportsInstancing() const override { return true; }  // OpenGL 3.3 core draws instanced
    engine::ScreenResolution CurrentResolution() const override;
    void SetTargetFrameRate(int framesPerSecond) override { m_TargetFrameRate = framesPerSecond; }
    void SetQualityLevel(int level) override;
    void SetResolution(int width, int height, bool fullScreen) override;

    int TargetFrameRate() const { return m_TargetFrameRate; }
    /// Sleeps out what is left of a frame that began at `frameStart` (SDL performance counter)
    /// under the frame cap; nothing with vsync on or no cap.
    void PaceFrame(std::uint64_t frameStart) const;

private:
    engine::RenderSystem& m_Render;
    int m_TargetFrameRate = 0;
};
