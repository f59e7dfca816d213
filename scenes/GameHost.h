#pragma once

#include "engine/app/AppHost.h"

/// The game on the engine's host: its phrase table and scenes registered at once, its renderer
/// asset (the feature list its anomalies switch) on the render system once open. The game, its
/// tests and its benchmarks all run the game through this.
class GameHost : public engine::AppHost {
public:
    explicit GameHost(engine::AppHostOptions options);
    /// Takes its phrase table out again.
    ~GameHost() override;

protected:
    /// The game's renderer asset on the render system.
    void Opened() override;
};
