/*
 * Times an engine frame for 150 procedurally animated people, with their joint hierarchy either
 * left whole or optimised. PersonSkeleton and PersonController make one skeleton and one
 * controller, BuildPeople shares them among all the people, and RunPeople warms the scene up
 * before timing it. The two registered benchmarks differ only in the flag they pass, so their
 * figures can be compared directly.
 */
#include "bench/Figures.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

#include <glm/gtc/quaternion.hpp>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace engine;

/// A person's skeleton as the character kit builds it: 15 joints.
std::shared_ptr<Skeleton> PersonSkeleton() {
    auto s = std::make_shared<Skeleton>();
    // AddJoint returns the index that children pass as their parent, so a parent has to be added
    // first. Positions are relative to the parent: the chest rests at 0.95 + 0.15 + 0.2 = 1.3
    // above the person's origin.
    const int hips = s->AddJoint("hips", -1, {0, 0.95f, 0});
    const int spine = s->AddJoint("spine", hips, {0, 0.15f, 0});
    const int chest = s->AddJoint("chest", spine, {0, 0.2f, 0});
    const int neck = s->AddJoint("neck", chest, {0, 0.25f, 0});
    s->AddJoint("head", neck, {0, 0.1f, 0});
    for (const float side : {-1.0f, 1.0f}) {
        const int upper = s->AddJoint(side < 0 ? "upperArm_L" : "upperArm_R", chest, {0.2f * side, 0.2f, 0});
        const int lower = s->AddJoint(side < 0 ? "lowerArm_L" : "lowerArm_R", upper, {0, -0.3f, 0});
        s->AddJoint(side < 0 ? "hand_L" : "hand_R", lower, {0, -0.25f, 0});
        const int thigh = s->AddJoint(side < 0 ? "upperLeg_L" : "upperLeg_R", hips, {0.1f * side, -0.05f, 0});
        s->AddJoint(side < 0 ? "lowerLeg_L" : "lowerLeg_R", thigh, {0, -0.45f, 0});
    }
    return s;
}

/// Idle, walk and run, all procedural: every joint but the hands moves every frame.
std::shared_ptr<AnimatorController> PersonController(const Skeleton& s) {
    // Joint indices are looked up by name once here, and the motions copy them, so no name search
    // is needed while a pose is evaluated.
    struct Rig {
        int hips, spine, chest, neck, head, armL, foreL, armR, foreR, legL, kneeL, legR, kneeR;
    };
    const Rig r{s.IndexOf("hips"),       s.IndexOf("spine"),      s.IndexOf("chest"),      s.IndexOf("neck"),
                s.IndexOf("head"),       s.IndexOf("upperArm_L"), s.IndexOf("lowerArm_L"), s.IndexOf("upperArm_R"),
                s.IndexOf("lowerArm_R"), s.IndexOf("upperLeg_L"), s.IndexOf("lowerLeg_L"), s.IndexOf("upperLeg_R"),
                s.IndexOf("lowerLeg_R")};
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Makes a motion from an arm and leg swing in radians and a hip bob. Everything is captured by
    // value because the returned motions outlive this function inside the controller.
    auto gait = [=](float swing, float bob) {
        return [=](float t, const AnimatorParameters&, Pose& pose) {
            // One unit of t is one full cycle.
            const float phase = t * 6.2831853f;
            const float s1 = std::sin(phase), c1 = std::cos(phase);
            // The absolute value lifts the hips twice per cycle, once for each step: full bob at t
            // = 0 and 0.5, none at 0.25.
            pose.SetOffset(r.hips, {0, bob * std::abs(c1), 0});
            pose.SetRotation(r.hips, glm::angleAxis(0.05f * s1, y));
            pose.SetRotation(r.spine, glm::angleAxis(0.03f * c1, z));
            pose.SetRotation(r.chest, glm::angleAxis(-0.08f * s1, y));
            pose.SetRotation(r.neck, glm::angleAxis(0.02f * c1, x));
            pose.SetRotation(r.head, glm::angleAxis(0.04f * s1, y));
            // Each arm swings against the leg on its own side. With swing 0.5 at t = 0.25, the
            // left arm is at 0.5 and the left leg at -0.5, with the right side mirrored.
            pose.SetRotation(r.armL, glm::angleAxis(swing * s1, x));
            pose.SetRotation(r.foreL, glm::angleAxis(-0.3f - 0.2f * s1, x));
            pose.SetRotation(r.armR, glm::angleAxis(-swing * s1, x));
            pose.SetRotation(r.foreR, glm::angleAxis(-0.3f + 0.2f * s1, x));
            pose.SetRotation(r.legL, glm::angleAxis(-swing * s1, x));
            // The angle stays between 0 and 0.8, so a knee never bends backwards. At t = 0 the
            // left knee is at 0.8 and the right one is straight.
            pose.SetRotation(r.kneeL, glm::angleAxis(0.4f * (1.0f + c1), x));
            pose.SetRotation(r.legR, glm::angleAxis(swing * s1, x));
            pose.SetRotation(r.kneeR, glm::angleAxis(0.4f * (1.0f - c1), x));
        };
    };
    auto c = std::make_shared<AnimatorController>("Person");
    c->AddParameter("Speed", AnimatorParameterType::Float);
    const int idle = c->AddState("Idle", {gait(0.02f, 0.005f), 3.0f, true});
    const int walk = c->AddState("Walk", {gait(0.5f, 0.03f), 1.1f, true});
    const int run = c->AddState("Run", {gait(0.9f, 0.06f), 0.7f, true});
    // The thresholds for going up and coming back differ, so a speed near a limit does not flip
    // the state: at 2.3 a walker keeps walking and a runner keeps running. Idle and run have no
    // direct transition, so a jump from 0 to 3 passes through walk.
    c->AddTransition(idle, walk, {AnimatorCondition::Greater("Speed", 0.2f)}, 0.25f);
    c->AddTransition(walk, idle, {AnimatorCondition::Less("Speed", 0.1f)}, 0.25f);
    c->AddTransition(walk, run, {AnimatorCondition::Greater("Speed", 2.5f)}, 0.2f);
    c->AddTransition(run, walk, {AnimatorCondition::Less("Speed", 2.2f)}, 0.2f);
    return c;
}

