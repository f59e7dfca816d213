#pragma once

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Object;
class RigidBody;

/// The closest hit of a ray. The pointers are valid for the current call only: keep a Ref to
/// anything needed in a later frame.
struct RaycastHit {
    Collider* collider = nullptr;
    Object* object = nullptr;
    /// The collider's body when it has one, else nullptr.
    RigidBody* rigidBody = nullptr;
    glm::vec3 point{0.0f};
    /// Unit outward surface normal at the point.
    glm::vec3 normal{0.0f};
    /// Metres from the ray's origin to the point.
    float distance = 0.0f;
};

/// Whether rays report trigger colliders.
enum class QueryTriggers { Collide, Ignore };

}  // namespace engine
