#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

/// Named virtual buttons and axes. Devices (and tests) feed controls by name at any time; game
/// code reads a snapshot taken by BeginFrame(), so every reader in a frame sees the same state
/// whatever order components run in, and anything fed during a frame shows from the next one.
///
/// A control comes into being the first time it is fed; names never fed read as 0 / false.
/// Reading a known name does not allocate. Main thread only.
class Input {
public:
    Input() = default;
    /// Clears Current() if it points here.
    ~Input();

    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// The engine's instance; does not own it. May be null before the engine starts.
    static Input* Current();
    static void SetCurrent(Input* input);

    /// Repeated presses while held (key repeat) are ignored.
    void PressButton(std::string_view name);
    void ReleaseButton(std::string_view name);
    /// A held button pressed again by an auto-repeat (a menu direction held down): reads as down
    /// once more in the next frame, with no up in between. Ignored while the button is not held.
    void RepeatButton(std::string_view name);
    /// A level that stays until set again (a stick, an on-screen joystick): a rate, which readers
    /// turn into motion by multiplying with the frame time.
    void SetAxis(std::string_view name, float value);
    /// Motion summed until the next BeginFrame (mouse or touch look), then cleared: an amount
    /// already, the same for the same movement whatever the frame rate. One unit of motion is
    /// what a level of 1 adds up to in one second.
    void AddAxisDelta(std::string_view name, float delta);
    /// Releases every held button and returns every level axis to 0, as if each device let go
    /// (the window lost focus). Motion already fed is kept. Reads like ordinary releases.
    void ReleaseAll();

    /// Called by the engine once per frame before any game code. A press fed since the previous
    /// call reads as down for exactly this frame, even if it was released again before it (a tap
    /// between two frames is never lost); likewise for releases and deltas.
    void BeginFrame();

    /// Whether a press or a repeat was fed since the last BeginFrame: what GetButtonDown reads
    /// after the next one. For the systems that run between the devices and the snapshot (the UI
    /// moves its focus in the frame a key goes down); game code reads GetButtonDown.
    bool PressPending(std::string_view name) const;

    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    /// The held value plus this frame's delta.
    float GetAxis(std::string_view name) const;
    /// The held level alone.
    float GetAxisLevel(std::string_view name) const;
    /// This frame's motion alone.
    float GetAxisDelta(std::string_view name) const;

private:
    struct Button {
        bool fedHeld = false;
        bool pressedSinceFrame = false;
        bool releasedSinceFrame = false;
        bool held = false;
        bool down = false;
        bool up = false;
    };
    struct Axis {
        float fedValue = 0.0f;
        float pendingDelta = 0.0f;
        float value = 0.0f;
        float delta = 0.0f;
    };
    /// Lets find() take a string_view without building a std::string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    template <typename T>
    using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

    Button& FeedButton(std::string_view name);
    Axis& FeedAxis(std::string_view name);

    NameMap<Button> m_Buttons;
    NameMap<Axis> m_Axes;
};

}  // namespace engine