// Pointers to the animators in creation order; the people themselves belong to the scene.
struct Crowd {
    std::vector<Animator*> animators;
};

void BuildPeople(Scene& scene, Crowd& crowd, bool optimise) {
    auto skeleton = PersonSkeleton();
    auto controller = PersonController(*skeleton);
    for (int i = 0; i < 150; ++i) {
        Object* person = scene.CreateObject("Evacuee");
        person->GetTransform().SetPosition({static_cast<float>(i % 15), 0, static_cast<float>(i / 15)});
        std::vector<Object*> joints;
        for (const Joint& joint : skeleton->Joints()) {
            // The joints vector follows the skeleton's order, so a parent index finds its object
            // directly. This works only because parents come before their children; a root joint
            // hangs from the person.
            Object* parent = joint.parent < 0 ? person : joints[static_cast<std::size_t>(joint.parent)];
            Object* object = scene.CreateObject(joint.name, parent);
            object->GetTransform().SetLocalPosition(joint.restPosition);
            joints.push_back(object);
        }
        auto* animator = person->AddComponent<Animator>();
        animator->SetSkeleton(skeleton);
        animator->SetController(controller);
        // Ten playback speeds from 0.9 to 1.08 keep neighbours from moving in lockstep.
        animator->SetSpeed(0.9f + 0.02f * static_cast<float>(i % 10));
        if (optimise) animator->OptimizeHierarchy({"head"});  // the head carries the head replacements
        crowd.animators.push_back(animator);
    }
}

/// One engine frame per iteration with 150 animated people and nothing else: every animator
/// advances its state machine, evaluates its motion (two while cross-fading), blends, and writes
/// its joints and its palette. Some people change pace every frame, so fades are always running.
void RunPeople(benchmark::State& state, bool optimise) {
    Log::SetEnabled(false);
    Engine engine;
    Crowd crowd;
    // The builder fills crowd by reference during LoadScene; changePace needs all 150 entries from
    // its first call.
    engine.Scenes().Register("Bench", [&](Scene& scene) { BuildPeople(scene, crowd, optimise); });
    engine.Scenes().LoadScene("Bench");
    // A fixed seed gives each run the same sequence of pace changes.
    Random::InitState(5);
    const int speed = Animator::StringToHash("Speed");
    // The range 0 to 3.5 reaches past every threshold in the controller, so these changes can
    // trigger all four transitions.
    auto changePace = [&] {
        for (int k = 0; k < 3; ++k)
            crowd.animators[static_cast<std::size_t>(Random::Range(0, 150))]->SetFloat(speed, Random::Range(0.0f, 3.5f));
    };
    // Two simulated seconds, or 360 pace changes, spread the crowd over the states before timing
    // starts.
    for (int i = 0; i < 120; ++i) {
        changePace();
        engine.Tick(1.0 / 60.0);
    }
    double seconds = 0.0;
    for (auto _ : state) {
        changePace();
        // The clock starts after changePace, so only the engine's frame is timed.
        const auto start = std::chrono::steady_clock::now();
        engine.Tick(1.0 / 60.0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportFigure(state, seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
    Log::SetEnabled(true);
}

void anim_150_people_ms(benchmark::State& state) { RunPeople(state, false); }
BENCHMARK(anim_150_people_ms)->Iterations(2000)->UseRealTime();

void anim_150_people_optimised_ms(benchmark::State& state) { RunPeople(state, true); }
BENCHMARK(anim_150_people_optimised_ms)->Iterations(2000)->UseRealTime();

}  // namespace
