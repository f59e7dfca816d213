/*
 * Runs the placed threats through ticking, flying, attacking and being marked, first alone in bare
 * scenes and then in the loaded yard. A fixture builds the actor, and the test advances it with
 * Step or Simulate, which take real seconds. The time scale turns those into game time, which
 * drives the bomb, saucer and missile, while the monster and the hanging body keep to the real
 * clock. That scale and GameManager::FirstNightKind are shared state: fixtures that change the
 * scale put it back to 1 in TearDown, and the kind has to be set before the yard is loaded.
 */
#include "actors/Bomb.h"
#include "actors/Guard.h"
#include "actors/HangOb.h"
#include "actors/Missile.h"
#include "actors/Monster.h"
#include "actors/StretcherBody.h"
#include "actors/Observer.h"
#include "actors/UFO.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Timers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/render/RendererData.h"
#include "game/Abnormal.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "ui/FailPanel.h"
#include "ui/SoundCaptions.h"
#include "ui/UIManager.h"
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
        // Thresholds of time left, in seconds and in descending order. clipIndex counts how many
        // have been passed, so it ends at 3 once the last has ticked.
        m_Bomb->clipTime = {5.0f, 3.0f, 1.0f};
        m_Bomb->audioSource = m_Source;
        m_Bomb->countdownClip = m_Tick;
        m_Bomb->explosionClip = m_Bang;
    }
    void TearDown() override {
        // The scale is set through a static call and does not belong to the scene, so it is put
        // back here rather than left at 3 for whatever runs next.
        engine::Time::SetTimeScale(1.0f);
        SceneTest::TearDown();
    }

    // 4800 samples at 48000 a second make a clip of 0.1 s. The two clips are separate objects, so
    // comparing pointers with the source's m_Clip tells which one was set last.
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
    // The clock bound ends the loop when a bomb fails to go off: the fuse is 10 s, so 12 s leaves
    // room for a late explosion to show up in the checks below as a wrong time.
    while (!m_Bomb->Exploded() && clock < 12.0f) {
        const int before = m_Bomb->clipIndex;
        Step(0.0625);
        clock += 0.0625f;
        if (m_Bomb->clipIndex != before) {
            EXPECT_EQ(m_Bomb->clipIndex, before + 1) << "one tick a frame at most";
            EXPECT_EQ(m_Source->m_Clip, m_Tick);
            // bombTime is itself the time left and counts down, so reading it right after the step
            // gives the moment of the tick.
            ticks.push_back(m_Bomb->bombTime);
        }
    }
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_FLOAT_EQ(ticks[0], 4.9375f) << "the first frame under 5 s";
    EXPECT_FLOAT_EQ(ticks[1], 2.9375f);
    EXPECT_FLOAT_EQ(ticks[2], 0.9375f);
    EXPECT_TRUE(m_Bomb->playFinish);
    EXPECT_TRUE(m_Bomb->Exploded());
    // After 160 frames exactly 10 s have passed and the time left is 0, which does not yet set it
    // off. Frame 161 takes it to -0.0625, hence 161 * 0.0625 = 10.0625.
    EXPECT_FLOAT_EQ(clock, 10.0625f) << "at the first frame under zero";
    EXPECT_EQ(m_Source->m_Clip, m_Bang);
    EXPECT_TRUE(m_Source->IsPlaying());
}

// Four seconds lies between the thresholds of 5 and 3, so exactly one tick has sounded. The 20 s
// that follow would cover the two other ticks and the explosion if the mark did not stop the
// countdown.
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
        // Each frame is 0.02 s of real time and 0.06 s of game time, so the 10 s fuse takes about
        // 167 frames, or 3.34 s. The tolerance of 0.03 s leaves room for that last partly used
        // frame.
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
        // The scale stays set after the call, so a caller's next measurement has to pass its own.
        engine::Time::SetTimeScale(timeScale);
        const glm::vec3 before = m_Ufo->GetTransform().Forward();
        Simulate(seconds, 0.02);
        const glm::vec3 after = m_Ufo->GetTransform().Forward();
        EXPECT_NEAR(m_Ufo->GetTransform().Up().y, 1.0f, 1e-4f) << "about its own up axis only";
        // The angle between the two forward directions has no sign and tops out at 180 degrees, so
        // the turn measured has to stay below half a circle. The clamp keeps a dot product rounded
        // to just over 1 from making acos return NaN, which matters most for the paused case.
        return glm::degrees(std::acos(glm::clamp(glm::dot(before, after), -1.0f, 1.0f)));
    }
    UFO* m_Ufo = nullptr;
};

