#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>

namespace engine {
class Material;
class Mesh;
class MeshRenderer;
class Object;
class Scene;
}  // namespace engine

/// Small helpers the scene builders share to put primitives into a scene.
namespace scenekit {

std::shared_ptr<engine::Material> Lit(const glm::vec4& colour, const std::string& name = "Lit");
std::shared_ptr<engine::Material> Emissive(const glm::vec4& colour, const glm::vec4& emission, const std::string& name = "Emissive");

/// A mesh on its own object; the material is shared unless `ownMaterial`.
engine::MeshRenderer* Prop(engine::Scene& scene, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                           std::shared_ptr<engine::Material> material, const glm::vec3& position,
                           const glm::vec3& eulerDegrees = glm::vec3(0.0f), engine::Object* parent = nullptr,
                           bool ownMaterial = false);

/// A solid box: rendered, collidable for the aim ray, and (optionally) an obstacle for walking.
engine::Object* Block(engine::Scene& scene, const std::string& name, const glm::vec3& centre, const glm::vec3& size,
                      std::shared_ptr<engine::Material> material, bool navObstacle, engine::Object* parent = nullptr);

}  // namespace scenekit
