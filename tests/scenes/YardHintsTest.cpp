/*
 * Sends made-up SDL events through the device layer and checks what the HUD's controls then look
 * like: big button faces, key hints or pad hints. Events go in through Feed or HandleEvent, a
 * frame runs, and the tests read the HUD's style and the "ButtonFace" and "Hint" children of each
 * control. Further tests check that the keys a hint names really press its action after a
 * rebinding, and that hints keep clear of the pistol, the scope's circle and each other. Screen
 * rectangles are read after a layout update, so they match the look just set.
 */
#include "engine/core/Object.h"
#include "engine/input/InputBindings.h"
#include "engine/input/SdlInputDevices.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ControlNames.h"
#include "tests/scenes/YardDevicesFixture.h"
#include "tests/support/SdlEvents.h"

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::Key;

/// The real yard, its HUD and the real device layer: SDL events in, the controls' look out.
class YardHintsTest : public testing_support::YardDevicesFixture {
protected:
    // Null when the control has no "Hint" child, which ExpectLook asserts against before it reads
    // one. An unknown control name throws from at().
    engine::Text* HintOf(const std::string& control) {
        engine::Object* hint = m_Controls.at(control)->Find("Hint");
        return hint ? hint->GetComponent<engine::Text>() : nullptr;
    }
    /// The control is laid out in the look of `style`: its big face or its hint, and its size.
    void ExpectLook(const std::string& control, ControlStyle style) {
        // Callers loop over several controls, so each failure has to say which one it belongs to.
        SCOPED_TRACE(control);
        m_Ui->UpdateLayout();
        const bool buttons = style == ControlStyle::Buttons;
        engine::Object* face = m_Controls.at(control)->Find("ButtonFace");
        // A failed ASSERT leaves only this helper; the calling test carries on with its next
        // control.
        ASSERT_NE(face, nullptr);
        ASSERT_NE(HintOf(control), nullptr);
        EXPECT_EQ(face->ActiveSelf(), buttons);
        EXPECT_EQ(HintOf(control)->GetObject().ActiveSelf(), !buttons);
        if (!Shown(control)) return;  // laid out only while shown
        const engine::UiRect r = m_Controls.at(control)->GetComponent<engine::RectTransform>()->ScreenRect();
        // 1280 x 720 shows the 1920 x 1080 layout at two thirds: buttons are 80 px tall, hints 35.
        if (buttons) {
            // The limits lie between the two sizes, 10 pixels under a button's 80 and 5 over a
            // hint's 35, so neither look can pass for the other.
            EXPECT_GT(r.Height(), 70.0f);
        } else {
            EXPECT_LT(r.Height(), 40.0f);
        }
    }
};

/// Key names in brackets in a hint, in order ("[LMB] [Space] MARK": "LMB", "Space").
std::vector<std::string> Bracketed(const std::string& hint) {
    std::vector<std::string> names;
    // In "[LMB] [Space] MARK" the first bracket is at 0 and closes at 4, giving 3 characters,
    // "LMB"; the search goes on from 1, finds the next at 6, closing at 12, and takes 5
    // characters, "Space".
    for (std::size_t open = hint.find('['); open != std::string::npos; open = hint.find('[', open + 1)) {
        const std::size_t close = hint.find(']', open);
        // A bracket that never closes ends the scan; names found before it are kept.
        if (close == std::string::npos) break;
        names.push_back(hint.substr(open + 1, close - open - 1));
    }
    return names;
}

}  // namespace

// One night runs through all the steps, so each starts in the look the step before left. That is
// why fingers come between the key steps: from Buttons, a key has to bring KeyHints back for the
// step to pass.
TEST_F(YardHintsTest, TheControlsTakeTheLookOfTheDeviceUsedLast) {
    using testing_support::PadAxis;
    using testing_support::PadButton;
    // The first step does nothing, to check the look the HUD starts with. A null passHint skips
    // the text check, as the hint is hidden while the big buttons show.
    const struct {
        const char* what;
        std::function<void()> use;
        ControlStyle style;
        /// What the pass control's hint starts with in that style.
        const char* passHint;
    } kSteps[] = {
        {"a desktop run starts", [] {}, ControlStyle::KeyHints, "[E] "},
        {"a finger taps the view",
         [&] {
             Feed({Finger(SDL_FINGERDOWN, 7, kView), Finger(SDL_FINGERUP, 7, kView)});
         },
         ControlStyle::Buttons, nullptr},
        // N asks for night vision, which has no use zoomed out: only the look changes.
        {"a key",
         [&] {
             Feed({Key(true, SDL_SCANCODE_N), Key(false, SDL_SCANCODE_N)});
         },
         ControlStyle::KeyHints, "[E] "},
        {"a finger again",
         [&] {
             Feed({Finger(SDL_FINGERDOWN, 7, kView), Finger(SDL_FINGERUP, 7, kView)});
         },
         ControlStyle::Buttons, nullptr},
        {"the pad's stick", [&] { Feed({PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.9f)}); }, ControlStyle::PadHints, "[A] "},
        {"the stick let go, a pad button",
         [&] {
             // Letting go of the stick gets a frame of its own, so the button is pressed only
             // after the axis has been read at zero.
             Feed({PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f)});
             Feed({PadButton(true, SDL_CONTROLLER_BUTTON_Y), PadButton(false, SDL_CONTROLLER_BUTTON_Y)});
         },
         ControlStyle::PadHints, "[A] "},
        {"the mouse moves", [&] { Feed({testing_support::MouseMotion(300, 300, 4, 0)}); }, ControlStyle::KeyHints, "[E] "},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.use();
        // For the first step, which feeds nothing, this is the only frame that runs.
        Step();
        // An ASSERT, because the later steps build on this style. The casts let a failure print
        // plain numbers.
        ASSERT_EQ(static_cast<int>(m_Hud->Style()), static_cast<int>(step.style));
        for (const char* control : {"PassButton", "MarkButton", "SpeedUpButton", "ZoomButton", "NightVisionButton"})
            ExpectLook(control, step.style);
        if (step.passHint) {
            // Searching backwards from position 0 can only match at the very start, so a result of
            // 0 means "begins with".
            EXPECT_EQ(HintOf("PassButton")->GetText().rfind(step.passHint, 0), 0u) << HintOf("PassButton")->GetText();
        }
        // Whatever the look, what is shown takes a click where it stands.
        ExpectHud({"PassButton", "ZoomButton", "PauseButton"}, {"MarkButton", "SpeedUpButton", "NightVisionButton"}, step.what);
    }
    EXPECT_FALSE(m_Player->Decided()) << "none of it passed or marked";
    EXPECT_FALSE(m_Player->IsNightVision());
}

