#include "tests/engine/physics/PhysicsTest.h"

#include "engine/core/Random.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>
#include <optional>

using namespace engine;

namespace {

class RaycastTest : public testing_support::PhysicsTest {};

/// First distance along the unit ray (o, d) at which it touches the capsule around segment a-b of
/// radius r, computed in double precision: the union of the side of the cylinder and the two end
/// spheres, so the smallest entry over the three pieces is the entry into the capsule.
std::optional<double> RayCapsule(const glm::dvec3& o, const glm::dvec3& d, const glm::dvec3& a, const glm::dvec3& b,
                                 double r) {
    double best = std::numeric_limits<double>::infinity();
    const glm::dvec3 ba = b - a;
    const glm::dvec3 oa = o - a;
    const double baba = glm::dot(ba, ba);
    const double bard = glm::dot(ba, d);
    const double baoa = glm::dot(ba, oa);
    const double rdoa = glm::dot(d, oa);
    const double oaoa = glm::dot(oa, oa);
    const double qa = baba - bard * bard;
    const double qb = baba * rdoa - baoa * bard;
    const double qc = baba * oaoa - baoa * baoa - r * r * baba;
    const double h = qb * qb - qa * qc;
    if (qa > 1e-12 && h >= 0.0) {
        const double t = (-qb - std::sqrt(h)) / qa;
        const double y = baoa + t * bard;
        if (t >= 0.0 && y > 0.0 && y < baba) best = t;
    }
    for (const glm::dvec3& c : {a, b}) {
        const glm::dvec3 oc = o - c;
        const double sb = glm::dot(oc, d);
        const double sc = glm::dot(oc, oc) - r * r;
        const double sh = sb * sb - sc;
        if (sh < 0.0) continue;
        const double t = -sb - std::sqrt(sh);
        if (t >= 0.0) best = std::min(best, t);
    }
    if (!std::isfinite(best)) return std::nullopt;
    return best;
}

/// Distance from the ray to the capsule's segment minus the radius: how far a miss missed (or,
/// negative, how deep a hit went). Rays within a hair of the surface are left out of the
/// comparison: there a float ray and a double one may fairly disagree.
double Clearance(const glm::dvec3& o, const glm::dvec3& d, const glm::dvec3& a, const glm::dvec3& b, double r) {
    double best = std::numeric_limits<double>::infinity();
    // Sampled every 0.7 mm along the segment: plenty for telling grazes from clear cases.
    for (int i = 0; i <= 2000; ++i) {
        const glm::dvec3 p = a + (b - a) * (i / 2000.0);
        const double t = std::max(0.0, glm::dot(p - o, d));
        best = std::min(best, glm::length(o + d * t - p));
    }
    return best - r;
}

/// Signed distance of a point from the capsule's surface.
double SurfaceOffset(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b, double r) {
    const double s = glm::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0, 1.0);
    return glm::length(p - (a + (b - a) * s)) - r;
}

// Bullet's GJK ray test converges to within a millimetre of the surface. Along the ray that can
// be a few millimetres where the ray meets the surface at a glancing angle.
constexpr double kSurfaceTolerance = 1.5e-3;
constexpr double kDistanceTolerance = 1e-2;

struct CapsuleRay {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    bool hits;
};

// Capsule: feet at the origin, radius 0.3, height 1.8, so its segment runs from y 0.3 to 1.5.
const CapsuleRay kCapsuleRays[] = {
    {"straight at the middle", {0, 1, -5}, {0, 0, 1}, true},
    {"grazing the side inside", {0.295f, 1, -5}, {0, 0, 1}, true},
    {"grazing the side outside", {0.305f, 1, -5}, {0, 0, 1}, false},
    {"through the top cap", {0, 1.7f, -5}, {0, 0, 1}, true},
    {"grazing the top cap inside", {0, 1.795f, -5}, {0, 0, 1}, true},
    {"over the top cap", {0, 1.805f, -5}, {0, 0, 1}, false},
    {"down onto the head", {0, 5, 0}, {0, -1, 0}, true},
    {"down onto the shoulder of the cap", {0.2f, 5, 0}, {0, -1, 0}, true},
    {"down past the side", {0.31f, 5, 0}, {0, -1, 0}, false},
    {"from the tower at the chest", {10, 8, -10}, {-10, -6.8f, 10}, true},
    {"from the tower over the head", {10, 8, -10}, {-10, -5.9f, 10}, false},
    {"diagonal across the corner of the cap", {-3, 2.9f, 0.1f}, {1, -0.5f, 0}, true},
    {"pointing away", {0, 1, -5}, {0, 0, -1}, false},
    {"parallel to the axis, beside it", {0.35f, -3, 0}, {0, 1, 0}, false},
    {"parallel to the axis, up from below", {0.1f, -3, 0}, {0, 1, 0}, true},
};

}  // namespace

