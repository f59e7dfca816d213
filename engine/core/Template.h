#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>

namespace engine {

class Object;
class Scene;

/// A template builds a fresh object tree in `scene` and returns its root, wiring every internal
/// reference itself. There is no generic deep copy.
using Template = std::function<Object*(Scene& scene)>;

/// Builds `source` at a world pose, under `parent` when given (in the parent's scene), else in the
/// active scene. Awake and OnEnable run once the whole tree is built.
Object* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation, Object* parent = nullptr);
Object* Instantiate(const Template& source, Object* parent = nullptr);

}  // namespace engine
