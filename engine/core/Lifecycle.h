#pragma once

#include "engine/core/Handle.h"

#include <cstdint>
#include <vector>

namespace engine {

class Component;
class Object;
class Scene;

/// The engine's frame lists: components waiting for Start, the ones that run each frame, the
/// destruction queue, and the construction scope that holds back Awake while a tree is built.
/// Only the engine and the object model talk to it.
class Lifecycle {
public:
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    /// Frees everything marked with Destroy during the frame (and whatever OnDestroy marks).
    void RunDestruction();

    /// Destroys every object of `scene` now (scene unload or engine shutdown).
    void DestroySceneObjects(Scene& scene);

    void QueueStart(Component& component);
    void AddToFrameLists(Component& component);
    void QueueDestroy(Tracked& target);

    /// While a scene or a template is being built, Awake and OnEnable wait until the whole tree
    /// and its fields are set, as if it had been loaded in one piece.
    void BeginConstruction() { ++m_ConstructionDepth; }
    void EndConstruction();
    bool Constructing() const { return m_ConstructionDepth > 0; }
    void NoteConstructed(Object& object);

    std::size_t UpdateListSize() const { return m_Update.size(); }

private:
    template <std::uint8_t Bit, typename Call>
    static bool RunList(const std::vector<Component*>& list, Call call);
    void DestroyObjectTree(Object& root);
    void DestroyComponent(Component& component);
    void NotifyDestroyed(Object& object);
    void CompactLists();

    std::vector<HandleId> m_StartQueue;
    std::vector<HandleId> m_StartScratch;
    std::vector<Component*> m_Update;
    std::vector<Component*> m_FixedUpdate;
    std::vector<Component*> m_LateUpdate;
    std::vector<HandleId> m_DestroyQueue;
    std::vector<HandleId> m_DestroyScratch;
    std::vector<HandleId> m_Constructed;
    int m_ConstructionDepth = 0;
    bool m_ListsDirty = false;
};

/// RAII form of Lifecycle::BeginConstruction / EndConstruction.
class ConstructionScope {
public:
    explicit ConstructionScope(Lifecycle& lifecycle) : m_Lifecycle(lifecycle) { m_Lifecycle.BeginConstruction(); }
    ~ConstructionScope() { m_Lifecycle.EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;

private:
    Lifecycle& m_Lifecycle;
};

}  // namespace engine
