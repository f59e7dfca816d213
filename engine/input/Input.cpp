/*
 * Keeps two copies of each named control's state: what the devices have fed so far, and the
 * snapshot that the Get functions read. The feeding calls touch only the first copy; BeginFrame
 * copies it into the second and clears the since-frame flags and summed deltas, while held states
 * and levels carry over. Buttons and axes sit in separate maps, so a button and an axis may share
 * a name.
 */
#include "engine/input/Input.h"

namespace engine {
namespace {
Input* g_Current = nullptr;
}  // namespace

Input::~Input() {
    if (g_Current == this) g_Current = nullptr;
}

Input* Input::Current() { return g_Current; }
void Input::SetCurrent(Input* input) { g_Current = input; }

Input::Button& Input::FeedButton(std::string_view name) {
    if (const auto it = m_Buttons.find(name); it != m_Buttons.end()) return it->second;
    return m_Buttons.emplace(std::string(name), Button{}).first->second;
}

Input::Axis& Input::FeedAxis(std::string_view name) {
    if (const auto it = m_Axes.find(name); it != m_Axes.end()) return it->second;
    return m_Axes.emplace(std::string(name), Axis{}).first->second;
}

void Input::PressButton(std::string_view name) {
    Button& button = FeedButton(name);
    // A second press of a held button stops here and can't set pressedSinceFrame again;
    // RepeatButton is the call that does.
    if (button.fedHeld) return;
    button.fedHeld = true;
    button.pressedSinceFrame = true;
}

void Input::ReleaseButton(std::string_view name) {
    // Nothing to release on a button never pressed; not creating it keeps stray key-ups cheap.
    const auto it = m_Buttons.find(name);
    if (it == m_Buttons.end() || !it->second.fedHeld) return;
    it->second.fedHeld = false;
    it->second.releasedSinceFrame = true;
}

void Input::RepeatButton(std::string_view name) {
    const auto it = m_Buttons.find(name);
    if (it == m_Buttons.end() || !it->second.fedHeld) return;
    it->second.pressedSinceFrame = true;
}

bool Input::PressPending(std::string_view name) const {
    const auto it = m_Buttons.find(name);
    return it != m_Buttons.end() && it->second.pressedSinceFrame;
}

void Input::SetAxis(std::string_view name, float value) { FeedAxis(name).fedValue = value; }

void Input::AddAxisDelta(std::string_view name, float delta) { FeedAxis(name).pendingDelta += delta; }

// Sets releasedSinceFrame only on buttons that were held, so idle ones don't read as up in the
// next frame.
void Input::ReleaseAll() {
    for (auto& [name, button] : m_Buttons) {
        if (!button.fedHeld) continue;
        button.fedHeld = false;
        button.releasedSinceFrame = true;
    }
    for (auto& [name, axis] : m_Axes) axis.fedValue = 0.0f;
}

// A tap fed between two calls gives held false with down and up both true in the same frame. The
// next call turns both off again unless something new was fed.
void Input::BeginFrame() {
    for (auto& [name, button] : m_Buttons) {
        button.held = button.fedHeld;
        button.down = button.pressedSinceFrame;
        button.up = button.releasedSinceFrame;
        button.pressedSinceFrame = false;
        button.releasedSinceFrame = false;
    }
    for (auto& [name, axis] : m_Axes) {
        axis.value = axis.fedValue;
        axis.delta = axis.pendingDelta;
        axis.pendingDelta = 0.0f;
    }
}

bool Input::GetButton(std::string_view name) const {
    const auto it = m_Buttons.find(name);
    return it != m_Buttons.end() && it->second.held;
}

bool Input::GetButtonDown(std::string_view name) const {
    const auto it = m_Buttons.find(name);
    return it != m_Buttons.end() && it->second.down;
}

bool Input::GetButtonUp(std::string_view name) const {
    const auto it = m_Buttons.find(name);
    return it != m_Buttons.end() && it->second.up;
}

float Input::GetAxis(std::string_view name) const {
    const auto it = m_Axes.find(name);
    // With a level of 0.5 and two deltas of 0.25 fed before the frame this gives 1.0, then 0.5 the
    // frame after if nothing more is fed.
    return it != m_Axes.end() ? it->second.value + it->second.delta : 0.0f;
}

float Input::GetAxisLevel(std::string_view name) const {
    const auto it = m_Axes.find(name);
    return it != m_Axes.end() ? it->second.value : 0.0f;
}

float Input::GetAxisDelta(std::string_view name) const {
    const auto it = m_Axes.find(name);
    return it != m_Axes.end() ? it->second.delta : 0.0f;
}

}  // namespace engine
