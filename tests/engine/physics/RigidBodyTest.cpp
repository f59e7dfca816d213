/*
 * Runs bodies through simulated time and checks where they end up: falling, resting, following
 * their transform, or passing through what their filter leaves out. The fixture's ground has its
 * top at y = 0, so a resting shape's centre is half its thickness above zero. Several tests switch
 * a body between kinematic and dynamic or add it late, because the body, its collider and the
 * transform must agree after such a change. Tests that loop over cases destroy their objects and
 * step once, so that one case cannot land on the last.
 */
#include "tests/engine/physics/PhysicsTest.h"

#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

#include <functional>

using namespace engine;

namespace {

/// An application's group of ray targets: touched by falling bodies, never by the scenery.
constexpr CollisionFilter kRayTargets{CollisionFilter::kFirstUserGroup, CollisionFilter::kDynamic};

class RigidBodyTest : public testing_support::PhysicsTest {
protected:
    /// World position of a collider's centre: where the shape really is.
    static glm::vec3 ShapeCentre(const Collider& collider) {
        // The centre is an offset in the object's own space, so rotation matters. A person's
        // offset of 0.9 along Y points sideways after a 90 degree turn about Z, which leaves the
        // shape's centre as high as the object's position.
        return collider.GetTransform().TransformPoint(collider.Center());
    }
};

struct FallingShape {
    const char* name;
    // Returns the collider it added, so the test can measure the shape's centre whatever its type.
    std::function<Collider*(Object&)> add;
    glm::vec3 eulerDegrees;
    /// Height of the shape's centre once it rests on the ground.
    float restHeight;
};

const FallingShape kFallingShapes[] = {
    {"a crate", [](Object& o) { return o.AddComponent<BoxCollider>(glm::vec3(1.0f)); }, {0, 0, 0}, 0.5f},
    {"a flat plank", [](Object& o) { return o.AddComponent<BoxCollider>(glm::vec3(2.0f, 0.2f, 0.6f)); }, {0, 30, 0}, 0.1f},
    {"a ball", [](Object& o) { return o.AddComponent<SphereCollider>(0.4f); }, {0, 0, 0}, 0.4f},
    {"a person lying down",
     [](Object& o) { return o.AddComponent<CapsuleCollider>(0.3f, 1.8f, glm::vec3(0, 0.9f, 0)); },
     {0, 0, 90},
     0.3f},
};

}  // namespace

TEST_F(RigidBodyTest, AKinematicBodyTurnedDynamicFallsAndRestsOnTheGround) {
    AddGround();
    for (const auto& [name, add, euler, restHeight] : kFallingShapes) {
        SCOPED_TRACE(name);
        Object* object = Create(name);
        object->GetTransform().SetPosition({0, 3, 0});
        object->GetTransform().SetEulerAngles(euler);
        Collider* collider = add(*object);
        auto* body = object->AddComponent<RigidBody>();
        body->SetMass(70.0f);
        body->SetIsKinematic(true);
        const float startHeight = ShapeCentre(*collider).y;
        Simulate(0.5);
        EXPECT_FLOAT_EQ(ShapeCentre(*collider).y, startHeight) << "kinematic bodies do not fall";
        body->SetIsKinematic(false);
        Simulate(0.3);
        // Free fall covers about 0.44 m in 0.3 s, well past the 0.2 m asked for.
        EXPECT_LT(ShapeCentre(*collider).y, startHeight - 0.2f) << "falling";
        // The drop of less than 3 m takes under 0.8 s; the rest of the time is for settling.
        Simulate(3.0);
        EXPECT_NEAR(ShapeCentre(*collider).y, restHeight, 0.02f);
        EXPECT_LT(glm::length(body->Velocity()), 0.05f);
        // The dot product is the cosine of the angle between the up axis now and at the start, so
        // 0.99 allows a tilt of about 8 degrees. The lying person may roll about its own length,
        // since that leaves its up axis unchanged.
        EXPECT_NEAR(std::abs(glm::dot(object->GetTransform().Up(), Transform::Euler(euler) * glm::vec3(0, 1, 0))), 1.0f,
                    0.01f)
            << "it lands the way it fell, without tipping";
        object->Destroy();
        Step();
    }
}

TEST_F(RigidBodyTest, AKinematicBodyFollowsItsTransformAndReportsItsSpeed) {
    AddGround();
    Object* person = AddCapsule("walker", {0, 0, 0});
    auto* body = person->AddComponent<RigidBody>();
    body->SetIsKinematic(true);
    // Walks along +Z at 1.5 m/s, moved by game code each frame; one physics step per frame here,
    // so every step sees the same motion.
    const double frame = Time::FixedDeltaTime();
    // The expected 1.5 m at 1.5 m/s needs the 50 frames to add up to one second, which means a
    // fixed step of 0.02 s. Another step length would need another count.
    for (int i = 0; i < 50; ++i) {
        person->GetTransform().Translate({0, 0, 1.5f * static_cast<float>(frame)}, Space::World);
        Step(frame);
    }
    EXPECT_NEAR(person->GetTransform().Position().z, 1.5f, 1e-3f);
    EXPECT_NEAR(person->GetTransform().Position().y, 0.0f, 1e-6f);
    // The test sets no velocity; the body derives it from its transform's motion, 0.03 m per 0.02
    // s step.
    EXPECT_NEAR(body->Velocity().z, 1.5f, 0.01f);
    EXPECT_EQ(HitName({0, 10, 1.5f}, {0, -1, 0}), "walker");
}

