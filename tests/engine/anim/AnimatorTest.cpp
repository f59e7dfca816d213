/*
 * Drives an Animator through small state machines frame by frame and checks which state it is in,
 * how far its clock has run and how its joints are turned. Each playback test builds a controller
 * of states and transitions, attaches it with a skeleton to a person, then alternates parameter
 * writes with Step or Simulate. A write shows in the state only after a frame has run, so the
 * order of writes, frames and checks is part of each test. Controllers and skeletons are shared
 * objects, while parameters set through an Animator belong to that test's character.
 */
#include "tests/engine/anim/AnimTest.h"

#include "engine/core/Time.h"

#include <cmath>
#include <functional>

using namespace engine;

namespace {

class AnimatorTest : public testing_support::AnimTest {
protected:
    /// A motion that holds one joint at a fixed angle about X.
    static Motion Hold(int joint, float degrees) {
        // The pose ignores the time it is given, so a joint's angle tells which state is playing
        // or how far a fade has come. The clock still runs in cycles of one second, which exit
        // times and normalized time depend on.
        return {[joint, degrees](float, const AnimatorParameters&, Pose& pose) { pose.SetRotation(joint, AboutX(degrees)); },
                1.0f, true};
    }

    Animator* AddAnimator(Object* person, std::shared_ptr<const AnimatorController> controller,
                          std::shared_ptr<const Skeleton> skeleton) {
        // Skeleton and controller are held by shared pointers, so one of each can serve several
        // persons, as the clock test does with its cases.
        auto* animator = person->AddComponent<Animator>();
        animator->SetSkeleton(std::move(skeleton));
        animator->SetController(std::move(controller));
        return animator;
    }
};

}  // namespace

TEST_F(AnimatorTest, ParameterIdsComeFromNamesAndStayTheSame) {
    constexpr int speed = Animator::StringToHash("Speed");
    static_assert(speed == Animator::StringToHash("Speed"), "usable at compile time");
    // Names are case-sensitive, so a parameter written with the wrong case is a different
    // parameter.
    EXPECT_NE(Animator::StringToHash("Speed"), Animator::StringToHash("speed"));
    EXPECT_NE(Animator::StringToHash("Die"), Animator::StringToHash("Dig"));
    // 32-bit FNV-1a, so ids written down elsewhere stay valid: "a" is 0xE40C292C.
    EXPECT_EQ(static_cast<std::uint32_t>(Animator::StringToHash("a")), 0xE40C292Cu);
}

