/*
 * Turns SDL's event queue into named button presses and axis values on Input, and into pointer
 * transitions on PointerInput. Each frame BeginFrame drains the queue; an event goes to the hooks
 * first, then to a waiting binding capture, and only then to normal handling. Bound controls pass
 * through Press and Release, which keep m_Held so that several controls can share an action, and
 * which also feed the menu controls tracked in m_NavHeld. Two similar flags differ: m_Captured
 * means the mouse is grabbed for looking, m_Capturing means the next press is wanted as a binding.
 */
#include "engine/input/SdlInputDevices.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/input/UiControls.h"
#include "engine/platform/Platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr const char* kLookX = "Mouse X";
constexpr const char* kLookY = "Mouse Y";

bool IsPad(const InputBinding& b) {
    return b.device == InputBinding::Device::PadButton || b.device == InputBinding::Device::PadTrigger;
}

/// The menu controls in the order of SdlInputDevices::m_NavHeld: the directions as MoveDirection
/// numbers them, then submit and cancel.
constexpr std::array<std::string_view, 6> kNavControls = {ui_controls::kUp,    ui_controls::kDown,   ui_controls::kLeft,
                                                          ui_controls::kRight, ui_controls::kSubmit, ui_controls::kCancel};
// Slots 0 to 3 are the directions, so submit and cancel come after them; both values have to match
// the order of kNavControls.
constexpr std::size_t kSubmitControl = 4;
constexpr std::size_t kCancelControl = 5;
constexpr std::size_t Towards(MoveDirection d) { return static_cast<std::size_t>(d); }

constexpr InputBinding NavKey(SDL_Scancode code) { return {InputBinding::Device::Key, static_cast<int>(code)}; }
constexpr InputBinding NavPad(SDL_GameControllerButton button) { return {InputBinding::Device::PadButton, static_cast<int>(button)}; }

/// Which physical controls press which menu control; a source's bit in m_NavHeld is its index here.
struct NavSource {
    InputBinding binding;
    std::size_t control;
};
// Several rows may name one control. Up has the arrow key at index 0 and the d-pad at index 4, so
// holding both gives the mask 1 | 16 = 17, and letting go of the key leaves 16, still held.
constexpr NavSource kNavSources[] = {
    {NavKey(SDL_SCANCODE_UP), Towards(MoveDirection::Up)},
    {NavKey(SDL_SCANCODE_DOWN), Towards(MoveDirection::Down)},
    {NavKey(SDL_SCANCODE_LEFT), Towards(MoveDirection::Left)},
    {NavKey(SDL_SCANCODE_RIGHT), Towards(MoveDirection::Right)},
    {NavPad(SDL_CONTROLLER_BUTTON_DPAD_UP), Towards(MoveDirection::Up)},
    {NavPad(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Towards(MoveDirection::Down)},
    {NavPad(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Towards(MoveDirection::Left)},
    {NavPad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Towards(MoveDirection::Right)},
    {NavKey(SDL_SCANCODE_RETURN), kSubmitControl},
    {NavKey(SDL_SCANCODE_KP_ENTER), kSubmitControl},
    {NavPad(SDL_CONTROLLER_BUTTON_A), kSubmitControl},
    {NavKey(SDL_SCANCODE_ESCAPE), kCancelControl},
    {NavPad(SDL_CONTROLLER_BUTTON_B), kCancelControl},
};
/// The left stick's bit, past every source above.
constexpr std::uint32_t kStickSource = 1u << 31;
// A row's index becomes a bit of a 32-bit mask whose bit 31 belongs to the stick, so the table
// must not grow far enough to reach it.
static_assert(std::size(kNavSources) < 31);

constexpr int kNoDirection = -1;

}  // namespace

// The engine, the platform's input and the pointer feed must outlive this object, since its
// destructor still calls into them. Registration comes last, once the bindings are loaded.
SdlInputDevices::SdlInputDevices(Engine& engine, Platform& platform, PointerInput& pointer)
    : m_Engine(engine), m_Input(platform.GetInput()), m_Pointer(pointer) {
    s_Current = this;
    // Touches arrive as finger events only; SDL's mouse copies of them would click twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0) {
        m_SubsystemsStarted = true;
    } else {
        Log::Warning("Input: no gamepads ({}); keyboard, mouse and touch only", SDL_GetError());
        m_SubsystemsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    }
    m_Bindings.Load();
    m_Engine.AddSystem(this);
}