// The saucer's default speed is 30 degrees a second of game time, so one real second gives 30, 90
// and 0 degrees at scales 1, 3 and 0. The last measurement repeats the first after the mark to
// show that the turning is unchanged.
TEST_F(UfoTest, ItTurnsAtItsSpeedInGameTimeAndAMarkOnlyMarksIt) {
    EXPECT_NEAR(Turned(1.0f, 1.0), 30.0f, 0.7f);
    EXPECT_NEAR(Turned(3.0f, 1.0), 90.0f, 2.0f) << "the speed-up hurries it";
    EXPECT_NEAR(Turned(0.0f, 1.0), 0.0f, 0.01f) << "paused, it holds still";
    m_Ufo->Marked();
    EXPECT_TRUE(m_Ufo->IsMarked);
    EXPECT_NEAR(Turned(1.0f, 1.0), 30.0f, 0.7f) << "marked, it goes on turning";
}

/// A missile alone, fired by hand at a target straight ahead (the scene has no impact point).
class MissileTest : public testing_support::SceneTest {
protected:
    void BuildScene(engine::Scene& scene) override {
        engine::Object* o = scene.CreateObject("Missile");
        m_Source = o->AddComponent<engine::AudioSource>();
        m_Missile = o->AddComponent<Missile>();
        m_Missile->audioSource = m_Source;
        m_Missile->explosionClip = m_Bang;
        // Body and trail are both children of the missile, which gives it two children before
        // anything happens. A burst made by explosionPre would be a third, and the impact test
        // counts on that.
        m_Body = scene.CreateObject("Body", o);
        m_Trail = scene.CreateObject("Trail", o)->AddComponent<engine::ParticleSystem>();
        m_Missile->body = m_Body;
        m_Missile->trailPS = m_Trail;
        // The prefab is a function that makes the object in the scene it is given. The name
        // "Burst" is what the tests look for afterwards.
        m_Missile->explosionPre = [](engine::Scene& s) { return s.CreateObject("Burst"); };
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        SceneTest::TearDown();
    }
    /// Physics steps until it impacts (or 10,000 pass), with where it was after each.
    int StepsToImpact(std::vector<float>* path = nullptr) {
        int steps = 0;
        while (!m_Missile->Impacted() && steps < 10000) {
            // Step takes real seconds, so dividing by the scale makes each call advance game time
            // by one physics step: at scale 3, a third of the fixed step is passed in. The lower
            // bound avoids a division by zero when the game is paused.
            Step(engine::Time::FixedDeltaTime() / std::max(engine::Time::TimeScale(), 1e-6f));
            ++steps;
            if (path) path->push_back(m_Missile->GetTransform().Position().z);
        }
        // A result of 10000 means the cap was reached without an impact, so callers check
        // Impacted() or an exact count.
        return steps;
    }

    std::shared_ptr<engine::AudioClip> m_Bang = std::make_shared<engine::AudioClip>("bang", 48000, 1, std::vector<float>(4800, 0.1f));
    engine::AudioSource* m_Source = nullptr;
    Missile* m_Missile = nullptr;
    engine::Object* m_Body = nullptr;
    engine::ParticleSystem* m_Trail = nullptr;
};

TEST_F(MissileTest, ItImpactsAtTheFirstStepThatWouldBringItNoCloserNeverPastTheTarget) {
    // 20 m/s in steps of 0.02 s: 0.4 m a step. 100.3 m away, it is 0.3 m short after step 250:
    // closer than one step, so that is the impact, not a 251st step 0.1 m past it.
    Step();
    ASSERT_FALSE(m_Missile->InFlight()) << "without an impact point in the scene it waits";
    m_Missile->SetTarget({0.0f, 0.0f, 100.3f});
    EXPECT_NEAR(m_Missile->GetTransform().Forward().z, 1.0f, 1e-5f) << "turned to face its target";
    std::vector<float> path;
    const int steps = StepsToImpact(&path);
    ASSERT_TRUE(m_Missile->Impacted());
    EXPECT_EQ(steps, 250);
    EXPECT_NEAR(path.back(), 100.0f, 1e-3f);
    for (float z : path) EXPECT_LE(z, 100.3f) << "never past the target";
    EXPECT_FALSE(m_Missile->InFlight());
    EXPECT_EQ(m_Source->m_Clip, m_Bang);
    EXPECT_TRUE(m_Body->ActiveSelf()) << "the scene-wide flash covers it; no burst of its own";
    // Still just the body and the trail. Being shot down is the case that adds a burst, as a later
    // test shows.
    EXPECT_EQ(m_Missile->GetObject().Children().size(), 2u) << "no burst at the impact";
}

