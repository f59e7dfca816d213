#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Engine;

/// Per-scene machinery that lives and dies with the scene (a physics world, a navmesh).
class SceneService {
public:
    virtual ~SceneService() = default;
    /// Once per fixed step, after the components' FixedUpdate.
    virtual void FixedStep(double /*seconds*/) {}
};

/// A loaded scene: owns its objects and its services. Destroying it destroys every object in it,
/// with the full lifecycle (OnDisable, OnDestroy).
class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return m_Name; }
    int BuildIndex() const { return m_BuildIndex; }
    Engine& GetEngine() const { return m_Engine; }

    Object* CreateObject(std::string name, Object* parent = nullptr);
    const std::vector<std::unique_ptr<Object>>& Objects() const { return m_Objects; }
    void RootObjects(std::vector<Object*>& out) const;
    /// First object with this name, active in hierarchy unless `includeInactive`.
    Object* Find(std::string_view name, bool includeInactive = false) const;

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : m_Objects) {
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            if (o->IsDestroying()) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    template <typename T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& o : m_Objects)
            if ((includeInactive || o->ActiveInHierarchy()) && !o->IsDestroying()) o->GetComponents(out);
    }

    template <typename T>
    T* GetService() const {
        auto it = m_Services.find(std::type_index(typeid(T)));
        return it == m_Services.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <typename T>
    T& AddService(std::unique_ptr<T> service) {
        T& ref = *service;
        m_ServiceOrder.push_back(service.get());
        m_Services[std::type_index(typeid(T))] = std::move(service);
        return ref;
    }
    void FixedStepServices(double seconds);

private:
    friend class Object;
    friend class Lifecycle;

    void Adopt(std::unique_ptr<Object> object);
    std::unique_ptr<Object> Release(Object& object);

    Engine& m_Engine;
    std::string m_Name;
    int m_BuildIndex;
    std::vector<std::unique_ptr<Object>> m_Objects;
    std::unordered_map<std::type_index, std::unique_ptr<SceneService>> m_Services;
    std::vector<SceneService*> m_ServiceOrder;
};

}  // namespace engine
