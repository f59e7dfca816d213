#pragma once

#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "actors/Observer.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "tests/scenes/GameScenesTest.h"
#include "ui/ControllerPanel.h"
#include "ui/SettingPanel.h"
#include "ui/UIManager.h"

#include <map>
#include <string>
#include <vector>

namespace testing_support {

/// The real game scene with its real HUD, laid out on a 1280 x 720 window and clicked with a mouse.
class YardUiFixture : public GameScenesTest {
protected:
    static constexpr glm::ivec2 kWindow{1280, 720};

    std::optional<engine::AppHostOptions> HostOptions() const override {
        engine::AppHostOptions options;
        options.size = kWindow;
        options.ui = true;
        return options;
    }
    void SetUp() override {
        GameScenesTest::SetUp();
        m_Ui = GetHost().Ui();
        ASSERT_NE(m_Ui, nullptr);
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        m_Player = m_Manager->player.Get();
        ASSERT_NE(m_Player, nullptr);
        m_Hud = UIManager::Instance()->ControllerPanel.Get();
        ASSERT_NE(m_Hud, nullptr);
        m_Pause = GetEngine().Scenes().FindObjectOfType<SettingPanel>(true);
        ASSERT_NE(m_Pause, nullptr);
        for (const char* name : {"PassButton", "MarkButton", "SpeedUpButton", "ZoomButton", "NightVisionButton", "AimSign",
                                 "ZoomBar", "PauseButton"}) {
            m_Controls[name] = m_Hud->GetObject().Find(name);
            ASSERT_NE(m_Controls[name], nullptr) << name;
        }
    }
    engine::PointerInput& Pointers() { return GetHost().Pointers(); }

    bool Shown(const std::string& name) { return m_Controls.at(name)->ActiveInHierarchy(); }
    /// Whether a finger at the control's centre would land on it (a part of it counts), from a
    /// layout taken now.
    bool Touchable(const std::string& name) {
        m_Ui->UpdateLayout();
        if (!Shown(name)) return false;
        const engine::Graphic* hit = m_Ui->Raycast(CentreOf(name));
        for (const engine::Object* o = hit ? &hit->GetObject() : nullptr; o; o = o->Parent())
            if (o == m_Controls.at(name)) return true;
        return false;
    }
    /// The current night without its anomaly, so a pass counts.
    void MakeNightClean() { m_Manager->SetAbnormal(nullptr); }
    int Walkers() const {
        int n = 0;
        for (const auto& o : m_Manager->observers) n += o && o->GetObject().ActiveInHierarchy() && o->isBack;
        return n;
    }
    /// After a decision: runs until the crowd has set off and every walker has reached the gate
    /// (the night is judged in that frame), up to `limit` real seconds.
    bool WaitForArrivals(double limit = 120.0) {
        return StepUntil([&] { return Walkers() > 0; }, 10.0, 0.05) && StepUntil([&] { return Walkers() == 0; }, limit, 0.05);
    }
    glm::vec2 CentreOf(const std::string& name) {
        const engine::UiRect& r = m_Controls.at(name)->GetComponent<engine::RectTransform>()->ScreenRect();
        return (r.min + r.max) * 0.5f;
    }
    void ClickAt(glm::vec2 position) {
        Pointers().Push({engine::PointerEvent::Kind::Down, engine::PointerEvent::kMousePointerId, position});
        Pointers().Push({engine::PointerEvent::Kind::Up, engine::PointerEvent::kMousePointerId, position});
        Step();  // read in the frame it happens
    }
    void Click(const std::string& name) { ClickAt(CentreOf(name)); }

    /// Every control in `shown` is on screen, whole, and the first thing a click at its centre
    /// reaches; every control in `hidden` is gone; no two shown controls overlap.
    void ExpectHud(const std::vector<std::string>& shown, const std::vector<std::string>& hidden, const char* when) {
        SCOPED_TRACE(when);
        m_Ui->UpdateLayout();
        for (const std::string& name : hidden) EXPECT_FALSE(Shown(name)) << name;
        std::vector<engine::UiRect> rects;
        for (const std::string& name : shown) {
            ASSERT_TRUE(Shown(name)) << name;
            const engine::UiRect& r = m_Controls.at(name)->GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_GE(r.min.x, 0.0f) << name;
            EXPECT_GE(r.min.y, 0.0f) << name;
            EXPECT_LE(r.max.x, kWindow.x) << name;
            EXPECT_LE(r.max.y, kWindow.y) << name;
            EXPECT_GE(r.Width(), 16.0f) << name << " is too small to see";
            if (name != "AimSign") {
                // A pointer at the centre lands on the control or on a part of it, not on something in front.
                const engine::Graphic* hit = m_Ui->Raycast(CentreOf(name));
                ASSERT_NE(hit, nullptr) << name;
                const engine::Object* o = &hit->GetObject();
                while (o && o != m_Controls.at(name)) o = o->Parent();
                EXPECT_NE(o, nullptr) << name << " is covered by " << hit->GetObject().Name();
            }
            for (const engine::UiRect& other : rects)
                EXPECT_FALSE(r.min.x < other.max.x && other.min.x < r.max.x && r.min.y < other.max.y && other.min.y < r.max.y)
                    << name << " overlaps another shown control";
            rects.push_back(r);
        }
    }

    /// The host's UI.
    engine::UiSystem* m_Ui = nullptr;
    GameManager* m_Manager = nullptr;
    Player* m_Player = nullptr;
    ControllerPanel* m_Hud = nullptr;
    SettingPanel* m_Pause = nullptr;
    std::map<std::string, engine::Object*> m_Controls;
};

}  // namespace testing_support