TEST_F(MissileTest, ItsLastSecondsSoundTakesOverSoAsToEndAtTheImpact) {
    // A whistle of one second: it starts 20 m out, at the first step within a second of the target.
    m_Missile->incomingClip = std::make_shared<engine::AudioClip>("incoming", 48000, 1, std::vector<float>(48000, 0.1f));
    Step();
    m_Missile->SetTarget({0.0f, 0.0f, 100.3f});
    int steps = 0;
    while (!m_Missile->Incoming() && steps < 1000) {
        Step(engine::Time::FixedDeltaTime());
        ++steps;
    }
    // After 200 steps it has flown 80.0 m and has 20.3 m to go, more than the 20 m it covers in
    // the whistle's one second. Step 201 leaves 19.9 m, the first distance within it.
    EXPECT_EQ(steps, 201) << "80.4 m flown, 19.9 m to go";
    EXPECT_EQ(m_Source->m_Clip, m_Missile->incomingClip);
    EXPECT_FALSE(m_Source->m_Loop);
    // The count goes on from 201, so 49 more steps have to bring the impact. The same total as in
    // the test without a whistle shows that the change of sound does not disturb the flight.
    EXPECT_EQ(steps + StepsToImpact(), 250) << "the impact as without it";
    EXPECT_EQ(m_Source->m_Clip, m_Bang);
}

TEST_F(MissileTest, TheSpeedUpHurriesItsFlight) {
    m_Missile->SetTarget({0.0f, 0.0f, 100.1f});
    engine::Time::SetTimeScale(3.0f);
    double real = 0.0;
    while (!m_Missile->Impacted() && real < 20.0) {
        // At 20 m/s the 100.1 m take about 5 s of game time. Each frame here is 0.06 s of it, and
        // only the real 0.02 s are added up.
        Step(0.02);
        real += 0.02;
    }
    EXPECT_NEAR(real, 5.0 / 3.0, 0.05) << "5 s of game time in a third of the real time";
}

TEST_F(MissileTest, ShotDownItBurstsWhereItIsFallsSilentAndNeverArrives) {
    m_Missile->SetTarget({0.0f, 0.0f, 100.1f});
    // The flight loop and the trail are started by hand because nothing in this bare scene does
    // it. Without them the checks that the shot ends both would pass for no reason.
    m_Source->m_Loop = true;
    m_Source->Play();
    m_Trail->Play();
    Simulate(1.0, 0.02);
    const glm::vec3 at = m_Missile->GetTransform().Position();
    m_Missile->Marked();
    EXPECT_TRUE(m_Missile->IsMarked);
    EXPECT_FALSE(m_Body->ActiveSelf());
    EXPECT_FALSE(m_Trail->IsPlaying());
    EXPECT_EQ(m_Source->m_Clip, m_Bang);
    EXPECT_FALSE(m_Source->m_Loop) << "the bang, not the flight loop again";
    engine::Object* burst = nullptr;
    // The burst is searched for among the missile's own children, so this also checks that it is
    // attached to the missile. Its local position of zero then places it exactly where the missile
    // was hit.
    for (engine::Object* child : m_Missile->GetObject().Children())
        if (child->Name() == "Burst") burst = child;
    ASSERT_NE(burst, nullptr);
    EXPECT_NEAR(glm::length(burst->GetTransform().LocalPosition()), 0.0f, 1e-6f);
    // About 4 s of flight were left at the mark, so 10 s would be enough to reach the target if it
    // were still moving.
    Simulate(10.0, 0.02);
    EXPECT_FALSE(m_Missile->Impacted());
    EXPECT_NEAR(glm::length(m_Missile->GetTransform().Position() - at), 0.0f, 1e-4f) << "it stopped where it was hit";
}

/// Physics, the ground, and a body held up in the air `height` metres over it, kinematic until
/// something lets it go.
engine::RigidBody* HeldOverTheGround(engine::Scene& scene, const char* name, float height, const glm::vec3& size) {
    // Called for its effect on the scene, with the result dropped, before the first collider and
    // body are added.
    engine::PhysicsWorld::Of(scene);
    engine::Object* ground = scene.CreateObject("Ground");
    // The ground box is 1 m thick and centred half a metre down, which puts its top at y = 0.
    // Heights of resting bodies can then be read directly from half their box.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>(glm::vec3(20, 1, 20));
    engine::Object* o = scene.CreateObject(name);
    o->GetTransform().SetPosition({0, height, 0});
    o->AddComponent<engine::BoxCollider>(size);
    auto* body = o->AddComponent<engine::RigidBody>();
    // A kinematic body is not moved by gravity, so it stays at `height`, measured to its centre,
    // until the actor under test switches this off.
    body->SetIsKinematic(true);
    return body;
}

