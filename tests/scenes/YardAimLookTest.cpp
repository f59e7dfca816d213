/*
 * Draws the yard offscreen and judges the HUD by counting pixels inside screen rectangles. The
 * fixture takes the player, the HUD panel and the camera from the loaded scene. A test then sets
 * up a view, takes a frame with Shoot and checks the colours within the rectangle of a control or
 * of a projected head. The aim test compares two frames of the same instant, one with the sign and
 * one without. The hints tests reuse the fixture at several window sizes.
 */
#include "actors/Observer.h"
#include "content/character/CharacterLook.h"
#include "content/character/CharacterSkeleton.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "tests/scenes/YardPictureFixture.h"
#include "ui/ControllerPanel.h"
#include "ui/UIManager.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

/// The game scene drawn offscreen with its HUD, as a player sees it; every picture is also written
/// under artifacts/hud for people to look at.
class YardAimLookTest : public testing_support::YardPictureFixture {
protected:
    const char* PictureFolder() const override { return "hud"; }
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before m_Manager is used.
    void SetUp() override {
        YardPictureFixture::SetUp();
        if (HasFatalFailure()) return;
        m_Player = m_Manager->player.Get();
        m_Hud = UIManager::Instance()->ControllerPanel.Get();
        ASSERT_NE(m_Hud, nullptr);
        m_Camera = engine::Camera::Main();
    }

    // A missing control fails the test but gives an empty rectangle, so the remaining checks still
    // run.
    engine::UiRect RectOf(const char* name) {
        engine::Object* o = m_Hud->GetObject().Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<engine::RectTransform>()->ScreenRect() : engine::UiRect{};
    }
    std::string Size() const { return std::to_string(Window().x) + "x" + std::to_string(Window().y); }

    Player* m_Player = nullptr;
    ControllerPanel* m_Hud = nullptr;
    engine::Camera* m_Camera = nullptr;
};

// Red, green and blue on a 0 to 255 scale, matched with a tolerance because the edges of letters
// blend into the plate.
constexpr glm::ivec3 kPhosphorInk{140, 255, 153};

}  // namespace

TEST_F(YardAimLookTest, TheAimSignLeavesTheHeadItIsOnAsTheSceneDrawsItAtTheButtonsZoomAndAtTheBarsEnd) {
    // The nearest evacuee's head: the largest on screen, the hardest to leave uncovered.
    const content::CharacterLook look = content::CharacterLook::Evacuee();
    // Gives the head's centre and radius, used below to place the aim and to size the head on
    // screen.
    const content::BodyMeasures m = content::BodyMeasures::For(look.height, look.build);
    engine::Object* pivot = m_Player->firstPensonTrans.Get();
    const glm::vec3 eye = pivot->GetTransform().Position();
    engine::Object* nearest = nullptr;
    // Starts at the largest float so that the first active evacuee is taken, whatever its
    // distance.
    float best = std::numeric_limits<float>::max();
    for (const auto& o : m_Manager->observers)
        if (o && o->GetObject().ActiveInHierarchy() && glm::distance(o->GetTransform().Position(), eye) < best) {
            best = glm::distance(o->GetTransform().Position(), eye);
            nearest = &o->GetObject();
        }
    ASSERT_NE(nearest, nullptr);
    engine::Object* head = nearest->Find("head");
    ASSERT_NE(head, nullptr);

    // One zoom serves both passes of the loop, which then change only the field of view.
    m_Player->SetIsZoom(true);
    Wait(0.6);
    for (const float fov : {Player::kZoomedFov, Player::kNarrowestFov}) {
        SCOPED_TRACE(fov);
        m_Hud->SetZoomBarValue(fov);  // as a drag of the bar would
        ASSERT_NEAR(m_Camera->FieldOfView(), fov, 0.01f);
        // The aim straight on the head's centre, the crowd held still while it is drawn twice.
        const glm::vec3 centre = glm::vec3(head->GetTransform().LocalToWorldMatrix() * glm::vec4(0.0f, m.headCentre, 0.0f, 1.0f));
        // Yaw goes on the player and pitch on the pivot. Yaw is measured from +z towards +x, so a
        // direction of (1, 0, 0) gives 90 degrees. Pitch is negated because looking down is
        // positive: d.y = -0.5 gives +30 degrees.
        const glm::vec3 d = glm::normalize(centre - eye);
        m_Player->GetTransform().SetEulerAngles({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f});
        pivot->GetTransform().SetLocalEulerAngles({-glm::degrees(std::asin(d.y)), 0.0f, 0.0f});
        // Steps of zero seconds bring the aim up to date without moving the crowd, so `centre`
        // still holds when it is projected below.
        Step(0.0);
        Step(0.0);
        ASSERT_NE(m_Player->Target(), nullptr) << "the aim is on the evacuee";
        const std::string name = "aim_" + std::to_string(static_cast<int>(fov)) + "deg";
        const Frame withSign = Shoot(name, 0.0);
        engine::Object& sign = m_Hud->maskSign->GetObject();
        const engine::UiRect signRect = sign.GetComponent<engine::RectTransform>()->ScreenRect();
        // Hidden for the second frame only, so the sign is what differs between the two. It must
        // be switched on again for the next field of view.
        sign.SetActive(false);
        const Frame without = Shoot("", 0.0);
        sign.SetActive(true);

        // The head on screen: its sphere's centre and radius projected, in pixels.
        const glm::vec3 c = m_Camera->WorldToScreenPoint(centre);
        // The radius in pixels is the height on screen between the head's centre and a point one
        // head radius above it.
        const float r = std::abs(m_Camera->WorldToScreenPoint(centre + glm::vec3(0, m.headRadius, 0)).y - c.y);
        EXPECT_NEAR(c.x, static_cast<float>(Window().x) * 0.5f, 1.0f) << "the head is in the middle of the view";
        EXPECT_GT(r, fov < 20.0f ? 10.0f : 3.0f) << "the head is big enough to matter";
        // A square reaching one and a half radii from the centre: a radius of 10 pixels gives a
        // box 30 wide, with 5 to spare on each side.
        const engine::UiRect headBox{{c.x - r * 1.5f, c.y - r * 1.5f}, {c.x + r * 1.5f, c.y + r * 1.5f}};
        EXPECT_EQ(withSign.CountDifferent(without, headBox, 1), 0) << "the sign covers the head it is on";
        EXPECT_GT(withSign.CountDifferent(without, signRect, 40), 40) << "the sign is drawn round it";
        EXPECT_GT(withSign.CountNear(signRect, {255, 0, 0}, 60), 40) << "in red: the aim is on someone";
    }
}