TEST_F(RaycastTest, RaysAgainstACapsuleAgreeWithItsGeometry) {
    AddCapsule("person", {0, 0, 0});
    const glm::dvec3 a(0, 0.3, 0), b(0, 1.5, 0);
    for (const auto& [name, origin, direction, hits] : kCapsuleRays) {
        SCOPED_TRACE(name);
        const glm::dvec3 d = glm::normalize(glm::dvec3(direction));
        const auto expected = RayCapsule(glm::dvec3(origin), d, a, b, 0.3);
        ASSERT_EQ(expected.has_value(), hits) << "the table itself is wrong";
        const auto hit = Ray(origin, direction);
        ASSERT_EQ(hit.has_value(), hits);
        if (!hits) continue;
        EXPECT_NEAR(hit->distance, *expected, kDistanceTolerance);
        EXPECT_NEAR(SurfaceOffset(glm::dvec3(hit->point), a, b, 0.3), 0.0, kSurfaceTolerance);
        const glm::vec3 point = origin + glm::vec3(d) * static_cast<float>(*expected);
        EXPECT_EQ(hit->object->Name(), "person");
        // The normal points away from the capsule's axis at the hit point.
        const glm::dvec3 p(point);
        const double s = glm::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0, 1.0);
        const glm::vec3 normal = glm::normalize(glm::vec3(p - (a + (b - a) * s)));
        EXPECT_GT(glm::dot(hit->normal, normal), 0.99f);
    }
}

TEST_F(RaycastTest, SeededRandomRaysAtARotatedCapsuleAgreeWithItsGeometry) {
    // A person lying on its side, turned about the vertical too: the shape follows the rotation.
    Object* body = AddCapsule("fallen", {2, 0.3f, 1});
    body->GetTransform().SetRotation(Transform::Euler({0, 30, 90}));
    const glm::dvec3 feet(2, 0.3, 1);
    const glm::dquat q(glm::quat(body->GetTransform().Rotation()));
    const glm::dvec3 a = feet + q * glm::dvec3(0, 0.3, 0);
    const glm::dvec3 b = feet + q * glm::dvec3(0, 1.5, 0);
    Random::InitState(7);
    int hits = 0, misses = 0;
    for (int i = 0; i < 1000; ++i) {
        // Origins on a sphere around the capsule, aimed near it so that hits and misses both occur.
        const glm::dvec3 centre = (a + b) * 0.5;
        const glm::dvec3 origin = centre + glm::normalize(glm::dvec3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f),
                                                                     Random::Range(-1.0f, 1.0f))) * 6.0;
        const glm::dvec3 aim = centre + glm::dvec3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f),
                                                   Random::Range(-1.0f, 1.0f));
        const glm::dvec3 d = glm::normalize(aim - origin);
        if (std::abs(Clearance(origin, d, a, b, 0.3)) < 2e-3) continue;
        const auto expected = RayCapsule(origin, d, a, b, 0.3);
        const auto hit = Ray(glm::vec3(origin), glm::vec3(d));
        ASSERT_EQ(hit.has_value(), expected.has_value()) << "ray " << i;
        if (!expected) {
            ++misses;
            continue;
        }
        ++hits;
        EXPECT_NEAR(hit->distance, *expected, kDistanceTolerance) << "ray " << i;
        EXPECT_NEAR(SurfaceOffset(glm::dvec3(hit->point), a, b, 0.3), 0.0, kSurfaceTolerance) << "ray " << i;
        EXPECT_LT(glm::dot(glm::dvec3(hit->normal), d), 0.0) << "ray " << i << " reports where it enters";
    }
    EXPECT_GT(hits, 250);
    EXPECT_GT(misses, 250);
}

