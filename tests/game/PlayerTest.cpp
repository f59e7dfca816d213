/*
 * Plays the night through the player's inputs: looking, zooming, marking, passing, speeding up and
 * using the night vision. Input goes in as axes and taps, frames are stepped, and the state of the
 * player, the crowd and the camera is read back. Several tests raise the time scale to tell
 * real-time delays from game-time ones, and set it back to 1 when they are done.
 */
#include "engine/core/Time.h"

#include <cmath>
#include "engine/physics/BoxCollider.h"
#include "game/GameData.h"
#include "tests/game/YardFixture.h"

using testing_support::YardFixture;

namespace {

class PlayerTest : public YardFixture {
protected:
    void SetUp() override {
        // Comes before the yard is built, so that nothing cached by an earlier test reaches this
        // one's set-up.
        GameData::ResetCacheForTesting();
        YardFixture::SetUp();
        Step();
    }
    float Yaw() const { return m_Player->GetTransform().EulerAngles().y; }
    // Folds the angle into -180 to 180, so that looking up reads as negative: 350 becomes -10.
    float Pitch() const {
        float x = m_Player->firstPensonTrans->GetTransform().LocalEulerAngles().x;
        return x > 180.0f ? x - 360.0f : x;
    }
    /// Holds the look axes at `x`, `y` for `seconds` of real time.
    void Look(float x, float y, double seconds) {
        // The added half rounds to the nearest frame: 0.1 s gives 6 frames at 60 a second.
        const auto frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) {
            GetInput().SetAxis("Mouse X", x);
            GetInput().SetAxis("Mouse Y", y);
            Step();
        }
        // The axes are released and one more frame runs, so no input is left over for whatever the
        // test does next.
        GetInput().SetAxis("Mouse X", 0.0f);
        GetInput().SetAxis("Mouse Y", 0.0f);
        Step();
    }
    // The tap toggles, so call this only while zoomed out. A failed ASSERT leaves just this
    // helper; the calling test goes on.
    void ZoomIn() {
        Tap("Zoom");
        Simulate(0.5);
        ASSERT_TRUE(m_Player->IsZoom());
    }
};

}  // namespace

TEST_F(PlayerTest, ZoomHalvesTheTurnSpeedAndTheSpeedUpLeavesItAlone) {
    const struct {
        bool zoom;
        bool speedUp;
        float degreesPerSecond;
    } cases[] = {{false, false, 25.0f}, {true, false, 12.5f}, {true, true, 12.5f}, {false, true, 25.0f}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " speed-up " << c.speedUp);
        // A tap flips the zoom, so it is sent only when the state differs from the case. With the
        // cases in this order that happens before the second and the fourth.
        if (m_Player->IsZoom() != c.zoom) {
            Tap("Zoom");
            Simulate(0.5);
        }
        engine::Time::SetTimeScale(c.speedUp ? 3.0f : 1.0f);
        Step();
        const float before = Yaw();
        Look(1.0f, 0.0f, 1.0);
        float turned = Yaw() - before;
        // Yaw wraps at 360: a turn from 350 to 15 reads as -335, and adding 360 gives the true 25.
        if (turned < 0.0f) turned += 360.0f;
        // Four percent is 1 degree at full speed and 0.5 zoomed in, which leaves room for one
        // frame more or less: 25 / 60 is about 0.42.
        EXPECT_NEAR(turned, c.degreesPerSecond, c.degreesPerSecond * 0.04f);
    }
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(PlayerTest, AHeldStickTurnsTheSameAnglePerSecondAndAMovementTheSameAnglePerUnitAtAnyFrameRate) {
    // rotateSpeed is degrees per second per unit of input: a level of 1 held for a second turns
    // 25 degrees; two units of motion (a mouse or a finger) turn 50 however the frames fall.
    for (double frame : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0}) {
        SCOPED_TRACE(frame);
        const auto frames = static_cast<int>(1.0 / frame + 0.5);
        float before = Yaw();
        for (int i = 0; i < frames; ++i) {
            GetInput().SetAxis("Mouse X", 1.0f);
            Step(frame);
        }
        GetInput().SetAxis("Mouse X", 0.0f);
        Step(frame);
        // The remainder folds the difference into -180 to 180, so a turn across the wrap still
        // reads as 25.
        EXPECT_NEAR(std::remainder(Yaw() - before, 360.0f), 25.0f, 0.5f) << "a held stick";
        before = Yaw();
        for (int i = 0; i < frames; ++i) {
            // The same two units are split over all the frames, about 0.067 each at 30 a second
            // and 0.014 at 144. The sum does not depend on time, hence the tighter tolerance
            // below.
            GetInput().AddAxisDelta("Mouse X", 2.0f / static_cast<float>(frames));
            Step(frame);
        }
        Step(frame);
        EXPECT_NEAR(std::remainder(Yaw() - before, 360.0f), 50.0f, 0.05f) << "a movement";
    }
}

