#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Singleton.h"

class SettingPanel;

/// The registry of the settings panel; keeps itself across scene loads from its creation on, so
/// the panel is there in the menu and in the game alike. Must exist exactly once.
class GobalPanel : public engine::Singleton<GobalPanel> {
public:
    engine::Ref<::SettingPanel> settingPanel;

protected:
    void Awake() override;
};
