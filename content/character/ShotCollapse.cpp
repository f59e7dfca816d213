/*
 * Throws a shot monster's body and eases its limbs into `limp`. Update polls until the monster is
 * shot, has no death pose and its body is dynamic; Begin then captures the current pose and sets
 * the velocities once, and WritePose blends from that pose on later updates until the component
 * disables itself.
 */
#include "content/character/ShotCollapse.h"

#include "actors/Monster.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

#include <algorithm>

namespace content {
namespace {

float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

}  // namespace

void ShotCollapse::Update() {
    if (!Collapsing()) {
        const Monster* m = monster.Get();
        const engine::RigidBody* b = body.Get();
        if (m && b && m->Shot() && !m->DeathPose && !b->IsKinematic()) Begin();
        return;
    }
    m_Elapsed += engine::Time::DeltaTime();
    // Smooth clamps to 1, so the last write lands on `limp` before disabling.
    WritePose(Smooth(m_Elapsed / kSlackSeconds));
    if (m_Elapsed >= kSlackSeconds) SetEnabled(false);
}

void ShotCollapse::Begin() {
    m_Elapsed = 0.0f;
    // The clock is already running, so with unusable data the body gets no kick but the component
    // still disables itself in time.
    if (!skeleton || !limp || joints.size() != static_cast<std::size_t>(skeleton->JointCount())) return;
    // The pose the animator left: what the limbs let go from.
    m_From = *limp;
    m_Now = *limp;
    // A joint without an object keeps the limp values. Offsets are stored relative to rest, as
    // WritePose adds the rest position back.
    for (int i = 0; i < skeleton->JointCount(); ++i)
        if (const engine::Object* joint = joints[static_cast<std::size_t>(i)].Get()) {
            const engine::Transform& t = joint->GetTransform();
            m_From.SetRotation(i, t.LocalRotation());
            m_From.SetOffset(i, t.LocalPosition() - skeleton->GetJoint(i).restPosition);
        }
    const engine::Transform& facing = monster->GetTransform();
    engine::RigidBody* b = body.Get();
    b->SetVelocity(facing.Right() * kick.x + glm::vec3(0.0f, kick.y, 0.0f) + facing.Forward() * kick.z);
    b->SetAngularVelocity(facing.Right() * topple);
}

void ShotCollapse::WritePose(float weight) {
    if (m_From.JointCount() == 0) return;
    engine::Pose::Blend(m_From, *limp, weight, m_Now);
    for (int i = 0; i < m_Now.JointCount(); ++i)
        if (engine::Object* joint = joints[static_cast<std::size_t>(i)].Get()) {
            engine::Transform& t = joint->GetTransform();
            t.SetLocalRotation(m_Now.Rotation(i));
            t.SetLocalPosition(skeleton->GetJoint(i).restPosition + m_Now.Offset(i));
        }
}

}  // namespace content
