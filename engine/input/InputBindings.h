#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A physical control: a key (SDL scancode), a mouse button, a gamepad button, or a gamepad
/// trigger read as a button.
struct InputBinding {
    enum class Device { Key, Mouse, PadButton, PadTrigger };
    Device device = Device::Key;
    /// SDL_Scancode, SDL mouse button (1 left, 2 middle, 3 right, 4, 5), SDL_GameControllerButton
    /// or SDL_GameControllerAxis.
    int code = 0;
    friend bool operator==(const InputBinding&, const InputBinding&) = default;
};

/// Which physical controls press which named buttons. Each action's list is kept in the
/// preferences as one string, key "Bind.<action>", e.g. "Bind.Mark" = "Mouse:Left, Key:Space,
/// Pad:righttrigger": keys by SDL's key names, mouse buttons Left/Middle/Right/X1/X2, gamepad
/// buttons and triggers by SDL's game-controller names. An empty string unbinds the action; a
/// missing key or one with nothing readable uses the defaults.
class InputBindings {
public:
    static constexpr std::array<std::string_view, 6> kActions = {"Mark", "Zoom", "Pass", "NightVision", "SpeedUp", "Back"};
    static constexpr std::string_view kPrefsPrefix = "Bind.";

    /// Starts with the defaults.
    InputBindings();

    /// Reads every action from Prefs (the defaults where nothing usable is stored).
    void Load();
    /// Replaces one action's controls and stores them in Prefs. Unknown actions are refused.
    bool SetBindings(std::string_view action, std::vector<InputBinding> bindings);
    /// Back to the defaults, removing the stored entries.
    void ResetToDefaults();

    /// Empty for an unknown action.
    const std::vector<InputBinding>& Bindings(std::string_view action) const;
    static const std::vector<InputBinding>& Defaults(std::string_view action);
    /// Bit n set when `binding` presses kActions[n].
    std::uint32_t ActionMaskFor(const InputBinding& binding) const;

    /// The preference file's text of one control ("Key:Left Shift", "Pad:righttrigger").
    static std::optional<InputBinding> Parse(std::string_view token);
    static std::string Format(const InputBinding& binding);
    /// A short name for a player to read in a menu: keys by SDL's names with a few made plainer
    /// ("Space", "Left Shift", "Enter", "Up Arrow"), "LMB", "MMB", "RMB", "Mouse 4", "Pad A",
    /// "Pad LB", "Pad RT", "Pad Up". English only, as the keys' own names are.
    static std::string Label(const InputBinding& binding);
    /// Labels joined by `separator` ("LMB / Space / Pad RT"); empty for no controls.
    static std::string LabelList(const std::vector<InputBinding>& bindings, std::string_view separator = " / ");
    /// Comma separated; unreadable tokens are skipped and counted in `rejected`.
    static std::vector<InputBinding> ParseList(std::string_view text, int* rejected = nullptr);
    static std::string FormatList(const std::vector<InputBinding>& bindings);

private:
    static int IndexOf(std::string_view action);
    std::array<std::vector<InputBinding>, kActions.size()> m_Bindings;
};

}  // namespace engine
