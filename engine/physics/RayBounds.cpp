/*
 * Computes a cheap lower bound on the distance at which a ray can touch a shape grown by a margin,
 * working in the shape's own frame. RayEntryBound picks the routine by shape type; each gives 0
 * from inside and infinity for a miss. Raycast sorts by these bounds and stops once one exceeds
 * its best hit, so a bound that is too large could lose the closest hit.
 */
#include "engine/physics/RayBounds.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kMiss = std::numeric_limits<float>::infinity();

/// Entry into a sphere at `centre`: 0 from inside, kMiss when the ray passes it.
float SphereEntry(const btVector3& o, const btVector3& d, const btVector3& centre, float radius) {
    const btVector3 oc = o - centre;
    const float c = oc.dot(oc) - radius * radius;
    if (c <= 0.0f) return 0.0f;
    const float b = oc.dot(d);
    const float h = b * b - c;
    // With the origin outside, b > 0 means the centre lies behind the ray. From 5 units away
    // straight at a radius of 1: b = -5, c = 24, h = 1, entry 4.
    if (h < 0.0f || b > 0.0f) return kMiss;
    return std::max(-b - std::sqrt(h), 0.0f);
}

float CapsuleEntry(const btCapsuleShape& capsule, const btVector3& o, const btVector3& d, float margin) {
    const int up = capsule.getUpAxis();
    const int a1 = (up + 1) % 3, a2 = (up + 2) % 3;
    const float half = capsule.getHalfHeight();
    const float r = capsule.getRadius() + margin;
    float best = kMiss;
    // Side: the infinite cylinder around the axis, kept where it lies between the caps.
    const float qa = d[a1] * d[a1] + d[a2] * d[a2];
    const float qb = o[a1] * d[a1] + o[a2] * d[a2];
    const float qc = o[a1] * o[a1] + o[a2] * o[a2] - r * r;
    if (qc <= 0.0f && std::abs(o[up]) <= half) return 0.0f;
    if (qa > 1e-12f) {
        const float h = qb * qb - qa * qc;
        if (h >= 0.0f) {
            const float t = (-qb - std::sqrt(h)) / qa;
            const float along = o[up] + t * d[up];
            // A crossing past the cap centres is dropped here; the two cap spheres below cover
            // those ends.
            if (t >= 0.0f && along >= -half && along <= half) best = t;
        }
    }
    btVector3 cap(0, 0, 0);
    cap[up] = half;
    best = std::min(best, SphereEntry(o, d, cap, r));
    cap[up] = -half;
    return std::min(best, SphereEntry(o, d, cap, r));
}

float BoxEntry(const btBoxShape& box, const btVector3& o, const btVector3& d, float margin) {
    const btVector3 half = box.getHalfExtentsWithMargin() + btVector3(margin, margin, margin);
    float near = 0.0f;
    float far = kMiss;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these faces never crosses them, so only its start decides, and the
        // division is avoided.
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < -half[axis] || o[axis] > half[axis]) return kMiss;
            continue;
        }
        const float inverse = 1.0f / d[axis];
        float t0 = (-half[axis] - o[axis]) * inverse;
        float t1 = (half[axis] - o[axis]) * inverse;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        // The latest entry must not come after the earliest exit. A box behind the origin has a
        // negative exit, below the starting 0, and misses.
        if (near > far) return kMiss;
    }
    return near;
}

}  // namespace

float RayEntryBound(const btCollisionShape& shape, const btVector3& origin, const btVector3& direction, float margin) {
    switch (shape.getShapeType()) {
        case CAPSULE_SHAPE_PROXYTYPE:
            return CapsuleEntry(static_cast<const btCapsuleShape&>(shape), origin, direction, margin);
        case SPHERE_SHAPE_PROXYTYPE:
            return SphereEntry(origin, direction, btVector3(0, 0, 0),
                               static_cast<const btSphereShape&>(shape).getRadius() + margin);
        case BOX_SHAPE_PROXYTYPE:
            return BoxEntry(static_cast<const btBoxShape&>(shape), origin, direction, margin);
        default:
            // Zero is the lowest bound, so other shapes still get the exact test.
            return 0.0f;
    }
}

}  // namespace engine
