#pragma once

#include "scenes/GameHost.h"
#include "tests/support/GameStateGuard.h"
#include "tests/support/SceneTest.h"

#include <memory>

namespace testing_support {

/// The game's own host, headless with no sound device: its scenes registered, each test loads
/// them as it needs. The game's process-wide state is put back afterwards.
class GameScenesTest : public SceneTest {
protected:
    std::optional<engine::AppHostOptions> HostOptions() const override { return engine::AppHostOptions{}; }
    std::unique_ptr<engine::AppHost> MakeHost(engine::AppHostOptions options) override {
        return std::make_unique<GameHost>(std::move(options));
    }
    GameHost& Game() { return static_cast<GameHost&>(GetHost()); }

    GameStateGuard m_GameState;
};

}  // namespace testing_support
