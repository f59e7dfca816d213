#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

/// A scene object: a name, a tag, a layer, an active flag, a transform, components and children.
/// Owned by its scene; owns its components. Created with Scene::CreateObject, never with new.
class Object final : public Tracked {
public:
    ~Object() override;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    /// Layer index 0..31; render and ray-cast masks select objects by it.
    int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    /// True when this object and every ancestor are active.
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    Transform& GetTransform() { return m_Transform; }
    const Transform& GetTransform() const { return m_Transform; }

    Scene& GetScene() const { return *m_Scene; }
    Object* Parent() const { return m_Parent; }
    const std::vector<Object*>& Children() const { return m_Children; }
    /// Reparents; with `worldPositionStays` the world pose is kept, else the local one.
    /// A parent in another scene moves this subtree into that scene.
    void SetParent(Object* parent, bool worldPositionStays = true);
    bool IsChildOf(const Object* ancestor) const;
    /// Child by name, or by a path of names separated by '/'; direct children only per step.
    Object* Find(std::string_view path) const;

    /// This object, then its descendants depth first in child order.
    void GetSelfAndDescendants(std::vector<Object*>& out);

    /// Marks this object and its children for destruction at the end of the frame.
    void Destroy();
    bool IsDestroying() const { return m_Destroying; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : m_Components)
            if (auto* t = As<T>(c.get()); t && !c->m_Destroying) return t;
        return nullptr;
    }

    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : m_Components)
            if (auto* t = As<T>(c.get()); t && !c->m_Destroying) out.push_back(t);
    }

    /// Depth first, this object first; inactive objects only with `includeInactive`.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const Object* child : m_Children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        GetComponents(out);
        for (const Object* child : m_Children) child->GetComponentsInChildren(out, includeInactive);
    }

    template <typename T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->m_Parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

private:
    /// `component` as a T, or null. Nothing derives from a final class, so for one the exact type
    /// decides: one comparison instead of a dynamic_cast, which walks the class tree on every miss
    /// (the UI looks up several component kinds on each of its objects every frame).
    template <typename T>
    static T* As(Component* component) {
        if constexpr (std::is_final_v<T>)
            return component && typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
        else
            return dynamic_cast<T*>(component);
    }

    friend class Scene;
    friend class Component;
    friend class Lifecycle;
    friend class SceneManager;

    Object(Scene& scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    void ActivateComponents();
    void DeactivateComponents();
    void MoveToScene(Scene& scene);
    void MarkDestroying();

    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_Destroying = false;
    Transform m_Transform{*this};
    Scene* m_Scene;
    Object* m_Parent = nullptr;
    std::vector<Object*> m_Children;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::size_t m_SceneIndex = 0;  // position in the scene's object list, for O(1) removal
};

}  // namespace engine