namespace {

/// The HUD at the window sizes its layout must hold at.
class YardHintsLookTest : public YardAimLookTest, public testing::WithParamInterface<glm::ivec2> {
protected:
    // Size() reads this too, so each picture's name carries the window it was drawn at.
    glm::ivec2 Window() const override { return GetParam(); }
};

}  // namespace

TEST_P(YardHintsLookTest, HintsAndButtonsAreDrawnWhereTheLayoutPutsThem) {
    const struct {
        const char* look;
        ControlStyle style;
        bool zoomed;
    } kPictures[] = {{"hints", ControlStyle::KeyHints, false},
                     {"hints_zoomed", ControlStyle::KeyHints, true},
                     {"pad_hints_zoomed", ControlStyle::PadHints, true},
                     {"buttons", ControlStyle::Buttons, false},
                     {"buttons_zoomed", ControlStyle::Buttons, true}};
    for (const auto& p : kPictures) {
        SCOPED_TRACE(p.look);
        m_Hud->SetStyle(p.style);
        // The zoom is changed only when a look needs the other state. From an unzoomed start it
        // goes in for "hints_zoomed", stays in for the pad, goes out for "buttons" and in again
        // for the last.
        if (m_Player->IsZoom() != p.zoomed) {
            m_Player->SetIsZoom(p.zoomed);
            Wait(0.6);
        }
        const Frame frame = Shoot(std::string(p.look) + "_" + Size());
        // Mark takes the place of Pass while zoomed, so the state decides which of the two must be
        // drawn.
        for (const char* control : {"ZoomButton", p.zoomed ? "MarkButton" : "PassButton"}) {
            SCOPED_TRACE(control);
            const engine::UiRect r = RectOf(control);
            // Letters in phosphor on the control's plate: its hint, or its button's label.
            EXPECT_GT(frame.CountNear(r, kPhosphorInk, 40), 30) << "its label is drawn";
            // Only the two hint styles have their text measured: its widest line may not be wider
            // than the control.
            if (p.style != ControlStyle::Buttons) {
                const engine::Text* hint = m_Hud->GetObject().Find(control)->Find("Hint")->GetComponent<engine::Text>();
                EXPECT_LE(hint->WidestLinePixels(), r.Width()) << "\"" << hint->GetText() << "\" fits its hint";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, YardHintsLookTest, testing::Values(glm::ivec2(1280, 720), glm::ivec2(800, 600)),
                         [](const testing::TestParamInfo<glm::ivec2>& window) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the size is written like 1280x720.
                             return std::to_string(window.param.x) + "x" + std::to_string(window.param.y);
                         });
