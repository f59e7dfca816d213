/*
 * Checks coroutines that suspend on a frame, a time or a condition, and tweens that drive a value
 * through getter and setter callbacks or move a transform. Tests start one, advance simulated time
 * and look at the variables it writes. Those variables are locals of the test, reached by pointer
 * or reference, so they must outlive the routine or tween that uses them. Changing the time scale
 * separates what runs on game time from what runs on real time.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "tests/support/SceneTest.h"

using namespace engine;
using testing_support::SceneTest;

namespace {

class RoutineTweenTest : public SceneTest {};

struct Host : Component {};

// Counts before it suspends, so the first count is made by the start itself. Reaching the limit
// does not end the routine: it suspends once more and finishes on the next resume, when the loop
// test fails.
Routine CountFrames(int* frames, int until) {
    while (*frames < until) {
        ++*frames;
        co_await NextFrame{};
    }
}

Routine WaitThenSet(bool* flag, double seconds, bool real) {
    if (real) {
        co_await WaitForSecondsRealtime{seconds};
    } else {
        co_await WaitForSeconds{seconds};
    }
    *flag = true;
}

}  // namespace

TEST_F(RoutineTweenTest, RoutineRunsToItsFirstSuspensionAtOnceThenOncePerFrame) {
    auto* host = Create("h")->AddComponent<Host>();
    int frames = 0;
    RoutineHandle h = host->StartRoutine(CountFrames(&frames, 3));
    EXPECT_EQ(frames, 1);
    Step();
    EXPECT_EQ(frames, 2);
    Step();
    // The second step brought the count to 3; this third one only lets the loop test fail, which
    // is what makes the handle report an ended routine.
    Step();
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTweenTest, RoutineWaitsInGameOrRealTime) {
    auto* host = Create("h")->AddComponent<Host>();
    bool game = false, real = false;
    host->StartRoutine(WaitThenSet(&game, 3.0, false));
    host->StartRoutine(WaitThenSet(&real, 3.0, true));
    // Set after both waits have begun, so the scale must be applied as time passes. After 1.05 s
    // of real time 3.15 s of game time have gone by, enough for the game wait only; the next 2 s
    // bring real time to 3.05 s.
    Time::SetTimeScale(3.0f);
    Simulate(1.05);
    EXPECT_TRUE(game);
    EXPECT_FALSE(real);
    Simulate(2.0);
    EXPECT_TRUE(real);
}

TEST_F(RoutineTweenTest, RoutineWaitingUntilWorkIsDoneResumesThatFrame) {
    auto* host = Create("h")->AddComponent<Host>();
    bool workDone = false, resumed = false;
    // The pointers are passed as arguments rather than captured, because arguments are copied into
    // the coroutine's frame, while this lambda is a temporary that is gone after the statement.
    host->StartRoutine([](bool* done, bool* out) -> Routine {
        co_await WaitUntil{[done] { return *done; }};
        *out = true;
    }(&workDone, &resumed));
    Simulate(0.5);
    EXPECT_FALSE(resumed);
    workDone = true;
    Step();
    EXPECT_TRUE(resumed);
}

TEST_F(RoutineTweenTest, RoutineStopsWhenItsObjectIsDeactivatedOrDestroyed) {
    Object* o = Create("h");
    auto* host = o->AddComponent<Host>();
    int frames = 0;
    RoutineHandle h = host->StartRoutine(CountFrames(&frames, 1000));
    Step();
    o->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    o->SetActive(true);
    // Deactivation ended the first routine at once, without a frame in between, so a second one is
    // needed to test destruction.
    h = host->StartRoutine(CountFrames(&frames, 1000));
    o->Destroy();
    Step();
    // Read after the step, since the routine may still advance in the frame at whose end the
    // object goes.
    const int after = frames;
    Simulate(0.2);
    EXPECT_EQ(frames, after);
    EXPECT_EQ(GetEngine().Routines().Count(), 0u);
}

TEST_F(RoutineTweenTest, EasesStartAtZeroEndAtOneAndBackOvershoots) {
    const Ease all[] = {Ease::Linear, Ease::InQuad,   Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
                        Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InBack, Ease::OutBack, Ease::InOutBack};
    for (Ease e : all) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-5f);
    }
    // OutQuad mirrors InQuad: 0.5 squared is 0.25, and 1 - 0.25 is 0.75.
    EXPECT_NEAR(EaseValue(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
    EXPECT_NEAR(EaseValue(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
    // The Back eases leave the 0 to 1 range, so their result must not be clamped.
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);
}

TEST_F(RoutineTweenTest, FloatTweenHonoursDelayEaseAndCallbacks) {
    float value = 0.0f;
    int steps = 0;
    bool completed = false;
    // The one-second run starts after the half-second delay. At 1.0 s it is halfway, at 5; at 1.6
    // s it is past its end at 1.5 s, and the last write must be exactly 10.
    Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
        .SetDelay(0.5f)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { ++steps; })
        .OnComplete([&] { completed = true; });
    Simulate(0.49);
    EXPECT_EQ(value, 0.0f) << "nothing moves during the delay";
    Simulate(0.51);
    EXPECT_NEAR(value, 5.0f, 0.2f);
    Simulate(0.6);
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_GT(steps, 50);
}

TEST_F(RoutineTweenTest, TweensRunOnGameTimeUnlessUnscaled) {
    float scaled = 0.0f, unscaled = 0.0f;
    Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear).SetUnscaled();
    Time::SetTimeScale(0.0f);
    Simulate(0.5);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 0.02f);
}

TEST_F(RoutineTweenTest, TweenDiesWithItsTargetWithoutCompleting) {
    Object* o = Create("o");
    bool completed = false;
    // The tween belongs to the transform, so it must end with the object instead of writing to it
    // afterwards. The handle stays usable for asking whether the tween is still active.
    Tweener t = Tweens::Move(o->GetTransform(), glm::vec3(10, 0, 0), 1.0f).OnComplete([&] { completed = true; });
    Simulate(0.2);
    o->Destroy();
    Simulate(1.0);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(RoutineTweenTest, KillWithCompleteJumpsToTheEnd) {
    glm::vec4 colour(0.0f);
    bool completed = false;
    Tweener t = Tweens::To([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4(1, 0.5f, 0, 1), 2.0f)
                    .OnComplete([&] { completed = true; });
    Step();
    // One frame into a two-second tween, Kill(true) writes the end value and calls OnComplete
    // before it returns.
    t.Kill(true);
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(colour.g, 0.5f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(RoutineTweenTest, ShakeMovesAroundAndReturnsToTheStartPose) {
    Object* o = Create("cam");
    o->GetTransform().SetLocalPosition({1, 2, 3});
    // A fixed seed gives the same shake on each run, so the bounds below cannot fail by chance.
    Random::InitState(5);
    Tweens::ShakePosition(o->GetTransform(), 0.5f, glm::vec3(0.3f), 20, 90.0f, true);
    float furthest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Step();
        furthest = std::max(furthest, glm::length(o->GetTransform().LocalPosition() - glm::vec3(1, 2, 3)));
    }
    EXPECT_GT(furthest, 0.05f);
    // A full 0.3 on all three axes has length 0.3 * 1.73, about 0.52; the factor 1.8 gives 0.54
    // and so leaves a little room.
    EXPECT_LE(furthest, 0.3f * 1.8f);
    Simulate(0.3);
    EXPECT_NEAR(glm::length(o->GetTransform().LocalPosition() - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);

    o->GetTransform().SetLocalEulerAngles({0, 30, 0});
    Tweens::ShakeRotation(o->GetTransform(), 0.3f, glm::vec3(5.0f), 10, 90.0f, false);
    Simulate(0.5);
    EXPECT_NEAR(o->GetTransform().LocalEulerAngles().y, 30.0f, 1e-3f);
}

TEST_F(RoutineTweenTest, YoyoLoopsComeBackToTheStart) {
    float v = 0.0f;
    // Each loop lasts 0.5 s: the first runs up to 1, the second back to 0. After 1.05 s both are
    // over and the value must be exactly 0.
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::Linear);
    Simulate(0.5);
    EXPECT_NEAR(v, 1.0f, 0.05f);
    Simulate(0.55);
    EXPECT_FLOAT_EQ(v, 0.0f);
}
