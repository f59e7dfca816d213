#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace engine {

class Camera;

/// Callbacks at fixed points of rendering, process-wide so components subscribe without a
/// reference to the renderer. They run in headless runs too, once per camera per frame.
class RenderEvents {
public:
    using CameraCallback = std::function<void(Camera&)>;

    /// Before a camera culls and draws; objects moved here are drawn where they were moved to.
    /// Returns an id for RemoveBeginCameraRendering.
    static int AddBeginCameraRendering(CameraCallback callback) {
        State& s = Get();
        s.entries.emplace_back(++s.nextId, std::move(callback));
        return s.nextId;
    }
    static void RemoveBeginCameraRendering(int id) {
        State& s = Get();
        for (auto& entry : s.entries)
            if (entry.first == id) entry.second = nullptr;
        if (s.dispatching == 0) Compact(s);
    }
    /// A callback added by a callback runs from the next camera on; one removed stops at once.
    static void InvokeBeginCameraRendering(Camera& camera) {
        State& s = Get();
        ++s.dispatching;
        const std::size_t count = s.entries.size();
        // A deque keeps the running callback in place while another is appended.
        for (std::size_t i = 0; i < count; ++i)
            if (s.entries[i].second) s.entries[i].second(camera);
        if (--s.dispatching == 0) Compact(s);
    }

private:
    struct State {
        std::deque<std::pair<int, CameraCallback>> entries;
        int nextId = 0;
        int dispatching = 0;
    };
    static State& Get() {
        static auto* state = new State();
        return *state;
    }
    static void Compact(State& s) {
        std::erase_if(s.entries, [](const auto& entry) { return !entry.second; });
    }
};

}  // namespace engine
