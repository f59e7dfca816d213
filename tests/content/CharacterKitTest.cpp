/*
 * Spawns the content kit's character templates into a simulated scene, lets frames run and checks
 * what comes out: wired fields, capsules, poses, materials and meshes. The fixture turns a figure
 * into things that can be compared, namely a list of its drawn slots sorted by mesh and a set of
 * three points that stand for its pose. The pose tests drive a figure through its observer or
 * straight through animator parameters, then simulate before they read the state, since a
 * transition takes time. The last test needs no figure and walks the kit's mesh tables directly.
 */
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "content/character/CharacterMeshes.h"
#include "effects/EffectLayers.h"
#include "content/character/CharacterRig.h"
#include "actors/DistortionMark.h"
#include "game/Layers.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "tests/content/KitTest.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>

using namespace content;
using engine::Animator;
using engine::Object;

namespace testing_support {
namespace {

class CharacterKitTest : public KitTest {
protected:
    /// What a mesh of the kit is drawn as: the skin, the clothing, the gear (what is carried or
    /// strapped on: the respirator, the rifle), or a look anomaly's own material.
    enum class Wears { Skin, Clothing, Gear, Own };
    // Holds the renderer and slot number but no material, so a check made after a change reads the
    // material that is there at that moment. The renderer is not owned, so a list of these must
    // not be used once its figure is destroyed.
    struct DrawnSlot {
        engine::MeshRenderer* renderer;
        int slot;
        Wears wears;
    };

    /// Every slot of every renderer under `figure`, inactive ones included, told apart by its
    /// mesh from the kit's table of the figure's look, not by the material the kit gave it.
    static std::vector<DrawnSlot> SlotsOf(Object* figure, const FigureMeshes& meshes) {
        // The lookup goes by mesh address, so `meshes` has to be the table the figure was really
        // built from. An identical mesh at another address would be reported as not of the kit.
        std::map<const engine::Mesh*, Wears> kinds;
        for (int j = 0; j < kKitJointCount; ++j) {
            // A joint may have no body or no clothing mesh. Leaving null out of the map means a
            // slot that draws nothing ends in the failure below instead of being given a kind.
            if (meshes.body[j]) kinds[meshes.body[j].get()] = Wears::Skin;
            if (meshes.clothing[j]) kinds[meshes.clothing[j].get()] = Wears::Clothing;
        }
        if (meshes.headCovering) kinds[meshes.headCovering.get()] = Wears::Clothing;
        for (const auto& mesh : {meshes.faceCovering, meshes.rifle})
            if (mesh) kinds[mesh.get()] = Wears::Gear;
        for (const auto& mesh : {meshes.blankFace, meshes.bandagedHead})
            if (mesh) kinds[mesh.get()] = Wears::Own;
        std::vector<engine::MeshRenderer*> renderers;
        // The flag brings in inactive objects too, so the parts that are switched off at the
        // start, such as the look anomalies' heads, are checked along with the visible ones.
        figure->GetComponentsInChildren(renderers, true);
        std::vector<DrawnSlot> slots;
        for (engine::MeshRenderer* r : renderers) {
            // The heat haze's volume is seen only by the render mask, never drawn as the figure.
            if (r->GetObject().Layer() == effect_layers::kHeatHaze) continue;
            for (int slot = 0; slot < r->SlotCount(); ++slot) {
                const auto it = kinds.find(r->GetMesh(slot).get());
                // ADD_FAILURE marks the test as failed without leaving the function, so one stray
                // mesh does not hide problems in the remaining slots. The stray slot is left out
                // of the result because it has no kind.
                if (it == kinds.end()) {
                    ADD_FAILURE() << "'" << r->GetObject().Name() << "' slot " << slot << " draws a mesh not of the kit";
                    continue;
                }
                slots.push_back({r, slot, it->second});
            }
        }
        return slots;
    }

    static Animator* AnimatorOf(Object* figure) { return figure->GetComponent<Animator>(); }

    /// The three points a player reads a pose by, in the figure's space.
    static std::vector<glm::vec3> Landmarks(const Object* figure) {
        // The order matters to callers: index 0 is the head, whose height the pose test reads, and
        // 1 and 2 are the left and right hands.
        return {LocalPositionOf(figure, "head skin"), LocalPositionOf(figure, "hand.L skin"),
                LocalPositionOf(figure, "hand.R skin")};
    }

