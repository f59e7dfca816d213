#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Singleton.h"

#include <functional>

/// The registry of the settings panel; keeps itself across scene loads from its creation on, so
/// the panel is there in the menu and in the game alike. Must exist exactly once.
class GobalPanel : public engine::Singleton<GobalPanel> {
public:
    /// Opens the settings panel as the pause screen. Until the settings panel exists this is
    /// whatever the scene wires in; with nothing wired the pause shows no panel.
    std::function<void()> openSettings;

    void OpenSettings() {
        if (openSettings) openSettings();
    }

protected:
    void Awake() override;
};
