#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/input/InputBindings.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

union SDL_Event;
struct SDL_Window;
typedef struct _SDL_GameController SDL_GameController;

namespace engine {

class Engine;
class Input;
class Platform;
class PointerInput;

/// Mouse, keyboard, touch and gamepads read from SDL's event queue at step 1 of every frame and
/// fed into the named controls ("Mouse X", "Mouse Y", the wheel's "Mouse ScrollWheel", "Mark",
/// "Zoom", "Pass", "NightVision", "SpeedUp", "Back") and into the UI's pointer feed.
///
/// Looking: a click on the view (not on the UI) grabs the mouse (relative mode, cursor hidden);
/// from then on motion turns the view and the mouse buttons are game controls. Escape, a focus
/// loss, or SetMouseLookAllowed(false) (menus, panels) frees it again. Fingers that start off the
/// UI turn the view; the right stick turns it too. Menus say whether looking is allowed through
/// PointerInput::SetLookAllowed.
///
/// Losing focus releases every held control and pointer, and pauses nothing.
class SdlInputDevices final : public EngineSystem {
public:
    /// Window keys and the like get each event first; returning true keeps it from the controls.
    using EventHook = std::function<bool(const SDL_Event&)>;

    /// Look motion per pixel the grabbed mouse moves (the game's sensitivity multiplies it). Motion
    /// is an amount (Input::AddAxisDelta), so a pixel turns the same at any frame rate; a unit is
    /// what a full-rate level of 1 adds up to in a second. 600 pixels make one unit.
    static constexpr float kMouseLookScale = 1.0f / 600.0f;
    /// The axis the mouse wheel's notches are fed into as motion (one notch one unit, away from
    /// the user positive, whatever the system's "natural" scrolling does).
    static constexpr const char* kWheelAxis = "Mouse ScrollWheel";
    /// Look motion per pixel of a finger's drag on the view (400 pixels make one unit).
    static constexpr float kTouchLookScale = 1.0f / 400.0f;
    /// The look level (a rate: Input::SetAxis) with the right stick fully over; a held stick turns
    /// the same angle per second at any frame rate.
    static constexpr float kStickLookLevel = 4.0f;
    static constexpr float kStickDeadZone = 0.18f;
    /// Trigger travel (0..1) that presses and that releases a trigger binding.
    static constexpr float kTriggerPress = 0.5f;
    static constexpr float kTriggerRelease = 0.3f;

    /// Registers itself with the engine (the devices phase: before the UI and the input snapshot,
    /// so what it reads shows in the same frame). Reads the bindings from the preferences.
    SdlInputDevices(Engine& engine, Platform& platform, PointerInput& pointer);
    ~SdlInputDevices() override;
    SdlInputDevices(const SdlInputDevices&) = delete;
    SdlInputDevices& operator=(const SdlInputDevices&) = delete;

    InputBindings& Bindings() { return m_Bindings; }
    void AddEventHook(EventHook hook) { m_Hooks.push_back(std::move(hook)); }
    /// The window whose size maps SDL's window coordinates to frame pixels (may be null: 1:1).
    void SetWindow(SDL_Window* window) { m_Window = window; }

    /// Same as PointerInput::SetLookAllowed (which the UI calls without knowing of SDL), applied at
    /// once: false frees a grabbed mouse now.
    void SetMouseLookAllowed(bool allowed);
    bool MouseLookAllowed() const;
    void CaptureMouse();
    void ReleaseMouse();
    bool MouseCaptured() const { return m_Captured; }

    /// Feeds one event as if polled (tests, replays).
    void HandleEvent(const SDL_Event& event);
    SystemPhase Phase() const override { return SystemPhase::Devices; }
    /// Polls SDL, feeds everything, then publishes the pointer events of this frame.
    void BeginFrame() override;

private:
    /// A control held down and the actions it pressed then (so rebinding while it is held still
    /// releases what it pressed).
    struct Held {
        InputBinding binding;
        std::uint32_t actions;
    };
    struct Finger {
        std::int64_t sdlId;
        int pointerId;
        bool look;
    };

    void Press(const InputBinding& binding);
    void Release(const InputBinding& binding);
    void ReleaseEverything();
    glm::vec2 ToFramePixels(int x, int y) const;
    glm::vec2 FrameSize() const;
    void HandleMouseButton(const SDL_Event& event, bool down);
    void HandleFinger(const SDL_Event& event);
    void HandleControllerAxis(const SDL_Event& event);
    void OpenController(int deviceIndex);
    void CloseController(std::int32_t instanceId);

    Engine& m_Engine;
    Input& m_Input;
    PointerInput& m_Pointer;
    InputBindings m_Bindings;
    std::vector<EventHook> m_Hooks;
    SDL_Window* m_Window = nullptr;
    bool m_Captured = false;
    bool m_ClickMayCapture = false;
    std::vector<Held> m_Held;
    std::vector<Finger> m_Fingers;
    std::vector<SDL_GameController*> m_Controllers;
    glm::vec2 m_RightStick{0.0f};
    /// The look level last fed from the stick.
    glm::vec2 m_StickLevel{0.0f};
    bool m_TriggerHeld[2] = {false, false};
    bool m_SubsystemsStarted = false;
};

}  // namespace engine