TEST_F(RaycastTest, LayerMasksDecideWhatARaySees) {
    struct Case {
        const char* name;
        int frontLayer;
        std::uint32_t mask;
        const char* expected;
    };
    // A person in front of a wall; the ray goes through the person's chest into the wall.
    const Case cases[] = {
        {"default mask sees layer 0", 0, PhysicsWorld::kDefaultRaycastLayers, "front"},
        {"default mask skips the ignore-raycast layer and finds what is behind", 2, PhysicsWorld::kDefaultRaycastLayers,
         "wall"},
        {"a mask of only layer 2 sees layer 2", 2, 1u << 2, "front"},
        {"a mask without the person's layer sees the wall", 9, ~(1u << 9), "wall"},
        {"a mask of only the person's layer sees the person", 9, 1u << 9, "front"},
        {"a mask of a layer nobody is on sees nothing", 9, 1u << 20, ""},
        {"layer 31 is a layer like the others", 31, 1u << 31, "front"},
    };
    Object* front = AddCapsule("front", {0, 0, 0});
    Object* wall = Create("wall");
    wall->GetTransform().SetPosition({0, 1.5f, 3});
    wall->AddComponent<BoxCollider>(glm::vec3(10, 3, 0.5f));
    for (const auto& [name, frontLayer, mask, expected] : cases) {
        SCOPED_TRACE(name);
        front->SetLayer(frontLayer);
        wall->SetLayer(frontLayer == 0 ? 1 : 0);
        EXPECT_EQ(HitName({0, 1, -5}, {0, 0, 1}, mask), expected);
    }
}

TEST_F(RaycastTest, TheClosestHitIsReportedWhateverTheOrderOfCreation) {
    AddCapsule("far", {0, 0, 6});
    AddCapsule("near", {0, 0, 2});
    AddCapsule("nearest", {0, 0, -1});
    auto hit = Ray({0, 1, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->Name(), "nearest");
    EXPECT_NEAR(hit->distance, 3.7f, 1e-3f);
    EXPECT_EQ(HitName({0, 1, 10}, {0, 0, -1}), "far");
}

TEST_F(RaycastTest, TriggersAreSeenOnlyWhenTheQueryAsksForThem) {
    Object* zone = Create("zone");
    zone->GetTransform().SetPosition({0, 1, 0});
    zone->AddComponent<BoxCollider>(glm::vec3(2, 2, 2))->SetIsTrigger(true);
    AddCapsule("behind", {0, 0, 4});
    auto seen = Ray({0, 1, -5}, {0, 0, 1}, 100.0f, PhysicsWorld::kDefaultRaycastLayers, QueryTriggers::Collide);
    auto ignored = Ray({0, 1, -5}, {0, 0, 1}, 100.0f, PhysicsWorld::kDefaultRaycastLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(seen && ignored);
    EXPECT_EQ(seen->object->Name(), "zone");
    EXPECT_NEAR(seen->distance, 4.0f, 1e-3f);
    EXPECT_EQ(ignored->object->Name(), "behind");
}

TEST_F(RaycastTest, MaxDistanceCutsTheRayShort) {
    AddCapsule("person", {0, 0, 0});
    EXPECT_FALSE(Ray({0, 1, -5}, {0, 0, 1}, 4.6f));
    EXPECT_TRUE(Ray({0, 1, -5}, {0, 0, 1}, 4.8f));
    EXPECT_FALSE(Ray({0, 1, -5}, {0, 0, 0})) << "a ray needs a direction";
}

TEST_F(RaycastTest, BoxesAndSpheresReportTheirSurfaces) {
    struct Case {
        const char* name;
        glm::vec3 origin;
        glm::vec3 direction;
        float distance;
        glm::vec3 normal;
    };
    Object* crate = Create("crate");
    crate->GetTransform().SetPosition({0, 0.5f, 0});
    crate->GetTransform().SetEulerAngles({0, 90, 0});  // a quarter turn changes nothing for a cube
    crate->AddComponent<BoxCollider>(glm::vec3(1, 1, 1));
    Object* ball = Create("ball");
    ball->GetTransform().SetPosition({5, 1, 0});
    ball->GetTransform().SetLocalScale({2, 2, 2});
    ball->AddComponent<SphereCollider>(0.25f);
    const Case cases[] = {
        {"box side", {-3, 0.5f, 0}, {1, 0, 0}, 2.5f, {-1, 0, 0}},
        {"box top", {0.2f, 4, 0.2f}, {0, -1, 0}, 3.0f, {0, 1, 0}},
        {"scaled sphere", {5, 5, 0}, {0, -1, 0}, 3.5f, {0, 1, 0}},
    };
    for (const auto& [name, origin, direction, distance, normal] : cases) {
        SCOPED_TRACE(name);
        auto hit = Ray(origin, direction);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, distance, 1e-3f);
        EXPECT_GT(glm::dot(hit->normal, normal), 0.999f);
    }
}
