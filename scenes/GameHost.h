#pragma once

#include "engine/app/AppHost.h"

#include <cstdint>
#include <memory>

class DesktopDevice;

/// The game on the engine's host: its phrase table and scenes registered at once, its renderer
/// asset (the feature list its anomalies switch) on the render system once open, and the desktop
/// as the device the boot step's quality rule reads. The game, its tests and its benchmarks all
/// run the game through this.
class GameHost : public engine::AppHost {
public:
    explicit GameHost(engine::AppHostOptions options);
    /// Takes its phrase table out again.
    ~GameHost() override;

    /// Sleeps out the rest of a frame begun at `frameStart` (SDL performance counter) under the
    /// device's frame cap; nothing before Open or without a cap.
    void PaceFrame(std::uint64_t frameStart) const;

protected:
    /// The game's renderer asset on the render system; the desktop device installed; a lost
    /// window focus told to the settings panel.
    void Opened() override;

private:
    std::unique_ptr<DesktopDevice> m_Device;
};
