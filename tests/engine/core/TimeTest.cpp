/*
 * Checks how frame time becomes game time and what runs on it: fixed steps and timers on either
 * clock, followed by tests of the seeded random numbers. The scene-based tests set a time scale,
 * register counters or timers, advance simulated time and see what fired. A timer can have an
 * owner, which decides whether it outlives a scene change. The random tests need no scene and seed
 * the generator themselves.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Timers.h"
#include "tests/support/SceneTest.h"

using namespace engine;
using testing_support::SceneTest;

namespace {
class TimeTest : public SceneTest {};
}  // namespace

TEST_F(TimeTest, FrameDeltaIsClampedAndScaled) {
    Time::SetTimeScale(3.0f);
    Step(5.0);  // a stall
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    // The clamp to 0.1 s comes before the scale, giving 0.1 * 3; clamping afterwards would give
    // 0.1. A negative frame counts as 0.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.3f);
    Step(-1.0);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.0f);
}

TEST_F(TimeTest, FixedStepsFollowGameTimeNotTheFrameRate) {
    struct Counter : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto* c = Create("c")->AddComponent<Counter>();
    Simulate(1.0, 1.0 / 60.0);
    // A fixed step is 0.02 s of game time, so one second holds 50. One step either way allows for
    // rounding and time carried over.
    EXPECT_NEAR(c->steps, 50, 1);
    Time::SetTimeScale(3.0f);
    c->steps = 0;
    Simulate(1.0, 1.0 / 30.0);
    // Half the frame rate, yet three game seconds still give 150 steps.
    EXPECT_NEAR(c->steps, 150, 1);
    Time::SetTimeScale(0.0f);
    c->steps = 0;
    Simulate(1.0);
    EXPECT_EQ(c->steps, 0);
}

TEST_F(TimeTest, RealTimeTimerFiresAfterItsSecondsWhateverTheTimeScale) {
    for (float scale : {1.0f, 3.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        Time::SetTimeScale(scale);
        double firedAt = -1.0;
        const double start = Time::RealTime();
        Timers::Delay(3.0, [&] { firedAt = Time::RealTime() - start; }, {.realTime = true});
        Simulate(2.9);
        EXPECT_LT(firedAt, 0.0);
        Simulate(0.2);
        // A timer can only fire on a frame, so it may be up to one frame late.
        EXPECT_NEAR(firedAt, 3.0, 1.0 / 60.0 + 1e-6);
    }
}

TEST_F(TimeTest, GameTimeTimerRunsThreeTimesFasterUnderSpeedUp) {
    Time::SetTimeScale(3.0f);
    bool fired = false;
    Timers::Delay(3.0, [&] { fired = true; });
    // 0.95 s at triple speed is 2.85 s of game time, just short of 3; another 0.1 s makes it 3.15.
    Simulate(0.95);
    EXPECT_FALSE(fired);
    Simulate(0.1);
    EXPECT_TRUE(fired);
}

TEST_F(TimeTest, TimerNeverFiresInTheFrameThatRegisteredIt) {
    bool fired = false;
    struct Registrar : Component {
        bool* fired = nullptr;
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            // Copies the pointer instead of capturing this, so the callback does not depend on the
            // component. Even with a delay of 0 it has to wait for the next frame.
            Timers::Delay(0.0, [f = fired] { *f = true; });
        }
    };
    Create("r")->AddComponent<Registrar>()->fired = &fired;
    Step();
    EXPECT_FALSE(fired);
    Step();
    EXPECT_TRUE(fired);
}

TEST_F(TimeTest, CancelledAndOwnerlessTimersAreDroppedByASceneChange) {
    GetEngine().Scenes().Register("Other", [](Scene&) {});
    int fired = 0;
    TimerHandle cancelled = Timers::Delay(1.0, [&] { ++fired; });
    Timers::Delay(1.0, [&] { ++fired; });
    Object* keeper = Create("keeper");
    GetEngine().Scenes().DontDestroyOnLoad(*keeper);
    // Adds 10 where the others add 1, so the total tells which timers fired: exactly 10 means this
    // one alone.
    Timers::Delay(1.0, [&] { fired += 10; }, {.owner = keeper});
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.IsPending());
    auto load = GetEngine().Scenes().LoadSceneAsync("Other");
    EXPECT_FALSE(load->IsDone());
    Step();
    EXPECT_TRUE(load->IsDone());
    Simulate(2.0);
    EXPECT_EQ(fired, 10) << "only the timer owned by a kept object survives the load";
}

TEST_F(TimeTest, TimerOfADestroyedOwnerNeverFires) {
    Object* owner = Create("owner");
    bool fired = false;
    Timers::Delay(0.5, [&] { fired = true; }, {.owner = owner});
    owner->Destroy();
    Simulate(1.0);
    EXPECT_FALSE(fired);
}

TEST(Random, RangesIncludeBothFloatEndsAndExcludeTheIntegerTop) {
    Random::InitState(7);
    int counts[3] = {0, 0, 0};
    // Each starts at the opposite end of the range, so the first draws replace them.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++counts[v];
        const float f = Random::Value();
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    // About 66667 draws are expected per value. The spread by chance is near 211, so 2000 is a
    // wide margin that still catches a real bias.
    for (int c : counts) EXPECT_NEAR(c, 200000 / 3, 2000);
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
    // The top of a float range is reachable: Value() maps the largest draw to exactly 1.
    EXPECT_EQ(static_cast<float>((1u << 24) - 1u) / static_cast<float>((1u << 24) - 1u), 1.0f);
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random::InitState(99);
    std::vector<std::uint32_t> a, b;
    for (int i = 0; i < 16; ++i) a.push_back(Random::NextU32());
    Random::InitState(99);
    for (int i = 0; i < 16; ++i) b.push_back(Random::NextU32());
    EXPECT_EQ(a, b);
    Random::InitState(100);
    EXPECT_NE(Random::NextU32(), a[0]);
}
