#pragma once

#include "ui/ResultPanel.h"

namespace engine {
class Text;
}

/// Shown when the 14th night is evacuated: the run's time, the menu and a fresh game.
class WinPanel : public ResultPanel {
public:
    engine::Ref<engine::Text> timeTxt;

    void SetActive(bool isActive);
    void Test_Show() { SetActive(true); }
    void Test_Hide() { SetActive(false); }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::RectTransform> timeRect;
};
