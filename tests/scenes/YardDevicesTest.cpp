#include "engine/input/SdlInputDevices.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "tests/scenes/YardDevicesFixture.h"
#include "tests/support/SdlEvents.h"
#include "ui/GetBatteryPanel.h"
#include "ui/UIManager.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <memory>

namespace {

using testing_support::Key;

SDL_Event MouseButton(bool down, Uint8 button, glm::vec2 at) {
    return testing_support::MouseButton(down, button, static_cast<int>(at.x), static_cast<int>(at.y));
}

SDL_Event MouseMotion(glm::vec2 at, int dx, int dy) {
    return testing_support::MouseMotion(static_cast<int>(at.x), static_cast<int>(at.y), dx, dy);
}

/// The yard's mouse, keys and fingers as the window hands them over.
class YardDevicesTest : public testing_support::YardDevicesFixture {
protected:
    void LeftClick(glm::vec2 at) { Feed({MouseButton(true, SDL_BUTTON_LEFT, at), MouseButton(false, SDL_BUTTON_LEFT, at)}); }
    glm::vec2 CentreOfObject(const char* path, engine::Object& root) {
        engine::Object* o = root.Find(path);
        EXPECT_NE(o, nullptr) << path;
        const engine::UiRect r = o ? o->GetComponent<engine::RectTransform>()->ScreenRect() : engine::UiRect{};
        return (r.min + r.max) * 0.5f;
    }
    float Yaw() const { return m_Player->GetTransform().EulerAngles().y; }
    /// Empties the battery through the scope's night vision until the offer comes up.
    void RunTheBatteryOut() {
        Feed({MouseButton(true, SDL_BUTTON_RIGHT, kView), MouseButton(false, SDL_BUTTON_RIGHT, kView)});
        Simulate(0.6, m_Frame);
        ASSERT_TRUE(m_Player->IsZoom());
        m_Player->SetNightVisionTime(0.3f);
        Feed({Key(true, SDL_SCANCODE_N), Key(false, SDL_SCANCODE_N)});
        ASSERT_TRUE(m_Player->IsNightVision());
        Simulate(0.8, m_Frame);
        ASSERT_FALSE(m_Player->IsNightVision()) << "the battery ran out";
        ASSERT_TRUE(UIManager::Instance()->GetBatteryPanel->canvasGroup->BlocksRaycasts()) << "the offer is up";
    }
};

}  // namespace

TEST_F(YardDevicesTest, AClickOnTheViewGrabsTheMouseAndAPanelInFrontFreesIt) {
    ASSERT_EQ(m_Ui->TargetAt(kView), engine::PointerInput::Target::LookSurface) << "the view is covered by the look pad";
    LeftClick(kView);
    ASSERT_TRUE(m_Devices->MouseCaptured()) << "a click on the view grabs the mouse for looking";
    EXPECT_FALSE(m_Player->Decided()) << "the click that grabs is not a mark or a pass";

    // Mouse look turns by the same angle per pixel: 600 pixels are one unit of look.
    const float yaw = Yaw();
    Feed({MouseMotion(kView, 120, 0)});
    EXPECT_NEAR(std::remainder(Yaw() - yaw, 360.0f), 120.0f * engine::SdlInputDevices::kMouseLookScale * m_Player->DegreesPerLookUnit(), 0.01f);

    // The battery offer comes up: the mouse is freed so the offer can be clicked.
    RunTheBatteryOut();
    Step();
    EXPECT_FALSE(m_Devices->MouseCaptured());
    GetBatteryPanel* offer = UIManager::Instance()->GetBatteryPanel.Get();
    Simulate(0.5, m_Frame);
    LeftClick(CentreOfObject("Dialog/RechargeButton", offer->GetObject()));
    EXPECT_FLOAT_EQ(m_Player->NightVisionTime(), m_Player->MaxNightVisionTime) << "Recharge, clicked";
    EXPECT_FALSE(offer->canvasGroup->BlocksRaycasts());
    EXPECT_FALSE(m_Player->Decided()) << "and no mark of whoever was under the aim";

    // With the offer gone, a click on the view grabs the mouse again.
    Simulate(0.5, m_Frame);
    LeftClick(kView);
    EXPECT_TRUE(m_Devices->MouseCaptured());
}

TEST_F(YardDevicesTest, TheEmptyBatteryPathRunsCleanlyAtTwentyFramesASecond) {
    // Battery empty, Recharge, night vision again, dragging the view, at --dt 0.05 (under the
    // sanitizers in the test build).
    m_Frame = 0.05;
    LeftClick(kView);
    ASSERT_TRUE(m_Devices->MouseCaptured());
    RunTheBatteryOut();
    Simulate(0.5, m_Frame);
    GetBatteryPanel* offer = UIManager::Instance()->GetBatteryPanel.Get();
    LeftClick(CentreOfObject("Dialog/RechargeButton", offer->GetObject()));
    ASSERT_FLOAT_EQ(m_Player->NightVisionTime(), m_Player->MaxNightVisionTime);
    Feed({Key(true, SDL_SCANCODE_N), Key(false, SDL_SCANCODE_N)});
    EXPECT_TRUE(m_Player->IsNightVision());
    // Drag the view with a finger on the look pad, and with the grabbed mouse.
    const float yaw = Yaw();
    Feed({Finger(SDL_FINGERDOWN, 1, kView)});
    for (int i = 0; i < 10; ++i) Feed({Finger(SDL_FINGERMOTION, 1, kView + glm::vec2(10.0f * static_cast<float>(i + 1), 0), {10, 0})});
    Feed({Finger(SDL_FINGERUP, 1, kView + glm::vec2(100, 0))});
    EXPECT_GT(std::remainder(Yaw() - yaw, 360.0f), 0.5f) << "the drag turned the view";
    LeftClick(kView);
    for (int i = 0; i < 10; ++i) Feed({MouseMotion(kView, -15, 4)});
    Simulate(3.0, m_Frame);
    EXPECT_TRUE(m_Player->IsNightVision());
    EXPECT_LT(m_Player->NightVisionTime(), m_Player->MaxNightVisionTime);
}
