#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RayBounds.h"
#include "engine/physics/RigidBody.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

namespace {

/// How much the shapes are grown for the nearest-first ordering of ray candidates: far beyond
/// the millimetre GJK may stray from a surface, far below the gap between two people.
constexpr float kRayBoundMargin = 0.02f;

/// Collects the colliders whose bounds the ray crosses and which the query may see (layer,
/// trigger policy), each with the distance before which the ray cannot touch it. Filtering here,
/// before any exact test, means a filtered collider in front never hides one behind it.
class RayCandidates final : public btBroadphaseRayCallback {
public:
    RayCandidates(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
                  QueryTriggers triggers, std::vector<PhysicsWorld::RayCandidate>& out)
        : m_Origin(ToBullet(origin)), m_Direction(ToBullet(direction)), m_MaxDistance(maxDistance),
          m_LayerMask(layerMask), m_Triggers(triggers), m_Out(out) {
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] = direction[axis] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = maxDistance;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const auto* collider = static_cast<const Collider*>(object->getUserPointer());
        if (!collider) return true;
        if (m_Triggers == QueryTriggers::Ignore && collider->IsTrigger()) return true;
        const int layer = collider->GetObject().Layer();
        if (layer < 0 || layer >= 32 || (m_LayerMask & (1u << layer)) == 0) return true;
        const btTransform& pose = object->getWorldTransform();
        const btMatrix3x3& basis = pose.getBasis();
        // Into the shape's frame; rotations only, so the direction stays unit length.
        const float bound = RayEntryBound(*object->getCollisionShape(), (m_Origin - pose.getOrigin()) * basis,
                                          m_Direction * basis, kRayBoundMargin);
        if (bound <= m_MaxDistance) m_Out.push_back({bound, object});
        return true;
    }

private:
    btVector3 m_Origin;
    btVector3 m_Direction;
    float m_MaxDistance;
    std::uint32_t m_LayerMask;
    QueryTriggers m_Triggers;
    std::vector<PhysicsWorld::RayCandidate>& m_Out;
};

}  // namespace

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (PhysicsWorld* world = scene.GetService<PhysicsWorld>()) return *world;
    return scene.AddService(std::make_unique<PhysicsWorld>(scene));
}

PhysicsWorld::PhysicsWorld(Scene& scene) : m_Scene(scene), m_Bullet(std::make_unique<Bullet>()) {
    m_Bullet->world.setGravity(ToBullet(m_Gravity));
    // Only moving bodies get their bounds refreshed each step; colliders that move without a body
    // (people, doors) refresh their own through updateSingleAabb when they are synced.
    m_Bullet->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene destroys its objects before its services, so whatever is still registered belongs
    // to an object that moved to another scene: it carries on in that scene's world.
    HandOverMovedComponents();
    for (Collider* c : m_Colliders) {
        RemoveFromBullet(*c);
        c->m_World = nullptr;
        c->m_Body = nullptr;
    }
    for (RigidBody* b : m_Bodies) {
        b->m_World = nullptr;
        b->m_Collider = nullptr;
    }
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    m_Gravity = gravity;
    m_Bullet->world.setGravity(ToBullet(gravity));
    // Bodies pick the world's gravity up when they are added; the ones already in need it now.
    for (RigidBody* body : m_Bodies) body->ApplyGravity();
}

void PhysicsWorld::FixedStep(double seconds) {
    HandOverMovedComponents();
    // A collider without a body only takes part in a step through the dynamic bodies it may push
    // or stop. With none in the world, the ones game code moved (a walking crowd) are left where
    // Bullet last saw them until a ray, which syncs them first, or a step that has such a body:
    // moving a few hundred of them in the broadphase at every step costs more than the rest of it.
    const bool anyDynamic = std::any_of(m_Bodies.begin(), m_Bodies.end(),
                                        [](const RigidBody* b) { return b->m_Collider && !b->IsKinematic(); });
    for (Collider* c : m_Colliders)
        if (anyDynamic || c->m_Body) c->SyncIfMoved();
    // Without bodies a step moves nothing and finds no contacts (colliders without a body never
    // touch each other): only the broadphase's own upkeep would run.
    if (m_Bodies.empty()) return;
    m_Bullet->world.stepSimulation(static_cast<btScalar>(seconds), 0);
    for (RigidBody* body : m_Bodies) body->WriteBack();
}

