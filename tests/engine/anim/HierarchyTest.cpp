/*
 * Checks that a character's joint matrices stay right when most of its joint objects are removed,
 * and that they agree with the skeleton's bind pose at rest. The first test plays one walk on two
 * persons, strips the joints of one and uses the untouched one as the reference. The second plays
 * an empty motion and ties the palette to both the inverse bind matrices and the joint objects.
 * Comparing the two persons works only while their clocks stay in step.
 */
#include "tests/engine/anim/AnimTest.h"

#include <cmath>

using namespace engine;

namespace {

class HierarchyTest : public testing_support::AnimTest {
protected:
    /// A walk that moves every joint: the spine sways, the arms swing, the hips bob.
    static std::shared_ptr<AnimatorController> WalkController(const Skeleton& skeleton) {
        // The motion captures these indices by value, so it holds no reference to the skeleton
        // passed in.
        const int hips = skeleton.IndexOf("hips");
        const int spine = skeleton.IndexOf("spine");
        const int neck = skeleton.IndexOf("neck");
        const int armL = skeleton.IndexOf("arm_L");
        const int armR = skeleton.IndexOf("arm_R");
        auto controller = std::make_shared<AnimatorController>("Walk");
        controller->AddState("Walk", {[=](float t, const AnimatorParameters&, Pose& pose) {
                                          // One turn of the phase takes one second, the length of
                                          // the motion, so the walk loops without a jump.
                                          const float phase = t * 6.2831853f;
                                          // The hips rise and fall twice in a cycle, once for each
                                          // step, while the arms swing once and in opposite
                                          // directions.
                                          pose.SetOffset(hips, {0, 0.03f * std::sin(2 * phase), 0});
                                          pose.SetRotation(spine, glm::angleAxis(0.1f * std::sin(phase), glm::vec3(0, 0, 1)));
                                          pose.SetRotation(neck, glm::angleAxis(0.2f, glm::vec3(1, 0, 0)));
                                          pose.SetRotation(armL, AboutX(40.0f * std::sin(phase)));
                                          pose.SetRotation(armR, AboutX(-40.0f * std::sin(phase)));
                                      },
                                      1.0f, true});
        return controller;
    }
};

}  // namespace

