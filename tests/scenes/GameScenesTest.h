#pragma once

#include "engine/audio/AudioSystem.h"
#include "scenes/GameScenes.h"
#include "tests/support/GameStateGuard.h"
#include "tests/support/SceneTest.h"

#include <memory>

namespace testing_support {

/// The game's own scenes registered on a headless engine with no sound device; a test loads
/// them as it needs. The game's process-wide state is put back afterwards.
class GameScenesTest : public SceneTest {
protected:
    void BeforeSceneLoad() override {
        m_Audio = std::make_unique<engine::AudioSystem>(GetEngine(), engine::AudioBackend::None);
        RegisterGameScenes(GetEngine().Scenes());
    }
    void TearDown() override {
        GetEngine().Scenes().UnloadAll();
        m_Audio.reset();
        SceneTest::TearDown();
    }

    GameStateGuard m_GameState;
    std::unique_ptr<engine::AudioSystem> m_Audio;
};

}  // namespace testing_support