// Idle and Flinch each lead to the other on the same trigger, so the state name shows how many
// transitions one SetTrigger has paid for. An even number of firings would look like none, which
// is why the state is checked right after a single frame as well as after half a second.
TEST_F(AnimatorTest, ATriggerIsConsumedByTheOneTransitionThatFiresOnIt) {
    auto skeleton = MakeSkeleton();
    auto controller = std::make_shared<AnimatorController>("Guard");
    controller->AddParameter("Flinch", AnimatorParameterType::Trigger);
    const int idle = controller->AddState("Idle", Hold(4, 0));
    const int flinch = controller->AddState("Flinch", Hold(4, 30));
    // Both ways on the same trigger: a trigger used twice would bounce straight back.
    ASSERT_GE(controller->AddTransition(idle, flinch, {AnimatorCondition::If("Flinch")}, 0.0f), 0);
    ASSERT_GE(controller->AddTransition(flinch, idle, {AnimatorCondition::If("Flinch")}, 0.0f), 0);
    Animator* animator = AddAnimator(MakePerson("guard", *skeleton), controller, skeleton);

    // With no trigger set, half a second in Idle shows that the transition does not fire on its
    // own.
    Simulate(0.5);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetTrigger("Flinch");
    EXPECT_TRUE(animator->IsTriggerSet("Flinch"));
    Step();
    EXPECT_EQ(animator->CurrentStateName(), "Flinch");
    EXPECT_FALSE(animator->IsTriggerSet("Flinch"));
    Simulate(0.5);
    EXPECT_EQ(animator->CurrentStateName(), "Flinch") << "one trigger, one transition";
    animator->SetTrigger("Flinch");
    Step();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    // A trigger nothing tests right now waits for its transition; ResetTrigger withdraws it.
    animator->SetTrigger("Flinch");
    // Idle does have a transition on this trigger, and no frame runs between the set and the
    // reset. Staying in Idle therefore shows that the reset took the trigger away in time.
    animator->ResetTrigger("Flinch");
    Simulate(0.2);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, TheStateMachineFollowsItsTransitions) {
    auto skeleton = MakeSkeleton();
    auto controller = std::make_shared<AnimatorController>("Evacuee");
    // The returned id is what SetFloat takes in the beats below.
    const int speed = controller->AddParameter("Speed", AnimatorParameterType::Float);
    controller->AddParameter("Die", AnimatorParameterType::Trigger);
    const int idle = controller->AddState("Idle", Hold(1, 0));
    const int walk = controller->AddState("Walk", Hold(1, 10));
    const int run = controller->AddState("Run", Hold(1, 20));
    Motion fall = Hold(1, 80);
    // Hold gives a looping motion of one second. The fall plays once in half a second, so an exit
    // time of 1.0 on its state means 0.5 s.
    fall.length = 0.5f;
    fall.loop = false;
    const int dead = controller->AddState("Dead", fall);
    const int lying = controller->AddState("Lying", Hold(1, 90));
    controller->AddTransition(idle, walk, {AnimatorCondition::Greater("Speed", 0.1f)}, 0.0f);
    // Running starts above 2.5 but ends only below 2.0. The gap keeps a speed that hovers around
    // one threshold from switching the state back and forth; at 2.2 a runner keeps running and a
    // walker keeps walking.
    controller->AddTransition(walk, run, {AnimatorCondition::Greater("Speed", 2.5f)}, 0.0f);
    controller->AddTransition(walk, idle, {AnimatorCondition::Less("Speed", 0.1f)}, 0.0f);
    controller->AddTransition(run, walk, {AnimatorCondition::Less("Speed", 2.0f)}, 0.0f);
    // One entry covers Idle, Walk and Run, so death needs no transition of its own from each of
    // them.
    controller->AddAnyStateTransition(dead, {AnimatorCondition::If("Die")}, 0.0f);
    controller->AddTransition(dead, lying, {}, 0.0f, 1.0f);  // once the fall has played
    Animator* animator = AddAnimator(MakePerson("evacuee", *skeleton), controller, skeleton);

    // One stage of the story: the action is applied first, then the time is simulated, and the
    // state is checked at the end.
    struct Beat {
        std::function<void()> act;
        double seconds;
        const char* expected;
    };
    // The beats share one animator, so each starts in the state the last one left, and reordering
    // them changes what is expected. Dead is checked after about 0.1 s and 0.4 s of the fall and
    // is still current; 0.2 s later the clock has passed 0.5 s and Lying has taken over.
    const Beat beats[] = {
        {[] {}, 0.2, "Idle"},
        {[&] { animator->SetFloat(speed, 1.4f); }, 0.1, "Walk"},
        {[&] { animator->SetFloat(speed, 3.5f); }, 0.1, "Run"},
        {[&] { animator->SetFloat(speed, 2.2f); }, 0.1, "Run"},  // between the thresholds: stays
        {[&] { animator->SetFloat(speed, 1.0f); }, 0.1, "Walk"},
        {[&] { animator->SetFloat(speed, 0.0f); }, 0.1, "Idle"},
        {[&] { animator->SetTrigger("Die"); }, 0.1, "Dead"},  // from any state
        {[] {}, 0.3, "Dead"},
        {[] {}, 0.2, "Lying"},  // exit time: 0.5 s of fall
        {[&] { animator->SetFloat(speed, 3.0f); }, 0.2, "Lying"},  // no way back
    };
    int beat = 0;
    for (const auto& [act, seconds, expected] : beats) {
        SCOPED_TRACE(beat++);
        act();
        Simulate(seconds);
        EXPECT_EQ(animator->CurrentStateName(), expected);
    }
    // The joint objects show the state's pose.
    EXPECT_LT(DegreesBetween(animator->JointObject(1)->GetTransform().LocalRotation(), AboutX(90)), 0.01f);
}

