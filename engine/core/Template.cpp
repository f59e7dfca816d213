/*
 * Runs a template's builder inside a construction scope and attaches the resulting root. The
 * target is the parent's scene, else the active scene, else the kept one.
 */
#include "engine/core/Template.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cassert>

namespace engine {

Object* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation, Object* parent) {
    Engine* engine = Engine::Current();
    assert(engine && source);
    if (!engine || !source) return nullptr;
    Scene* scene = parent ? &parent->GetScene() : engine->Scenes().ActiveScene();
    if (!scene) scene = &engine->Scenes().KeptScene();
    ConstructionScope scope(engine->GetLifecycle());
    Object* root = source(*scene);
    if (!root) {
        Log::Error("Instantiate: the template built nothing");
        return nullptr;
    }
    // Parenting comes before the pose, because the world setters convert through the current
    // parent: under an unrotated, unscaled parent at x = 10, a position of x = 12 is stored as
    // local x = 2.
    if (parent) root->SetParent(parent, false);
    root->GetTransform().SetPosition(position);
    root->GetTransform().SetRotation(rotation);
    return root;
}

Object* Instantiate(const Template& source, Object* parent) {
    Engine* engine = Engine::Current();
    assert(engine && source);
    if (!engine || !source) return nullptr;
    Scene* scene = parent ? &parent->GetScene() : engine->Scenes().ActiveScene();
    if (!scene) scene = &engine->Scenes().KeptScene();
    ConstructionScope scope(engine->GetLifecycle());
    Object* root = source(*scene);
    // A null root is passed back without the error log that the posed overload writes.
    if (root && parent) root->SetParent(parent, false);
    return root;
}

}  // namespace engine