/// A monster alone, with a body that collapses and an animator, no sound system: what it does on
/// the real-time clock.
class MonsterTest : public testing_support::SceneTest {
protected:
    void BuildScene(engine::Scene& scene) override {
        // Up on a wall, 3 m over the ground.
        m_Body = HeldOverTheGround(scene, "Monster", 3.0f, {0.5f, 2.4f, 0.5f});
        engine::Object* o = &m_Body->GetObject();
        m_Animator = o->AddComponent<engine::Animator>();
        m_Monster = o->AddComponent<Monster>();
        m_Monster->animator = m_Animator;
        // The bodies in this list are the ones the shot lets go. The tests read the result from
        // m_Body.
        m_Monster->rigidbodies.push_back(m_Body);
        m_Monster->CanAttack = true;
        m_Monster->attackCountdown = 5.0f;
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        SceneTest::TearDown();
    }
    /// Real seconds from now until `what` holds (or `limit`).
    template <typename Pred>
    double RealSecondsUntil(Pred what, double limit = 20.0) {
        double t = 0.0;
        // The condition is checked before the first step, so one that already holds gives 0. A
        // sixteenth of a second is exact in binary, so the sum carries no rounding error and can
        // be compared exactly. A result at the limit means the condition did not come true in
        // time.
        while (!what() && t < limit) {
            Step(0.0625);
            t += 0.0625;
        }
        return t;
    }

    engine::RigidBody* m_Body = nullptr;
    engine::Animator* m_Animator = nullptr;
    Monster* m_Monster = nullptr;
};

