#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Object;

enum class Space { Self, World };

/// Position, rotation and scale of an object relative to its parent. The axes follow the
/// convention the whole game uses: +X right, +Y up, +Z forward; Euler angles are in degrees and
/// are applied Z first, then X, then Y (roll, pitch, yaw), so a positive X angle pitches down.
class Transform {
public:
    explicit Transform(Object& owner) : m_Owner(owner) {}

    Object& GetObject() const { return m_Owner; }
    Transform* Parent() const;

    const glm::vec3& LocalPosition() const { return m_LocalPosition; }
    const glm::quat& LocalRotation() const { return m_LocalRotation; }
    const glm::vec3& LocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const glm::vec3& p) { m_LocalPosition = p; }
    void SetLocalRotation(const glm::quat& r) { m_LocalRotation = glm::normalize(r); }
    void SetLocalScale(const glm::vec3& s) { m_LocalScale = s; }

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    /// Scale of the whole chain, ignoring any skew a rotated non-uniform parent would add.
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& worldPosition);
    void SetRotation(const glm::quat& worldRotation);
    void SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation);

    /// Euler angles in degrees, each in [0, 360).
    glm::vec3 LocalEulerAngles() const;
    glm::vec3 EulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void SetEulerAngles(const glm::vec3& degrees);

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    /// Turns the object so that its forward axis points at `target`, keeping `worldUp` up.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    /// Rotates by `degrees` about `axis`, given in the object's own axes (Self) or the world's.
    void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    /// Rotates by Euler angles (Z, then X, then Y) in the object's own axes or the world's.
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void Translate(const glm::vec3& offset, Space space = Space::Self);

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

    static glm::quat Euler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& rotation);

private:
    Object& m_Owner;
    glm::vec3 m_LocalPosition{0.0f};
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalScale{1.0f};
};

}  // namespace engine
