#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeName.h"

#include <cassert>

namespace engine {

/// Base of the scene managers reached as `T::Instance()`. The first active T in the loaded scenes
/// wins; with none, an object named after T is created in the active scene with a fresh T on it
/// (which then has none of the references a scene would set). Nothing here keeps an instance
/// alive across loads: managers that must survive mark their own objects.
template <typename T>
class Singleton : public Component {
public:
    static T* Instance() {
        T* cached = s_Instance.Get();
        if (cached && !cached->IsDestroying() && !cached->GetObject().IsDestroying()) return cached;
        Engine* engine = Engine::Current();
        assert(engine && "Singleton::Instance needs a running engine");
        SceneManager& scenes = engine->Scenes();
        cached = scenes.template FindObjectOfType<T>();
        if (!cached) {
            Scene* scene = scenes.ActiveScene();
            Object* object = (scene ? *scene : scenes.KeptScene()).CreateObject(TypeName<T>());
            cached = object->template AddComponent<T>();
        }
        s_Instance = cached;
        return cached;
    }

    /// True when an instance is cached and alive; never creates one.
    static bool HasInstance() { return s_Instance.Get() != nullptr; }

    /// The instance if one exists (cached or found in the loaded scenes), never creating one:
    /// for clean-up paths that must not conjure a manager while a scene is torn down.
    static T* FindInstance() {
        T* cached = s_Instance.Get();
        if (cached && !cached->IsDestroying() && !cached->GetObject().IsDestroying()) return cached;
        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        cached = engine->Scenes().template FindObjectOfType<T>();
        if (cached) s_Instance = cached;
        return cached;
    }

private:
    static inline Ref<T> s_Instance;
};

}  // namespace engine
