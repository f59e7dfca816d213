#include "content/props/HangingSway.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr float kTwoPi = glm::two_pi<float>();

glm::quat About(const glm::vec3& axis, float degrees) { return glm::angleAxis(glm::radians(degrees), axis); }

}  // namespace

void HangingSway::SetFigure(std::shared_ptr<const engine::Skeleton> skeleton, std::vector<engine::Object*> joints, engine::Pose hanging,
                            engine::Pose sprawled) {
    m_Skeleton = std::move(skeleton);
    m_Joints.assign(joints.begin(), joints.end());
    m_Hanging = std::move(hanging);
    m_Sprawled = std::move(sprawled);
    m_Blend = m_Hanging;
    m_Collapse = 0.0f;
    ApplyPose(0.0f);
}

glm::quat HangingSway::SwayAt(float seconds) const {
    const Settings& s = m_Settings;
    const float t = seconds;
    // Two turns of unlike periods, so the body never comes round the same way twice running.
    const float turn =
        s.turnDegrees * (0.82f * std::sin(kTwoPi * t / s.turnSeconds) + 0.18f * std::sin(kTwoPi * t / (s.turnSeconds * 0.37f) + 1.1f));
    const float swing = s.swingDegrees * std::sin(kTwoPi * t / s.swingSeconds);
    // The swing wanders between along and across, as a rope stirred by the wind does.
    const float across = 0.6f * s.swingDegrees * std::sin(kTwoPi * t / s.swingSeconds + 1.3f) * std::sin(kTwoPi * t / 23.0f + 0.4f);
    return About({1, 0, 0}, swing) * About({0, 0, 1}, across) * About({0, 1, 0}, turn);
}

void HangingSway::FixedUpdate() {
    if (m_Released) return;
    engine::RigidBody* rigidBody = body.Get();
    if (rigidBody && !rigidBody->IsKinematic()) Release(*rigidBody);
}

void HangingSway::Update() {
    engine::RigidBody* rigidBody = body.Get();
    if (!m_Released && rigidBody && rigidBody->IsKinematic()) {
        m_Time += engine::Time::DeltaTime();
        GetTransform().SetLocalRotation(SwayAt(m_Time));
        return;
    }
    if (!m_Released || m_Collapse >= 1.0f) return;
    // The limbs follow the body over: hanging while it is upright, sprawled once it lies.
    const glm::vec3 up = GetTransform().Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    const float tilt = glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f)));
    const float u = std::clamp((tilt - m_Settings.collapseFrom) / (m_Settings.collapseTo - m_Settings.collapseFrom), 0.0f, 1.0f);
    const float collapse = u * u * (3.0f - 2.0f * u);
    // Only ever further down: a body that rocks back as it lands does not stand up again.
    if (collapse > m_Collapse) ApplyPose(collapse);
}

void HangingSway::Release(engine::RigidBody& rigidBody) {
    m_Released = true;
    const engine::Transform& t = GetTransform();
    const glm::quat parent = t.Parent() ? t.Parent()->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // The sway's own turning rate this instant, as world axes (radians per second).
    const float h = engine::Time::FixedDeltaTime();
    const glm::quat step = (parent * SwayAt(m_Time)) * glm::inverse(parent * SwayAt(m_Time - h));
    const float angle = glm::angle(step);
    glm::vec3 spin(0.0f);
    if (angle > 1e-6f) spin = glm::axis(step) * ((angle > glm::pi<float>() ? angle - kTwoPi : angle) / h);
    glm::vec3 middle = t.Position();
    if (const engine::Collider* shape = rigidBody.AttachedCollider()) middle = t.TransformPoint(shape->Center());
    rigidBody.SetVelocity(glm::cross(spin, middle - t.Position()));
    // The rope parts with a jerk that pitches the body forwards.
    rigidBody.SetAngularVelocity(spin + t.Rotation() * glm::vec3(m_Settings.toppleSpeed, 0.0f, 0.0f));
}

void HangingSway::ApplyPose(float collapse) {
    m_Collapse = collapse;
    if (!m_Skeleton || m_Hanging.JointCount() != m_Skeleton->JointCount() || m_Sprawled.JointCount() != m_Hanging.JointCount()) return;
    engine::Pose::Blend(m_Hanging, m_Sprawled, collapse, m_Blend);
    const int count = std::min(static_cast<int>(m_Joints.size()), m_Skeleton->JointCount());
    for (int i = 0; i < count; ++i)
        if (engine::Object* joint = m_Joints[static_cast<std::size_t>(i)].Get()) {
            engine::Transform& jt = joint->GetTransform();
            jt.SetLocalPosition(m_Skeleton->GetJoint(i).restPosition + m_Blend.Offset(i));
            jt.SetLocalRotation(m_Blend.Rotation(i));
        }
}

}  // namespace content
