/*
 * Probes colliders with rays fired straight after each change to a transform, size, enabled flag
 * or scene, mostly with no step in between, so a stale shape shows up as a wrong hit. HitName
 * gives "" for a miss, which is how the tests state that nothing is there. Step runs where a
 * destroyed object or a scene load has to take effect before the next check.
 */
#include "tests/engine/physics/PhysicsTest.h"

#include "engine/core/SceneManager.h"

#include <functional>

using namespace engine;

namespace {

class ColliderTest : public testing_support::PhysicsTest {};

/// A ray straight down at (x, z): what it hits first.
glm::vec3 Above(float x, float z) { return {x, 20, z}; }
const glm::vec3 kDown{0, -1, 0};

}  // namespace

TEST_F(ColliderTest, AColliderFollowsItsMovedObjectBeforeTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(Object& crowd, Object& person)> move;
        // Only x and z aim the ray; y stays 0 in each row because the head is checked at a fixed
        // 1.8.
        glm::vec3 expectedFeet;
    };
    const Case cases[] = {
        {"moving the object", [](Object&, Object& p) { p.GetTransform().SetPosition({4, 0, 1}); }, {4, 0, 1}},
        {"moving its parent", [](Object& c, Object&) { c.GetTransform().SetPosition({-3, 0, 2}); }, {-3, 0, 2}},
        {"turning its parent", [](Object& c, Object& p) {
             // The offset is needed: at its parent's origin the person would stay put when the
             // parent turns.
             p.GetTransform().SetLocalPosition({2, 0, 0});
             c.GetTransform().SetEulerAngles({0, 90, 0});  // +X turns to -Z
         }, {0, 0, -2}},
        {"reparenting it under a moved object", [](Object& c, Object& p) {
             Object* cart = c.GetScene().CreateObject("cart");
             cart->GetTransform().SetPosition({6, 0, -6});
             // With false the person keeps its local position, here zero, and so lands on the
             // cart.
             p.SetParent(cart, false);
         }, {6, 0, -6}},
    };
    for (const auto& [name, move, expectedFeet] : cases) {
        SCOPED_TRACE(name);
        Object* crowd = Create("crowd");
        Object* person = AddCapsule("person", {0, 0, 0});
        person->SetParent(crowd, false);
        // Proves the person is hit at the origin first, so that the miss after the move means
        // something.
        ASSERT_EQ(HitName(Above(0, 0), kDown), "person");
        move(*crowd, *person);
        // No frame in between: the ray itself brings Bullet up to date.
        EXPECT_EQ(HitName(Above(0, 0), kDown), "") << "still at the old place";
        auto hit = Ray(Above(expectedFeet.x, expectedFeet.z), kDown);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->Name(), "person");
        EXPECT_NEAR(hit->point.y, 1.8f, 2e-3f);
        crowd->Destroy();
        // In the last row the person is no longer the crowd's child, so it is destroyed
        // separately.
        person->Destroy();
        Step();
    }
}

TEST_F(ColliderTest, ScalingAnObjectScalesItsCollider) {
    Object* person = AddCapsule("person", {0, 0, 0});
    person->GetTransform().SetLocalScale({2, 1.5f, 2});  // radius 0.6, height 2.7
    auto top = Ray(Above(0, 0), kDown);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->point.y, 2.7f, 2e-3f);
    // The two rays pass either side of the scaled radius 0.6, at the height of the scaled centre,
    // 0.9 * 1.5 = 1.35.
    EXPECT_EQ(HitName({0.55f, 1.35f, -5}, {0, 0, 1}), "person");
    EXPECT_EQ(HitName({0.65f, 1.35f, -5}, {0, 0, 1}), "");
    // Squashed below its diameter a capsule is a ball.
    person->GetTransform().SetLocalScale({2, 0.5f, 2});
    top = Ray(Above(0, 0), kDown);
    ASSERT_TRUE(top);
    // The height 1.8 * 0.5 = 0.9 is less than the diameter 1.2, so the radius wins: centre 0.45
    // plus 0.6 puts the top at 1.05, not 0.9.
    EXPECT_NEAR(top->point.y, 0.45f + 0.6f, 2e-3f);
}

TEST_F(ColliderTest, ChangingTheSizeOfAColliderTakesEffectAtOnce) {
    Object* person = AddCapsule("person", {0, 0, 0});
    auto* capsule = person->GetComponent<CapsuleCollider>();
    EXPECT_EQ(HitName(Above(0.4f, 0), kDown), "");
    capsule->SetRadius(0.5f);
    EXPECT_EQ(HitName(Above(0.4f, 0), kDown), "person");
    capsule->SetCenter({0, 0.5f, 0});
    capsule->SetHeight(1.0f);
    auto top = Ray(Above(0, 0), kDown);
    ASSERT_TRUE(top);
    // Height 1.0 equals twice the radius, a ball from y 0 to 1. With the old centre at 0.9 the top
    // would be at 1.4.
    EXPECT_NEAR(top->point.y, 1.0f, 2e-3f);
}

TEST_F(ColliderTest, DisabledCollidersAndInactiveObjectsAreNotInTheWorld) {
    Object* person = AddCapsule("person", {0, 0, 0});
    auto* capsule = person->GetComponent<CapsuleCollider>();
    EXPECT_TRUE(capsule->InWorld());
    capsule->SetEnabled(false);
    EXPECT_FALSE(capsule->InWorld());
    EXPECT_EQ(HitName(Above(0, 0), kDown), "");
    capsule->SetEnabled(true);
    EXPECT_EQ(HitName(Above(0, 0), kDown), "person");
    person->SetActive(false);
    EXPECT_EQ(HitName(Above(0, 0), kDown), "");
    person->GetTransform().SetPosition({3, 0, 0});  // moved while away
    person->SetActive(true);
    EXPECT_EQ(HitName(Above(3, 0), kDown), "person");
    // Leaving and re-entering the world twice must not register the collider twice.
    EXPECT_EQ(World().ColliderCount(), 1u);
    person->Destroy();
    Step();
    EXPECT_EQ(World().ColliderCount(), 0u);
    EXPECT_EQ(HitName(Above(3, 0), kDown), "");
}

TEST_F(ColliderTest, TheWorldLivesAndDiesWithItsScene) {
    AddCapsule("person", {0, 0, 0});
    Object* kept = AddCapsule("kept", {5, 0, 0});
    GetEngine().Scenes().DontDestroyOnLoad(*kept);
    ASSERT_NE(PhysicsWorld::Find(ActiveScene()), nullptr);
    GetEngine().Scenes().Register("Other", [](Scene&) {});
    GetEngine().Scenes().LoadScene("Other");
    Step();
    // The new scene starts without a world; the kept person went on in the kept scene's world.
    EXPECT_EQ(PhysicsWorld::Find(ActiveScene()), nullptr);
    PhysicsWorld* keptWorld = PhysicsWorld::Find(GetEngine().Scenes().KeptScene());
    ASSERT_NE(keptWorld, nullptr);
    EXPECT_EQ(keptWorld->ColliderCount(), 1u);
    RaycastHit hit;
    // Asks the kept world directly, since the Ray helper goes to the active scene's world.
    ASSERT_TRUE(keptWorld->Raycast(Above(5, 0), kDown, hit));
    EXPECT_EQ(hit.object->Name(), "kept");
    EXPECT_FALSE(keptWorld->Raycast(Above(0, 0), kDown, hit));
}