TEST_F(YardHintsTest, EachHintNamesKeysThatDoItsActionAfterARebinding) {
    // Rebound as a player would in the settings: the devices read the bindings again.
    engine::Prefs::SetString(std::string(engine::InputBindings::kPrefsPrefix) + std::string(controls::kPass), "Key:P, Pad:b");
    // Two keys for one action: the hint is expected to name just the first, V, which the prefix
    // below and the count of one key both check.
    engine::Prefs::SetString(std::string(engine::InputBindings::kPrefsPrefix) + std::string(controls::kNightVision), "Key:V, Key:Tab");
    m_Devices->Bindings().Load();
    // Comes after the bindings are loaded, and the texts are read right away with no frame in
    // between.
    m_Hud->SetStyle(ControlStyle::KeyHints);
    EXPECT_EQ(HintOf("PassButton")->GetText().rfind("[P] ", 0), 0u) << HintOf("PassButton")->GetText();
    EXPECT_EQ(HintOf("NightVisionButton")->GetText().rfind("[V] ", 0), 0u) << HintOf("NightVisionButton")->GetText();
    // Only the first entry spells out std::pair; the list takes its element type from it and the
    // other braces convert to that type.
    for (const auto& [control, action] : {std::pair{"PassButton", controls::kPass},
                                          {"MarkButton", controls::kMark},
                                          {"ZoomButton", controls::kZoom},
                                          {"NightVisionButton", controls::kNightVision},
                                          {"SpeedUpButton", controls::kSpeedUp}}) {
        SCOPED_TRACE(control);
        const std::string hint = HintOf(control)->GetText();
        int keys = 0;
        for (const std::string& name : Bracketed(hint)) {
            // Turns the printed name back into a key, so hints must spell keys as SDL does.
            // "Space" is found, while "LMB" is no key name and is skipped.
            const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
            if (code == SDL_SCANCODE_UNKNOWN) continue;  // a mouse button
            ++keys;
            // Press and release each get their own frame: the action is checked in the frame of
            // the press, and the key is up again before the next name is tried.
            m_Devices->HandleEvent(Key(true, code));
            Step();
            EXPECT_TRUE(GetInput().GetButtonDown(action)) << "[" << name << "] of \"" << hint << "\" does not press " << action;
            m_Devices->HandleEvent(Key(false, code));
            Step();
        }
        // Without this count, a hint naming no known key would pass, since the loop would have
        // checked nothing.
        EXPECT_EQ(keys, 1) << "\"" << hint << "\" names one key";
    }
    m_Hud->SetStyle(ControlStyle::PadHints);
    EXPECT_EQ(HintOf("PassButton")->GetText().rfind("[B] ", 0), 0u) << HintOf("PassButton")->GetText();
    // The night-vision setting saved above lists keys only, so its pad hint must have no brackets
    // at all.
    EXPECT_TRUE(Bracketed(HintOf("NightVisionButton")->GetText()).empty())
        << "nothing of the pad is bound to night vision: \"" << HintOf("NightVisionButton")->GetText() << "\" names no control";
}

namespace {

class YardHintsOnAPhoneTest : public YardHintsTest {
protected:
    // The base hook runs first, as it fetches the device layer. The platform is switched before
    // the scene loads, so the HUD already finds a phone when it picks its first look.
    void BeforeSceneLoad() override {
        YardHintsTest::BeforeSceneLoad();
        engine::Platform::SetKindForTesting(engine::PlatformKind::Android);
    }
};

}  // namespace

