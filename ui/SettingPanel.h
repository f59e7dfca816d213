#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class CanvasGroup;
class Object;
class Slider;
class Text;
}  // namespace engine

/// The settings screen of the menu and the pause screen of a run, one panel kept across scenes
/// (it lives with GobalPanel): the volumes and the look sensitivity, stored as they move; in a
/// run also the way back to the menu and on. Beside them, on pages of their own, what a desktop
/// player expects: display (fullscreen, resolution scale, vsync, quality), the look's vertical
/// axis, language, captions, the colour-blind palette, pausing when the window loses focus, and
/// the controls, each rebound by pressing the new key or button.
///
/// The panel pops in over 0.3 s and takes touches only once it is in. Opening it in a run pauses
/// nothing: the night goes on behind it. The back control (Escape, pad B or Start) closes it, and
/// in a run with the HUD in front opens it.
class SettingPanel : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    /// The dialog body that scales in (to 0.8) and out (to 0).
    engine::Ref<engine::Object> bg;
    engine::Ref<engine::Text> title;
    /// Shown in a run only: the menu and continue buttons.
    engine::Ref<engine::Object> bottom;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> menuBtn;
    engine::Ref<engine::Button> continueBtn;
    /// Linear gains 0 to 1.
    engine::Ref<engine::Slider> soundBar;
    engine::Ref<engine::Slider> bgmBar;
    /// The look sensitivity factor (1: the game's base turn).
    engine::Ref<engine::Slider> sensitivityBar;

    /// A setting of a few values, shown as a button that steps to the next one when pressed.
    struct Choice {
        engine::Ref<engine::Button> button;
        /// Shows the current value's phrase.
        engine::Ref<engine::Text> value;
        /// Phrase keys of the values, in order.
        std::vector<std::string> valueKeys;
        std::function<int()> get;
        std::function<void(int)> set;
    };
    std::vector<Choice> choices;
    /// Share of the window the 3D view is drawn at; its label shows the percentage.
    engine::Ref<engine::Slider> renderScaleBar;
    engine::Ref<engine::Text> renderScaleText;

    /// One rebindable action: its button starts listening for the new control, its text shows
    /// what is bound.
    struct BindingRow {
        std::string action;
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Text> bound;
    };
    std::vector<BindingRow> bindingRows;
    engine::Ref<engine::Button> resetBindingsBtn;

    /// The pages and the tab buttons that show them; the first page shows when the panel opens.
    struct Page {
        engine::Ref<engine::Button> tab;
        engine::Ref<engine::Object> page;
        /// Lit while its page shows.
        engine::Ref<engine::Object> mark;
    };
    std::vector<Page> pages;

    static constexpr float kPopSeconds = 0.3f;
    static constexpr float kShownScale = 0.8f;
    /// Real seconds between the menu button and the menu's load, so the panel is seen going.
    static constexpr float kMenuDelaySeconds = 0.4f;
    static constexpr const char* kMenuScene = "MainMenu";
    /// Real seconds a rebinding waits for the new control before it gives up by itself: a pad has
    /// no Escape to cancel with (its B would be taken as the new control).
    static constexpr double kListenSeconds = 8.0;

    void SetActive(bool isActive);
    /// Shown or popping in.
    bool IsOpen() const { return m_Open; }
    /// Shown and taking touches (the pop-in has ended).
    bool TakesTouches() const;
    void ShowPage(std::size_t index);
    std::size_t CurrentPage() const { return m_Page; }
    /// The action whose new control is awaited, or empty.
    const std::string& ListeningFor() const { return m_Listening; }

    /// Opens the pause screen if a run is on with the HUD in front, and the player wants it
    /// when the window loses focus.
    void WindowFocusLost();

    /// The buttons' actions: close (back to the HUD in a run, else to the menu), continue the
    /// run, leave it for the menu (loaded kMenuDelaySeconds later).
    void Close();
    void Continue();
    void BackToMenu();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RefreshChoices();
    void RefreshBindings();
    void Listen(const std::string& action);
    void StopListening();

    bool m_Open = false;
    std::size_t m_Page = 0;
    std::string m_Listening;
    double m_ListenUntil = 0.0;
};
