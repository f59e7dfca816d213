/*
 * Holds a scene's objects in one vector in creation order, with each object storing its own slot
 * number so that removal needs no search. Adopt and Release are the pair that keep slots and
 * vector in step. Lookups walk the vector from the front, so the oldest match wins, and services
 * are stepped in the order they were added.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

namespace engine {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : m_Engine(engine), m_Name(std::move(name)), m_BuildIndex(buildIndex) {}

Scene::~Scene() {
    m_Engine.GetLifecycle().DestroySceneObjects(*this);
    // Services go after the objects, which may still talk to them while they are destroyed.
    m_ServiceOrder.clear();
    // The order list holds raw pointers to what this map owns, so it is emptied first.
    m_Services.clear();
}

Object* Scene::CreateObject(std::string name, Object* parent) {
    std::unique_ptr<Object> object(new Object(*this, std::move(name)));
    Object* raw = object.get();
    Adopt(std::move(object));
    Lifecycle& lifecycle = m_Engine.GetLifecycle();
    if (lifecycle.Constructing()) lifecycle.NoteConstructed(*raw);
    if (parent) raw->SetParent(parent, false);
    return raw;
}

// Appends to `out` without clearing it, so results can be gathered over several scenes.
void Scene::RootObjects(std::vector<Object*>& out) const {
    for (const auto& o : m_Objects)
        if (!o->Parent()) out.push_back(o.get());
}

Object* Scene::Find(std::string_view name, bool includeInactive) const {
    for (const auto& o : m_Objects)
        if (o->Name() == name && (includeInactive || o->ActiveInHierarchy()) && !o->IsDestroying()) return o.get();
    return nullptr;
}

void Scene::FixedStepServices(double seconds) {
    for (SceneService* service : m_ServiceOrder) service->FixedStep(seconds);
}

void Scene::Adopt(std::unique_ptr<Object> object) {
    object->m_SceneIndex = m_Objects.size();
    m_Objects.push_back(std::move(object));
}

std::unique_ptr<Object> Scene::Release(Object& object) {
    const std::size_t index = object.m_SceneIndex;
    assert(index < m_Objects.size() && m_Objects[index].get() == &object);
    // Moving the pointer out first leaves a null slot, so the erase below does not destroy the
    // object.
    std::unique_ptr<Object> owned = std::move(m_Objects[index]);
    // Keep creation order: "the first one found" must not depend on what was destroyed before.
    m_Objects.erase(m_Objects.begin() + static_cast<std::ptrdiff_t>(index));
    // Releasing slot 1 of 4 shifts slots 2 and 3 down to 1 and 2, and their stored indices must
    // follow.
    for (std::size_t i = index; i < m_Objects.size(); ++i) m_Objects[i]->m_SceneIndex = i;
    return owned;
}

}  // namespace engine
