#pragma once

#include "engine/core/Scene.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

/// Builds a scene's objects, wires their references and sets their tuning values.
using SceneBuilder = std::function<void(Scene&)>;

/// Progress of an asynchronous scene load. Done in a later frame than the request.
class AsyncOperation {
public:
    bool IsDone() const { return m_Done; }
    float Progress() const { return m_Done ? 1.0f : 0.0f; }
    /// Called once, when the new scene has been built and awoken (right away when already done).
    void OnCompleted(std::function<void()> callback);

private:
    friend class SceneManager;
    void Complete();
    bool m_Done = false;
    std::function<void()> m_Completed;
};

/// The scenes the game knows (by name, with a build index in registration order), the current
/// scene, and the "kept" scene holding objects that survive loads.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    int Register(std::string name, SceneBuilder builder);
    bool IsRegistered(std::string_view name) const;
    int BuildIndexOf(std::string_view name) const;
    const std::string* NameAt(int buildIndex) const;
    int RegisteredCount() const { return static_cast<int>(m_Registry.size()); }

    /// Queues a load; it completes at the start of a later frame. An unknown name logs an error
    /// and returns an operation that never completes.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    /// Loads right now (start-up and tests); false for an unknown name.
    bool LoadScene(std::string_view name);

    Scene* ActiveScene() const { return m_Active.get(); }
    Scene& KeptScene() const { return *m_Kept; }
    /// The kept scene first, then the active one.
    void LoadedScenes(std::vector<Scene*>& out) const;

    /// Moves the root of `object`'s tree into the kept scene.
    void DontDestroyOnLoad(Object& object);

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        if (m_Kept)
            if (T* t = m_Kept->FindObjectOfType<T>(includeInactive)) return t;
        return m_Active ? m_Active->FindObjectOfType<T>(includeInactive) : nullptr;
    }

    /// Step 2 of the frame: applies the oldest pending load, if any.
    void ApplyPendingLoad();
    /// Destroys the active and the kept scene (engine shutdown).
    void UnloadAll();

    static SceneManager& Get();

private:
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    struct Pending {
        int buildIndex;
        std::shared_ptr<AsyncOperation> operation;
    };

    void Load(int buildIndex);
    void Unload(std::unique_ptr<Scene>& scene);

    Engine& m_Engine;
    std::vector<Entry> m_Registry;
    std::unique_ptr<Scene> m_Kept;
    std::unique_ptr<Scene> m_Active;
    std::deque<Pending> m_Pending;
};

}  // namespace engine