// No event is fed, so the look comes from the platform alone.
TEST_F(YardHintsOnAPhoneTest, APhoneStartsWithButtons) {
    EXPECT_EQ(static_cast<int>(m_Hud->Style()), static_cast<int>(ControlStyle::Buttons));
    ExpectLook("PassButton", ControlStyle::Buttons);
}

// Two styles in six window shapes make twelve layouts, and in each one every hint is held against
// the pistol, the circle and the hints before it.
TEST_F(YardHintsTest, HintsStandClearOfTheScopesCircleThePistolAndEachOthersHighlights) {
    // Every hint at once, each with its highlight on, zoomed out so the pistol is in view.
    m_Hud->SetMarkBtn(true);
    m_Hud->SetSpeedUpBtn(true);
    m_Hud->SetNightVisionBtn(true);
    m_Hud->SetSpeedUpHL(true);
    m_Hud->SetNightVisionHL(true);
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    engine::Object* pistol = m_Player->firstPensonTrans->Find("FirstPersonModel");
    ASSERT_NE(pistol, nullptr);
    std::vector<engine::MeshRenderer*> parts;
    for (engine::Object* o : [&] {
             std::vector<engine::Object*> all;
             pistol->GetSelfAndDescendants(all);
             return all;
         }())
        if (auto* r = o->GetComponent<engine::MeshRenderer>()) parts.push_back(r);
    ASSERT_FALSE(parts.empty());
    // The comparisons are strict, so rectangles that only share an edge do not overlap.
    const auto overlap = [](const engine::UiRect& a, const engine::UiRect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    };
    for (ControlStyle style : {ControlStyle::KeyHints, ControlStyle::PadHints}) {
        m_Hud->SetStyle(style);
        for (glm::ivec2 window : {glm::ivec2(800, 600), glm::ivec2(1280, 720), glm::ivec2(1280, 1024), glm::ivec2(1920, 1080),
                                  glm::ivec2(2560, 1080), glm::ivec2(720, 1280)}) {
            SCOPED_TRACE(testing::Message() << (style == ControlStyle::KeyHints ? "keys " : "pad ") << window.x << "x" << window.y);
            // UI and camera must get the same window size, because the hints' rectangles and the
            // pistol's projected corners are compared in the same pixels.
            m_Ui->SetScreenSize(window);
            m_Ui->UpdateLayout();
            camera->SetPixelSize(window);
            // The pistol as the camera draws it: the box round its parts' corners on screen.
            engine::UiRect gun{glm::vec2(1e9f), glm::vec2(-1e9f)};
            // The box starts inside out, so the first corner sets both its ends. If no corner were
            // added, its width would be negative and the check after the loop would fail.
            for (const engine::MeshRenderer* r : parts) {
                const engine::Bounds b = r->GetMesh()->GetBounds();
                for (int corner = 0; corner < 8; ++corner) {
                    // Bits 0, 1 and 2 of the number pick the side on x, y and z: corner 5 is +x,
                    // -y, +z.
                    const glm::vec3 local = b.center + b.extents * glm::vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
                    const glm::vec3 s =
                        camera->WorldToScreenPoint(glm::vec3(r->GetTransform().LocalToWorldMatrix() * glm::vec4(local, 1.0f)));
                    gun.min = glm::min(gun.min, glm::vec2(s));
                    gun.max = glm::max(gun.max, glm::vec2(s));
                }
            }
            ASSERT_GT(gun.Width(), 10.0f) << "the pistol is in view";
            // The scope's circle, as tall as the reference layout, in the middle of the window.
            const float scale = std::min(static_cast<float>(window.x) / 1920.0f, static_cast<float>(window.y) / 1080.0f);
            const glm::vec2 centre = glm::vec2(window) * 0.5f;
            // At 800 x 600 the scale is the smaller of 0.417 and 0.556, so the radius is 225
            // pixels round (400, 300).
            const float radius = 540.0f * scale;
            std::vector<engine::UiRect> framed;
            for (const char* name : {"PassButton", "MarkButton", "SpeedUpButton", "ZoomButton", "NightVisionButton"}) {
                const engine::UiRect r = m_Controls.at(name)->GetComponent<engine::RectTransform>()->ScreenRect();
                EXPECT_FALSE(overlap(r, gun)) << name << " is under the pistol";
                // Clamping the centre into the rectangle gives the rectangle's nearest point. A
                // hint lying over the centre gives distance 0 and fails.
                const glm::vec2 nearest = glm::clamp(centre, r.min, r.max);
                EXPECT_GT(glm::distance(nearest, centre), radius) << name << " reaches into the scope's view";
                // A highlight, shown or not, is where it would be drawn: round its own hint only.
                const engine::Object* highlight = m_Controls.at(name)->Find("Highlight");
                const engine::UiRect frame = highlight ? highlight->GetComponent<engine::RectTransform>()->ScreenRect() : r;
                // Each frame is compared only with those already stored, which covers every pair
                // once.
                for (const engine::UiRect& other : framed) EXPECT_FALSE(overlap(frame, other)) << name << "'s frame reaches another hint";
                framed.push_back(frame);
            }
        }
    }
}
