/*
 * Carries components through start, per-frame calls and destruction. Starts and destructions are
 * queued as ids and resolved when they run, so a target freed meanwhile is skipped. The three
 * frame lists hold raw pointers instead, so every destruction path marks the component as
 * destroying and compacts the lists before its memory goes.
 */
#include "engine/core/Lifecycle.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

void Lifecycle::QueueStart(Component& component) {
    // RefreshEnabledState checks this flag, so switching off and on before the next RunStarts does
    // not queue the component twice.
    component.m_StartQueued = true;
    m_StartQueue.push_back(component.Id());
}

void Lifecycle::AddToFrameLists(Component& component) {
    if (component.m_InFrameLists) return;
    component.m_InFrameLists = true;
    m_Update.push_back(&component);
    m_FixedUpdate.push_back(&component);
    m_LateUpdate.push_back(&component);
}

void Lifecycle::QueueDestroy(Tracked& target) { m_DestroyQueue.push_back(target.Id()); }

void Lifecycle::NoteConstructed(Object& object) { m_Constructed.push_back(object.Id()); }

void Lifecycle::EndConstruction() {
    // Only the outermost construction does the work: at depth 2 the first call drops to 1 and
    // returns.
    if (--m_ConstructionDepth > 0) return;
    std::vector<HandleId> built;
    // Swapped out first, because callbacks run below may note further objects.
    built.swap(m_Constructed);
    for (HandleId id : built) {
        auto* object = static_cast<Object*>(Tracked::Resolve(id));
        if (!object || object->IsDestroying()) continue;
        if (object->ActiveInHierarchy()) {
            object->ActivateComponents();
        } else {
            for (const auto& c : object->m_Components) c->RefreshEnabledState();
        }
    }
}

void Lifecycle::RunStarts() {
    m_StartScratch.clear();
    // A start queued by a Start below lands in the emptied queue and waits for the next RunStarts.
    m_StartScratch.swap(m_StartQueue);
    for (HandleId id : m_StartScratch) {
        auto* c = static_cast<Component*>(Tracked::Resolve(id));
        if (!c) continue;
        // Cleared even when the component is now disabled, so that enabling it later queues it
        // again.
        c->m_StartQueued = false;
        if (!c->m_EnabledState || c->m_Started) continue;
        c->m_Started = true;
        c->Start();
        AddToFrameLists(*c);
    }
}

// Returns whether an entry has its bit clear, before or after its call, so erasing can wait until
// the walk is over. Component::Destroy leaves m_EnabledState alone, so a component that destroys
// itself in Update can still get LateUpdate that frame.
template <std::uint8_t Bit, typename Call>
bool Lifecycle::RunList(const std::vector<Component*>& list, Call call) {
    bool dirty = false;
    // Lists only grow in RunStarts, so the size is stable while we walk.
    for (Component* c : list) {
        if (!(c->m_Wants & Bit)) {
            dirty = true;
            continue;
        }
        if (!c->m_EnabledState) continue;
        call(*c);
        if (!(c->m_Wants & Bit)) dirty = true;
    }
    return dirty;
}

void Lifecycle::RunFixedUpdate() {
    m_ListsDirty |= RunList<Component::kWantsFixedUpdate>(m_FixedUpdate, [](Component& c) { c.FixedUpdate(); });
}

void Lifecycle::RunUpdate() {
    m_ListsDirty |= RunList<Component::kWantsUpdate>(m_Update, [](Component& c) { c.Update(); });
}

void Lifecycle::RunLateUpdate() {
    m_ListsDirty |= RunList<Component::kWantsLateUpdate>(m_LateUpdate, [](Component& c) { c.LateUpdate(); });
}

void Lifecycle::RunDestruction() {
    // Repeats until the queue stays empty, since an OnDestroy may queue more targets; those go in
    // the same frame.
    while (!m_DestroyQueue.empty()) {
        m_DestroyScratch.clear();
        m_DestroyScratch.swap(m_DestroyQueue);
        for (HandleId id : m_DestroyScratch) {
            Tracked* target = Tracked::Resolve(id);
            // Happens when a target was queued twice, or a child was already freed with its
            // parent's tree.
            if (!target) continue;
            if (auto* object = dynamic_cast<Object*>(target)) {
                DestroyObjectTree(*object);
            } else {
                DestroyComponent(*static_cast<Component*>(target));
            }
        }
    }
    if (m_ListsDirty) CompactLists();
}

