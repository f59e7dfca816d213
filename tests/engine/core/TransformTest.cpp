/*
 * Fixes the conventions of the transform maths: angles in degrees, the directions of positive
 * turns, how poses combine through parents and what reparenting keeps. Tests set a known pose and
 * compare the result with values worked out by hand, mostly within a small tolerance.
 */
#include "engine/core/Object.h"
#include "tests/support/SceneTest.h"

using namespace engine;
using testing_support::SceneTest;

namespace {
class TransformTest : public SceneTest {};

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(TransformTest, EulerAnglesRoundTripAndWrapInto0To360) {
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90.5f, 0}, {-10, -45, 0}, {80, 200, 359}};
    for (glm::vec3 e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        const glm::vec3 back = Transform::ToEuler(Transform::Euler(e));
        // glm::mod takes the sign of the divisor, so -10 becomes 350 and -45 becomes 315.
        const glm::vec3 wrapped = glm::mod(e, glm::vec3(360.0f));
        ExpectNear(back, wrapped, 2e-3f);
    }
}

TEST_F(TransformTest, PositiveYawTurnsForwardToTheRightAndPositivePitchLooksDown) {
    Object* o = Create("o");
    o->GetTransform().SetEulerAngles({0, 90, 0});
    ExpectNear(o->GetTransform().Forward(), {1, 0, 0});
    o->GetTransform().SetEulerAngles({30, 0, 0});
    // A pitch of 30 degrees gives a y of -sin 30, which is -0.5.
    EXPECT_LT(o->GetTransform().Forward().y, -0.49f);
}

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    Object* parent = Create("p");
    Object* child = Create("c", parent);
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved by 10
    // to x = 12.
    ExpectNear(child->GetTransform().Position(), {12, 0, 0});
    child->GetTransform().SetPosition({10, 5, 0});
    // The way back: 5 above the parent, untouched by the yaw, divided by the scale of 2.
    ExpectNear(child->GetTransform().LocalPosition(), {0, 2.5f, 0});
    child->GetTransform().SetEulerAngles({0, 0, 0});
    // Cancelling the parent's 90 takes -90, which reads as 270.
    ExpectNear(child->GetTransform().LocalEulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseWhenAsked) {
    Object* a = Create("a");
    Object* b = Create("b");
    a->GetTransform().SetPosition({1, 2, 3});
    b->GetTransform().SetPosition({-5, 0, 0});
    b->GetTransform().SetEulerAngles({0, 45, 0});
    a->SetParent(b, true);
    ExpectNear(a->GetTransform().Position(), {1, 2, 3});
    a->SetParent(nullptr, false);
    // Without keeping the world pose, the local pose under b, about (2.1, 2, 6.4), becomes the
    // world pose.
    EXPECT_NE(a->GetTransform().Position().x, 1.0f);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    Object* o = Create("o");
    o->GetTransform().SetPosition({0, 10, 0});
    o->GetTransform().LookAt({10, 0, 10});
    ExpectNear(o->GetTransform().Forward(), glm::normalize(glm::vec3(10, -10, 10)));
    EXPECT_GT(o->GetTransform().Up().y, 0.0f);
    // The view direction is parallel to world up here, so a cross product of the two is zero and
    // cannot be normalised.
    o->GetTransform().LookAt({0, 0, 0});  // straight down: no NaN
    ExpectNear(o->GetTransform().Forward(), {0, -1, 0});
}

TEST_F(TransformTest, RotateAboutALocalAxisFollowsTheObjectsOwnFrame) {
    Object* o = Create("o");
    o->GetTransform().SetEulerAngles({0, 90, 0});  // local Z now points along world X
    o->GetTransform().Rotate(glm::vec3(0, 0, 1), 90.0f, Space::Self);
    // Turning about its own Z leaves forward in place and moves up from Y to Z; about world Z,
    // forward itself would swing to Y.
    ExpectNear(o->GetTransform().Forward(), {1, 0, 0});
    ExpectNear(o->GetTransform().Up(), {0, 0, 1});
}
