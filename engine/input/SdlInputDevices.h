#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/input/InputBindings.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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
/// Menus: the fixed controls of ui_controls (UiControls.h) are fed beside the actions, from the
/// arrow keys, the d-pad and the left stick (directions, repeated while held), Return, keypad
/// Enter and pad A (submit), Escape and pad B (cancel).
///
/// Rebinding: CaptureNextBinding hands the next key, mouse button, pad button or trigger pulled to
/// a menu instead of the game.
///
/// Losing focus releases every held control and pointer, and pauses nothing.
class SdlInputDevices final : public EngineSystem {
public:
    /// Window keys and the like get each event first; returning true keeps it from the controls.
    using EventHook = std::function<bool(const SDL_Event&)>;
    /// The control captured, or nothing when the capture was cancelled.
    using CaptureDone = std::function<void(std::optional<InputBinding>)>;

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
    /// Left-stick travel (0..1 along one axis) that presses a menu direction, and under which the
    /// direction lets go again: the gap keeps a stick resting near one value from chattering. A
    /// direction is pressed only along the axis the stick is pushed furthest.
    static constexpr float kNavStickPress = 0.5f;
    static constexpr float kNavStickRelease = 0.3f;
    /// Seconds of real time (a paused game's menus repeat too) a held menu direction waits before
    /// it repeats, and then between repeats. SDL's own key repeat is not used, so keys, the d-pad
    /// and the stick step alike on every system.
    static constexpr double kNavRepeatDelay = 0.4;
    static constexpr double kNavRepeatInterval = 0.12;

    /// Registers itself with the engine (the devices phase: before the UI and the input snapshot,
    /// so what it reads shows in the same frame). Reads the bindings from the preferences.
    SdlInputDevices(Engine& engine, Platform& platform, PointerInput& pointer);
    ~SdlInputDevices() override;
    SdlInputDevices(const SdlInputDevices&) = delete;
    SdlInputDevices& operator=(const SdlInputDevices&) = delete;

    /// The devices of the process (the most recently made), or null: menus rebind through them.
    static SdlInputDevices* Current() { return s_Current; }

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

    /// The next key press, mouse button press, pad button press or trigger pull (past
    /// kTriggerPress) ends the capture and is handed to `done`, which runs at once, inside the
    /// event's handling. That press is the menu's alone: it presses no action and no UI control,
    /// and its release is swallowed too. Escape cancels (done gets nothing; Escape is swallowed
    /// as well), as do a focus loss, CancelCapture and a new capture. Keys an event hook keeps
    /// (the window's own) are never captured. While capturing, the mouse is never grabbed for
    /// looking (a grabbed one is freed now) and the left stick moves no focus.
    /// `done` runs exactly once per capture, unless the devices go away first.
    void CaptureNextBinding(CaptureDone done);
    /// Ends a capture as cancelled (done gets nothing); nothing happens when none is running.
    void CancelCapture();
    bool Capturing() const { return m_Capturing; }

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
    /// The menu controls a binding feeds (ui_controls), if any, pressed or let go with it.
    void FeedNavigation(const InputBinding& binding, bool down);
    void PressNavigation(std::size_t control, std::uint32_t source);
    void ReleaseNavigation(std::size_t control, std::uint32_t source);
    void UpdateStickNavigation();
    void RepeatNavigation();
    /// True when the event went to a running capture or was the release of a captured press.
    bool CaptureEvent(const SDL_Event& event);
    void EndCapture(std::optional<InputBinding> result);
    /// Takes a captured press's release out of the stream; true if it was one.
    bool SwallowRelease(const InputBinding& binding);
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
    static inline SdlInputDevices* s_Current = nullptr;

    /// Per menu control (MoveDirection order, then submit, then cancel): one bit for each physical
    /// source holding it, so it stays pressed while any of them is held.
    std::array<std::uint32_t, 6> m_NavHeld{};
    /// Real time of each held direction's next repeat.
    std::array<double, 4> m_NavRepeatAt{};
    glm::vec2 m_LeftStick{0.0f};
    /// The direction each left-stick axis (x, y) holds, or -1.
    int m_StickNav[2] = {-1, -1};

    CaptureDone m_CaptureDone;
    bool m_Capturing = false;
    /// Captured presses whose release is still to come and goes nowhere.
    std::vector<InputBinding> m_Swallowed;
};

}  // namespace engine