TEST_F(HierarchyTest, OptimisingTheHierarchyKeepsOnlyTheListedJoints) {
    auto skeleton = MakeSkeleton();
    auto controller = WalkController(*skeleton);
    // Two people walking in step; the second keeps only its head and left hand as objects.
    Object* full = MakePerson("full", *skeleton);
    Object* lean = MakePerson("lean", *skeleton);
    lean->GetTransform().SetPosition({3, 0, 0});
    Object* badge = Create("badge", lean->Find("hips/spine"));  // not a joint: must survive
    badge->GetTransform().SetLocalPosition({0, 0.1f, 0.15f});
    // The torch hangs on a joint that is kept and the badge on one that is dropped, so both fates
    // of an attached object are covered.
    Object* torch = Create("torch", lean->Find("hips/spine/arm_L/hand_L"));
    // Both animators are set up before any frame runs, which starts their walks at the same
    // moment.
    for (Object* person : {full, lean}) {
        auto* animator = person->AddComponent<Animator>();
        animator->SetSkeleton(skeleton);
        animator->SetController(controller);
    }
    Animator* leanAnimator = lean->GetComponent<Animator>();
    Animator* fullAnimator = full->GetComponent<Animator>();
    Simulate(0.3);
    const glm::vec3 badgeBefore = badge->GetTransform().Position();
    // Counted after the badge and torch exist, so the difference later comes from the joints
    // alone.
    const std::size_t objectsBefore = ActiveScene().Objects().size();

    leanAnimator->OptimizeHierarchy({"head", "hand_L"});
    Step();  // the dropped joints go at the end of the frame
    EXPECT_TRUE(leanAnimator->IsHierarchyOptimized());
    // Of the ten joints two are kept, so eight objects leave the scene.
    EXPECT_EQ(ActiveScene().Objects().size(), objectsBefore - (skeleton->JointCount() - 2));
    ASSERT_NE(lean->Find("head"), nullptr);
    ASSERT_NE(lean->Find("hand_L"), nullptr);
    EXPECT_EQ(lean->Find("hand_L")->Find("torch"), torch) << "a kept joint keeps what hangs on it";
    EXPECT_EQ(lean->Find("badge"), badge) << "what hung on a dropped joint moves to the person";
    EXPECT_LT(glm::length(badge->GetTransform().Position() - badgeBefore), 1e-4f);
    for (const char* dropped : {"hips", "spine", "neck", "arm_L", "arm_R", "hand_R", "leg_L", "leg_R"}) {
        SCOPED_TRACE(dropped);
        EXPECT_EQ(leanAnimator->JointObject(skeleton->IndexOf(dropped)), nullptr);
        // Only the full person still has one of these.
        int found = 0;
        for (const auto& object : ActiveScene().Objects()) found += object->Name() == dropped;
        EXPECT_EQ(found, 1);
    }
    // The kept joints now hang directly on the person, since the chain of parents between them is
    // gone.
    EXPECT_EQ(lean->Children().size(), 3u);  // head, hand_L, badge

    // About 0.75 s into the one-second walk the arms are near the end of their swing, far from
    // rest, which gives the comparisons below something to catch.
    Simulate(0.45);
    // The kept joints move exactly as the full person's (one shifted 3 m to the side), and the
    // palette still carries the joints that are no longer objects.
    for (const char* kept : {"head", "hand_L"}) {
        SCOPED_TRACE(kept);
        // The full person's joint is reached by its whole path, the lean one's by its name alone.
        // Wrapping the text in std::string compares characters and not pointers.
        const Transform& a = full->Find(kept == std::string("head") ? "hips/spine/neck/head" : "hips/spine/arm_L/hand_L")
                                 ->GetTransform();
        const Transform& b = lean->Find(kept)->GetTransform();
        EXPECT_LT(glm::length(b.Position() - a.Position() - glm::vec3(3, 0, 0)), 1e-4f);
        EXPECT_LT(DegreesBetween(a.Rotation(), b.Rotation()), 0.01f);
    }
    const int armR = skeleton->IndexOf("arm_R");
    // Palette matrices are relative to the person, so the 3 m between the two does not appear
    // here, and dropped joints are compared along with the kept ones.
    for (int i = 0; i < skeleton->JointCount(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_LT(glm::length(leanAnimator->Palette()[i][c] - fullAnimator->Palette()[i][c]), 1e-4f) << i;
    // Inverting the inverse bind matrix gives the joint's rest matrix. Its second column is the Y
    // axis, which a swing about X moves: at 40 degrees by about 2 * sin(20) = 0.68, well over the
    // limit.
    const glm::mat4 rest = glm::inverse(skeleton->InverseBindMatrix(armR));
    EXPECT_GT(glm::length(leanAnimator->Palette()[armR][1] - rest[1]), 0.1f) << "the dropped arm still swings";
}

TEST_F(HierarchyTest, ThePaletteTimesTheInverseBindIsIdentityAtRest) {
    auto skeleton = MakeSkeleton();
    auto controller = std::make_shared<AnimatorController>("Still");
    // An empty motion sets no joint, so the pose stays at rest.
    controller->AddState("Still", {});
    Object* person = MakePerson("still", *skeleton);
    auto* animator = person->AddComponent<Animator>();
    animator->SetSkeleton(skeleton);
    animator->SetController(controller);
    Step();
    for (int i = 0; i < skeleton->JointCount(); ++i) {
        // This product is what carries a bound vertex to its posed place, so at rest it must leave
        // the vertex where it was.
        const glm::mat4 skin = animator->Palette()[i] * skeleton->InverseBindMatrix(i);
        for (int c = 0; c < 4; ++c) EXPECT_LT(glm::length(skin[c] - glm::mat4(1.0f)[c]), 1e-5f) << i;
        // And the palette is where the joint objects are, in the person's space.
        if (Object* joint = animator->JointObject(i)) {
            // The joint's world position is brought into the person's space to match the palette,
            // whose fourth column is the translation.
            const glm::vec3 expected = person->GetTransform().InverseTransformPoint(joint->GetTransform().Position());
            EXPECT_LT(glm::length(glm::vec3(animator->Palette()[i][3]) - expected), 1e-5f);
        }
    }
}
