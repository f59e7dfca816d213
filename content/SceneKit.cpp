/*
 * Turns a mesh, a material and a placement into scene objects, in layers: the emissive material
 * starts from the lit one, and a block starts as a prop, then gains a collider and perhaps a
 * navigation source. Materials are shared between props unless a copy is asked for.
 */
#include "content/SceneKit.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"

namespace scenekit {

std::shared_ptr<engine::Material> Lit(const glm::vec4& colour, const std::string& name) {
    auto m = std::make_shared<engine::Material>(engine::Shader::Lit(), name);
    m->SetColor(engine::ShaderProperty::kBaseColorName, colour);
    return m;
}

std::shared_ptr<engine::Material> Emissive(const glm::vec4& colour, const glm::vec4& emission, const std::string& name) {
    auto m = Lit(colour, name);
    m->SetColor(engine::ShaderProperty::kEmissionColorName, emission);
    // Colour and keyword are set together here, unlike the character kit's materials, which get
    // the emission colour only.
    m->EnableKeyword(engine::ShaderKeyword::kEmission);
    return m;
}

engine::MeshRenderer* Prop(engine::Scene& scene, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                           std::shared_ptr<engine::Material> material, const glm::vec3& position, const glm::vec3& eulerDegrees,
                           engine::Object* parent, bool ownMaterial) {
    engine::Object* o = scene.CreateObject(name, parent);
    // Local values: with a parent given, position and angles are relative to it.
    o->GetTransform().SetLocalPosition(position);
    o->GetTransform().SetLocalEulerAngles(eulerDegrees);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->SetMesh(std::move(mesh));
    if (ownMaterial) {
        // A copy of its own, so tinting this prop leaves the others alone; material must not be
        // null here.
        r->SetMaterial(material->Clone());
    } else {
        r->SetSharedMaterial(std::move(material));
    }
    return r;
}

engine::Object* Block(engine::Scene& scene, const std::string& name, const glm::vec3& centre, const glm::vec3& size,
                      std::shared_ptr<engine::Material> material, bool navObstacle, engine::Object* parent) {
    // Mesh, collider and obstacle all take the same size, so what is seen, hit and walked around
    // stays in step.
    engine::MeshRenderer* r = Prop(scene, name, engine::Primitives::Box(size), std::move(material), centre, glm::vec3(0.0f), parent);
    engine::Object& o = r->GetObject();
    o.AddComponent<engine::BoxCollider>(size);
    if (navObstacle) o.AddComponent<engine::NavMeshSource>(engine::NavMeshSourceKind::Obstacle, size);
    return &o;
}

}  // namespace scenekit
