#include "ui/ControlHints.h"

#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/input/PointerEvents.h"
#include "game/ControlNames.h"

#include <cctype>
#include <optional>

namespace controlhints {
namespace {

/// Short names for the mouse buttons and the pad's controls as the bindings store them (after
/// "Mouse:" and "Pad:"); any other name is shown as stored, upper-cased.
struct ShortName {
    std::string_view stored;
    std::string_view shown;
};
constexpr ShortName kShortNames[] = {
    {"Left", "LMB"},           {"Right", "RMB"},         {"Middle", "MMB"},          {"X1", "Mouse 4"},
    {"X2", "Mouse 5"},         {"lefttrigger", "LT"},    {"righttrigger", "RT"},     {"leftshoulder", "LB"},
    {"rightshoulder", "RB"},   {"leftstick", "LS"},      {"rightstick", "RS"},       {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},  {"dpleft", "D-pad left"}, {"dpright", "D-pad right"}, {"start", "Start"},
    {"back", "Back"},          {"guide", "Guide"},
};

/// The binding's control as a hint shows it: the stored name after the device's prefix.
std::string Shown(const engine::InputBinding& binding) {
    const std::string stored = engine::InputBindings::Format(binding);
    const std::size_t colon = stored.find(':');
    std::string name = colon == std::string::npos ? stored : stored.substr(colon + 1);
    if (binding.device == engine::InputBinding::Device::Key) return name;
    for (const ShortName& s : kShortNames)
        if (s.stored == name) return std::string(s.shown);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool IsPad(const engine::InputBinding& b) {
    return b.device == engine::InputBinding::Device::PadButton || b.device == engine::InputBinding::Device::PadTrigger;
}

}  // namespace

ControlStyle StyleAfterFrame(ControlStyle current, const engine::Input* input, const engine::PointerInput* pointers) {
    if (pointers) {
        bool finger = false;
        bool mouse = false;
        for (const engine::PointerEvent& e : pointers->Events())
            (e.pointerId == engine::PointerEvent::kMousePointerId ? mouse : finger) = true;
        if (finger) return ControlStyle::Buttons;
        if (mouse) return ControlStyle::KeyHints;
    }
    if (!input) return current;
    // A level on the look axes is the stick (fingers and the mouse feed motion, never levels).
    for (std::string_view axis : {controls::kLookX, controls::kLookY})
        if (input->GetAxisLevel(axis) != 0.0f) return ControlStyle::PadHints;
    // Motion with no pointer in the frame is the grabbed mouse: a finger's look comes with the
    // finger's own pointer events.
    for (std::string_view axis : {controls::kLookX, controls::kLookY})
        if (input->GetAxisDelta(axis) != 0.0f) return ControlStyle::KeyHints;
    for (std::string_view action : engine::InputBindings::kActions)
        if (input->GetButtonDown(action)) return current == ControlStyle::PadHints ? ControlStyle::PadHints : ControlStyle::KeyHints;
    return current;
}

std::string BoundControls(const engine::InputBindings& bindings, std::string_view action, ControlStyle style) {
    std::optional<engine::InputBinding> mouse;
    std::optional<engine::InputBinding> key;
    std::optional<engine::InputBinding> pad;
    for (const engine::InputBinding& b : bindings.Bindings(action)) {
        if (b.device == engine::InputBinding::Device::Mouse && !mouse) mouse = b;
        if (b.device == engine::InputBinding::Device::Key && !key) key = b;
        if (IsPad(b) && !pad) pad = b;
    }
    std::string out;
    const auto add = [&out](const std::optional<engine::InputBinding>& b) {
        if (!b) return;
        if (!out.empty()) out += ' ';
        out += '[' + Shown(*b) + ']';
    };
    switch (style) {
        case ControlStyle::KeyHints:
            add(mouse);
            add(key);
            break;
        case ControlStyle::PadHints: add(pad); break;
        case ControlStyle::Buttons: break;
    }
    return out;
}

}  // namespace controlhints
