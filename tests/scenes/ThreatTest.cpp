#include "actors/Bomb.h"
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "actors/UFO.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "game/Abnormal.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "tests/scenes/GameScenesTest.h"
#include "tests/support/SceneTest.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

/// A bomb alone, on its own source, with two clips to tell the tick from the explosion.
class BombTest : public testing_support::SceneTest {
protected:
    void BuildScene(engine::Scene& scene) override {
        engine::Object* o = scene.CreateObject("Bomb");
        m_Source = o->AddComponent<engine::AudioSource>();
        m_Bomb = o->AddComponent<Bomb>();
        m_Bomb->bombTime = 10.0f;
        m_Bomb->clipTime = {5.0f, 3.0f, 1.0f};
        m_Bomb->audioSource = m_Source;
        m_Bomb->countdownClip = m_Tick;
        m_Bomb->explosionClip = m_Bang;
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        SceneTest::TearDown();
    }

    std::shared_ptr<engine::AudioClip> m_Tick = std::make_shared<engine::AudioClip>("tick", 48000, 1, std::vector<float>(4800, 0.1f));
    std::shared_ptr<engine::AudioClip> m_Bang = std::make_shared<engine::AudioClip>("bang", 48000, 1, std::vector<float>(4800, 0.1f));
    engine::AudioSource* m_Source = nullptr;
    Bomb* m_Bomb = nullptr;
};

TEST_F(BombTest, TicksAsTheTimeLeftPassesEachThresholdThenExplodesAtZero) {
    // (time left when each tick sounded, by a clock of game time)
    // Frames of a sixteenth of a second: exact in binary, so "the first frame under 5 s" is 4.9375.
    std::vector<float> ticks;
    float clock = 0.0f;
    while (!m_Bomb->Exploded() && clock < 12.0f) {
        const int before = m_Bomb->clipIndex;
        Step(0.0625);
        clock += 0.0625f;
        if (m_Bomb->clipIndex != before) {
            EXPECT_EQ(m_Bomb->clipIndex, before + 1) << "one tick a frame at most";
            EXPECT_EQ(m_Source->m_Clip, m_Tick);
            ticks.push_back(m_Bomb->bombTime);
        }
    }
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_FLOAT_EQ(ticks[0], 4.9375f) << "the first frame under 5 s";
    EXPECT_FLOAT_EQ(ticks[1], 2.9375f);
    EXPECT_FLOAT_EQ(ticks[2], 0.9375f);
    EXPECT_TRUE(m_Bomb->playFinish);
    EXPECT_TRUE(m_Bomb->Exploded());
    EXPECT_FLOAT_EQ(clock, 10.0625f) << "at the first frame under zero";
    EXPECT_EQ(m_Source->m_Clip, m_Bang);
    EXPECT_TRUE(m_Source->IsPlaying());
}

TEST_F(BombTest, MarkedWithFourSecondsLeftItHasTickedOnceAndStaysSilent) {
    while (m_Bomb->bombTime > 4.0f) Step(0.1);
    m_Bomb->Marked();
    EXPECT_TRUE(m_Bomb->IsMarked);
    Simulate(20.0, 0.1);
    EXPECT_EQ(m_Bomb->clipIndex, 1);
    EXPECT_FALSE(m_Bomb->Exploded());
}

TEST_F(BombTest, TheSpeedUpRunsItsTimeOutThreeTimesAsFast) {
    engine::Time::SetTimeScale(3.0f);
    int frames = 0;
    while (!m_Bomb->Exploded() && frames < 1000) {
        Step(0.02);
        ++frames;
    }
    ASSERT_TRUE(m_Bomb->Exploded());
    EXPECT_EQ(m_Bomb->clipIndex, 3);
    EXPECT_NEAR(frames * 0.02, 10.0 / 3.0, 0.03) << "10 s of game time in a third of the real time";
}

