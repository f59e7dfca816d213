#pragma once

// Conversions between our glm types and Bullet's. Internal to engine/physics: public headers of the
// module never include Bullet.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace engine {

inline btVector3 ToBullet(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat FromBullet(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

/// Pose of a collider's shape: the object's world pose moved by the collider's scaled centre.
btTransform ShapePose(const glm::vec3& objectPosition, const glm::quat& objectRotation, const glm::vec3& scaledCenter);

}  // namespace engine
