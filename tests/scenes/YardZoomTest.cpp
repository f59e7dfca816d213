#include "actors/Observer.h"
#include "content/character/CharacterLook.h"
#include "content/character/CharacterSkeleton.h"
#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"
#include "engine/input/SdlInputDevices.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/ControlNames.h"
#include "player/Player.h"
#include "tests/scenes/YardUiFixture.h"

#include <cmath>

namespace {

/// The real yard and its HUD at 1280 x 720: how far the view zooms, and how it turns there.
class YardZoomTest : public testing_support::YardUiFixture {
protected:
    void SetUp() override {
        YardUiFixture::SetUp();
        m_Camera = engine::Camera::Main();
        ASSERT_NE(m_Camera, nullptr);
        m_Camera->SetPixelSize(kWindow);
    }
    void ZoomWithTheButton() {
        Click("ZoomButton");
        Simulate(0.6);
    }
    /// A finger drags the zoom bar from its bottom end to past its top end.
    void DragTheBarToTheTop() {
        m_Ui->UpdateLayout();
        const engine::UiRect bar = m_Controls.at("ZoomBar")->GetComponent<engine::RectTransform>()->ScreenRect();
        const float x = (bar.min.x + bar.max.x) * 0.5f;
        Pointers().Push({engine::PointerEvent::Kind::Down, 0, {x, bar.max.y - 2.0f}});
        Step();
        for (int i = 1; i <= 10; ++i) {
            Pointers().Push({engine::PointerEvent::Kind::Move, 0, {x, bar.max.y - (bar.Height() + 40.0f) * static_cast<float>(i) / 10.0f}});
            Step();
        }
        Pointers().Push({engine::PointerEvent::Kind::Up, 0, {x, bar.min.y - 40.0f}});
        Step();
    }
    void Wheel(float notches) {
        GetInput().AddAxisDelta(controls::kZoomWheel, notches);
        Step();
    }
    /// Turns the view onto the centre of `person`'s head and gives that head's height on screen in
    /// pixels of the 1280 x 720 frame, from the kit's head sphere.
    float HeadPixels(engine::Object& person) {
        const content::CharacterLook look = content::CharacterLook::Evacuee();
        const content::BodyMeasures m = content::BodyMeasures::For(look.height, look.build);
        engine::Object* head = person.Find("head");
        EXPECT_NE(head, nullptr);
        if (!head) return 0.0f;
        const glm::vec3 centre = glm::vec3(head->GetTransform().LocalToWorldMatrix() * glm::vec4(0.0f, m.headCentre, 0.0f, 1.0f));
        const float radius = m.headRadius * person.GetTransform().LocalScale().y;
        engine::Object* pivot = m_Player->firstPensonTrans.Get();
        const glm::vec3 d = glm::normalize(centre - pivot->GetTransform().Position());
        m_Player->GetTransform().SetEulerAngles({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f});
        pivot->GetTransform().SetLocalEulerAngles({-glm::degrees(std::asin(d.y)), 0.0f, 0.0f});
        const glm::vec3 top = m_Camera->WorldToScreenPoint(centre + glm::vec3(0, radius, 0));
        const glm::vec3 bottom = m_Camera->WorldToScreenPoint(centre - glm::vec3(0, radius, 0));
        return std::abs(bottom.y - top.y);
    }
    float Fov() const { return m_Camera->FieldOfView(); }
    float Bar() { return m_Hud->zoomBar->Value(); }

    engine::Camera* m_Camera = nullptr;
};

}  // namespace