TEST_F(RigidBodyTest, ADynamicBodyTurnedKinematicStopsWhereItIs) {
    AddGround();
    Object* crate = Create("crate");
    crate->GetTransform().SetPosition({0, 5, 0});
    crate->AddComponent<BoxCollider>(glm::vec3(1.0f));
    auto* body = crate->AddComponent<RigidBody>();
    Simulate(0.5);
    const float caught = crate->GetTransform().Position().y;
    // Half a second of free fall takes the crate down by a little over 1.2 m, to below 3.8.
    EXPECT_LT(caught, 4.0f);
    body->SetIsKinematic(true);
    Simulate(1.0);
    EXPECT_FLOAT_EQ(crate->GetTransform().Position().y, caught);
    crate->GetTransform().SetPosition({2, 3, 0});
    Simulate(0.5);
    // Exact equality holds because a kinematic body leaves the position that game code set alone.
    EXPECT_EQ(crate->GetTransform().Position(), glm::vec3(2, 3, 0));
    body->SetIsKinematic(false);
    Simulate(2.0);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
    // The jump from x 0 to x 2 while kinematic must not come back as sideways speed once the body
    // is dynamic again.
    EXPECT_NEAR(crate->GetTransform().Position().x, 2.0f, 0.02f);
}

TEST_F(RigidBodyTest, TheCollisionFilterDecidesWhatABodyLandsOn) {
    struct Case {
        const char* name;
        // Empty means SetCollisionFilter is not called and the collider keeps its automatic
        // filter.
        std::optional<CollisionFilter> filter;
        bool landsOnGround;
    };
    const Case cases[] = {
        {"the automatic filter", std::nullopt, true},
        {"a group whose mask leaves out the scenery", kRayTargets, false},
        {"a filter that touches nothing", CollisionFilter{CollisionFilter::kFirstUserGroup, 0}, false},
        {"an explicit dynamic filter", CollisionFilter{CollisionFilter::kDynamic, CollisionFilter::kEverything}, true},
    };
    AddGround();
    for (const auto& [name, filter, lands] : cases) {
        SCOPED_TRACE(name);
        Object* person = Create("person");
        person->GetTransform().SetPosition({0, 1, 0});
        person->GetTransform().SetEulerAngles({0, 0, 90});
        auto* capsule = person->AddComponent<CapsuleCollider>(0.3f, 1.8f, glm::vec3(0, 0.9f, 0));
        // Set before the body is added, so the body falls under this filter from its first step.
        if (filter) capsule->SetCollisionFilter(*filter);
        person->AddComponent<RigidBody>();
        Simulate(2.0);
        if (lands) {
            // The capsule lies on its side, so the object's height is the centre's height and it
            // rests at the radius, 0.3.
            EXPECT_NEAR(person->GetTransform().Position().y, 0.3f, 0.02f);
        } else {
            // With nothing to stop it, two seconds of falling cover nearly 20 m, so -5 leaves a
            // wide margin.
            EXPECT_LT(person->GetTransform().Position().y, -5.0f);
        }
        person->Destroy();
        Step();
    }
}

TEST_F(RigidBodyTest, AFallingBodyLandsOnPeopleCapsulesThatIgnoreTheGround) {
    AddGround();
    Object* standing = AddCapsule("standing", {0, 0, 0});
    // This mask accepts dynamic bodies only. The capsule has no body of its own and stays where it
    // is, while the ball can still hit it.
    standing->GetComponent<CapsuleCollider>()->SetCollisionFilter(kRayTargets);
    Object* ball = Create("ball");
    ball->GetTransform().SetPosition({0, 4, 0});
    ball->AddComponent<SphereCollider>(0.2f);
    ball->AddComponent<RigidBody>();
    Simulate(1.5);
    // Rests on top of the head (1.8 m) for a moment, or rolls off it: never sinks into it.
    const glm::vec3 p = ball->GetTransform().Position();
    const float horizontal = glm::length(glm::vec2(p.x, p.z));
    // Resting on the head puts the ball's centre at 1.8 + 0.2 = 2.0. Beside the capsule the
    // centres are at least 0.3 + 0.2 = 0.5 apart. Both limits give 0.05 of slack, and a ball
    // inside the capsule fails both.
    EXPECT_TRUE(p.y > 1.95f || horizontal > 0.45f) << p.x << " " << p.y << " " << p.z;
}

