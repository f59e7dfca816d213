/*
 * Switches between registered scenes while one kept scene stays alive beside the active one. A
 * scene's build index is its position in the registry, which only grows, so an index stays valid
 * once handed out. Asynchronous requests wait in a queue that ApplyPendingLoad drains one at a
 * time, while LoadScene skips the queue. Both end in Load, which tears down the old active scene
 * before building the next.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cassert>

namespace engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (m_Done) {
        if (callback) callback();
        return;
    }
    // A single callback is stored, so a second call before completion replaces the first.
    m_Completed = std::move(callback);
}

void AsyncOperation::Complete() {
    // Set before the callback runs, so IsDone is already true inside it and a nested OnCompleted
    // runs at once.
    m_Done = true;
    std::function<void()> callback = std::move(m_Completed);
    if (callback) callback();
}

// The kept scene gets build index -1, which no registered scene can have.
SceneManager::SceneManager(Engine& engine)
    : m_Engine(engine), m_Kept(std::make_unique<Scene>(engine, "DontDestroyOnLoad", -1)) {}

SceneManager::~SceneManager() { UnloadAll(); }

int SceneManager::Register(std::string name, SceneBuilder builder) {
    const int existing = BuildIndexOf(name);
    if (existing >= 0) {
        // Requests are queued by index, so a load already waiting will use the new builder.
        m_Registry[static_cast<std::size_t>(existing)].builder = std::move(builder);
        return existing;
    }
    m_Registry.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(m_Registry.size()) - 1;
}

bool SceneManager::IsRegistered(std::string_view name) const { return BuildIndexOf(name) >= 0; }

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_Registry.size(); ++i)
        if (m_Registry[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string* SceneManager::NameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= RegisteredCount()) return nullptr;
    return &m_Registry[static_cast<std::size_t>(buildIndex)].name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("SceneManager: no scene named '{}' is registered", name);
        return std::make_shared<AsyncOperation>();
    }
    return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto operation = std::make_shared<AsyncOperation>();
    if (!NameAt(buildIndex)) {
        Log::Error("SceneManager: no scene with build index {}", buildIndex);
        return operation;
    }
    // The index was checked above and entries are not removed, which is why Load can use it
    // unchecked later.
    m_Pending.push_back({buildIndex, operation});
    return operation;
}

bool SceneManager::LoadScene(std::string_view name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("SceneManager: no scene named '{}' is registered", name);
        return false;
    }
    Load(index);
    return true;
}

void SceneManager::LoadedScenes(std::vector<Scene*>& out) const {
    out.push_back(m_Kept.get());
    if (m_Active) out.push_back(m_Active.get());
}

void SceneManager::DontDestroyOnLoad(Object& object) {
    Object* root = &object;
    while (root->Parent()) root = root->Parent();
    root->MoveToScene(*m_Kept);
}

void SceneManager::ApplyPendingLoad() {
    if (m_Pending.empty()) return;
    // Taken off the queue before loading, so a request made by the builder or the callback waits
    // for a later call. With A and B queued, this call loads A and the next one replaces it with
    // B.
    Pending next = std::move(m_Pending.front());
    m_Pending.pop_front();
    Load(next.buildIndex);
    next.operation->Complete();
}

void SceneManager::Unload(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    // Listeners are told while the scene is still whole. The reset then clears the pointer before
    // running the destructor, so ActiveScene() is already null while the old objects are
    // destroyed.
    m_Engine.NotifySceneUnloading(*scene);
    scene.reset();
}

void SceneManager::Load(int buildIndex) {
    Unload(m_Active);
    // Pending actions of the old scene never run in the new one.
    m_Engine.GetTimers().DropSceneTimers();
    const Entry& entry = m_Registry[static_cast<std::size_t>(buildIndex)];
    // Assigned before the builder runs, so code that asks for the active scene during the build
    // gets the new one.
    m_Active = std::make_unique<Scene>(m_Engine, entry.name, buildIndex);
    {
        // The inner block closes this scope before NotifySceneLoaded is called.
        ConstructionScope scope(m_Engine.GetLifecycle());
        if (entry.builder) entry.builder(*m_Active);
    }
    m_Engine.NotifySceneLoaded(*m_Active);
}

void SceneManager::UnloadAll() {
    // Requests still waiting are discarded, and their operations never complete.
    m_Pending.clear();
    Unload(m_Active);
    Unload(m_Kept);
}

SceneManager& SceneManager::Get() {
    Engine* engine = Engine::Current();
    assert(engine && "SceneManager::Get needs a running engine");
    return engine->Scenes();
}

}  // namespace engine
