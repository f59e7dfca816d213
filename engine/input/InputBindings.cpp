/*
 * Holds, for each action in kActions, the list of physical controls that press it, and converts
 * those lists to and from text. Load reads one preference string per action through ParseList and
 * Parse; SetBindings writes it back through FormatList and Format, so the two directions have to
 * agree on names. Label and LabelList make separate, friendlier names for menus that Parse is not
 * meant to read. Actions are addressed by their index in kActions throughout: the same index picks
 * the row of m_Bindings, the row of the default table and the bit in ActionMaskFor.
 */
#include "engine/input/InputBindings.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

// Indexed by SDL's mouse button number, which starts at 1, so entry 3 is Right as SDL_BUTTON_RIGHT
// is 3. Slot 0 only fills the gap, and both readers of the table skip it.
constexpr std::string_view kMouseNames[] = {"", "Left", "Middle", "Right", "X1", "X2"};

// The result is a view into the caller's text, so it lives only as long as that text does. The
// casts matter because std::isspace is undefined for negative char values, which bytes above 127
// can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

InputBinding Key(SDL_Scancode code) { return {InputBinding::Device::Key, static_cast<int>(code)}; }
InputBinding Mouse(int button) { return {InputBinding::Device::Mouse, button}; }
InputBinding Pad(SDL_GameControllerButton button) { return {InputBinding::Device::PadButton, static_cast<int>(button)}; }
InputBinding Trigger(SDL_GameControllerAxis axis) { return {InputBinding::Device::PadTrigger, static_cast<int>(axis)}; }

// What a first-person player reaches for first; the README's Controls section lists the same.
const std::array<std::vector<InputBinding>, InputBindings::kActions.size()>& DefaultTable() {
    // Rows follow the order of kActions, so row 0 is Mark and row 5 is Back; a new action needs
    // its row at the same place. The table is allocated once and never freed, so references to it
    // stay good even while static objects are being destroyed at exit.
    static const auto* table = new std::array<std::vector<InputBinding>, InputBindings::kActions.size()>{{
        {Mouse(SDL_BUTTON_LEFT), Key(SDL_SCANCODE_SPACE), Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)},
        {Mouse(SDL_BUTTON_RIGHT), Key(SDL_SCANCODE_Z), Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT)},
        {Key(SDL_SCANCODE_E), Key(SDL_SCANCODE_RETURN), Key(SDL_SCANCODE_KP_ENTER), Pad(SDL_CONTROLLER_BUTTON_A)},
        {Key(SDL_SCANCODE_N), Pad(SDL_CONTROLLER_BUTTON_Y)},
        {Key(SDL_SCANCODE_LSHIFT), Key(SDL_SCANCODE_RSHIFT), Key(SDL_SCANCODE_F), Pad(SDL_CONTROLLER_BUTTON_X)},
        {Key(SDL_SCANCODE_ESCAPE), Pad(SDL_CONTROLLER_BUTTON_B), Pad(SDL_CONTROLLER_BUTTON_START)},
    }};
    return *table;
}

}  // namespace

InputBindings::InputBindings() : m_Bindings(DefaultTable()) {}

int InputBindings::IndexOf(std::string_view action) {
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (kActions[i] == action) return static_cast<int>(i);
    return -1;
}

const std::vector<InputBinding>& InputBindings::Bindings(std::string_view action) const {
    // Gives unknown actions something to refer to, since the function returns a reference.
    static const std::vector<InputBinding> kNone;
    const int i = IndexOf(action);
    return i < 0 ? kNone : m_Bindings[static_cast<std::size_t>(i)];
}

const std::vector<InputBinding>& InputBindings::Defaults(std::string_view action) {
    static const std::vector<InputBinding> kNone;
    const int i = IndexOf(action);
    return i < 0 ? kNone : DefaultTable()[static_cast<std::size_t>(i)];
}

// One control may sit in several lists, and each adds its bit. With the defaults, Key:F is found
// only in row 4 (SpeedUp), giving 1 << 4 = 16; a control bound nowhere gives 0.
std::uint32_t InputBindings::ActionMaskFor(const InputBinding& binding) const {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (std::find(m_Bindings[i].begin(), m_Bindings[i].end(), binding) != m_Bindings[i].end()) mask |= 1u << i;
    return mask;
}

