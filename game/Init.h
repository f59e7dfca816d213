#pragma once

#include "engine/core/Component.h"

namespace engine {
class DeviceProfile;
}

/// The boot scene's one component: on its first frame it may pick the device's quality tier, then
/// it loads the main menu. The tier comes from the names the platform reports (engine::DeviceProfile):
/// high-end phones and GPUs get quality 2, old and cheap ones quality 0 at a smaller design size,
/// the rest quality 1.
class Init : public engine::Component {
public:
    /// Set by the device tests; a test only ever sets a flag, so one device can be both high and low
    /// (it then counts as high).
    bool isOldAndCheapDevice = false;
    bool HighEndModels = false;
    bool MidEndModels = false;
    /// Whether Start picks the quality tier before loading the menu; the game decides.
    bool runQuality = false;

    /// Aims for 60 frames per second, flags the device and applies its tier. Does nothing but log
    /// (once) while no device profile is installed.
    void InitQuality();
    /// Lowers the screen's resolution to the design size stretched to the screen's aspect, when
    /// that is narrower than the screen; the size found is kept for later calls. Each call that
    /// applies it moves the width by one pixel, away from its parity (1600 -> 1601 -> 1600).
    void setDesignContentScale(int _designWidth, int _designHeight);

    /// The kept size, 0 x 0 until a call found one; read access for tests.
    int ScaleWidth() const { return scaleWidth; }
    int ScaleHeight() const { return scaleHeight; }

protected:
    void Start() override;

private:
    /// The installed profile, or null after logging that there is none (once per component).
    engine::DeviceProfile* Profile();

    int scaleWidth = 0;
    int scaleHeight = 0;
    bool m_ReportedNoProfile = false;
};