/// A saucer alone.
class UfoTest : public testing_support::SceneTest {
protected:
    void BuildScene(engine::Scene& scene) override { m_Ufo = scene.CreateObject("UFO")->AddComponent<UFO>(); }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        SceneTest::TearDown();
    }
    /// Degrees turned about its up axis by `seconds` of real time at `timeScale`.
    float Turned(float timeScale, double seconds) {
        engine::Time::SetTimeScale(timeScale);
        const glm::vec3 before = m_Ufo->GetTransform().Forward();
        Simulate(seconds, 0.02);
        const glm::vec3 after = m_Ufo->GetTransform().Forward();
        EXPECT_NEAR(m_Ufo->GetTransform().Up().y, 1.0f, 1e-4f) << "about its own up axis only";
        return glm::degrees(std::acos(glm::clamp(glm::dot(before, after), -1.0f, 1.0f)));
    }
    UFO* m_Ufo = nullptr;
};

TEST_F(UfoTest, ItTurnsAtItsSpeedInGameTimeAndAMarkOnlyMarksIt) {
    EXPECT_NEAR(Turned(1.0f, 1.0), 30.0f, 0.7f);
    EXPECT_NEAR(Turned(3.0f, 1.0), 90.0f, 2.0f) << "the speed-up hurries it";
    EXPECT_NEAR(Turned(0.0f, 1.0), 0.0f, 0.01f) << "paused, it holds still";
    m_Ufo->Marked();
    EXPECT_TRUE(m_Ufo->IsMarked);
    EXPECT_NEAR(Turned(1.0f, 1.0), 30.0f, 0.7f) << "marked, it goes on turning";
}

/// The yard with the bomb's night set up first.
class YardBombTest : public testing_support::GameScenesTest {
protected:
    void SetUp() override {
        GameScenesTest::SetUp();
        GameManager::FirstNightKind = AbnormalType::定时炸弹;
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        ASSERT_NE(m_Manager->Abnormal(), nullptr);
        ASSERT_EQ(m_Manager->Abnormal()->AbnormalType, AbnormalType::定时炸弹);
        m_Bomb = m_Manager->Abnormal()->AbnormalObj() ? m_Manager->Abnormal()->AbnormalObj()->GetComponent<Bomb>() : nullptr;
        ASSERT_NE(m_Bomb, nullptr);
    }
    GameManager* m_Manager = nullptr;
    Bomb* m_Bomb = nullptr;
};

TEST_F(YardBombTest, IgnoredItEndsTheRunMarkedInTimeItDoesNotAndItGoesWithTheNight) {
    EXPECT_TRUE(m_Bomb->IsAbnormal);
    EXPECT_FALSE(m_Bomb->clipTime.empty());
    // Its ticks sound like the game's other positional sounds and follow the sound volume.
    ASSERT_NE(m_Bomb->audioSource.Get(), nullptr);
    EXPECT_NE(m_Bomb->countdownClip, nullptr);
    EXPECT_NE(m_Bomb->audioSource->m_OutputGroup, nullptr) << "through the sound mixer group";
    EXPECT_EQ(m_Bomb->audioSource->m_RolloffMode, engine::RolloffMode::Custom) << "on the game's distance curve";
    const float fuse = m_Bomb->bombTime;
    EXPECT_GE(fuse, 20.0f) << "time to find it";
    Simulate(fuse - 1.0f, 0.05);
    EXPECT_FALSE(m_Manager->IsPause);
    EXPECT_GT(m_Bomb->clipIndex, 0) << "it has been ticking";
    Simulate(1.5, 0.05);
    EXPECT_TRUE(m_Bomb->Exploded());
    EXPECT_TRUE(m_Manager->IsPause) << "the explosion stops the night";
    EXPECT_TRUE(m_Log.Contains("Explosion: the run ends"));
}

TEST_F(YardBombTest, MarkedInTimeItNeverGoesOffAndItGoesWithTheNight) {
    Simulate(5.0, 0.05);
    engine::Ref<engine::Object> bomb = &m_Bomb->GetObject();
    m_Bomb->Marked();
    Simulate(m_Bomb->bombTime + 2.0f, 0.05);
    EXPECT_FALSE(m_Log.Contains("Explosion: the run ends"));
    // Switched off, the set-up takes its bomb away.
    m_Manager->Abnormal()->ResetAbnormal();
    Step();
    EXPECT_FALSE(bomb) << "no bomb left behind";
}

}  // namespace