TEST_F(MonsterTest, ItAttacksOnTheRealClockWhateverTheGameTimeDoes) {
    // One scale hurries game time and the other stops it. If the attack depended on game time it
    // would come early in the first case and not at all in the second.
    for (const float scale : {3.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        engine::Time::SetTimeScale(scale);
        // A new monster for each scale, so that its whole countdown runs under that scale. The
        // fixture's own monster runs alongside and is not looked at.
        engine::Object* o = Create("Attacker");
        auto* m = o->AddComponent<Monster>();
        m->CanAttack = true;
        m->attackCountdown = 5.0f;
        // The first frame starts the countdown; the action runs in the first frame its time has passed.
        EXPECT_DOUBLE_EQ(RealSecondsUntil([&] { return m->Attacked(); }), 5.0625);
        // The step after Destroy lets the removal take place before the next scale is tried.
        o->Destroy();
        Step();
    }
}

TEST_F(MonsterTest, MarkedLateItAttacksAnywayMarkedEarlyItIsShotAndNeverAttacks) {
    // Marked at 4 s: the shot comes at 6 s, after the attack at 5 s.
    Simulate(4.0, 0.0625);
    m_Monster->Marked();
    EXPECT_TRUE(m_Monster->IsMarked);
    EXPECT_FALSE(m_Monster->Shot()) << "the shot comes two seconds after the mark";
    // Brings the time to 5.125 s, past the attack due at about 5 s and still short of the shot at
    // about 6 s. The next second takes it to 6.125 s, past the shot.
    Simulate(1.125, 0.0625);
    EXPECT_TRUE(m_Monster->Attacked()) << "a mark does not stop an attack due before the shot";
    Simulate(1.0, 0.0625);
    EXPECT_TRUE(m_Monster->Shot());

    // A second monster, marked at 1 s, is shot at 3 s and its attack at 5 s is called off.
    engine::Object* o = Create("Second");
    auto* early = o->AddComponent<Monster>();
    early->CanAttack = true;
    early->attackCountdown = 5.0f;
    Simulate(1.0, 0.0625);
    early->Marked();
    engine::Time::SetTimeScale(3.0f);  // the speed-up does not hurry the shot either
    // 1.9375 s is one frame short of the two seconds between mark and shot, and the 0.125 s after
    // it goes to 2.0625 s. In game time, at three times the speed, the shot would have come long
    // before.
    Simulate(1.9375, 0.0625);
    EXPECT_FALSE(early->Shot());
    Simulate(0.125, 0.0625);
    EXPECT_TRUE(early->Shot());
    EXPECT_FALSE(early->AttackPending());
    // Takes the second monster to about 8 s after it was made, well past its attack time of 5 s,
    // to show that the attack was dropped and not just delayed.
    Simulate(5.0, 0.0625);
    EXPECT_FALSE(early->Attacked());
}

TEST_F(MonsterTest, ShotItFallsLimpOrInItsDeathPoseAndOneThatCannotAttackNeverDoes) {
    // Switched off before the test takes a step, because the first frame is what starts the
    // countdown. The 10 s that follow are twice that countdown.
    m_Monster->CanAttack = false;
    Simulate(10.0, 0.0625);
    EXPECT_FALSE(m_Monster->Attacked());
    EXPECT_FALSE(m_Monster->AttackPending());
    m_Monster->Marked();
    Simulate(2.125, 0.0625);
    ASSERT_TRUE(m_Monster->Shot());
    EXPECT_FALSE(m_Body->IsKinematic()) << "no death pose: the body goes limp";
    EXPECT_FALSE(m_Animator->Enabled());
    Simulate(2.0, 0.02);
    // The centre starts at 3 m and the box is 2.4 m high, so even a body that lands upright comes
    // to rest with its centre near 1.2 m, under the limit.
    EXPECT_LT(m_Monster->GetTransform().Position().y, 1.5f) << "and falls under physics";

    engine::Object* o = Create("Posed");
    auto* posed = o->AddComponent<Monster>();
    auto* animator = o->AddComponent<engine::Animator>();
    auto controller = std::make_shared<engine::AnimatorController>("Monster");
    // The controller has the trigger but no transition that would use it up, so once fired it
    // stays set and IsTriggerSet can still see it at the end.
    controller->AddParameter("Death", engine::AnimatorParameterType::Trigger);
    controller->SetDefaultState(controller->AddState("Idle", engine::Motion{}));
    animator->SetController(controller);
    posed->animator = animator;
    posed->DeathPose = true;
    Step();
    posed->Marked();
    Simulate(2.125, 0.0625);
    ASSERT_TRUE(posed->Shot());
    EXPECT_TRUE(animator->Enabled());
    EXPECT_TRUE(animator->IsTriggerSet(posed->DEATH)) << "the death pose plays";
}

TEST_F(MonsterTest, TakenAwayBeforeItsTimeItsAttackAndShotGoWithIt) {
    Simulate(1.0, 0.0625);
    m_Monster->Marked();
    // Counted while both timers are waiting: the attack due at about 5 s and the shot due at about
    // 3 s. Other timers may be in the count, so the later check compares the difference, which has
    // to be exactly two.
    const std::size_t pending = GetEngine().GetTimers().PendingCount();
    EXPECT_GE(pending, 2u) << "the attack and the shot";
    m_Monster->GetObject().Destroy();
    Step();
    EXPECT_EQ(GetEngine().GetTimers().PendingCount(), pending - 2);
    Simulate(6.0, 0.0625);  // under ASan: a timer on a destroyed monster would be a use after free
}

/// A body held up in the air, and the ground under it.
class HangObTest : public testing_support::SceneTest {
protected:
    void BuildScene(engine::Scene& scene) override {
        m_Body = HeldOverTheGround(scene, "Hanging", 3.5f, {0.5f, 1.7f, 0.3f});
        m_Hang = m_Body->GetObject().AddComponent<HangOb>();
        m_Hang->rigidbodies.push_back(m_Body);
    }
    engine::RigidBody* m_Body = nullptr;
    HangOb* m_Hang = nullptr;
};

TEST_F(HangObTest, MarkedItHangsOnForTwoRealSecondsThenDropsToTheGround) {
    Simulate(1.0, 0.0625);
    EXPECT_NEAR(m_Hang->GetTransform().Position().y, 3.5f, 1e-4f) << "held in place until the shot";
    m_Hang->Marked();
    // Sped up only for the wait before the shot. If the two seconds ran in game time, the body
    // would drop after about 0.67 s of real time and the checks below would fail.
    engine::Time::SetTimeScale(3.0f);
    Simulate(1.9375, 0.0625);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_FALSE(m_Hang->Dropped()) << "real time: the speed-up does not hurry the shot";
    EXPECT_TRUE(m_Body->IsKinematic());
    Simulate(0.125, 0.0625);
    EXPECT_TRUE(m_Hang->Dropped());
    EXPECT_FALSE(m_Body->IsKinematic());
    Simulate(3.0, 0.02);
    // Half the box's height of 1.7 m is 0.85 m, the height of its centre when it rests on end on
    // ground whose top is at y = 0. The tolerance allows for some tilt and settling.
    EXPECT_NEAR(m_Hang->GetTransform().Position().y, 0.85f, 0.3f) << "it lies on the ground";
}

class StretcherBodyTest : public testing_support::SceneTest {};

TEST_F(StretcherBodyTest, MarkedTheBagBurstsWhereItLay) {
    engine::Object* o = Create("Stretcher");
    auto* bag = o->AddComponent<StretcherBody>();
    engine::Object* body = Create("Bag", o);
    bag->body = body;
    bag->explosionPre = [](engine::Scene& s) { return s.CreateObject("Burst"); };
    // No step follows the mark, so the bag has to be hidden and the burst made within the call
    // itself, unlike the shots that come two seconds later.
    bag->Marked();
    EXPECT_TRUE(bag->IsMarked);
    EXPECT_FALSE(body->ActiveSelf());
    // The hidden bag is switched off but not destroyed, so it still counts as the first child and
    // the burst comes second.
    ASSERT_EQ(o->Children().size(), 2u);
    EXPECT_EQ(o->Children()[1]->Name(), "Burst");
}

/// The yard with the bomb's night set up first.
class YardBombTest : public testing_support::GameScenesTest {
protected:
    void SetUp() override {
        GameScenesTest::SetUp();
        // Has to come before LoadScene, since the first night is chosen from it while the scene is
        // being set up. The step after loading lets that set-up run.
        GameManager::FirstNightKind = AbnormalType::定时炸弹;
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        ASSERT_NE(m_Manager->Abnormal(), nullptr);
        ASSERT_EQ(m_Manager->Abnormal()->AbnormalType, AbnormalType::定时炸弹);
        m_Bomb = m_Manager->Abnormal()->AbnormalObj() ? m_Manager->Abnormal()->AbnormalObj()->GetComponent<Bomb>() : nullptr;
        // A fatal failure in SetUp keeps the test body from running, so the tests below use
        // m_Manager and m_Bomb without checking them again.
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
    // Stops about a second before the end of the fuse to show that the night is still running,
    // then the 1.5 s below carry it past zero.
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
    // The Ref turns false once its object is destroyed, which the plain pointer m_Bomb cannot
    // show. It is taken while the bomb still exists.
    engine::Ref<engine::Object> bomb = &m_Bomb->GetObject();
    m_Bomb->Marked();
    // bombTime holds what is left of the fuse at this point, so this runs two seconds beyond the
    // moment it would have gone off.
    Simulate(m_Bomb->bombTime + 2.0f, 0.05);
    EXPECT_FALSE(m_Log.Contains("Explosion: the run ends"));
    // Switched off, the set-up takes its bomb away.
    m_Manager->Abnormal()->ResetAbnormal();
    // The bomb is gone only after a step has carried out the destruction, so the Ref is read after
    // it.
    Step();
    EXPECT_FALSE(bomb) << "no bomb left behind";
}

}  // namespace

namespace {

/// The yard with the night of one placed threat set up first.
class YardThreatTest : public testing_support::GameScenesTest {
protected:
    void StartNight(AbnormalType kind) {
        // The kind is read during set-up, so it is stored before the scene loads. Tests call this
        // first, since m_Manager and m_Placed are null until then.
        GameManager::FirstNightKind = kind;
        GetEngine().Scenes().LoadScene("13_3");
        Step();  // the night is set up
        Step();  // what it placed has its first frame
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        ASSERT_NE(m_Manager->Abnormal(), nullptr);
        ASSERT_EQ(m_Manager->Abnormal()->AbnormalType, kind);
        m_Placed = m_Manager->Abnormal()->AbnormalObj();
        ASSERT_NE(m_Placed, nullptr);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        GameScenesTest::TearDown();
    }
    /// The audio manager's busy source playing a take of `event`, or nullptr.
    engine::AudioSource* Playing(std::string_view event) const {
        // Clips are compared by the event their name belongs to, not by pointer, so whichever take
        // was picked for the event matches. Sources that have gone, stopped or have no clip are
        // passed over.
        for (const auto& ref : AudioManager::Instance()->usedSoundAudioSourceList)
            if (engine::AudioSource* s = ref.Get(); s && s->IsPlaying() && s->m_Clip && sounds::EventOf(s->m_Clip->Name()) == event) return s;
        return nullptr;
    }
    bool FailPanelUp() const {
        const FailPanel* panel = UIManager::Instance()->FailPanel.Get();
        // A panel that exists but does not take touches counts as not up, so waiting on this waits
        // until the player could use it.
        return panel && panel->TakesTouches();
    }

    GameManager* m_Manager = nullptr;
    engine::Object* m_Placed = nullptr;
};

TEST_F(YardThreatTest, AMissileLeftAloneStrikesTheCrowdAfterTimeToReactAndEndsTheRun) {
    StartNight(AbnormalType::导弹);
    auto* missile = m_Placed->GetComponent<Missile>();
    ASSERT_NE(missile, nullptr);
    EXPECT_TRUE(missile->IsAbnormal);
    EXPECT_TRUE(missile->InFlight());
    EXPECT_NEAR(glm::distance(missile->Target(), m_Manager->missileTrans->GetTransform().Position()), 0.0f, 1e-4f);
    ASSERT_NE(missile->audioSource.Get(), nullptr);
    EXPECT_TRUE(missile->audioSource->IsPlaying()) << "its flight is heard from the start";
    EXPECT_TRUE(missile->audioSource->m_Loop);
    EXPECT_NE(missile->audioSource->m_OutputGroup, nullptr) << "through the sound mixer group";
    // Distance over speed gives the flight time in seconds, so the test follows the yard's own
    // placing instead of a fixed number. It is then split into a stretch ending about a second
    // before the impact and one that passes it.
    const float flight = glm::distance(m_Placed->GetTransform().Position(), missile->Target()) / missile->speed;
    EXPECT_GE(flight, 20.0f) << "time to see it and shoot it down";
    Simulate(flight - 1.0f, 0.05);
    ASSERT_NE(SoundCaptions::Current(), nullptr);
    EXPECT_NE(SoundCaptions::Current()->LineOf("caption.missile"), nullptr) << "its approach is captioned";
    EXPECT_FALSE(missile->Impacted());
    EXPECT_FALSE(m_Manager->IsPause);
    Simulate(1.5, 0.05);
    EXPECT_TRUE(missile->Impacted());
    EXPECT_TRUE(m_Manager->IsPause);
    EXPECT_TRUE(m_Log.Contains("Explosion: the run ends"));
    // The panel does not come in the same frame as the impact, so the test steps until it appears,
    // for up to 8 s.
    EXPECT_TRUE(StepUntil([&] { return FailPanelUp(); }, 8.0, 0.05)) << "the fail panel follows the flash";
}

TEST_F(YardThreatTest, AGrowlingMonsterAttacksInRealTimeShotItFallsSilentAndTheNightTakesItAway) {
    StartNight(AbnormalType::背身怪物);
    auto* monster = m_Placed->GetComponent<Monster>();
    ASSERT_NE(monster, nullptr);
    ASSERT_TRUE(monster->CanAttack);
    EXPECT_GE(monster->attackCountdown, 20.0f) << "time to hear it and find it";
    engine::AudioSource* growl = Playing(sounds::kMonster);
    ASSERT_NE(growl, nullptr) << "it growls from the start";
    EXPECT_TRUE(growl->m_Loop);
    EXPECT_GT(growl->m_SpatialBlend, 0.99f) << "where it is, so a listener can turn to it";
    EXPECT_NEAR(glm::distance(growl->GetTransform().Position(), m_Placed->GetTransform().Position()), 0.0f, 0.01f);
    Step();
    ASSERT_NE(SoundCaptions::Current(), nullptr);
    EXPECT_NE(SoundCaptions::Current()->LineOf("caption.growl"), nullptr) << "a lookout who cannot hear it is told";

    // Sped up, the attack still comes on the real clock.
    engine::Time::SetTimeScale(3.0f);
    // Simulate counts real seconds, so with the scale at 3 almost three countdowns of game time go
    // by here without an attack. The 1.2 s after it pass the real moment.
    Simulate(monster->attackCountdown - 1.0f, 0.05);
    EXPECT_FALSE(monster->Attacked());
    Simulate(1.2, 0.05);
    EXPECT_TRUE(monster->Attacked());
    EXPECT_TRUE(m_Manager->IsPause) << "the game clock stops";
    EXPECT_EQ(Playing(sounds::kMonster), nullptr) << "the growl gives way to the attack";
    EXPECT_NE(Playing(sounds::kMonsterAttack), nullptr);
    EXPECT_TRUE(StepUntil([&] { return FailPanelUp(); }, 5.0, 0.05));
}

TEST_F(YardThreatTest, AMonsterShotInTimeNeverAttacksAndItsGrowlEndsWithIt) {
    StartNight(AbnormalType::背身怪物);
    auto* monster = m_Placed->GetComponent<Monster>();
    ASSERT_NE(monster, nullptr);
    Simulate(3.0, 0.05);
    monster->Marked();
    Simulate(2.1, 0.05);
    EXPECT_TRUE(monster->Shot());
    EXPECT_EQ(Playing(sounds::kMonster), nullptr);
    EXPECT_NE(Playing(sounds::kGunFire), nullptr);
    // Waits a further whole countdown on top of the 5.1 s already gone, so an attack that was
    // still pending would have happened.
    Simulate(monster->attackCountdown, 0.05);
    EXPECT_FALSE(monster->Attacked());
    EXPECT_FALSE(m_Manager->IsPause);

    // A growling monster taken away with its night takes its growl with it.
    engine::Ref<engine::Object> placed = m_Placed;
    // Passing null ends the current night, and the step after it completes the removal of what was
    // placed, which the Ref then shows.
    m_Manager->SetAbnormal(nullptr);
    Step();
    EXPECT_FALSE(placed);
    // Sets up the same kind again with an unmarked monster. The first one's growl had already
    // ended with the shot, so only a new one can show that removal stops the sound too.
    for (const auto& ref : m_Manager->abnormals)
        if (ref->AbnormalType == AbnormalType::背身怪物) m_Manager->SetAbnormal(ref.Get());
    Step();
    ASSERT_NE(Playing(sounds::kMonster), nullptr);
    m_Manager->SetAbnormal(nullptr);
    Step();
    EXPECT_EQ(Playing(sounds::kMonster), nullptr) << "no growl outlives its monster";
}

TEST_F(YardThreatTest, EverySetUpOfTheYardSwitchesOnAndOffLeavingNothingBehind) {
    StartNight(AbnormalType::定时炸弹);
    // Clears the first night and lets the yard settle before counting, so the count holds only
    // what the yard has without a set-up. Each pass of the loop has to come back to exactly this
    // number.
    m_Manager->SetAbnormal(nullptr);
    Simulate(0.5, 0.05);
    const std::size_t objectsAtRest = ActiveScene().Objects().size();
    for (const auto& ref : m_Manager->abnormals) {
        ::Abnormal* a = ref.Get();
        SCOPED_TRACE(static_cast<int>(a->AbnormalType));
        m_Manager->SetAbnormal(a);
        Simulate(0.5, 0.05);
        // Marked, a placed object does what it does (a burst, a fall, a shot two seconds later).
        if (engine::Object* placed = a->AbnormalObj()) {
            // Marks are gathered from the object and its parts into a list first, since marking
            // can add children such as a burst while the loop runs.
            std::vector<CanMark*> marks;
            placed->GetComponentsInChildren(marks);
            for (CanMark* m : marks) m->Marked();
            // Longer than the two real seconds between a mark and its shot, so monsters and
            // hanging bodies finish their reaction before the night is taken away.
            Simulate(2.5, 0.05);
        }
        // While a set-up is on, its hideObj are off and its showObj are on. After it is switched
        // off both have to be reversed, or the next night would start in a changed yard.
        for (const auto& hidden : a->hideObj) EXPECT_FALSE(hidden->ActiveSelf());
        for (const auto& shown : a->showObj) EXPECT_TRUE(shown->ActiveSelf());
        m_Manager->SetAbnormal(nullptr);
        Simulate(0.5, 0.05);
        EXPECT_EQ(a->AbnormalObj(), nullptr);
        for (const auto& hidden : a->hideObj) EXPECT_TRUE(hidden->ActiveSelf()) << hidden->Name() << " back in its place";
        for (const auto& shown : a->showObj) EXPECT_FALSE(shown->ActiveSelf());
        // The renderer's features are not scene objects, so the object count below would miss one
        // left on. They are picked by part of their name.
        for (const auto& f : m_Manager->forwardRendererData->Features()) {
            if (f->Name().find("RenderMask") != std::string::npos || f->Name().find("AirDistortion") != std::string::npos) {
                EXPECT_FALSE(f->IsActive()) << f->Name();
            }
        }
        EXPECT_EQ(Playing(sounds::kMonster), nullptr);
        EXPECT_EQ(ActiveScene().Objects().size(), objectsAtRest) << "what the set-up made was destroyed";
        // Clears a pause that this set-up may have caused, so that the next one starts with the
        // game running.
        m_Manager->IsPause = false;
    }
}

}  // namespace
