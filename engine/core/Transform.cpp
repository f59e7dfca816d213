#include "engine/core/Transform.h"

#include "engine/core/Object.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {
namespace {

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod of a tiny negative number can round up to exactly 360.
    return d >= 360.0f ? 0.0f : d;
}

}  // namespace

Transform* Transform::Parent() const {
    Object* parent = m_Owner.Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

glm::quat Transform::Euler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 Transform::ToEuler(const glm::quat& rotation) {
    // m = Ry * Rx * Rz; glm matrices are column-major, so m[c][r] is row r, column c.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll and yaw are the same axis; put it all in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::mat4_cast(m_LocalRotation);
    m[0] *= m_LocalScale.x;
    m[1] *= m_LocalScale.y;
    m[2] *= m_LocalScale.z;
    m[3] = glm::vec4(m_LocalPosition, 1.0f);
    return m;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    const Transform* parent = Parent();
    return parent ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? glm::vec3(parent->LocalToWorldMatrix() * glm::vec4(m_LocalPosition, 1.0f)) : m_LocalPosition;
}

glm::quat Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * m_LocalRotation : m_LocalRotation;
}

glm::vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * m_LocalScale : m_LocalScale;
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
    const Transform* parent = Parent();
    m_LocalPosition = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
}

void Transform::SetRotation(const glm::quat& worldRotation) {
    const Transform* parent = Parent();
    m_LocalRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * worldRotation : worldRotation);
}

void Transform::SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

glm::vec3 Transform::LocalEulerAngles() const { return ToEuler(m_LocalRotation); }
glm::vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { m_LocalRotation = Euler(degrees); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 offset = target - Position();
    if (glm::dot(offset, offset) < 1e-12f) return;
    const glm::vec3 forward = glm::normalize(offset);
    glm::vec3 right = glm::cross(worldUp, forward);
    if (glm::dot(right, right) < 1e-12f) {
        // Up and forward are parallel: any right axis will do, keep the current one.
        right = Right();
        right -= forward * glm::dot(right, forward);
    }
    right = glm::normalize(right);
    const glm::vec3 up = glm::cross(forward, right);
    SetRotation(glm::quat_cast(glm::mat3(right, up, forward)));
}

namespace {

/// Unit quaternions drift by a rounding error with every product; once the drift is visible in
/// the fifth decimal one reciprocal square root restores them. Most calls skip the square root.
glm::quat Renormalized(const glm::quat& q) {
    const float length2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (std::abs(length2 - 1.0f) < 1e-5f) return q;
    const float scale = 1.0f / std::sqrt(length2);
    return {q.w * scale, q.x * scale, q.y * scale, q.z * scale};
}

}  // namespace

void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
    // Spinning props call this every frame: the axis is usually already a unit vector.
    const float length2 = glm::dot(axis, axis);
    if (length2 < 1e-12f) return;
    const glm::vec3 unit = std::abs(length2 - 1.0f) < 1e-6f ? axis : axis / std::sqrt(length2);
    const float half = glm::radians(degrees) * 0.5f;
    const float s = std::sin(half);
    const glm::quat delta(std::cos(half), unit.x * s, unit.y * s, unit.z * s);
    if (space == Space::Self) {
        m_LocalRotation = Renormalized(m_LocalRotation * delta);
    } else {
        SetRotation(delta * Rotation());
    }
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    const glm::quat delta = Euler(eulerDegrees);
    if (space == Space::Self) {
        m_LocalRotation = glm::normalize(m_LocalRotation * delta);
    } else {
        SetRotation(delta * Rotation());
    }
}

void Transform::Translate(const glm::vec3& offset, Space space) {
    SetPosition(Position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

}  // namespace engine
