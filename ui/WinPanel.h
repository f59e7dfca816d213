#pragma once

#include "ui/ResultPanel.h"

#include <string>

namespace engine {
class Text;
}

/// Shown when the 14th night is evacuated: the run's time, the menu and a fresh game.
class WinPanel : public ResultPanel {
public:
    engine::Ref<engine::Text> timeTxt;
    /// A small line under the time: the run's seed (and the day of a daily run), so the run can be
    /// played again with --seed. May be empty.
    engine::Ref<engine::Text> seedTxt;

    void SetActive(bool isActive);
    void Test_Show() { SetActive(true); }
    void Test_Hide() { SetActive(false); }

    /// "Seed 1234", or "Daily 2026-12-25  ·  Seed 1234" for a daily run.
    static std::string SeedLabel();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::RectTransform> timeRect;
};
