/*
 * Maintains the object tree and turns changes in it into component callbacks. Switching or
 * reparenting an object recomputes its cached hierarchy flag, and a change of that flag wakes or
 * disables components from the parent down. While the lifecycle is constructing, objects are only
 * noted there and the callbacks are held back. Destruction starts with marking the subtree, then
 * its root is queued.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

namespace engine {

Object::Object(Scene& scene, std::string name) : m_Name(std::move(name)), m_Scene(&scene) {}

Object::~Object() = default;

void Object::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    UpdateActiveInHierarchy(m_Parent ? m_Parent->m_ActiveInHierarchy : true);
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && m_ActiveSelf;
    // Children derive their flag from this one, so an unchanged result ends the walk.
    // SetActive(true) under an inactive parent stops here: only m_ActiveSelf has changed.
    if (now == m_ActiveInHierarchy) return;
    m_ActiveInHierarchy = now;
    Lifecycle& lifecycle = m_Scene->GetEngine().GetLifecycle();
    if (lifecycle.Constructing()) {
        lifecycle.NoteConstructed(*this);
    } else if (now) {
        ActivateComponents();
    } else {
        DeactivateComponents();
    }
    // Children may be added or removed by the callbacks above; walk a stable index.
    for (std::size_t i = 0; i < m_Children.size(); ++i) m_Children[i]->UpdateActiveInHierarchy(m_ActiveInHierarchy);
}

void Object::ActivateComponents() {
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        if (c.m_Destroying) continue;
        if (!c.m_Awoken) {
            // Set before the call, so an Awake that switches its object off and on again is not
            // entered a second time.
            c.m_Awoken = true;
            c.Awake();
            if (!m_ActiveInHierarchy) return;  // Awake switched its own object off
        }
        c.RefreshEnabledState();
    }
}

void Object::DeactivateComponents() {
    for (std::size_t i = 0; i < m_Components.size(); ++i) {
        Component& c = *m_Components[i];
        c.RefreshEnabledState();
        c.StopAllRoutines();
    }
}

void Object::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_Object = this;
    c.m_Transform = &m_Transform;
    m_Components.push_back(std::move(component));
    Lifecycle& lifecycle = m_Scene->GetEngine().GetLifecycle();
    if (lifecycle.Constructing()) {
        lifecycle.NoteConstructed(*this);
        return;
    }
    // On an inactive object m_Awoken stays false, and ActivateComponents calls Awake when the
    // object first becomes active.
    if (!m_ActiveInHierarchy) return;
    c.m_Awoken = true;
    c.Awake();
    c.RefreshEnabledState();
}

bool Object::IsChildOf(const Object* ancestor) const {
    for (const Object* o = m_Parent; o; o = o->m_Parent)
        if (o == ancestor) return true;
    return false;
}

void Object::SetParent(Object* parent, bool worldPositionStays) {
    if (parent == m_Parent) return;
    if (parent == this || (parent && parent->IsChildOf(this))) {
        assert(!"Object::SetParent would make a cycle");
        return;
    }
    // Read while the old parent is still linked, so that the same world pose can be applied under
    // the new one.
    const glm::vec3 worldPosition = m_Transform.Position();
    const glm::quat worldRotation = m_Transform.Rotation();
    const glm::vec3 worldScale = m_Transform.LossyScale();

    if (m_Parent) {
        auto& siblings = m_Parent->m_Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    m_Parent = parent;
    if (parent) {
        parent->m_Children.push_back(this);
        if (&parent->GetScene() != m_Scene) MoveToScene(parent->GetScene());
    }
    if (worldPositionStays) {
        m_Transform.SetPosition(worldPosition);
        m_Transform.SetRotation(worldRotation);
        const glm::vec3 parentScale = parent ? parent->m_Transform.LossyScale() : glm::vec3(1.0f);
        // Dividing by the clamped magnitude and then applying the sign handles mirrored parents
        // without a division by zero: world scale 3 under a parent scale of -2 gives 3 / 2 * -1 =
        // -1.5. A parent scale of 0 gives a local scale of 0, because sign(0) is 0.
        m_Transform.SetLocalScale(worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale));
    }
    UpdateActiveInHierarchy(parent ? parent->m_ActiveInHierarchy : true);
}

void Object::MoveToScene(Scene& scene) {
    if (m_Scene != &scene) {
        // The old scene is reached through m_Scene, so the pointer may change only after the
        // release.
        scene.Adopt(m_Scene->Release(*this));
        m_Scene = &scene;
    }
    for (Object* child : m_Children) child->MoveToScene(scene);
}

// Consumes one name per pass: "a/b" looks for "a" among the children here, then for "b" among the
// children of that match. The first child with the name wins, with no backtracking to a later
// namesake. An empty path returns this object.
Object* Object::Find(std::string_view path) const {
    const Object* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        const Object* next = nullptr;
        for (const Object* child : current->m_Children)
            if (child->m_Name == step) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(current);
}

void Object::GetSelfAndDescendants(std::vector<Object*>& out) {
    out.push_back(this);
    for (Object* child : m_Children) child->GetSelfAndDescendants(out);
}

void Object::Destroy() {
    // An object already marked, directly or through an ancestor, is not queued again.
    if (m_Destroying) return;
    MarkDestroying();
    m_Scene->GetEngine().GetLifecycle().QueueDestroy(*this);
}

void Object::MarkDestroying() {
    m_Destroying = true;
    for (Object* child : m_Children) child->MarkDestroying();
}

}  // namespace engine