    /// The largest distance any landmark moves from `reference` over `seconds`, sampled each frame.
    float LargestDeparture(const Object* figure, const std::vector<glm::vec3>& reference, double seconds) {
        // Measuring moves the scene on by `seconds`, so whatever the caller reads afterwards
        // belongs to the end of that time. Keeping the maximum catches a movement that returns to
        // its start, such as a dance step. With zero seconds no frame runs and the result is 0.
        float largest = 0.0f;
        for (double t = 0.0; t < seconds; t += kFrame) {
            Step();
            const std::vector<glm::vec3> now = Landmarks(figure);
            // `reference` is indexed by the same positions, so it must come from Landmarks as well
            // and hold as many points.
            for (std::size_t i = 0; i < now.size(); ++i)
                largest = std::max(largest, glm::length(now[i] - reference[i]));
        }
        return largest;
    }
};

TEST_F(CharacterKitTest, TheEvacueeTemplateWiresEveryFieldOfItsObserver) {
    struct Case {
        const char* name;
        engine::Template source;
        bool abnormal;
        bool canChangeColour;
        const char* controller;
        float height;
    };
    // The two anomalies differ in opposite ways. The head shaker has its own controller and takes
    // colours like an evacuee, while the mysterious person shares the evacuee's controller,
    // refuses colours and is taller.
    const Case cases[] = {
        {"evacuee", EvacueeTemplate(), false, true, "Evacuee", 1.70f},
        {"head shaker", AnomalyTemplate(AbnormalType::摇头的人), true, true, "Head shaker", 1.70f},
        {"mysterious person", AnomalyTemplate(AbnormalType::神秘人), true, false, "Evacuee", 2.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.source);
        Object* figure = Spawn(c.source, {3.0f, 0.0f, 2.0f}, 90.0f);
        // A failed ASSERT leaves the whole test and not just this case, so the cases after it do
        // not run. It is used where the next lines would dereference a null.
        ASSERT_NE(figure, nullptr);
        Step();
        auto* observer = figure->GetComponent<Observer>();
        ASSERT_NE(observer, nullptr);
        EXPECT_EQ(observer->IsAbnormal, c.abnormal);
        EXPECT_EQ(observer->CanChangeCol, c.canChangeColour);
        ASSERT_TRUE(observer->m_Renderer);
        ASSERT_TRUE(observer->m_Renderer1);
        // Compares the materials by identity. Two separate materials with equal colours would fail
        // here, because a tint put on one would not show on the other.
        EXPECT_EQ(observer->m_Renderer->SharedMaterial(0), observer->m_Renderer1->SharedMaterial(0))
            << "both renderers draw the clothing in slot 0, where the tint goes";
        EXPECT_GE(observer->m_Renderer->SlotCount(), 2) << "the main renderer carries the skin after the clothing";
        ASSERT_TRUE(observer->animator);
        EXPECT_EQ(observer->animator.Get(), AnimatorOf(figure));
        EXPECT_EQ(observer->animator->Controller()->Name(), c.controller);
        ASSERT_NE(observer->animator->GetSkeleton(), nullptr);
        EXPECT_TRUE(observer->animator->IsHierarchyOptimized()) << "the observer keeps only the head as an object";

        ASSERT_TRUE(observer->agent);
        EXPECT_FALSE(observer->agent->Enabled()) << "the agent waits for the walk back";
        EXPECT_FLOAT_EQ(observer->agent->Radius(), kPersonRadius);

        ASSERT_TRUE(observer->maskObj);
        ASSERT_TRUE(observer->faceObj);
        ASSERT_TRUE(observer->headObj);
        ASSERT_TRUE(observer->distortion);
        EXPECT_TRUE(observer->maskObj->ActiveInHierarchy()) << "every evacuee wears its head covering";
        // ActiveSelf reads the object's own switch, so these three must be off in their own right
        // and not merely hidden by an inactive parent. The covering above is asked the stricter
        // opposite: it and its parents must be on.
        EXPECT_FALSE(observer->faceObj->ActiveSelf());
        EXPECT_FALSE(observer->headObj->ActiveSelf());
        EXPECT_FALSE(observer->distortion->ActiveSelf());
        // The head joint has to survive as an object for this to work. The distortion is not in
        // the list, as nothing here requires it to follow the head.
        for (const engine::Ref<Object>* gear : {&observer->maskObj, &observer->faceObj, &observer->headObj})
            EXPECT_TRUE((*gear)->IsChildOf(FindDeep(figure, "head"))) << (*gear)->Name() << " turns with the head";

        // What the lookout's aim finds: the root's capsule, tagged, carrying the observer.
        EXPECT_TRUE(figure->CompareTag("CanMark"));
        auto* capsule = figure->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_EQ(capsule->Filter(), layers::People());
        EXPECT_FLOAT_EQ(capsule->Height(), c.height);
        // The centre lies at half the height, which puts the capsule's lower end at the root: 1.70
        // gives a centre at 0.85, and 2.02 gives 1.01.
        EXPECT_FLOAT_EQ(capsule->Center().y, c.height * 0.5f);
        // The lookup by the base type must give this same observer, because the code that marks a
        // hit object asks it for a CanMark and knows nothing of observers.
        EXPECT_EQ(figure->GetComponent<CanMark>(), observer);
        // The next case spawns at the same spot, so this figure is removed and a frame is run
        // first.
        figure->Destroy();
        Step();
    }
    // Read once after the loop, so a line logged by any of the three figures fails the test. The
    // message shows just the first line.
    EXPECT_TRUE(m_Log.Lines().empty()) << "built and woken without a warning: "
                                       << (m_Log.Lines().empty() ? "" : m_Log.Lines().front());
}

TEST_F(CharacterKitTest, TheGuardTemplateWiresItsGuardAndHoldsARifle) {
    Object* figure = Spawn(GuardTemplate(), {0.0f, 0.0f, 5.0f}, 180.0f);
    Step();
    auto* guard = figure->GetComponent<Guard>();
    ASSERT_NE(guard, nullptr);
    EXPECT_FALSE(guard->IsAbnormal);
    ASSERT_TRUE(guard->m_Renderer);
    ASSERT_TRUE(guard->m_Renderer1);
    ASSERT_TRUE(guard->animator);
    EXPECT_EQ(guard->animator->Controller()->Name(), "Guard");
    EXPECT_TRUE(figure->CompareTag("CanMark"));
    EXPECT_NE(figure->GetComponent<engine::CapsuleCollider>(), nullptr);
    Object* rifle = FindDeep(figure, "Rifle");
    ASSERT_NE(rifle, nullptr);
    EXPECT_TRUE(rifle->IsChildOf(FindDeep(figure, "hand.R")));
    // Port arms: the rifle is in front of the chest, between the hands.
    const glm::vec3 grip = figure->GetTransform().InverseTransformPoint(rifle->GetTransform().Position());
    EXPECT_GT(grip.z, 0.1f);
    EXPECT_GT(grip.y, 0.8f);
    EXPECT_LT(grip.y, 1.3f);
    const glm::vec3 leftHand = LocalPositionOf(figure, "hand.L skin");
    // The expected place of the left hand is worked out from the rifle: 0.25 to the side, 0.30 up
    // and 0.05 forward. With the grip at (0.10, 1.00, 0.20) that is (-0.15, 1.30, 0.25), and the
    // hand passes within 0.2 of it.
    EXPECT_LT(glm::length(leftHand - (grip + glm::vec3(-0.25f, 0.30f, 0.05f))), 0.2f)
        << "the left hand holds the fore-end";
}

TEST_F(CharacterKitTest, MarkingTheDistortionIsCorrectAndTheGuardsShootItsEvacuee) {
    Object* figure = Spawn(EvacueeTemplate(), {0.0f, 0.0f, 30.0f}, 180.0f);
    auto* observer = figure->GetComponent<Observer>();
    Step();
    observer->SetAbnormalDistortion();
    // Gives the animator a second to get from standing into the twisted state before its name is
    // read.
    Simulate(1.0);
    EXPECT_EQ(AnimatorOf(figure)->CurrentStateName(), state::kTwisted) << "the distortion twists its evacuee";

    // Aimed from the tower, the ray meets the distortion's wider capsule before the evacuee's.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Find(ActiveScene());
    ASSERT_NE(world, nullptr);
    engine::RaycastHit hit;
    const glm::vec3 tower(0.0f, 12.0f, -10.0f);
    // Raycast takes a direction and not an end point, hence the subtraction: from (0, 12, -10) to
    // (0, 1, 30) it is (0, -11, 40).
    ASSERT_TRUE(world->Raycast(tower, glm::vec3(0.0f, 1.0f, 30.0f) - tower, hit));
    ASSERT_EQ(hit.object, observer->distortion.Get());
    EXPECT_TRUE(hit.object->CompareTag("CanMark"));
    auto* mark = hit.object->GetComponent<CanMark>();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->IsAbnormal) << "marking the distortion is correct";
    // The abnormal flag sits on the distortion's mark alone and the evacuee stays normal, so it
    // matters which of the two capsules the ray meets first.
    EXPECT_FALSE(observer->IsAbnormal);