// Setting m_Destroying first makes the refresh come out as disabled, so OnDisable goes out here,
// before any OnDestroy of the tree.
void Lifecycle::NotifyDestroyed(Object& object) {
    object.m_Destroying = true;
    for (const auto& c : object.m_Components) {
        c->m_Destroying = true;
        c->RefreshEnabledState();
        c->StopAllRoutines();
    }
}

void Lifecycle::DestroyObjectTree(Object& root) {
    std::vector<Object*> tree{&root};
    // The vector grows while it is walked, parents ahead of children: A with children B and C, and
    // D under B, gives A, B, C, D.
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (Object* child : tree[i]->m_Children) tree.push_back(child);

    for (Object* o : tree) NotifyDestroyed(*o);
    for (Object* o : tree)
        for (std::size_t i = 0; i < o->m_Components.size(); ++i)
            if (o->m_Components[i]->m_Awoken) o->m_Components[i]->OnDestroy();

    // Raw pointers in the frame lists must go before the memory does.
    CompactLists();
    // Only the root has a parent that survives. The erase relies on the root being listed among
    // that parent's children.
    if (Object* parent = root.m_Parent) {
        auto& siblings = parent->m_Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
        root.m_Parent = nullptr;
    }
    // Backwards, so children are freed before their parents: D, C, B, A in the example above.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        Object* o = *it;
        o->m_Children.clear();
        o->m_Scene->Release(*o);  // the returned owner frees it here
    }
}

void Lifecycle::DestroyComponent(Component& component) {
    component.m_Destroying = true;
    component.RefreshEnabledState();
    component.StopAllRoutines();
    if (component.m_Awoken) component.OnDestroy();
    CompactLists();
    auto& list = component.m_Object->m_Components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    // Erasing the owning pointer frees the component, so nothing may touch it afterwards.
    if (it != list.end()) list.erase(it);
}

void Lifecycle::DestroySceneObjects(Scene& scene) {
    // Everything goes at once: callbacks for all objects first, then the memory.
    std::vector<Object*> objects;
    // A snapshot is walked because callbacks may add objects to the scene and reallocate its own
    // list.
    objects.reserve(scene.m_Objects.size());
    for (const auto& o : scene.m_Objects) objects.push_back(o.get());
    for (Object* o : objects) NotifyDestroyed(*o);
    for (Object* o : objects)
        for (std::size_t i = 0; i < o->m_Components.size(); ++i)
            if (o->m_Components[i]->m_Awoken) o->m_Components[i]->OnDestroy();
    CompactLists();
    // OnDestroy may have created objects in this scene; they go too, without callbacks of
    // their own beyond the ones above.
    while (!scene.m_Objects.empty()) {
        for (const auto& o : scene.m_Objects) {
            o->m_Children.clear();
            o->m_Parent = nullptr;
            // Marks late arrivals too, so the compaction below drops their pointers from the frame
            // lists.
            for (const auto& c : o->m_Components) c->m_Destroying = true;
        }
        CompactLists();
        std::vector<std::unique_ptr<Object>> doomed;
        // The scene's list is empty while the objects die; whatever their destructors add to it is
        // taken by the next round of the outer loop.
        doomed.swap(scene.m_Objects);
        while (!doomed.empty()) doomed.pop_back();
    }
}

// Drops entries that are dying or no longer want the call. Components that are merely disabled
// must stay, because m_InFrameLists would stop AddToFrameLists from putting them back.
void Lifecycle::CompactLists() {
    auto gone = [](std::uint8_t bit) {
        return [bit](const Component* c) { return c->m_Destroying || !(c->m_Wants & bit); };
    };
    std::erase_if(m_Update, gone(Component::kWantsUpdate));
    std::erase_if(m_FixedUpdate, gone(Component::kWantsFixedUpdate));
    std::erase_if(m_LateUpdate, gone(Component::kWantsLateUpdate));
    m_ListsDirty = false;
}

}  // namespace engine