TEST_F(YardZoomTest, TheBarsEndIsTenDegreesWhereAHeadAtFiftyFiveMetresIsOverSixPixelsTall) {
    // An evacuee standing 55 m from the eye, straight out along the yard.
    Observer* someone = m_Manager->observers.front().Get();
    ASSERT_NE(someone, nullptr);
    const glm::vec3 eye = m_Camera->GetTransform().Position();
    const float ground = std::sqrt(55.0f * 55.0f - eye.y * eye.y);
    someone->GetTransform().SetPosition({eye.x + ground, 0.0f, eye.z});
    Step();

    ZoomWithTheButton();
    ASSERT_TRUE(m_Player->IsZoom());
    EXPECT_NEAR(Fov(), Player::kZoomedFov, 0.01f) << "the button's step stays at 30 degrees";
    const float atButton = HeadPixels(someone->GetObject());
    EXPECT_LT(atButton, 6.0f) << "at the button's zoom the head is too small to read: why the bar goes further";

    DragTheBarToTheTop();
    EXPECT_NEAR(Fov(), 10.0f, 0.01f) << "the top of the bar";
    EXPECT_NEAR(Bar(), 10.0f, 0.01f);
    const float atBarEnd = HeadPixels(someone->GetObject());
    EXPECT_GT(atBarEnd, 6.0f);
    EXPECT_NEAR(atBarEnd / atButton, std::tan(glm::radians(15.0f)) / std::tan(glm::radians(5.0f)), 0.05f) << "measured on the same head";

    // The button zooms out to 60 and back in to 30, wherever the bar was.
    ZoomWithTheButton();
    EXPECT_NEAR(Fov(), 60.0f, 0.01f);
    ZoomWithTheButton();
    EXPECT_NEAR(Fov(), Player::kZoomedFov, 0.01f);
}

TEST_F(YardZoomTest, TheWheelZoomsWithinTheBarsRangeWhileZoomedAndTheBarFollows) {
    Wheel(3.0f);
    EXPECT_NEAR(Fov(), 60.0f, 0.01f) << "zoomed out, the wheel does nothing: the button zooms in";
    ZoomWithTheButton();
    const struct {
        float notches;
        float fov;
    } kTurns[] = {{1.0f, 30.0f * 0.85f},
                  {2.0f, 30.0f * 0.85f * 0.85f * 0.85f},
                  {-1.0f, 30.0f * 0.85f * 0.85f},
                  {20.0f, 10.0f},  // held at the bar's end
                  {-40.0f, 60.0f}};
    for (const auto& t : kTurns) {
        SCOPED_TRACE(t.notches);
        Wheel(t.notches);
        EXPECT_NEAR(Fov(), t.fov, 0.01f);
        EXPECT_NEAR(Bar(), t.fov, 0.01f) << "the bar shows the wheel's zoom";
    }

    // A turn of the wheel while the button's zoom is still under way starts from where it ends.
    ZoomWithTheButton();
    Click("ZoomButton");
    Step();
    ASSERT_GT(Fov(), 31.0f) << "the zoom is under way";
    Wheel(1.0f);
    EXPECT_NEAR(Fov(), 30.0f * 0.85f, 0.01f);
    Simulate(0.6);
    EXPECT_NEAR(Fov(), 30.0f * 0.85f, 0.01f) << "the finished zoom does not snap back";
}

TEST_F(YardZoomTest, AtTheNarrowestFieldAPixelOfMouseTurnsASixthAndTheViewMovesAboutAsFarOnScreen) {
    // Ten pixels of the grabbed mouse.
    const float tenPixels = 10.0f * engine::SdlInputDevices::kMouseLookScale;
    const auto turnFor = [&](float units) {
        const float before = m_Player->GetTransform().EulerAngles().y;
        GetInput().AddAxisDelta(controls::kLookX, units);
        Step();
        return std::remainder(m_Player->GetTransform().EulerAngles().y - before, 360.0f);
    };
    const float wide = turnFor(tenPixels);
    ZoomWithTheButton();
    DragTheBarToTheTop();
    ASSERT_NEAR(Fov(), 10.0f, 0.01f);
    const float narrow = turnFor(tenPixels);
    EXPECT_NEAR(narrow, wide / 6.0f, wide * 0.005f);
    // How far the middle of the view moves on screen for that turn, as a share of the window.
    const auto onScreen = [](float degrees, float fov) { return std::tan(glm::radians(degrees)) / std::tan(glm::radians(fov * 0.5f)); };
    const float ratio = onScreen(narrow, 10.0f) / onScreen(wide, 60.0f);
    EXPECT_GT(ratio, 0.9f);
    EXPECT_LT(ratio, 1.11f) << "zoomed in, the picture moves within about 10% of the pixels it moves zoomed out";
}