SdlInputDevices::~SdlInputDevices() {
    if (s_Current == this) s_Current = nullptr;
    // Whoever started a capture may be gone already: nobody is told.
    m_CaptureDone = nullptr;
    m_Engine.RemoveSystem(this);
    ReleaseMouse();
    // The handles are closed while SDL's gamepad support is still running, because they belong to
    // it.
    for (SDL_GameController* c : m_Controllers) SDL_GameControllerClose(c);
    if (m_SubsystemsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

// The flag itself lives in PointerInput, where the UI can also clear it directly. BeginFrame
// catches that case a frame later; this call frees the mouse at once.
void SdlInputDevices::SetMouseLookAllowed(bool allowed) {
    m_Pointer.SetLookAllowed(allowed);
    if (!allowed) ReleaseMouse();
}

bool SdlInputDevices::MouseLookAllowed() const { return m_Pointer.LookAllowed(); }

void SdlInputDevices::CaptureMouse() {
    // Refused while a binding capture waits, because the click that might grab the mouse may be
    // the very press being captured.
    if (!m_Pointer.LookAllowed() || m_Captured || m_Capturing) return;
    // Without video (tests, replays) there is no mouse to grab; motion events still carry their
    // deltas. SDL's mouse needs the video subsystem.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_TRUE);
    m_Captured = true;
    m_ClickMayCapture = false;
    // Once grabbed, mouse buttons go to the bindings and no longer to the pointer feed, so a
    // pointer still held now would not get its Up later.
    m_Pointer.ReleaseAll();
}

void SdlInputDevices::ReleaseMouse() {
    if (!m_Captured) return;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
    m_Captured = false;
    for (std::size_t i = m_Held.size(); i-- > 0;)
        if (m_Held[i].binding.device == InputBinding::Device::Mouse) Release(m_Held[i].binding);
}

// A binding names a control but not which pad it is on, so the same button pressed on a second pad
// counts as already held and is ignored.
void SdlInputDevices::Press(const InputBinding& binding) {
    if (std::any_of(m_Held.begin(), m_Held.end(), [&](const Held& h) { return h.binding == binding; })) return;
    const std::uint32_t actions = m_Bindings.ActionMaskFor(binding);
    // The actions are remembered as they were at the press. If the bindings change while the
    // control is down, Release still lets go of the actions that were pressed, not of the new
    // ones.
    m_Held.push_back({binding, actions});
    for (std::size_t i = 0; i < InputBindings::kActions.size(); ++i)
        if (actions & (1u << i)) m_Input.PressButton(InputBindings::kActions[i]);
    FeedNavigation(binding, true);
}

void SdlInputDevices::Release(const InputBinding& binding) {
    const auto it = std::find_if(m_Held.begin(), m_Held.end(), [&](const Held& h) { return h.binding == binding; });
    if (it == m_Held.end()) return;
    const std::uint32_t actions = it->actions;
    m_Held.erase(it);
    // An action stays down while another of its controls is still held.
    std::uint32_t stillHeld = 0;
    for (const Held& other : m_Held) stillHeld |= other.actions;
    // With Mouse:Left and Space both held for Mark, letting go of one gives actions 1 and
    // stillHeld 1, and 1 & ~1 is 0, so Mark stays down. Only the last of them to go sends the
    // release.
    for (std::size_t i = 0; i < InputBindings::kActions.size(); ++i)
        if ((actions & ~stillHeld) & (1u << i)) m_Input.ReleaseButton(InputBindings::kActions[i]);
    FeedNavigation(binding, false);
}

// Menu controls are fixed by the table and independent of the player's bindings. With the default
// bindings, Return presses both the Pass action and the submit control.
void SdlInputDevices::FeedNavigation(const InputBinding& binding, bool down) {
    for (std::size_t i = 0; i < std::size(kNavSources); ++i) {
        if (!(kNavSources[i].binding == binding)) continue;
        if (down)
            PressNavigation(kNavSources[i].control, 1u << i);
        else
            ReleaseNavigation(kNavSources[i].control, 1u << i);
    }
}

void SdlInputDevices::PressNavigation(std::size_t control, std::uint32_t source) {
    // Only the first source to arrive presses the button and starts the repeat clock; a second one
    // just adds its bit and leaves the timing alone.
    const bool wasHeld = m_NavHeld[control] != 0;
    m_NavHeld[control] |= source;
    if (wasHeld) return;
    m_Input.PressButton(kNavControls[control]);
    // Controls past the end of m_NavRepeatAt have no clock and don't repeat.
    if (control < m_NavRepeatAt.size()) m_NavRepeatAt[control] = Time::RealTime() + kNavRepeatDelay;
}

void SdlInputDevices::ReleaseNavigation(std::size_t control, std::uint32_t source) {
    // A source that isn't recorded as held is ignored, for instance a key let go after
    // ReleaseEverything has cleared the masks.
    if (!(m_NavHeld[control] & source)) return;
    m_NavHeld[control] &= ~source;
    if (m_NavHeld[control] == 0) m_Input.ReleaseButton(kNavControls[control]);
}

// Treats each stick axis as up to one held direction, kept in m_StickNav. A direction starts above
// kNavStickPress and ends below kNavStickRelease, two separate limits so a stick resting near one
// doesn't flicker. The two axes are judged separately: an exact diagonal passes the comparison on
// both and presses two directions.
void SdlInputDevices::UpdateStickNavigation() {
    for (int axis = 0; axis < 2; ++axis) {
        const float value = m_LeftStick[axis];
        const int held = m_StickNav[axis];
        int wanted = held;
        if (held != kNoDirection) {
            const bool positive = held == static_cast<int>(MoveDirection::Right) || held == static_cast<int>(MoveDirection::Down);
            // Measures how far the stick is pushed in the held direction, so Left at -0.8 counts
            // as 0.8. A stick thrown over to the other side counts as negative and ends the old
            // direction, and the check below can then start the opposite one in the same call.
            if ((positive ? value : -value) < kNavStickRelease) wanted = kNoDirection;
        }
        // Only along the axis pushed furthest, so a stick pushed a little off straight presses
        // one direction; nothing new while a capture waits for a button.
        if (wanted == kNoDirection && !m_Capturing && std::abs(value) > kNavStickPress &&
            std::abs(value) >= std::abs(m_LeftStick[1 - axis])) {
            // SDL's stick y grows downwards, as the screen's does.
            const MoveDirection d = axis == 0 ? (value > 0.0f ? MoveDirection::Right : MoveDirection::Left)
                                              : (value > 0.0f ? MoveDirection::Down : MoveDirection::Up);
            wanted = static_cast<int>(d);
        }
        if (wanted == held) continue;
        // The old direction is let go before the new one is pressed, so a reversal is fed as a
        // release and then a press.
        if (held != kNoDirection) ReleaseNavigation(static_cast<std::size_t>(held), kStickSource);
        if (wanted != kNoDirection) PressNavigation(static_cast<std::size_t>(wanted), kStickSource);
        m_StickNav[axis] = wanted;
    }
}

void SdlInputDevices::RepeatNavigation() {
    const double now = Time::RealTime();
    for (std::size_t d = 0; d < m_NavRepeatAt.size(); ++d) {
        // The clock is read only while the direction is held, so a stale time left from an earlier
        // press does no harm; PressNavigation sets a new one.
        if (m_NavHeld[d] == 0 || now < m_NavRepeatAt[d]) continue;
        m_Input.RepeatButton(kNavControls[d]);
        // One repeat a frame at most: a stall does not fire a burst of them.
        m_NavRepeatAt[d] += kNavRepeatInterval;
        // Adding the interval to the due time, not to `now`, keeps the rhythm even when frames
        // come late. Were the interval 0.1, a repeat due at 2.0 and seen at 2.02 is next due at
        // 2.1; seen at 3.0, the 2.1 is already past and becomes 3.1.
        if (m_NavRepeatAt[d] <= now) m_NavRepeatAt[d] = now + kNavRepeatInterval;
    }
}

// Waits for one press on any device and hands it to `done`, or nullopt when cancelled. A capture
// already waiting is ended with nullopt first, so its caller does get an answer.
void SdlInputDevices::CaptureNextBinding(CaptureDone done) {
    if (m_Capturing) EndCapture(std::nullopt);
    m_CaptureDone = std::move(done);
    m_Capturing = true;
    ReleaseMouse();
    // The click that opened the capture may still be down; without this its release could count as
    // a click on the view.
    m_ClickMayCapture = false;
}

void SdlInputDevices::CancelCapture() {
    if (m_Capturing) EndCapture(std::nullopt);
}

void SdlInputDevices::EndCapture(std::optional<InputBinding> result) {
    // Taken out first: `done` may start the next capture.
    CaptureDone done = std::move(m_CaptureDone);
    m_CaptureDone = nullptr;
    m_Capturing = false;
    if (done) done(result);
}

// A control taken by a capture never went through Press, so its release must not reach Release or
// the UI either. The entry is used up by the first matching release.
bool SdlInputDevices::SwallowRelease(const InputBinding& binding) {
    const auto it = std::find(m_Swallowed.begin(), m_Swallowed.end(), binding);
    if (it == m_Swallowed.end()) return false;
    m_Swallowed.erase(it);
    return true;
}

// Returns true when the event is used up and must not be handled as play input. Releases are
// checked even when no capture is running, because the capture ends at the press and the matching
// release comes afterwards.
bool SdlInputDevices::CaptureEvent(const SDL_Event& event) {
    std::optional<InputBinding> pressed;
    switch (event.type) {
        case SDL_KEYDOWN:
            if (!m_Capturing) return false;
            // SDL's repeats of a key held since before the capture are not a new press.
            if (event.key.repeat) return true;
            pressed = InputBinding{InputBinding::Device::Key, static_cast<int>(event.key.keysym.scancode)};
            break;
        case SDL_KEYUP: return SwallowRelease({InputBinding::Device::Key, static_cast<int>(event.key.keysym.scancode)});
        case SDL_MOUSEBUTTONDOWN:
            if (!m_Capturing || event.button.which == SDL_TOUCH_MOUSEID) return false;
            pressed = InputBinding{InputBinding::Device::Mouse, event.button.button};
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            return SwallowRelease({InputBinding::Device::Mouse, event.button.button});
        case SDL_CONTROLLERBUTTONDOWN:
            if (!m_Capturing) return false;
            pressed = InputBinding{InputBinding::Device::PadButton, event.cbutton.button};
            break;
        case SDL_CONTROLLERBUTTONUP: return SwallowRelease({InputBinding::Device::PadButton, event.cbutton.button});
        default: return false;  // triggers are read in HandleControllerAxis
    }
    // Recorded before EndCapture runs the callback, so the release is already accounted for
    // whatever the callback does.
    if (std::find(m_Swallowed.begin(), m_Swallowed.end(), *pressed) == m_Swallowed.end()) m_Swallowed.push_back(*pressed);
    // Escape cancels the capture and so can't be chosen as a binding this way. Its release is
    // still swallowed.
    const bool cancel = pressed->device == InputBinding::Device::Key && pressed->code == SDL_SCANCODE_ESCAPE;
    EndCapture(cancel ? std::nullopt : pressed);
    return true;
}

// Clears the local records directly, without a Release for each control; the two ReleaseAll calls
// at the end send the releases to the readers. Fingers still on the screen are forgotten, so their
// later motion is ignored until they touch down again.
void SdlInputDevices::ReleaseEverything() {
    m_Held.clear();
    m_NavHeld.fill(0);
    m_StickNav[0] = m_StickNav[1] = kNoDirection;
    m_LeftStick = glm::vec2(0.0f);
    m_Swallowed.clear();
    m_Fingers.clear();
    m_RightStick = glm::vec2(0.0f);
    // Input's ReleaseAll sets the look axes to 0, and this remembered level has to match.
    // Otherwise BeginFrame could find the stick unchanged and not feed its level again.
    m_StickLevel = glm::vec2(0.0f);
    m_TriggerHeld[0] = m_TriggerHeld[1] = false;
    m_ClickMayCapture = false;
    m_Input.ReleaseAll();
    m_Pointer.ReleaseAll();
}

// The size in real pixels, falling back to the window size if SDL gives none. Each side is at
// least 1, and without a window a fixed 1280 by 720 stands in.
glm::vec2 SdlInputDevices::FrameSize() const {
    if (!m_Window) return {1280.0f, 720.0f};
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(m_Window, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

// Scales by drawable size over window size. In a 1280 by 720 window drawn at 2560 by 1440, the
// point (100, 50) becomes (200, 100). Without a usable window size the point is returned unscaled.
glm::vec2 SdlInputDevices::ToFramePixels(int x, int y) const {
    glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
    if (!m_Window) return p;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    if (w <= 0 || h <= 0) return p;
    // HiDPI: window coordinates are smaller than the frame's pixels.
    return p * FrameSize() / glm::vec2(static_cast<float>(w), static_cast<float>(h));
}

void SdlInputDevices::HandleMouseButton(const SDL_Event& event, bool down) {
    if (event.button.which == SDL_TOUCH_MOUSEID) return;
    const InputBinding binding{InputBinding::Device::Mouse, event.button.button};
    if (!down) Release(binding);  // also ends a press begun while the mouse was grabbed
    // While grabbed, any mouse button can press an action and the pointer feed hears nothing.
    // While free, it is the other way round: no button presses an action, and only the left one is
    // passed on as a pointer.
    if (m_Captured) {
        if (down) Press(binding);
        return;
    }
    if (event.button.button != SDL_BUTTON_LEFT) return;
    const glm::vec2 position = ToFramePixels(event.button.x, event.button.y);
    if (down) {
        m_Pointer.Push({PointerEvent::Kind::Down, PointerEvent::kMousePointerId, position});
        // Decided where the button goes down and acted on when it comes up, so a press that starts
        // on a control and ends on the view doesn't grab the mouse. A look surface does allow the
        // grab.
        m_ClickMayCapture = m_Pointer.LookAllowed() && m_Pointer.TargetAt(position) != PointerInput::Target::Control;
    } else {
        // The Up is pushed before the grab, so the UI sees the whole click at its real position.
        m_Pointer.Push({PointerEvent::Kind::Up, PointerEvent::kMousePointerId, position});
        if (m_ClickMayCapture) CaptureMouse();
        m_ClickMayCapture = false;
    }
}

void SdlInputDevices::HandleFinger(const SDL_Event& event) {
    const glm::vec2 size = FrameSize();
    // SDL gives finger positions as fractions of the window from 0 to 1, so they are multiplied by
    // the frame's size.
    const glm::vec2 position(event.tfinger.x * size.x, event.tfinger.y * size.y);
    const std::int64_t sdlId = event.tfinger.fingerId;
    auto finger = std::find_if(m_Fingers.begin(), m_Fingers.end(), [&](const Finger& f) { return f.sdlId == sdlId; });
    switch (event.type) {
        case SDL_FINGERDOWN: {
            if (finger != m_Fingers.end()) return;
            // Takes the lowest id no finger is using. With 0, 1 and 2 down, lifting 1 makes the
            // next touch 1 again.
            int id = 0;
            while (std::any_of(m_Fingers.begin(), m_Fingers.end(), [&](const Finger& f) { return f.pointerId == id; })) ++id;
            // Whether a finger turns the view is settled at touch-down and kept until it lifts,
            // even if it slides over a control. Unlike the mouse, a finger on a look surface
            // doesn't qualify, because the surface does the turning.
            m_Fingers.push_back({sdlId, id, m_Pointer.LookAllowed() && m_Pointer.TargetAt(position) == PointerInput::Target::View});
            m_Pointer.Push({PointerEvent::Kind::Down, id, position});
            break;
        }
        case SDL_FINGERMOTION:
            if (finger == m_Fingers.end()) return;
            m_Pointer.Push({PointerEvent::Kind::Move, finger->pointerId, position});
            // LookAllowed is asked again at each motion, so a menu that opens during a drag stops
            // the turning at once.
            if (finger->look && m_Pointer.LookAllowed()) {
                m_Input.AddAxisDelta(kLookX, event.tfinger.dx * size.x * kTouchLookScale);
                m_Input.AddAxisDelta(kLookY, -event.tfinger.dy * size.y * kTouchLookScale);
            }
            break;
        case SDL_FINGERUP:
            if (finger == m_Fingers.end()) return;
            m_Pointer.Push({PointerEvent::Kind::Up, finger->pointerId, position});
            m_Fingers.erase(finger);
            break;
        default: break;
    }
}

void SdlInputDevices::HandleControllerAxis(const SDL_Event& event) {
    const float value = static_cast<float>(event.caxis.value) / 32767.0f;
    switch (event.caxis.axis) {
        // Only stored here; BeginFrame turns the right stick into a look level after all events
        // are read, when both of its axes are up to date.
        case SDL_CONTROLLER_AXIS_RIGHTX: m_RightStick.x = value; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: m_RightStick.y = value; break;
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY:
            m_LeftStick[event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1] = value;
            // At each event, so a flick between two frames still reads as a press.
            UpdateStickNavigation();
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            const int slot = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
            const InputBinding binding{InputBinding::Device::PadTrigger, event.caxis.axis};
            // Two thresholds, so a trigger resting near one of them does not chatter.
            if (!m_TriggerHeld[slot] && value > kTriggerPress) {
                // Set on the capture path as well, since the release branch below needs it to
                // notice the trigger coming back up and to use up the swallowed entry.
                m_TriggerHeld[slot] = true;
                if (m_Capturing) {
                    m_Swallowed.push_back(binding);
                    EndCapture(binding);
                } else {
                    Press(binding);
                }
            } else if (m_TriggerHeld[slot] && value < kTriggerRelease) {
                m_TriggerHeld[slot] = false;
                if (!SwallowRelease(binding)) Release(binding);
            }
            break;
        }
        default: break;
    }
}

// Takes a device index, which is what SDL sends when a device is added; CloseController takes the
// instance id sent on removal. The two numbers are not interchangeable.
void SdlInputDevices::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning("Input: gamepad {} cannot be opened: {}", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // The same pad may be announced more than once. The extra open is closed again, so each pad
    // has one entry in m_Controllers.
    for (SDL_GameController* c : m_Controllers)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) {
            SDL_GameControllerClose(controller);
            return;
        }
    m_Controllers.push_back(controller);
    Log::Info("Input: gamepad '{}'", SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "?");
}

void SdlInputDevices::CloseController(std::int32_t instanceId) {
    for (auto it = m_Controllers.begin(); it != m_Controllers.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != instanceId) continue;
        SDL_GameControllerClose(*it);
        m_Controllers.erase(it);
        break;
    }
    for (std::size_t i = m_Held.size(); i-- > 0;)
        if (IsPad(m_Held[i].binding)) Release(m_Held[i].binding);
    m_RightStick = glm::vec2(0.0f);
    m_TriggerHeld[0] = m_TriggerHeld[1] = false;
    // The stick is zeroed before the update, which then sees it centred and lets go of a direction
    // it was holding. Stick values are kept once for all pads, so this also resets them for pads
    // that remain.
    m_LeftStick = glm::vec2(0.0f);
    UpdateStickNavigation();
    // An entry left behind would eat the release of a later ordinary press of the same control and
    // leave that control held.
    std::erase_if(m_Swallowed, IsPad);
}

void SdlInputDevices::HandleEvent(const SDL_Event& event) {
    // A hook that returns true ends the handling of the event altogether, including captures,
    // quitting and focus loss.
    for (const EventHook& hook : m_Hooks)
        if (hook(event)) return;
    if (CaptureEvent(event)) return;
    switch (event.type) {
        case SDL_QUIT: m_Engine.RequestQuit(); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The capture is ended first so that its caller is told; ReleaseEverything doesn't
                // touch a waiting capture.
                CancelCapture();
                ReleaseMouse();
                ReleaseEverything();
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat) break;
            // Escape frees the mouse whatever it is bound to, and is then pressed like any other
            // key.
            if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) ReleaseMouse();
            Press({InputBinding::Device::Key, static_cast<int>(event.key.keysym.scancode)});
            break;
        case SDL_KEYUP: Release({InputBinding::Device::Key, static_cast<int>(event.key.keysym.scancode)}); break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            if (m_Captured) {
                m_Input.AddAxisDelta(kLookX, static_cast<float>(event.motion.xrel) * kMouseLookScale);
                // Screen y grows down; looking up is positive.
                m_Input.AddAxisDelta(kLookY, -static_cast<float>(event.motion.yrel) * kMouseLookScale);
            } else {
                m_Pointer.Push({PointerEvent::Kind::Move, PointerEvent::kMousePointerId, ToFramePixels(event.motion.x, event.motion.y)});
            }
            break;
        case SDL_MOUSEWHEEL:
            // A touchpad's emulated wheel still scrolls; a touchscreen's does not (fingers look).
            if (event.wheel.which != SDL_TOUCH_MOUSEID) {
                // SDL marks the wheel as flipped when the system reverses scrolling, and the sign
                // is turned back here: 1.5 notches reported as flipped are fed as -1.5.
                const float notches = event.wheel.preciseY * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
                m_Input.AddAxisDelta(kWheelAxis, notches);
            }
            break;
        case SDL_MOUSEBUTTONDOWN: HandleMouseButton(event, true); break;
        case SDL_MOUSEBUTTONUP: HandleMouseButton(event, false); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: HandleFinger(event); break;
        case SDL_CONTROLLERDEVICEADDED: OpenController(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: CloseController(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN: Press({InputBinding::Device::PadButton, event.cbutton.button}); break;
        case SDL_CONTROLLERBUTTONUP: Release({InputBinding::Device::PadButton, event.cbutton.button}); break;
        case SDL_CONTROLLERAXISMOTION: HandleControllerAxis(event); break;
        default: break;
    }
}

void SdlInputDevices::BeginFrame() {
    // A panel that opened last frame takes the mouse back before anything is read.
    if (!m_Pointer.LookAllowed()) ReleaseMouse();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    // Runs after the events, so a direction let go in this batch doesn't repeat once more.
    RepeatNavigation();
    // The stick is a level (a rate of turning), held until it moves again; rescaled past the
    // dead zone so small deflections turn slowly, not in a jump.
    const float length = glm::length(m_RightStick);
    glm::vec2 stick(0.0f);
    // Keeps the direction and rescales the length: just past the dead zone it starts near 0, and
    // it reaches 1 at full deflection. Corners can be longer than 1 and are clamped. Inside the
    // dead zone the vector stays zero and the division is not reached.
    if (length > kStickDeadZone) stick = m_RightStick / length * std::min(1.0f, (length - kStickDeadZone) / (1.0f - kStickDeadZone));
    // The axes are fed only on a change, because Input holds a level until it is set again.
    if (stick != m_StickLevel) {
        m_StickLevel = stick;
        m_Input.SetAxis(kLookX, stick.x * kStickLookLevel);
        m_Input.SetAxis(kLookY, -stick.y * kStickLookLevel);
    }
    // Comes last, so everything pushed while reading the queue is published in this same frame.
    m_Pointer.BeginFrame();
}

}  // namespace engine