// Each action is settled on its own, so a bad entry for one leaves the others as stored. Nothing
// is written back: an unreadable string stays in the preferences until SetBindings or
// ResetToDefaults replaces it.
void InputBindings::Load() {
    for (std::size_t i = 0; i < kActions.size(); ++i) {
        const std::string key = std::string(kPrefsPrefix) + std::string(kActions[i]);
        if (!Prefs::HasKey(key)) {
            m_Bindings[i] = DefaultTable()[i];
            continue;
        }
        const std::string stored = Prefs::GetString(key, "");
        int rejected = 0;
        std::vector<InputBinding> parsed = ParseList(stored, &rejected);
        if (rejected > 0) Log::Warning("Bindings: '{}' = '{}' has {} unreadable control(s)", key, stored, rejected);
        // An empty parse result has two meanings, and this tells them apart. A blank string is a
        // deliberate unbinding and keeps the empty list, while "Key:Nonsense" or a lone "," also
        // parses to nothing but falls back to the defaults. If at least one control was readable,
        // just the readable ones are used.
        const bool unbound = Trim(stored).empty();
        m_Bindings[i] = parsed.empty() && !unbound ? DefaultTable()[i] : std::move(parsed);
    }
}

bool InputBindings::SetBindings(std::string_view action, std::vector<InputBinding> bindings) {
    const int i = IndexOf(action);
    if (i < 0) {
        Log::Error("Bindings: no action named '{}'", action);
        return false;
    }
    // The text has to be made before the list is moved into m_Bindings on the next line, which
    // leaves `bindings` without its contents.
    Prefs::SetString(std::string(kPrefsPrefix) + std::string(action), FormatList(bindings));
    m_Bindings[static_cast<std::size_t>(i)] = std::move(bindings);
    return true;
}

void InputBindings::ResetToDefaults() {
    m_Bindings = DefaultTable();
    // The keys are deleted, not overwritten with the defaults' text, so a later Load finds no key
    // and follows whatever the default table then holds.
    for (std::string_view action : kActions) Prefs::DeleteKey(std::string(kPrefsPrefix) + std::string(action));
}

// Splits at the first colon into device and name, and trims both, so " key : Space " reads like
// "Key:Space". Any failure gives nullopt, which ParseList counts as rejected.
std::optional<InputBinding> InputBindings::Parse(std::string_view token) {
    token = Trim(token);
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view device = Trim(token.substr(0, colon));
    // Copied into a std::string because SDL's lookups need a terminated C string, which a
    // string_view does not promise.
    const std::string name(Trim(token.substr(colon + 1)));
    if (name.empty()) return std::nullopt;
    if (EqualsIgnoringCase(device, "Key")) {
        const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) return std::nullopt;
        return Key(code);
    }
    if (EqualsIgnoringCase(device, "Mouse")) {
        for (int b = 1; b < static_cast<int>(std::size(kMouseNames)); ++b)
            if (EqualsIgnoringCase(name, kMouseNames[b])) return Mouse(b);
        return std::nullopt;
    }
    if (EqualsIgnoringCase(device, "Pad")) {
        // SDL's names for pad controls are lower case, so "Pad:RightTrigger" is looked up as
        // "righttrigger".
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(lower.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID) return Pad(button);
        // Buttons were tried first; a name that isn't one may still be a trigger. Stick axes such
        // as "leftx" are known to SDL too but are refused here, since only triggers can act as
        // buttons.
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(lower.c_str());
        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return Trigger(axis);
        return std::nullopt;
    }
    return std::nullopt;
}

// The inverse of Parse for controls that have a name. Both pad devices share the "Pad:" prefix,
// which works because Parse tells them apart by the name alone.
std::string InputBindings::Format(const InputBinding& binding) {
    switch (binding.device) {
        case InputBinding::Device::Key: return std::string("Key:") + SDL_GetScancodeName(static_cast<SDL_Scancode>(binding.code));
        case InputBinding::Device::Mouse:
            if (binding.code > 0 && binding.code < static_cast<int>(std::size(kMouseNames))) return "Mouse:" + std::string(kMouseNames[binding.code]);
            return "Mouse:?";
        case InputBinding::Device::PadButton: {
            const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(binding.code));
            return std::string("Pad:") + (n ? n : "?");
        }
        case InputBinding::Device::PadTrigger: {
            const char* n = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(binding.code));
            return std::string("Pad:") + (n ? n : "?");
        }
    }
    return "?";
}