TEST_F(PlayerTest, PitchClampsAtItsLimitAndReadsThreeHundredFiftyAsMinusTen) {
    // Stored as 350, this means 10 degrees up. Clamped as it stands, it would jump to the limit of
    // 90 on the first small input.
    m_Player->firstPensonTrans->GetTransform().SetLocalEulerAngles({350.0f, 0.0f, 0.0f});
    Look(0.0f, 0.01f, 0.1);
    EXPECT_NEAR(Pitch(), -10.0f, 0.1f) << "looking slightly up is not snapped to the limit";
    Look(0.0f, 50.0f, 1.0);
    EXPECT_NEAR(Pitch(), -90.0f, 1e-3f);
    Look(0.0f, -50.0f, 2.0);
    EXPECT_NEAR(Pitch(), 90.0f, 1e-3f);
    const float still = Yaw();
    engine::Time::SetTimeScale(3.0f);
    Simulate(0.5);
    EXPECT_EQ(Yaw(), still) << "no input, no turn, speed-up or not";
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(PlayerTest, AMarkLocksFurtherMarksReadsTheTargetAndStartsTheRunBack) {
    // Something odd straight ahead of the scope, and an ordinary evacuee behind it.
    engine::Object* pivot = m_Player->firstPensonTrans.Get();
    // The target is placed along the pivot's own forward direction, so it is in the middle of the
    // view without any turning.
    const glm::vec3 ahead = pivot->GetTransform().Position() + pivot->GetTransform().Forward() * 20.0f;
    engine::Object* odd = Mark("Odd", ahead, true);
    odd->AddComponent<engine::BoxCollider>(glm::vec3(1.0f));
    ZoomIn();
    EXPECT_EQ(m_Player->Target(), odd->GetComponent<CanMark>());
    Tap("Mark");
    Step();
    EXPECT_TRUE(odd->GetComponent<CanMark>()->IsMarked);
    EXPECT_TRUE(m_Player->MarkCorrect);
    EXPECT_TRUE(m_Player->Decided());
    EXPECT_EQ(m_Manager->ComeBackCount(), kCrowd) << "the crowd runs back at once";
    // Both flags are cleared so that a second mark would show: it would set IsMarked again and, on
    // a target no longer abnormal, turn MarkCorrect false.
    odd->GetComponent<CanMark>()->IsMarked = false;
    odd->GetComponent<CanMark>()->IsAbnormal = false;
    Tap("Mark");
    Step();
    EXPECT_FALSE(odd->GetComponent<CanMark>()->IsMarked) << "one mark a night";
    EXPECT_TRUE(m_Player->MarkCorrect);
}

TEST_F(PlayerTest, APassWalksTheCrowdFourAndAHalfRealSecondsAfterThePress) {
    engine::Time::SetTimeScale(3.0f);  // the delays are real time
    Tap("Pass");
    Step();
    EXPECT_TRUE(m_Player->Decided());
    // The checks at about 4.4 and 4.6 s bracket the delay. Counted in game time at scale 3, 4.5 s
    // would be over after 1.5 real seconds and fail the first check.
    Simulate(4.4);
    EXPECT_EQ(m_Manager->ComeBackCount(), 0);
    Simulate(0.2);
    EXPECT_EQ(m_Manager->ComeBackCount(), kCrowd);
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(PlayerTest, KeysFollowTheButtonsTheHudWouldShow) {
    ZoomIn();
    Tap("Pass");
    // Longer than the 4.5 s between a pass and the walk, so a pass taken by mistake would have had
    // its full effect.
    Simulate(5.0);
    EXPECT_FALSE(m_Player->Decided()) << "no pass while zoomed in";
    Tap("SpeedUp");
    Step();
    EXPECT_FALSE(m_Player->IsSpeedUp()) << "the speed-up comes with a decision";
    Tap("Zoom");
    Simulate(0.5);
    Tap("NightVision");
    Step();
    EXPECT_FALSE(m_Player->IsNightVision()) << "the night vision is a scope function";
    Tap("Pass");
    Step();
    Tap("Pass");
    Simulate(5.0);
    EXPECT_EQ(m_Manager->ComeBackCount(), kCrowd) << "one pass, one walk";
}

TEST_F(PlayerTest, NightVisionDrainsInGameTimeAndAnEmptyBatteryOpensTheOffer) {
    ZoomIn();
    m_Player->SetNightVisionTime(3.0f);
    Tap("NightVision");
    Step();
    ASSERT_TRUE(m_Player->IsNightVision());
    // At scale 3 the 3 s of battery last one real second, which the checks after 0.9 and 1.1 s
    // bracket.
    engine::Time::SetTimeScale(3.0f);
    Simulate(0.9);
    EXPECT_TRUE(m_Player->IsNightVision());
    Simulate(0.2);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_FALSE(m_Player->IsNightVision()) << "3 s of battery last one real second sped up";
    // Gives the offer time to fade in before its alpha is read.
    Simulate(0.4);
    EXPECT_GT(m_Battery->canvasGroup->Alpha(), 0.9f);
    Tap("NightVision");
    Step();
    EXPECT_FALSE(m_Player->IsNightVision()) << "an empty battery does not switch on";
    m_Battery->ChargeBattery();
    EXPECT_FLOAT_EQ(m_Player->NightVisionTime(), m_Player->MaxNightVisionTime);
}

TEST_F(PlayerTest, ZoomingOutSwitchesTheNightVisionOff) {
    ZoomIn();
    Tap("NightVision");
    Step();
    ASSERT_TRUE(m_Player->IsNightVision());
    // Only the zoom is tapped. The night vision must go off with it, and half a second is enough
    // for the field of view to return to 60.
    Tap("Zoom");
    Simulate(0.5);
    EXPECT_FALSE(m_Player->IsZoom());
    EXPECT_FALSE(m_Player->IsNightVision());
    EXPECT_NEAR(m_Camera->FieldOfView(), 60.0f, 0.01f);
}
