#include "engine/input/InputBindings.h"
#include "engine/input/SdlInputDevices.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ControlNames.h"
#include "game/GameData.h"
#include "tests/scenes/YardDevicesFixture.h"
#include "tests/support/SdlEvents.h"
#include "ui/ControllerPanel.h"
#include "ui/GobalPanel.h"
#include "ui/SettingPanel.h"
#include "ui/FailPanel.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

namespace testing_support {
namespace {

using engine::InputBinding;
using Device = engine::InputBinding::Device;

/// The pause screen of the yard worked through the real device layer: keys, the mouse and pads.
class MenuDevicesTest : public YardDevicesFixture {
protected:
    void SetUp() override {
        YardDevicesFixture::SetUp();
        m_Settings = GobalPanel::FindInstance()->settingPanel.Get();
        ASSERT_NE(m_Settings, nullptr);
    }
    void OpenPause() {
        m_Hud->OnPause();
        Simulate(0.4);
        ASSERT_TRUE(m_Settings->TakesTouches());
    }
    SettingPanel::BindingRow& Row(std::string_view action) {
        for (SettingPanel::BindingRow& row : m_Settings->bindingRows)
            if (row.action == action) return row;
        ADD_FAILURE() << "no row for " << action;
        return m_Settings->bindingRows.front();
    }
    const std::vector<InputBinding>& Bound(std::string_view action) { return m_Devices->Bindings().Bindings(action); }
    void Press(SDL_Scancode key) { Feed({Key(true, key), Key(false, key)}); }

    SettingPanel* m_Settings = nullptr;
};

TEST_F(MenuDevicesTest, ANewControlReplacesItsOwnKindAndLeavesTheActionThatHadIt) {
    OpenPause();
    m_Settings->ShowPage(2);
    const InputBinding f{Device::Key, SDL_SCANCODE_F};
    const InputBinding padA{Device::PadButton, SDL_CONTROLLER_BUTTON_A};
    const InputBinding rmb{Device::Mouse, SDL_BUTTON_RIGHT};

    Row("Pass").button->Press();
    EXPECT_EQ(m_Settings->ListeningFor(), "Pass");
    EXPECT_EQ(Row("Pass").bound->GetText(), GameData::GetLanguage("PressAKey"));
    m_Devices->HandleEvent(Key(true, SDL_SCANCODE_F));
    Step();
    EXPECT_FALSE(GetInput().GetButton(controls::kSpeedUp)) << "the captured key pressed the action it had";
    Feed({Key(false, SDL_SCANCODE_F)});
    EXPECT_TRUE(m_Settings->ListeningFor().empty());
    EXPECT_EQ(Bound("Pass"), (std::vector<InputBinding>{f, padA})) << "the keys gave way, the pad's stayed";
    for (const InputBinding& b : Bound("SpeedUp")) EXPECT_NE(b, f) << "F still speeds up too";
    EXPECT_EQ(engine::Prefs::GetString("Bind.Pass", ""), "Key:F, Pad:a");
    EXPECT_EQ(Row("Pass").bound->GetText(), "F, Pad A");

    // A mouse button replaces the action's mouse buttons only, and leaves the zoom it was on.
    Row("Mark").button->Press();
    Feed({MouseButton(true, SDL_BUTTON_RIGHT), MouseButton(false, SDL_BUTTON_RIGHT)});
    ASSERT_FALSE(Bound("Mark").empty());
    EXPECT_EQ(Bound("Mark").front(), rmb);
    EXPECT_EQ(std::count(Bound("Mark").begin(), Bound("Mark").end(), InputBinding{Device::Mouse, SDL_BUTTON_LEFT}), 0);
    EXPECT_EQ(std::count(Bound("Mark").begin(), Bound("Mark").end(), InputBinding{Device::Key, SDL_SCANCODE_SPACE}), 1);
    EXPECT_EQ(std::count(Bound("Zoom").begin(), Bound("Zoom").end(), rmb), 0);

    // Escape gives up without a change, and does not close the panel it was pressed in.
    const std::vector<InputBinding> zoom = Bound("Zoom");
    Row("Zoom").button->Press();
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Bound("Zoom"), zoom);
    EXPECT_TRUE(m_Settings->IsOpen());
    EXPECT_TRUE(m_Settings->ListeningFor().empty());

    // Nothing pressed: it gives up by itself (a pad has no Escape).
    Row("Zoom").button->Press();
    Simulate(SettingPanel::kListenSeconds + 0.5);
    EXPECT_TRUE(m_Settings->ListeningFor().empty());
    EXPECT_FALSE(m_Devices->Capturing());
    EXPECT_EQ(Bound("Zoom"), zoom);

    // Back in the night, the hints name the new keys.
    m_Settings->Continue();
    Simulate(0.4);
    bool named = false;
    for (const ControlFaces& faces : m_Hud->controlFaces)
        if (faces.labelKey == "HudPass" && faces.hintText) {
            named = faces.hintText->GetText().find("[F]") != std::string::npos;
        }
    EXPECT_TRUE(named) << "the pass hint still names the old key";

    OpenPause();
    m_Settings->ShowPage(2);
    m_Settings->resetBindingsBtn->Press();
    EXPECT_EQ(Bound("Pass"), engine::InputBindings::Defaults("Pass"));
    EXPECT_EQ(Bound("Mark"), engine::InputBindings::Defaults("Mark"));
}

TEST_F(MenuDevicesTest, KeysWorkThePausePanelButNeverReachTheHudsOwnButtons) {
    // In the night, arrows and Enter never pick the pause button: Enter is the pass.
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_UP);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(m_Settings->IsOpen());

    // Escape pauses; the panel starts on Continue, shown at once with the keys in use: Enter
    // presses it.
    Press(SDL_SCANCODE_ESCAPE);
    Simulate(0.4);
    ASSERT_TRUE(m_Settings->IsOpen());
    EXPECT_TRUE(m_Settings->continueBtn->ShowsFocus());
    Press(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(m_Settings->IsOpen());
    Simulate(0.4);
    EXPECT_TRUE(m_Hud->InFront());

    // After the mouse, the first Enter only shows where the keys are; the next one presses.
    Feed({MouseMotion(300, 300, 40, 0)});
    Press(SDL_SCANCODE_ESCAPE);
    Simulate(0.4);
    ASSERT_TRUE(m_Settings->IsOpen());
    EXPECT_FALSE(m_Settings->continueBtn->ShowsFocus());
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(m_Settings->IsOpen());
    EXPECT_TRUE(m_Settings->continueBtn->ShowsFocus());
    Press(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(m_Settings->IsOpen());
}

TEST_F(MenuDevicesTest, LosingTheWindowsFocusPausesARunWhenThePlayerWantsIt) {
    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted ? "wanted" : "not wanted");
        GameData::SetPauseOnFocusLoss(wanted);
        m_Settings->WindowFocusLost();
        EXPECT_EQ(m_Settings->IsOpen(), wanted);
        if (m_Settings->IsOpen()) m_Settings->Continue();
        Simulate(0.4);
    }
    // Not twice, and not behind a result panel.
    m_Hud->OnPause();
    m_Settings->WindowFocusLost();
    EXPECT_TRUE(m_Settings->IsOpen());
    m_Settings->Continue();
    Simulate(0.4);
    UIManager::Instance()->FailPanel->SetActive(true);
    Simulate(4.0);
    m_Settings->WindowFocusLost();
    EXPECT_FALSE(m_Settings->IsOpen());
}

}  // namespace
}  // namespace testing_support