void PhysicsWorld::SyncTransforms() {
    for (Collider* c : m_Colliders) c->SyncIfMoved();
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask, QueryTriggers triggers) {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return false;
    SyncTransforms();
    const glm::vec3 unit = direction / length;
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * maxDistance);

    m_RayCandidates.clear();
    RayCandidates candidates(origin, unit, maxDistance, layerMask, triggers, m_RayCandidates);
    m_Bullet->broadphase.rayTest(from, to, candidates);
    std::sort(m_RayCandidates.begin(), m_RayCandidates.end(),
              [](const RayCandidate& a, const RayCandidate& b) { return a.bound < b.bound; });

    // The hit itself is Bullet's: its default (sub-simplex) ray test reports false hits on
    // capsules, its GJK test does not.
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    const btTransform fromPose(btQuaternion::getIdentity(), from);
    const btTransform toPose(btQuaternion::getIdentity(), to);
    for (const RayCandidate& candidate : m_RayCandidates) {
        if (candidate.bound > result.m_closestHitFraction * maxDistance) break;  // nothing further can be closer
        btCollisionWorld::rayTestSingle(fromPose, toPose, candidate.object, candidate.object->getCollisionShape(),
                                        candidate.object->getWorldTransform(), result);
    }
    if (!result.hasHit()) return false;

    auto* collider = static_cast<Collider*>(result.m_collisionObject->getUserPointer());
    hit.collider = collider;
    hit.object = &collider->GetObject();
    hit.rigidBody = collider->AttachedRigidBody();
    hit.distance = result.m_closestHitFraction * maxDistance;
    hit.point = origin + unit * hit.distance;
    glm::vec3 normal = FromBullet(result.m_hitNormalWorld);
    const float normalLength = glm::length(normal);
    hit.normal = normalLength > 1e-12f ? normal / normalLength : -unit;
    return true;
}

void PhysicsWorld::Register(Collider& collider) {
    assert(!collider.m_World);
    collider.m_World = this;
    collider.m_WorldIndex = m_Colliders.size();
    m_Colliders.push_back(&collider);
    Rebind(collider.GetObject());
}

void PhysicsWorld::Unregister(Collider& collider) {
    assert(collider.m_World == this);
    RemoveFromBullet(collider);
    if (collider.m_Body) collider.m_Body->m_Collider = nullptr;
    collider.m_Body = nullptr;
    Collider* last = m_Colliders.back();
    m_Colliders[collider.m_WorldIndex] = last;
    last->m_WorldIndex = collider.m_WorldIndex;
    m_Colliders.pop_back();
    collider.m_World = nullptr;
    Rebind(collider.GetObject());
}

void PhysicsWorld::Register(RigidBody& body) {
    assert(!body.m_World);
    body.m_World = this;
    body.m_WorldIndex = m_Bodies.size();
    m_Bodies.push_back(&body);
    Rebind(body.GetObject());
}

void PhysicsWorld::Unregister(RigidBody& body) {
    assert(body.m_World == this);
    if (Collider* collider = body.m_Collider) {
        RemoveFromBullet(*collider);
        collider->m_Body = nullptr;
        body.m_Collider = nullptr;
    }
    RigidBody* last = m_Bodies.back();
    m_Bodies[body.m_WorldIndex] = last;
    last->m_WorldIndex = body.m_WorldIndex;
    m_Bodies.pop_back();
    body.m_World = nullptr;
    Rebind(body.GetObject());
}

