#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Singleton.h"

class ControllerPanel;
class FailPanel;
class GetBatteryPanel;
class WinPanel;

/// The panels of the game scene, set by the scene. No state of its own.
class UIManager : public engine::Singleton<UIManager> {
public:
    engine::Ref<::ControllerPanel> ControllerPanel;
    engine::Ref<::GetBatteryPanel> GetBatteryPanel;
    engine::Ref<::WinPanel> WinPanel;
    engine::Ref<::FailPanel> FailPanel;
};