TEST_F(AnimatorTest, ACrossFadeBlendsTheTwoPosesHalfwayThroughTheFade) {
    auto skeleton = MakeSkeleton();
    // Joints are looked up by name here because the motions capture their indices and the checks
    // find the matching objects by the same names.
    const int arm = skeleton->IndexOf("arm_R");
    const int hand = skeleton->IndexOf("hand_R");
    auto controller = std::make_shared<AnimatorController>("Waver");
    controller->AddParameter("Wave", AnimatorParameterType::Trigger);
    const int idle = controller->AddState("Idle", Hold(arm, 0));
    // Waving: the arm up at 90 degrees, the hand turning 100 degrees a second from the state's start.
    const int wave = controller->AddState(
        "Wave", {[arm, hand](float time, const AnimatorParameters&, Pose& pose) {
                     pose.SetRotation(arm, AboutX(90));
                     pose.SetRotation(hand, AboutX(100.0f * time));
                 },
                 10.0f, true});
    // The fade lasts 0.4 s, so the checks below fall at its middle, after 0.2 s, and past its end,
    // after 0.5 s.
    controller->AddTransition(idle, wave, {AnimatorCondition::If("Wave")}, 0.4f);
    Animator* animator = AddAnimator(MakePerson("waver", *skeleton), controller, skeleton);
    // The scene holds a single person, so a joint name alone finds the right object.
    Object* armObject = ActiveScene().Find("arm_R");
    Object* handObject = ActiveScene().Find("hand_R");

    Simulate(0.25);
    animator->SetTrigger("Wave");
    Step();  // the transition fires at the end of this frame's advance
    ASSERT_TRUE(animator->IsInTransition());
    EXPECT_EQ(animator->NextState(), wave);
    Simulate(0.2);
    EXPECT_NEAR(animator->TransitionProgress(), 0.5f, 0.01f);
    // Halfway: the arm between 0 and 90, the hand between rest and where 0.2 s of waving put it.
    EXPECT_LT(DegreesBetween(armObject->GetTransform().LocalRotation(), AboutX(45)), 1.0f);
    // After 0.2 s the wave alone would turn the hand 100 * 0.2 = 20 degrees. Idle never sets the
    // hand, which leaves it at rest, and half of each pose gives 10 degrees.
    EXPECT_LT(DegreesBetween(handObject->GetTransform().LocalRotation(), AboutX(10)), 1.0f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "the source state plays until the fade ends";

    // This brings the time since the trigger to about 0.5 s, past the 0.4 s fade, so the wave is
    // now the current state and poses the arm alone.
    Simulate(0.3);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Wave");
    EXPECT_LT(DegreesBetween(armObject->GetTransform().LocalRotation(), AboutX(90)), 0.01f);
    // The wave's clock ran through the fade: 0.5 s of it by now.
    EXPECT_NEAR(animator->StateTime(), 0.5f, 0.02f);
    // The hand turns 100 degrees a second, so the 2 degrees of tolerance allow for 0.02 s of frame
    // rounding, the same as the check on the clock.
    EXPECT_LT(DegreesBetween(handObject->GetTransform().LocalRotation(), AboutX(50)), 2.0f);
}

TEST_F(AnimatorTest, EachConditionModeTestsItsParameterAsSaid) {
    // One row of the table: a parameter type and condition mode, the threshold, the write to make,
    // and whether the transition should then fire.
    struct Case {
        const char* name;
        AnimatorParameterType type;
        AnimatorConditionMode mode;
        float threshold;
        std::function<void(Animator&)> set;
        bool fires;
    };
    // Conditions and setters both refer to the parameter by this id, while AddParameter is given
    // the name it is hashed from.
    const int id = Animator::StringToHash("P");
    const Case cases[] = {
        {"float greater, above", AnimatorParameterType::Float, AnimatorConditionMode::Greater, 1.0f, [&](Animator& a) { a.SetFloat(id, 1.5f); }, true},
        {"float greater, equal", AnimatorParameterType::Float, AnimatorConditionMode::Greater, 1.0f, [&](Animator& a) { a.SetFloat(id, 1.0f); }, false},
        {"float less, below", AnimatorParameterType::Float, AnimatorConditionMode::Less, 1.0f, [&](Animator& a) { a.SetFloat(id, 0.5f); }, true},
        {"float less, above", AnimatorParameterType::Float, AnimatorConditionMode::Less, 1.0f, [&](Animator& a) { a.SetFloat(id, 2.0f); }, false},
        {"int equals, same", AnimatorParameterType::Int, AnimatorConditionMode::Equals, 3.0f, [&](Animator& a) { a.SetInteger(id, 3); }, true},
        {"int equals, other", AnimatorParameterType::Int, AnimatorConditionMode::Equals, 3.0f, [&](Animator& a) { a.SetInteger(id, 4); }, false},
        {"int not equal, other", AnimatorParameterType::Int, AnimatorConditionMode::NotEqual, 3.0f, [&](Animator& a) { a.SetInteger(id, 4); }, true},
        {"int not equal, same", AnimatorParameterType::Int, AnimatorConditionMode::NotEqual, 3.0f, [&](Animator& a) { a.SetInteger(id, 3); }, false},
        {"int greater", AnimatorParameterType::Int, AnimatorConditionMode::Greater, 3.0f, [&](Animator& a) { a.SetInteger(id, 4); }, true},
        {"bool if, true", AnimatorParameterType::Bool, AnimatorConditionMode::If, 0.0f, [&](Animator& a) { a.SetBool(id, true); }, true},
        {"bool if, false", AnimatorParameterType::Bool, AnimatorConditionMode::If, 0.0f, [&](Animator& a) { a.SetBool(id, false); }, false},
        {"bool if not, false", AnimatorParameterType::Bool, AnimatorConditionMode::IfNot, 0.0f, [&](Animator& a) { a.SetBool(id, false); }, true},
        {"bool if not, true", AnimatorParameterType::Bool, AnimatorConditionMode::IfNot, 0.0f, [&](Animator& a) { a.SetBool(id, true); }, false},
        {"trigger if, set", AnimatorParameterType::Trigger, AnimatorConditionMode::If, 0.0f, [&](Animator& a) { a.SetTrigger(id); }, true},
        {"trigger if, not set", AnimatorParameterType::Trigger, AnimatorConditionMode::If, 0.0f, [](Animator&) {}, false},
    };
    auto skeleton = MakeSkeleton();
    for (const auto& [name, type, mode, threshold, set, fires] : cases) {
        SCOPED_TRACE(name);
        // Each case needs its own controller, because type, default and condition differ, and it
        // carries the case's name.
        auto controller = std::make_shared<AnimatorController>(name);
        // Defaults chosen so that no case fires before its parameter is set.
        const float initial = mode == AnimatorConditionMode::Less ? 10.0f : (mode == AnimatorConditionMode::NotEqual ? 3.0f : 0.0f);
        // Each default makes its condition false: 10 is not less than 1, 3 is not different from
        // 3, and 0 is neither greater than 1 nor equal to 3. For If the default 0 stands for
        // false, and for IfNot the 1 stands for true.
        controller->AddParameter("P", type, mode == AnimatorConditionMode::IfNot ? 1.0f : initial);
        const int a = controller->AddState("A", Hold(0, 0));
        // Both states hold the same pose, since only the state's name is checked.
        const int b = controller->AddState("B", Hold(0, 0));
        // A refused transition would leave the animator in A and let every case that expects no
        // firing pass for the wrong reason, so the result is asserted.
        ASSERT_GE(controller->AddTransition(a, b, {{mode, id, threshold}}, 0.0f), 0);
        Object* person = MakePerson("p", *skeleton);
        Animator* animator = AddAnimator(person, controller, skeleton);
        Step();
        // This frame runs on the default alone. Without it, a condition that was true from the
        // start would look as if the write had fired it.
        ASSERT_EQ(animator->CurrentStateName(), "A") << "fired before the parameter was set";
        set(*animator);
        // The transition has no fade, so a single frame is enough to reach B.
        Step();
        EXPECT_EQ(animator->CurrentStateName(), fires ? "B" : "A");
        person->Destroy();
        // The extra frame lets the destroyed person leave the scene before the next case makes
        // another with the same name.
        Step();
    }
}

TEST_F(AnimatorTest, BadTransitionsAreRefusedAndSayWhy) {
    auto controller = std::make_shared<AnimatorController>("Broken");
    controller->AddParameter("Speed", AnimatorParameterType::Float);
    controller->AddParameter("Alive", AnimatorParameterType::Bool);
    // The motions are left empty because these states are never played; only the controller's
    // checks on its transitions run.
    const int a = controller->AddState("A", {});
    const int b = controller->AddState("B", {});
    // The transition lists source, target, conditions and fade length, then an optional exit time.
    // The complaint is a fragment of the expected message, not all of it.
    struct Case {
        const char* name;
        AnimatorTransition transition;
        const char* complaint;
    };
    // Each row breaks one rule and is otherwise acceptable. The any-state row has an exit time of
    // 1.0 and is still refused, so from any state a condition is required. The last row aims at
    // state 7 when only the two states A and B exist.
    const Case cases[] = {
        {"unknown parameter", {a, b, {AnimatorCondition::If("Ghost")}, 0.1f}, "never added"},
        {"a float tested as a bool", {a, b, {AnimatorCondition::If("Speed")}, 0.1f}, "cannot be tested"},
        {"a bool compared with a number", {a, b, {AnimatorCondition::Greater("Alive", 0.5f)}, 0.1f}, "cannot be tested"},
        {"no condition and no exit time", {a, b, {}, 0.1f}, "neither conditions nor an exit time"},
        {"from any state with no condition", {AnimatorTransition::kAnyState, b, {}, 0.1f, 1.0f}, "neither conditions"},
        {"to a state that does not exist", {a, 7, {AnimatorCondition::If("Alive")}, 0.1f}, "does not exist"},
    };
    for (const auto& [name, transition, complaint] : cases) {
        SCOPED_TRACE(name);
        // Clearing the log first makes sure the message found below comes from this case and not
        // from an earlier one.
        m_Log.Clear();
        EXPECT_EQ(controller->AddTransition(transition), -1);
        EXPECT_TRUE(m_Log.Contains(complaint));
        // The message must also name the controller, so that a bad transition can be traced to the
        // one that holds it.
        EXPECT_TRUE(m_Log.Contains("Broken"));
    }
    // A refused transition is not stored, so the controller stays as it was after all the cases.
    EXPECT_TRUE(controller->Transitions().empty());
}

TEST_F(AnimatorTest, AnimatorTimeFollowsScaledTimeAndItsSpeed) {
    auto skeleton = MakeSkeleton();
    auto controller = std::make_shared<AnimatorController>("Clock");
    Motion cycle = Hold(0, 0);
    // With a cycle of two seconds, plain playback covers half a cycle in a second.
    cycle.length = 2.0f;
    controller->AddState("Walk", cycle);
    struct Case {
        const char* name;
        float timeScale;
        float speed;
        bool enabled;
        // Expected rate, which is time scale * speed / 2 s of cycle: for the case with both, 2 *
        // 1.5 / 2 = 1.5. It is zero when the game is paused or the animator disabled.
        float cyclesPerSecond;
    };
    const Case cases[] = {
        {"plain", 1.0f, 1.0f, true, 0.5f},
        {"sped-up night", 2.0f, 1.0f, true, 1.0f},
        {"a slow walker", 1.0f, 0.5f, true, 0.25f},
        {"both", 2.0f, 1.5f, true, 1.5f},
        {"paused game", 0.0f, 1.0f, true, 0.0f},
        {"disabled", 1.0f, 1.0f, false, 0.0f},
    };
    for (const auto& [name, timeScale, speed, enabled, cyclesPerSecond] : cases) {
        SCOPED_TRACE(name);
        Object* person = MakePerson("p", *skeleton);
        Animator* animator = AddAnimator(person, controller, skeleton);
        animator->SetSpeed(speed);
        animator->SetEnabled(enabled);
        Time::SetTimeScale(timeScale);
        Step();  // time scale applies from the next frame
        // Only the difference counts, so whatever the frame before this added to the clock does
        // not matter.
        const float before = animator->NormalizedTime();
        Simulate(1.0);
        // Simulate counts unscaled seconds, so the scale shows up in the result. Normalized time
        // must keep its whole cycles for this to work: wrapped at 1, a gain of 1.5 would read as
        // 0.5.
        EXPECT_NEAR(animator->NormalizedTime() - before, cyclesPerSecond, 0.02f);
        // The time scale is global, so it is put back for the clean-up frame and for whatever runs
        // after the last case.
        Time::SetTimeScale(1.0f);
        person->Destroy();
        Step();
    }
}

TEST_F(AnimatorTest, ExitTimesCountWholeCyclesOfALoopingState) {
    auto skeleton = MakeSkeleton();
    auto controller = std::make_shared<AnimatorController>("Fidget");
    Motion idle = Hold(0, 0);
    idle.length = 0.5f;
    const int stand = controller->AddState("Stand", idle);
    const int fidget = controller->AddState("Fidget", Hold(0, 5));
    // Exit times are measured in cycles of the state's motion, here 3 * 0.5 s = 1.5 s. The checks
    // at 1.4 s and 1.6 s stand on either side of it.
    controller->AddTransition(stand, fidget, {}, 0.0f, 3.0f);  // after three idle cycles
    Animator* animator = AddAnimator(MakePerson("p", *skeleton), controller, skeleton);
    Simulate(1.4);
    EXPECT_EQ(animator->CurrentStateName(), "Stand");
    Simulate(0.2);
    EXPECT_EQ(animator->CurrentStateName(), "Fidget");
}

TEST_F(AnimatorTest, WritingAParameterTheControllerLacksIsLoggedOnce) {
    auto skeleton = MakeSkeleton();
    auto controller = std::make_shared<AnimatorController>("Small");
    controller->AddParameter("Speed", AnimatorParameterType::Float);
    controller->AddState("Idle", {});
    Animator* animator = AddAnimator(MakePerson("Guard 7", *skeleton), controller, skeleton);
    for (int i = 0; i < 5; ++i) animator->SetFloat("Sped", 1.0f);
    animator->SetInteger("Speed", 2);  // wrong type
    // The five writes to the misspelt name give one message and the write of the wrong type gives
    // another. Counting by the person's name also shows that the messages say which object is at
    // fault.
    EXPECT_EQ(m_Log.Count("Guard 7"), 2);
    // The integer write to a float parameter was dropped, not converted, so the default is still
    // there.
    EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
    // Earlier complaints about this parameter must not block a correct write.
    animator->SetFloat("Speed", 2.0f);
    EXPECT_EQ(animator->GetFloat("Speed"), 2.0f);
}

TEST_F(AnimatorTest, APoseIntervalPosesEveryNthFrameWhileTheStateMachineRunsEveryFrame) {
    auto skeleton = MakeSkeleton();
    auto controller = std::make_shared<AnimatorController>("Idle");
    controller->AddState("Idle", Hold(4, 10));
    Animator* animator = AddAnimator(MakePerson("far", *skeleton), controller, skeleton);
    // With an interval of 2 and a phase of 1, poses fall on the second and fourth of the frames
    // below, while the first and third are skipped.
    animator->SetPoseInterval(2, 1);
    // The checks count from this version, so poses made during set-up would not disturb them.
    const std::uint64_t start = animator->PoseVersion();
    Step();
    EXPECT_EQ(animator->PoseVersion(), start) << "phase 1 skips the first frame";
    Step();
    EXPECT_EQ(animator->PoseVersion(), start + 1);
    const float before = animator->StateTime();
    Step();
    EXPECT_EQ(animator->PoseVersion(), start + 1);
    EXPECT_GT(animator->StateTime(), before) << "time runs on between poses";
    Step();
    EXPECT_EQ(animator->PoseVersion(), start + 2);
}