void PhysicsWorld::Rebind(Object& object) {
    RigidBody* body = nullptr;
    Collider* colliders[8];
    std::size_t count = 0;
    std::size_t extra = 0;
    for (const auto& component : object.Components()) {
        if (auto* b = dynamic_cast<RigidBody*>(component.get())) {
            if (b->m_World == this && !body) body = b;
        } else if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->m_World == this) {
            if (count < std::size(colliders)) {
                colliders[count++] = c;
            } else {
                ++extra;
            }
        }
    }
    assert(extra == 0 && "more than 8 colliders on one object");
    (void)extra;

    for (std::size_t i = 0; i < count; ++i) RemoveFromBullet(*colliders[i]);
    if (body && body->m_Collider) body->m_Collider->m_Body = nullptr;
    if (body) body->m_Collider = nullptr;
    for (std::size_t i = 0; i < count; ++i) colliders[i]->m_Body = nullptr;

    if (body && count > 0) {
        body->m_Collider = colliders[0];
        colliders[0]->m_Body = body;
        if (count > 1)
            Log::Warning("RigidBody '{}': only the first of its {} colliders is its shape; the others stay static",
                         object.Name(), count);
    }
    for (std::size_t i = 0; i < count; ++i) AddToBullet(*colliders[i]);
}

void PhysicsWorld::AddToBullet(Collider& collider) {
    assert(!collider.m_InWorld);
    const Transform& transform = collider.GetTransform();
    const glm::vec3 scale = transform.LossyScale();
    if (!collider.m_Shape || scale != collider.m_ShapeScale) {
        collider.m_ShapeScale = scale;
        collider.m_Shape = collider.CreateShape(scale);
    }
    const btTransform pose = ShapePose(transform.Position(), transform.Rotation(), collider.ScaledCenter());
    const CollisionFilter filter = collider.Filter();
    btCollisionObject* added;
    if (RigidBody* body = collider.m_Body) {
        if (!body->m_Body) {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, collider.m_Shape.get());
            body->m_Body = std::make_unique<btRigidBody>(info);
        }
        btRigidBody& rb = *body->m_Body;
        rb.setCollisionShape(collider.m_Shape.get());
        rb.setUserPointer(&collider);
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        body->ApplyKind();
        int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (collider.m_IsTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        rb.setCollisionFlags(flags);
        m_Bullet->world.addRigidBody(&rb, filter.group, filter.mask);
        body->ApplyGravity();
        if (body->IsKinematic()) {
            // Bullet puts bodies without mass to sleep on entry; a sleeping kinematic body gets no
            // velocity from its motion.
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb.setLinearVelocity(ToBullet(body->m_PendingVelocity));
            rb.setAngularVelocity(ToBullet(body->m_PendingAngularVelocity));
            body->m_PendingVelocity = glm::vec3(0.0f);
            body->m_PendingAngularVelocity = glm::vec3(0.0f);
            rb.activate(true);
        }
        added = &rb;
    } else {
        if (!collider.m_Static) collider.m_Static = std::make_unique<btCollisionObject>();
        btCollisionObject& object = *collider.m_Static;
        object.setCollisionShape(collider.m_Shape.get());
        object.setUserPointer(&collider);
        object.setWorldTransform(pose);
        object.setInterpolationWorldTransform(pose);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (collider.m_IsTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object.setCollisionFlags(flags);
        m_Bullet->world.addCollisionObject(&object, filter.group, filter.mask);
        added = &object;
    }
    collider.m_InWorld = added;
    collider.m_Watch.Capture(transform);
}

void PhysicsWorld::RemoveFromBullet(Collider& collider) {
    if (!collider.m_InWorld) return;
    // Takes rigid bodies out of the dynamics lists too.
    m_Bullet->world.removeCollisionObject(collider.m_InWorld);
    collider.m_InWorld = nullptr;
}

void PhysicsWorld::UpdateBounds(btCollisionObject& object) { m_Bullet->world.updateSingleAabb(&object); }

void PhysicsWorld::HandOverMovedComponents() {
    // Rare (an object kept across scene loads), so a scan without allocation is all it costs.
    for (std::size_t i = 0; i < m_Colliders.size();) {
        Collider* c = m_Colliders[i];
        if (&c->GetScene() == &m_Scene) {
            ++i;
            continue;
        }
        Unregister(*c);
        PhysicsWorld::Of(c->GetScene()).Register(*c);
    }
    for (std::size_t i = 0; i < m_Bodies.size();) {
        RigidBody* b = m_Bodies[i];
        if (&b->GetScene() == &m_Scene) {
            ++i;
            continue;
        }
        Unregister(*b);
        PhysicsWorld::Of(b->GetScene()).Register(*b);
    }
}

}  // namespace engine