TEST_F(RigidBodyTest, ImpulsesAndGravitySwitchesMoveDynamicBodies) {
    Object* ball = Create("ball");
    ball->GetTransform().SetPosition({0, 10, 0});
    ball->AddComponent<SphereCollider>(0.2f);
    auto* body = ball->AddComponent<RigidBody>();
    body->SetMass(2.0f);
    body->SetUseGravity(false);
    Simulate(1.0);
    EXPECT_FLOAT_EQ(ball->GetTransform().Position().y, 10.0f) << "floats without gravity";
    body->AddForce({4, 0, 0}, ForceMode::Impulse);  // 2 m/s for 2 kg
    // Read before any step: the impulse changes the velocity at once.
    EXPECT_NEAR(body->Velocity().x, 2.0f, 1e-4f);
    Simulate(1.0);
    EXPECT_NEAR(ball->GetTransform().Position().x, 2.0f, 0.05f);
    body->SetUseGravity(true);
    Simulate(0.5);
    // Vertical speed starts from zero because gravity was off until now, so half a second gives
    // about -4.9 m/s.
    EXPECT_NEAR(body->Velocity().y, -9.81f * 0.5f, 0.1f);
    body->SetVelocity({0, 0, 0});
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
}

TEST_F(RigidBodyTest, ABodyWithoutAColliderWaitsForOne) {
    AddGround();
    Object* crate = Create("crate");
    crate->GetTransform().SetPosition({0, 3, 0});
    auto* body = crate->AddComponent<RigidBody>();
    Simulate(0.5);
    // With no shape to simulate, the body must not fall, so the height is compared exactly.
    EXPECT_EQ(crate->GetTransform().Position().y, 3.0f);
    EXPECT_EQ(body->AttachedCollider(), nullptr);
    auto* box = crate->AddComponent<BoxCollider>(glm::vec3(1.0f));
    // The collider arrives after the body here, the reverse of the other tests, and the two must
    // still find each other.
    EXPECT_EQ(body->AttachedCollider(), box);
    EXPECT_EQ(box->AttachedRigidBody(), body);
    Simulate(2.0);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
    body->SetEnabled(false);
    EXPECT_EQ(box->AttachedRigidBody(), nullptr);
    EXPECT_TRUE(box->InWorld()) << "without its body the box is static scenery";
    EXPECT_EQ(HitName({0, 5, 0}, {0, -1, 0}), "crate");
}

TEST_F(RigidBodyTest, ABodyThatComesLaterFindsCollidersWhereTheyWereMovedMeanwhile) {
    // A person moved while nothing could fall on them, with no ray in between: whatever falls
    // later lands on them where they are, not where they first stood.
    struct Arrival {
        const char* name;
        bool kinematicMeanwhile;  // a kinematic body was already there (it touches no collider)
    };
    for (const auto& [name, kinematicMeanwhile] : {Arrival{"a new body", false}, Arrival{"a kinematic body turned dynamic", true}}) {
        SCOPED_TRACE(name);
        Object* ground = AddGround();
        Object* person = AddCapsule("person", {0, 0, 0});
        person->GetComponent<CapsuleCollider>()->SetCollisionFilter(kRayTargets);
        Object* ball = Create("ball");
        // Out of the way: the ground reaches only to x = 20 and the person is far off, so nothing
        // meets the ball before it is moved.
        ball->GetTransform().SetPosition({30, 4, 0});
        ball->AddComponent<SphereCollider>(0.2f);
        if (kinematicMeanwhile) ball->AddComponent<RigidBody>()->SetIsKinematic(true);
        Simulate(0.5);
        // A ray here would itself bring the collider up to date and hide what this test is after,
        // so the person is moved with simulation only.
        person->GetTransform().SetPosition({6, 0, 3});
        Simulate(0.5);

        // The ball is placed above the person's new position before it can fall, so its drop
        // starts there.
        ball->GetTransform().SetPosition({6, 4, 3});
        if (kinematicMeanwhile)
            ball->GetComponent<RigidBody>()->SetIsKinematic(false);
        else
            ball->AddComponent<RigidBody>();
        Simulate(1.5);
        // On the head (1.8 m), or rolled off it; fallen through, it would lie on the ground.
        const glm::vec3 p = ball->GetTransform().Position();
        const float horizontal = glm::length(glm::vec2(p.x - 6.0f, p.z - 3.0f));
        // Had the collider stayed at the origin, the ball would drop straight to the ground, with
        // y near 0.2 and no horizontal offset, and fail both conditions.
        EXPECT_TRUE(p.y > 1.95f || horizontal > 0.45f) << p.x << " " << p.y << " " << p.z;
        // The ground goes too, because each round adds its own.
        for (Object* o : {ground, person, ball}) o->Destroy();
        Step();
    }
}
