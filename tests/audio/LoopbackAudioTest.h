#pragma once

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "tests/audio/SignalMeasure.h"
#include "tests/support/SceneTest.h"

#include <memory>
#include <vector>

namespace testing_support {

/// A scene heard through the loopback device, with capture on, by a listener at the origin looking
/// along +Z. A fixture that adds to the scene calls this BuildScene() first, so the listener is the
/// scene's first object.
class LoopbackAudioTest : public SceneTest {
protected:
    void BeforeSceneLoad() override {
        m_Audio = std::make_unique<engine::AudioSystem>(GetEngine(), engine::AudioBackend::Loopback);
        ASSERT_EQ(m_Audio->Backend(), engine::AudioBackend::Loopback);
        m_Audio->SetCapture(true);
    }
    void TearDown() override {
        // Sources and clips go first, while the device that holds their voices is still open.
        GetEngine().Scenes().UnloadAll();
        m_Audio.reset();
        SceneTest::TearDown();
    }
    void BuildScene(engine::Scene& scene) override { scene.CreateObject("Listener")->AddComponent<engine::AudioListener>(); }

    /// Runs `seconds` of frames and returns what the device rendered over them: interleaved
    /// stereo at AudioSystem::kSampleRate. Valid until the next capture.
    const std::vector<float>& Capture(double seconds) {
        m_Audio->ClearCapture();
        Simulate(seconds);
        return m_Audio->Captured();
    }
    /// The same, mixed to mono.
    std::vector<float> Hear(double seconds) { return measure::MonoOf(Capture(seconds)); }

    std::unique_ptr<engine::AudioSystem> m_Audio;
};

}  // namespace testing_support