    mark->Marked();
    EXPECT_TRUE(observer->IsMarked) << "the mark passes to the evacuee";
    Simulate(0.5);
    EXPECT_EQ(AnimatorOf(figure)->CurrentStateName(), state::kHandsUp);
    // The full delay is waited out although half a second has passed since the mark. Counted from
    // the mark, this ends two seconds after the delay, which leaves time for the fall to play.
    Simulate(Observer::kShotDelay + 1.5);
    EXPECT_EQ(AnimatorOf(figure)->CurrentStateName(), state::kFallForward) << "facing -Z, the game drops it forwards";
    EXPECT_LT(LocalPositionOf(figure, "head skin").y, 0.5f);

    // Switched off, the distortion leaves the aim to the evacuee's own capsule.
    observer->ResumeAbnormalDistortion();
    Step();
    // Aims at a height of 0.3 instead of 1.0 because the evacuee is now on the ground. The hit
    // names the root, which is where the evacuee's own capsule sits.
    ASSERT_TRUE(world->Raycast(tower, glm::vec3(0.0f, 0.3f, 30.0f) - tower, hit));
    EXPECT_EQ(hit.object, figure);
}

TEST_F(CharacterKitTest, EachPoseIsReachedByItsParameterAndReadsDifferentlyFromStandingIdle) {
    struct Case {
        const char* name;
        // Takes both objects because some poses are asked for by setting a parameter directly,
        // while the abnormal ones go through the observer and so test the parameters that it sets.
        std::function<void(Observer&, Animator&)> ask;
        const char* state;
        /// Metres some landmark (head, a hand) moves away from standing idle, at least.
        float departure;
        /// The head ends below this height (metres); 0 skips the check.
        float headBelow;
    };
    // A compile-time constant, so the lambdas in the table can use it without capturing it.
    constexpr int kPose = Animator::StringToHash("Pose");
    const Case cases[] = {
        {"Pose 1", [](Observer&, Animator& a) { a.SetFloat(kPose, 1.0f); }, state::kIdleArmsCrossed, 0.25f, 0.0f},
        {"Pose 2", [](Observer&, Animator& a) { a.SetFloat(kPose, 2.0f); }, state::kIdleHandsBehind, 0.20f, 0.0f},
        {"Speed 1", [](Observer&, Animator& a) { a.SetFloat("Speed", 1.0f); }, state::kWalk, 0.15f, 0.0f},
        {"Speed 2", [](Observer&, Animator& a) { a.SetFloat("Speed", 2.0f); }, state::kRun, 0.25f, 0.0f},
        {"Marked", [](Observer&, Animator& a) { a.SetTrigger("Marked"); }, state::kHandsUp, 0.8f, 0.0f},
        {"Sit", [](Observer& o, Animator&) { o.SetAbnormalAnimation(AbnormalType::坐在地上); }, state::kSit, 0.6f,
         0.95f},
        {"Dance", [](Observer& o, Animator&) { o.SetAbnormalAnimation(AbnormalType::跳舞); }, state::kDance, 0.6f,
         0.0f},
        {"Kowtow", [](Observer& o, Animator&) { o.SetAbnormalAnimation(AbnormalType::磕头); }, state::kKowtow, 0.6f,
         0.0f},
        {"Death, Front",
         [](Observer&, Animator& a) {
             // Front chooses which fall Death leads to, and both are set before the next frame
             // runs. The case after this one sets Death alone and expects the backward fall.
             a.SetBool("Front", true);
             a.SetBool("Death", true);
         },
         state::kFallForward, 1.0f, 0.5f},
        {"Death, not Front", [](Observer&, Animator& a) { a.SetBool("Death", true); }, state::kFallBackward, 1.0f,
         0.5f},
        {"Twisted", [](Observer& o, Animator&) { o.SetAbnormalDistortion(); }, state::kTwisted, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* figure = Spawn(EvacueeTemplate(), {0.0f, 0.0f, 0.0f}, 30.0f);
        auto* observer = figure->GetComponent<Observer>();
        Animator* animator = AnimatorOf(figure);
        // Pose values 1 and 2 lead to other standing states, so the value is fixed at 0 to make
        // each measurement start from the same idle.
        animator->SetFloat(kPose, 0.0f);
        Simulate(1.0);
        ASSERT_EQ(animator->CurrentStateName(), state::kIdle);
        const std::vector<glm::vec3> idle = Landmarks(figure);
        EXPECT_GT(idle[0].y, 1.45f) << "standing, the head is up";

        c.ask(*observer, *animator);
        // Runs the two seconds in which the pose is reached, so it must come before the state is
        // read. For "Sit" a landmark has to move more than 0.6 in that time, and the head, above
        // 1.45 while idle, has to end below 0.95.
        const float departure = LargestDeparture(figure, idle, 2.0);
        EXPECT_EQ(animator->CurrentStateName(), c.state);
        EXPECT_GT(departure, c.departure);
        if (c.headBelow > 0.0f) {
            EXPECT_LT(Landmarks(figure)[0].y, c.headBelow);
        }

        // "Reset" brings every one of them back to the idle of "Pose", from wherever it is.
        animator->SetBool("Death", false);
        observer->ResumeAbnormalDistortion();
        animator->SetFloat("Speed", 0.0f);
        animator->SetFloat(kPose, 0.0f);
        animator->SetTrigger("Reset");
        Simulate(1.0);
        EXPECT_EQ(animator->CurrentStateName(), state::kIdle);
        // A short window is enough, as the figure has already had a second to return. Every
        // sampled landmark must be within 5 cm of the earlier idle sample, which allows for small
        // movement within the idle itself.
        EXPECT_LT(LargestDeparture(figure, idle, 0.1), 0.05f) << "back where it stood";
        figure->Destroy();
        Step();
    }
    // Counted after the loop, so it covers the parameters set in all the cases, including those
    // set while resetting.
    EXPECT_EQ(m_Log.Count("has no such"), 0) << "the controller has every parameter the observer sets";
}

TEST_F(CharacterKitTest, TheFallsLayTheBodyAlongTheGroundTheWayTheyAreNamed) {
    // Both figures face the same way and stand four metres apart, so the direction of the fall is
    // the difference under test and the bodies do not meet.
    Object* forwards = Spawn(EvacueeTemplate(), {-2.0f, 0.0f, 0.0f}, 0.0f);
    Object* backwards = Spawn(EvacueeTemplate(), {2.0f, 0.0f, 0.0f}, 0.0f);
    Step();
    AnimatorOf(forwards)->SetBool("Front", true);
    AnimatorOf(forwards)->SetBool("Death", true);
    AnimatorOf(backwards)->SetBool("Death", true);
    Simulate(2.0);
    for (Object* figure : {forwards, backwards}) {
        SCOPED_TRACE(figure == forwards ? "forwards" : "backwards");
        // Flips the sign for the backward fall so that one comparison serves both: a head at z =
        // -1.4 becomes 1.4 and passes the check against 1.0.
        const float ahead = figure == forwards ? 1.0f : -1.0f;
        const glm::vec3 head = LocalPositionOf(figure, "head skin");
        const glm::vec3 chest = LocalPositionOf(figure, "chest clothes");
        EXPECT_LT(head.y, 0.4f);
        EXPECT_LT(chest.y, 0.4f);
        EXPECT_GT(head.z * ahead, 1.0f) << "the head lands a body length from the feet";
        EXPECT_GT(LocalPositionOf(figure, "hips clothes").y, 0.0f) << "on the ground, not in it";
    }
}

TEST_F(CharacterKitTest, TheHeadShakerNeverStopsShakingItsHead) {
    Object* shaker = Spawn(HeadShakerTemplate(), {-1.0f, 0.0f, 0.0f});
    Object* calm = Spawn(EvacueeTemplate(), {1.0f, 0.0f, 0.0f});
    // Both are put into the same ordinary pose, so the difference in head movement has to come
    // from the shaking and not from different standing states.
    for (Object* figure : {shaker, calm}) AnimatorOf(figure)->SetFloat("Pose", 1.0f);
    Simulate(1.0);
    // Steps 60 frames and returns the spread of the head's heading in degrees, so a head that
    // swings from -40 to 35 gives 75. The angle is 0 along +Z and 90 along +X, and it jumps from
    // 180 to -180 at -Z. A figure facing that way would give a false, huge range.
    auto headYawRange = [&](Object* figure) {
        float lowest = 1e9f;
        float highest = -1e9f;
        for (int frame = 0; frame < 60; ++frame) {
            Step();
            const glm::vec3 forward = FindDeep(figure, "head")->GetTransform().Forward();
            const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
            lowest = std::min(lowest, yaw);
            highest = std::max(highest, yaw);
        }
        return highest - lowest;
    };
    EXPECT_EQ(AnimatorOf(shaker)->CurrentStateName(), state::kIdleArmsCrossed) << "it stands like the others";
    EXPECT_GT(headYawRange(shaker), 60.0f);
    EXPECT_LT(headYawRange(calm), 20.0f);
}

TEST_F(CharacterKitTest, TintsReachTheClothingAloneWhileNightVisionLightsTheSkinAlone) {
    // One of the yard's hard-mode colours: muted, but a face in it would look ill.
    const glm::vec4 kHardColour{0.40f, 0.45f, 0.30f, 1.0f};
    const glm::vec4 kWhite{1.0f};
    // Look and outfit must match the template beside them, because the slots are sorted by looking
    // up meshes in the table these two select.
    const struct {
        const char* name;
        engine::Template source;
        CharacterLook look;
        Outfit outfit;
    } kFigures[] = {
        {"evacuee", EvacueeTemplate(), CharacterLook::Evacuee(), Outfit::EvacuationCoat},
        {"head shaker", AnomalyTemplate(AbnormalType::摇头的人), CharacterLook::Evacuee(), Outfit::EvacuationCoat},
        {"mysterious person", AnomalyTemplate(AbnormalType::神秘人), CharacterLook::MysteriousPerson(), Outfit::LongCoat},
        {"guard", GuardTemplate(), CharacterLook::Guard(), Outfit::Uniform},
    };
    // `colour` is asked of the observer because the blue and the red are its own fields. Reading
    // them there keeps the test valid when the shades are changed.
    struct Tint {
        const char* name;
        std::function<void(Observer&)> put;
        std::function<void(Observer&)> remove;
        std::function<glm::vec4(const Observer&)> colour;
    };
    const Tint kTints[] = {
        {"blue clothes", [](Observer& o) { o.SetAbnormalApp(AbnormalType::蓝色衣服); },
         [](Observer& o) { o.ResumeAbnormalApp(AbnormalType::蓝色衣服); }, [](const Observer& o) { return o.blueClothing; }},
        {"red clothes", [](Observer& o) { o.SetAbnormalApp(AbnormalType::红色衣服); },
         [](Observer& o) { o.ResumeAbnormalApp(AbnormalType::红色衣服); }, [](const Observer& o) { return o.redClothing; }},
        {"hard mode", [&](Observer& o) { o.SetClothingCol(kHardColour); }, [&](Observer& o) { o.SetClothingCol(kWhite); },
         [&](const Observer&) { return kHardColour; }},
    };
    for (const auto& f : kFigures) {
        SCOPED_TRACE(f.name);
        Object* figure = Spawn(f.source);
        Step();
        auto* actor = figure->GetComponent<Actor>();
        ASSERT_NE(actor, nullptr);
        // A figure without an observer is still checked for its natural look and for night vision,
        // and skips the tints.
        auto* observer = figure->GetComponent<Observer>();
        // The table is needed only during this call. The resulting list keeps renderers and kinds
        // but no reference into it.
        const std::vector<DrawnSlot> slots = SlotsOf(figure, *KitMeshes(f.look, f.outfit));
        const auto count = [&](Wears w) {
            return std::count_if(slots.begin(), slots.end(), [w](const DrawnSlot& s) { return s.wears == w; });
        };
        // These minimums keep the checks below from passing on an empty or half-filled list.
        EXPECT_GE(count(Wears::Skin), 4) << "head, neck, hands";
        EXPECT_GE(count(Wears::Clothing), 13);

        // Fetches the material again on each call, so it makes no difference whether a change
        // altered the material or put another one in the slot. The trace names the moment, object,
        // slot and mesh of a failure.
        auto expectEverySlot = [&](const char* when, auto&& check) {
            for (const DrawnSlot& s : slots) {
                SCOPED_TRACE(testing::Message() << when << ": '" << s.renderer->GetObject().Name() << "' slot " << s.slot
                                                << " (" << s.renderer->GetMesh(s.slot)->Name() << ")");
                check(s, *s.renderer->SharedMaterial(s.slot));
            }
        };
        // What a slot gives off as drawn: its emission colour where the keyword is on.
        const auto emitted = [](const engine::Material& m) {
            // An emission colour counts for nothing while its keyword is off, so such a slot gives
            // 0. With the keyword on, (0.6, 0.3, 0.1) gives about 0.68, which passes the 0.5 asked
            // of skin. Alpha is left out.
            return m.IsKeywordEnabled("_EMISSION") ? glm::length(glm::vec3(m.EmissionColor())) : 0.0f;
        };
        expectEverySlot("woken", [&](const DrawnSlot&, const engine::Material& m) {
            EXPECT_EQ(m.BaseColor(), kWhite);
            EXPECT_EQ(emitted(m), 0.0f) << "nothing glows before night vision is on";
        });
        actor->SetNightVision(true);
        expectEverySlot("night vision on", [&](const DrawnSlot& s, const engine::Material& m) {
            if (s.wears == Wears::Skin) {
                EXPECT_GT(emitted(m), 0.5f) << "the living glow warm";
            } else {
                EXPECT_EQ(emitted(m), 0.0f) << "what is worn, carried or put on stays cold";
            }
        });
        actor->SetNightVision(false);
        expectEverySlot("night vision off", [&](const DrawnSlot&, const engine::Material& m) { EXPECT_EQ(emitted(m), 0.0f); });

        if (observer) {
            for (const Tint& tint : kTints) {
                SCOPED_TRACE(tint.name);
                tint.put(*observer);
                // A figure that refuses colours must stay white even though the tint was put on
                // it. The mysterious person is the case that tests this.
                const glm::vec4 clothes = observer->CanChangeCol ? tint.colour(*observer) : kWhite;
                expectEverySlot("tinted", [&](const DrawnSlot& s, const engine::Material& m) {
                    if (s.wears == Wears::Clothing) {
                        EXPECT_EQ(m.BaseColor(), clothes) << "the clothing takes the tint";
                    } else {
                        EXPECT_EQ(m.BaseColor(), kWhite) << "the skin, the gear and the anomalies' own things keep their colours";
                    }
                });
                // Removed before the next tint is tried, so each one starts from white and
                // leftovers cannot pass for its effect.
                tint.remove(*observer);
                expectEverySlot("tint removed", [&](const DrawnSlot&, const engine::Material& m) {
                    EXPECT_EQ(m.BaseColor(), kWhite) << "white is the natural look";
                });
            }
        }
        figure->Destroy();
        Step();
    }

    // A second evacuee draws every slot of its parts from the same meshes, so the crowd instances.
    Object* figure = Spawn(EvacueeTemplate());
    Object* other = Spawn(EvacueeTemplate(), {2.0f, 0.0f, 0.0f});
    for (const char* name : {"chest clothes", "hand.L skin", "head skin", "Covering"}) {
        SCOPED_TRACE(name);
        const auto* a = FindDeep(figure, name)->GetComponent<engine::MeshRenderer>();
        const auto* b = FindDeep(other, name)->GetComponent<engine::MeshRenderer>();
        // The loop below indexes both renderers by the first one's count, so unequal counts have
        // to stop the test here.
        ASSERT_EQ(a->SlotCount(), b->SlotCount());
        for (int slot = 0; slot < a->SlotCount(); ++slot) EXPECT_EQ(a->GetMesh(slot), b->GetMesh(slot)) << slot;
    }
}

TEST_F(CharacterKitTest, TheOptimisedHierarchyStillPosesEveryPartLikeTheFullOne) {
    // A reference evacuee whose observer never wakes, so its animator keeps every joint object.
    Object* holder = Create("holder");
    // The order keeps the observer asleep. The holder is inactive before the copy is made under
    // it, the observer is destroyed and a frame passes, and only then is the holder switched on.
    // Activated earlier, the observer would wake and the joints would be dropped.
    holder->SetActive(false);
    Object* full = engine::Instantiate(EvacueeTemplate(), holder);
    full->GetComponent<Observer>()->Destroy();
    Step();
    holder->SetActive(true);
    Object* lean = Spawn(EvacueeTemplate());
    Step();
    // These two are the premise of the comparison. If both figures were in the same form, the
    // matrices would agree and prove nothing.
    ASSERT_FALSE(AnimatorOf(full)->IsHierarchyOptimized());
    ASSERT_TRUE(AnimatorOf(lean)->IsHierarchyOptimized());
    EXPECT_EQ(FindDeep(lean, "spine"), nullptr) << "the dropped joints are gone";
    EXPECT_GE(lean->GetComponent<CharacterRig>()->DrivenPartCount(), 14);

    for (const char* state : {state::kDance, state::kKowtow, state::kSit, state::kFallForward}) {
        SCOPED_TRACE(state);
        // Both start the state in the same frame, so their clocks agree when they are compared 0.7
        // seconds in, at a moment inside the motion.
        for (Object* figure : {full, lean}) AnimatorOf(figure)->Play(state);
        Simulate(0.7);
        std::vector<engine::MeshRenderer*> renderers;
        full->GetComponentsInChildren(renderers);
        // Makes sure the loop has enough parts to compare, since it would pass on an empty list.
        ASSERT_GE(renderers.size(), 18u);
        for (engine::MeshRenderer* r : renderers) {
            // Parts are paired by name alone, so a part's name has to be unique within its figure.
            const Object* twin = FindDeep(lean, r->GetObject().Name());
            ASSERT_NE(twin, nullptr) << r->GetObject().Name();
            // These are world matrices, so both figures must stand at the same place and heading.
            // The first three columns compare axes and scale, the fourth the position, which may
            // differ by less than a millimetre.
            const glm::mat4 a = r->GetTransform().LocalToWorldMatrix();
            const glm::mat4 b = twin->GetTransform().LocalToWorldMatrix();
            for (int column = 0; column < 4; ++column)
                EXPECT_LT(glm::length(a[column] - b[column]), 1e-3f) << r->GetObject().Name();
        }
    }
}

TEST_F(CharacterKitTest, EveryPartHasAChainOfStandInsOfTheSameSizeWithEverFewerTriangles) {
    const struct {
        const char* name;
        CharacterLook look;
        Outfit outfit;
    } kFigures[] = {{"evacuee", CharacterLook::Evacuee(), Outfit::EvacuationCoat},
                    {"guard", CharacterLook::Guard(), Outfit::Uniform},
                    {"mysterious person", CharacterLook::MysteriousPerson(), Outfit::LongCoat}};
    // Each level: drawn below how many pixels per metre, and how much of the level above it may keep.
    const struct {
        const char* name;
        float below;
        float mostOfAbove;
    } kLevels[] = {{"far", kFarPixelsPerMetre, 0.5f}, {"farthest", kFarthestPixelsPerMetre, 0.8f}};
    // The levels are walked from near to far, so the second must take over at a smaller size on
    // screen than the first.
    static_assert(kFarthestPixelsPerMetre < kFarPixelsPerMetre);
    for (const auto& figure : kFigures) {
        SCOPED_TRACE(figure.name);
        const std::shared_ptr<const FigureMeshes> meshes = KitMeshes(figure.look, figure.outfit);
        std::vector<const engine::Mesh*> parts;
        for (int j = 0; j < kKitJointCount; ++j)
            for (const auto& mesh : {meshes->body[j], meshes->clothing[j]})
                if (mesh) parts.push_back(mesh.get());
        for (const auto& mesh : {meshes->headCovering, meshes->faceCovering, meshes->blankFace, meshes->bandagedHead, meshes->rifle})
            if (mesh) parts.push_back(mesh.get());
        for (const auto& level : kLevels) {
            SCOPED_TRACE(level.name);
            std::size_t above = 0;
            std::size_t here = 0;
            for (const engine::Mesh*& mesh : parts) {
                SCOPED_TRACE(mesh->Name());
                const std::shared_ptr<const engine::Mesh>& standIn = mesh->LowDetail();
                ASSERT_NE(standIn, nullptr);
                EXPECT_EQ(mesh->LowDetailBelow(), level.below);
                // A single part may keep its triangle count, as a very simple mesh has little to
                // give up. The saving is asked of the whole figure after the loop.
                EXPECT_LE(standIn->TriangleCount(), mesh->TriangleCount());
                EXPECT_GT(standIn->TriangleCount(), 0u);
                // The same shape in the same place: a stand-in that moved (by most of a pixel where
                // it starts to be drawn) or shrank would show.
                const engine::Bounds a = mesh->GetBounds();
                const engine::Bounds b = standIn->GetBounds();
                // Divides pixels by pixels per metre to get metres. If a level began at 100 pixels
                // per metre, the centre could move by 7.5 mm.
                EXPECT_LT(glm::length(a.center - b.center), 0.75f / level.below);
                // Allows a quarter of the part's size and 5 mm more, so that small parts are not
                // held to an almost zero margin. Extents of length 0.10 may differ by 0.03.
                EXPECT_LT(glm::length(a.extents - b.extents), 0.25f * glm::length(a.extents) + 0.005f);
                above += mesh->TriangleCount();
                here += standIn->TriangleCount();
                mesh = standIn.get();
            }
            // With 10,000 triangles in the full figure, the first level must have fewer than
            // 5,000. If it has 4,000, the second must have fewer than 3,200.
            EXPECT_LT(static_cast<float>(here), level.mostOfAbove * static_cast<float>(above));
        }
        // The farthest level is the last: nothing below it to switch to.
        for (const engine::Mesh* mesh : parts) EXPECT_EQ(mesh->LowDetail(), nullptr) << mesh->Name();
    }
}

}  // namespace
}  // namespace testing_support
