#pragma once

#include "ui/ResultPanel.h"

/// Shown after a failed run: back to the menu, or restart in place.
class FailPanel : public ResultPanel {
public:
    void SetActive(bool isActive);
    void Test_Show() { SetActive(true); }
    void Test_Hide() { SetActive(false); }
    /// The restart button: the HUD back, the run restarted in the same scene, this panel away.
    void OnRestart();

protected:
    void Awake() override;
    void Start() override;
};