std::string InputBindings::Label(const InputBinding& binding) {
    switch (binding.device) {
        case InputBinding::Device::Key: {
            // These few are answered before SDL is asked, so they win over its own names: Return
            // reads as "Enter".
            switch (binding.code) {
                case SDL_SCANCODE_RETURN: return "Enter";
                case SDL_SCANCODE_UP: return "Up Arrow";
                case SDL_SCANCODE_DOWN: return "Down Arrow";
                case SDL_SCANCODE_LEFT: return "Left Arrow";
                case SDL_SCANCODE_RIGHT: return "Right Arrow";
                default: break;
            }
            // Codes outside SDL's table are never passed to it. They and keys without a name fall
            // through to the number, so code 600 reads "Key 600".
            const char* name = binding.code > SDL_SCANCODE_UNKNOWN && binding.code < SDL_NUM_SCANCODES
                                   ? SDL_GetScancodeName(static_cast<SDL_Scancode>(binding.code))
                                   : "";
            return name && *name ? std::string(name) : fmt::format("Key {}", binding.code);
        }
        case InputBinding::Device::Mouse:
            switch (binding.code) {
                case SDL_BUTTON_LEFT: return "LMB";
                case SDL_BUTTON_MIDDLE: return "MMB";
                case SDL_BUTTON_RIGHT: return "RMB";
                // The side buttons show their SDL number: the control stored as "Mouse:X1" is
                // labelled "Mouse 4".
                default: return fmt::format("Mouse {}", binding.code);
            }
        case InputBinding::Device::PadButton:
            switch (binding.code) {
                case SDL_CONTROLLER_BUTTON_A: return "Pad A";
                case SDL_CONTROLLER_BUTTON_B: return "Pad B";
                case SDL_CONTROLLER_BUTTON_X: return "Pad X";
                case SDL_CONTROLLER_BUTTON_Y: return "Pad Y";
                case SDL_CONTROLLER_BUTTON_BACK: return "Pad Back";
                case SDL_CONTROLLER_BUTTON_GUIDE: return "Pad Guide";
                case SDL_CONTROLLER_BUTTON_START: return "Pad Start";
                case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "Pad LS";
                case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "Pad RS";
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "Pad LB";
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "Pad RB";
                case SDL_CONTROLLER_BUTTON_DPAD_UP: return "Pad Up";
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "Pad Down";
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "Pad Left";
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "Pad Right";
                case SDL_CONTROLLER_BUTTON_MISC1: return "Pad Share";
                case SDL_CONTROLLER_BUTTON_PADDLE1: return "Pad P1";
                case SDL_CONTROLLER_BUTTON_PADDLE2: return "Pad P2";
                case SDL_CONTROLLER_BUTTON_PADDLE3: return "Pad P3";
                case SDL_CONTROLLER_BUTTON_PADDLE4: return "Pad P4";
                case SDL_CONTROLLER_BUTTON_TOUCHPAD: return "Pad Touchpad";
                default: return fmt::format("Pad {}", binding.code);
            }
        case InputBinding::Device::PadTrigger:
            if (binding.code == SDL_CONTROLLER_AXIS_TRIGGERLEFT) return "Pad LT";
            if (binding.code == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return "Pad RT";
            return fmt::format("Pad Axis {}", binding.code);
    }
    return "?";
}

std::string InputBindings::LabelList(const std::vector<InputBinding>& bindings, std::string_view separator) {
    std::string out;
    for (const InputBinding& b : bindings) {
        if (!out.empty()) out += separator;
        out += Label(b);
    }
    return out;
}

// Takes one token per round off the front of `text`. Blank tokens, as in "Key:E,,Key:F", are
// neither added nor counted as rejected.
std::vector<InputBinding> InputBindings::ParseList(std::string_view text, int* rejected) {
    std::vector<InputBinding> out;
    int bad = 0;
    while (!text.empty()) {
        // A key may be the comma itself ("Key:,"): the first character of a name never splits.
        std::size_t comma = text.find_first_of(",:");
        // Stopping at a colon means the token has a name, so the search for its end skips the
        // name's first character. In "Key:,, Mouse:Left" the colon is at 3, the search starts at 5
        // and finds the second comma, so the token is "Key:," and " Mouse:Left" is left. Starting
        // past the end is fine: find then returns npos and the rest is the last token.
        if (comma != std::string_view::npos && text[comma] == ':') comma = text.find(',', comma + 2);
        const std::string_view token = Trim(text.substr(0, comma));
        if (!token.empty()) {
            if (auto b = Parse(token)) {
                // Duplicates are dropped without being counted, and the order of first appearance
                // is kept, which is also the order LabelList shows.
                if (std::find(out.begin(), out.end(), *b) == out.end()) out.push_back(*b);
            } else {
                ++bad;
            }
        }
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (rejected) *rejected = bad;
    return out;
}

std::string InputBindings::FormatList(const std::vector<InputBinding>& bindings) {
    std::string out;
    for (const InputBinding& b : bindings) {
        if (!out.empty()) out += ", ";
        out += Format(b);
    }
    return out;
}

}  // namespace engine
