#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "effects/NightVisionFeature.h"
#include "game/GameManager.h"
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "effects/FeatureNames.h"
#include "game/Abnormal.h"
#include "game/AbnormalType.h"
#include "player/Player.h"
#include "tests/scenes/YardPictureFixture.h"
#include "ui/ControllerPanel.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/SettingPanel.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/// The game scene rendered as a player sees it at 1280 x 720, offscreen. Every picture is also
/// written under artifacts/yard for people to look at.
class YardLookTest : public testing_support::YardPictureFixture {
protected:
    const char* PictureFolder() const override { return "yard"; }
    /// A night whose crowd has someone about 45 m out from the tower in the open.
    std::uint64_t RunSeed() const override { return 3; }
    void SetUp() override {
        kWindow = Window();
        YardPictureFixture::SetUp();
        m_Panels = UIManager::Instance();
    }

    engine::UiRect RectOf(engine::Object& o) { return o.GetComponent<engine::RectTransform>()->ScreenRect(); }
    engine::UiRect RectOf(const char* path, engine::Object& root) {
        engine::Object* o = root.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? RectOf(*o) : engine::UiRect{};
    }
    /// A dialog stands centred on the screen and its text is drawn in `ink` on its dark plate.
    void ExpectDialog(const Frame& frame, engine::Object& panel, const char* card, const char* titlePath, glm::ivec3 ink) {
        SCOPED_TRACE(panel.Name());
        const engine::UiRect body = RectOf(card, panel);
        EXPECT_NEAR((body.min.x + body.max.x) * 0.5f, Screen().x * 0.5f, 1.0f);
        EXPECT_NEAR((body.min.y + body.max.y) * 0.5f, Screen().y * 0.5f, 1.0f);
        EXPECT_GT(body.Width(), Screen().x * 0.3f);
        const engine::UiRect title = RectOf(titlePath, panel);
        EXPECT_GT(frame.CountNear(title, ink, 40), 150) << "the title's letters are drawn";
        EXPECT_LT(frame.MeanLevel(body), 60.0) << "the plate is dark enough for the letters to read";
    }

    glm::ivec2 kWindow{1280, 720};
    glm::vec2 Screen() const { return glm::vec2(kWindow); }
    UIManager* m_Panels = nullptr;
};

constexpr glm::ivec3 kPhosphorInk{140, 255, 153};
constexpr glm::ivec3 kAlertInk{255, 89, 64};

}  // namespace

TEST_F(YardLookTest, TheYardFromTheTowerZoomedAndInNightVision) {
    const Frame tower = Shoot("tower");
    // The lamps light the crowd's ground: the lower half of the view is not black.
    EXPECT_GT(tower.MeanLevel({{0, Screen().y * 0.5f}, {static_cast<float>(kWindow.x), static_cast<float>(kWindow.y)}}), 4.0);

    Player* player = m_Manager->player.Get();
    ASSERT_NE(player, nullptr);
    player->SetIsZoom(true);
    Wait(0.6);
    const Frame zoomed = Shoot("zoomed");
    // Outside the scope's circle the view is black.
    EXPECT_LT(zoomed.MeanLevel({{0, Screen().y * 0.4f}, {80, Screen().y * 0.6f}}), 2.0);
    // The reticle is drawn, not a block: its open centre shows the view behind it.
    const engine::UiRect aim = RectOf(m_Panels->ControllerPanel->maskSign->GetObject());
    const int inked = zoomed.CountNear(aim, {255, 255, 255}, 60) + zoomed.CountNear(aim, {255, 0, 0}, 60);
    EXPECT_GT(inked, 40) << "the reticle is drawn";
    EXPECT_LT(inked, aim.Width() * aim.Height() * 0.35f) << "the reticle is open, not a block over the target";
    player->SetIsNightVision(true);
    Wait(0.3);
    const Frame vision = Shoot("night_vision");
    const engine::UiRect middle{{Screen().x * 0.35f, Screen().y * 0.3f}, {Screen().x * 0.65f, Screen().y * 0.7f}};
    EXPECT_GT(vision.MeanLevel(middle), zoomed.MeanLevel(middle)) << "night vision brightens the view";

    player->SetIsZoom(false);
    Wait(0.6);
    Tap("Pass");
    Wait(0.3);
    const Frame passed = Shoot("passed");
    EXPECT_GT(passed.CountNear(RectOf(*m_Panels->ControllerPanel->passAnimation.Get()), kPhosphorInk, 40), 150)
        << "the pass feedback is drawn";
}

/// How far a person stands out from the ground behind them: the frame with them and without them
/// (everything frozen in between), over the pixels they cover.
struct Figure {
    int pixels = 0;
    double person = 0.0;
    double ground = 0.0;
    /// Weber contrast against the ground, with the ground floored at 8 levels (a black ground does
    /// not make a faint figure infinitely readable).
    double Contrast() const { return std::abs(person - ground) / std::max(ground, 8.0); }
    double Levels() const { return std::abs(person - ground); }
};

TEST_F(YardLookTest, APersonAt45MetresStandsOutFromTheGroundWithAndWithoutNightVision) {
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const glm::vec3 eye = camera->GetTransform().Position();
    // The evacuee nearest to 45 m whose middle is well inside the view.
    Observer* chosen = nullptr;
    float best = 1e9f;
    for (const engine::Ref<Observer>& ref : m_Manager->observers) {
        Observer* o = ref.Get();
        if (!o || !o->GetObject().ActiveInHierarchy()) continue;
        const glm::vec3 middle = o->GetTransform().Position() + glm::vec3(0, 1.0f, 0);
        const glm::vec3 screen = camera->WorldToScreenPoint(middle);
        if (screen.z <= 0 || screen.x < 100 || screen.x > Screen().x - 100 || screen.y < 100 || screen.y > Screen().y - 150) continue;
        const float off = std::abs(glm::length(middle - eye) - 45.0f);
        if (off < best) best = off, chosen = o;
    }
    ASSERT_NE(chosen, nullptr);
    ASSERT_LT(best, 5.0f) << "someone stands about 45 m from the tower";
    SCOPED_TRACE(chosen->GetObject().Name());

    const float scale = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0.0f);  // nothing moves between the two frames
    auto measure = [&](const std::string& name) {
        const Frame with = Shoot(name);
        chosen->GetObject().SetActive(false);
        const Frame without = Shoot(name + "_without");
        chosen->GetObject().SetActive(true);
        Figure f;
        for (int y = 0; y < with.size.y; ++y)
            for (int x = 0; x < with.size.x; ++x) {
                const glm::ivec3 a = with.At(x, y);
                const glm::ivec3 b = without.At(x, y);
                const glm::ivec3 d = glm::abs(a - b);
                if (std::max({d.x, d.y, d.z}) <= 2) continue;
                ++f.pixels;
                f.person += (a.x + a.y + a.z) / 3.0;
                f.ground += (b.x + b.y + b.z) / 3.0;
            }
        if (f.pixels) {
            f.person /= f.pixels;
            f.ground /= f.pixels;
        }
        return f;
    };
    const Figure plain = measure("readable_45m");
    Player* player = m_Manager->player.Get();
    ASSERT_NE(player, nullptr);
    player->SetIsNightVision(true);
    for (int i = 0; i < 30; ++i) Step();
    // The device's gain settles on the view, then holds for the two pictures, so they differ
    // only by the person.
    auto* device = dynamic_cast<NightVisionFeature*>(m_Manager->forwardRendererData->Feature(NightVisionFeature::kName));
    ASSERT_NE(device, nullptr);
    const NightVisionSettings settled = device->Settings();
    NightVisionSettings held = settled;
    held.minGain = held.maxGain = device->Gain();
    device->SetSettings(held);
    const Figure vision = measure("readable_45m_night_vision");
    device->SetSettings(settled);
    engine::Time::SetTimeScale(scale);
    std::printf("45 m: %d pixels, person %.1f on ground %.1f (contrast %.2f); night vision %.1f on %.1f (%.2f)\n", plain.pixels,
                plain.person, plain.ground, plain.Contrast(), vision.person, vision.ground, vision.Contrast());
    EXPECT_GT(plain.pixels, 30) << "a person at 45 m covers a few dozen pixels unzoomed";
    // Both a clear step on the screen (ten levels; the night used to leave four) and a clear ratio.
    EXPECT_GT(plain.Levels(), 10.0) << "without night vision the figure reads against the ground";
    EXPECT_GT(plain.Contrast(), 0.35);
    EXPECT_GT(vision.Levels(), 10.0) << "and with it";
    EXPECT_GT(vision.Contrast(), 0.35);
    EXPECT_GT(vision.person, plain.person) << "night vision brightens the living";
}

TEST_F(YardLookTest, TheDistortedEvacueeShimmersInTheHazeAndNothingElseDoes) {
    ::Abnormal* distorted = nullptr;
    for (const engine::Ref<::Abnormal>& a : m_Manager->abnormals)
        if (a.Get() && a.Get()->AbnormalType == AbnormalType::扭曲摇摆人) distorted = a.Get();
    ASSERT_NE(distorted, nullptr);
    m_Manager->SetAbnormal(distorted);
    Wait(0.2);
    Observer* who = distorted->TempObserver();
    ASSERT_NE(who, nullptr);
    engine::Camera* camera = engine::Camera::Main();
    const glm::vec3 feet = camera->WorldToScreenPoint(who->GetTransform().Position());
    const glm::vec3 head = camera->WorldToScreenPoint(who->GetTransform().Position() + glm::vec3(0, 1.8f, 0));
    ASSERT_GT(feet.z, 0.0f);

    const float scale = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0.0f);
    const Frame hazy = Shoot("distorted_haze");
    features::SetActive(&m_Render->Pipeline(), features::kAirDistortion, false);
    const Frame clear = Shoot("distorted_clear");
    features::SetActive(&m_Render->Pipeline(), features::kAirDistortion, true);
    engine::Time::SetTimeScale(scale);

    // Around the person: their height on screen to each side, and a little above and below.
    const float tall = std::max(feet.y - head.y, 8.0f);
    const engine::UiRect near{{feet.x - tall, head.y - tall * 0.5f}, {feet.x + tall, feet.y + tall * 0.5f}};
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < hazy.size.y; ++y)
        for (int x = 0; x < hazy.size.x; ++x) {
            const glm::ivec3 d = glm::abs(hazy.At(x, y) - clear.At(x, y));
            if (std::max({d.x, d.y, d.z}) <= 3) continue;
            const glm::vec2 at(static_cast<float>(x), static_cast<float>(y));
            const bool in = at.x >= near.min.x && at.x <= near.max.x && at.y >= near.min.y && at.y <= near.max.y;
            (in ? inside : outside) += 1;
        }
    std::printf("haze: %d pixels changed around the person (%.0f px tall), %d elsewhere\n", inside, tall, outside);
    EXPECT_GT(inside, 20) << "the haze shows on the distorted evacuee";
    EXPECT_EQ(outside, 0) << "and nowhere else";
}

TEST_F(YardLookTest, ThePanelsStandCentredAndTheirTitlesRead) {
    m_Panels->GetBatteryPanel->SetActive(true);
    Wait(0.6);
    ExpectDialog(Shoot("battery"), m_Panels->GetBatteryPanel->GetObject(), "Dialog", "Dialog/Question", kPhosphorInk);
    m_Panels->GetBatteryPanel->SetActive(false);

    SettingPanel* pause = GetEngine().Scenes().FindObjectOfType<SettingPanel>(true);
    ASSERT_NE(pause, nullptr);
    pause->SetActive(true);
    Wait(0.6);
    ExpectDialog(Shoot("pause"), pause->GetObject(), "Dialog", "Dialog/Title", kPhosphorInk);
    pause->Continue();
    Wait(0.6);

    m_Panels->FailPanel->SetActive(true);
    Wait(3.0);
    const Frame fail = Shoot("fail");
    ExpectDialog(fail, m_Panels->FailPanel->GetObject(), "Card", "Card/Title", kAlertInk);
    // The way back to the menu and the restart stand side by side, either side of the middle.
    const engine::UiRect restart = RectOf("Card/RestartButton", m_Panels->FailPanel->GetObject());
    const engine::UiRect menu = RectOf("Card/MenuButton", m_Panels->FailPanel->GetObject());
    EXPECT_LT(menu.max.x, Screen().x * 0.5f);
    EXPECT_GT(restart.min.x, Screen().x * 0.5f);
    EXPECT_GT(fail.CountNear(restart, kPhosphorInk, 40), 100) << "its label is drawn";
    EXPECT_GT(fail.CountNear(menu, kPhosphorInk, 40), 100) << "its label is drawn";
    m_Panels->FailPanel->SetActive(false);
    Wait(0.5);

    m_Panels->WinPanel->SetActive(true);
    Wait(4.0);
    const Frame win = Shoot("win");
    ExpectDialog(win, m_Panels->WinPanel->GetObject(), "Card", "Card/Title", kPhosphorInk);
    EXPECT_GT(win.CountNear(RectOf("Card/Time", m_Panels->WinPanel->GetObject()), kPhosphorInk, 40), 100) << "the run time is drawn";
}

namespace {

/// The yard zoomed in, drawn for windows of other shapes.
class YardWindowShapeTest : public YardLookTest, public testing::WithParamInterface<glm::ivec2> {
protected:
    glm::ivec2 Window() const override { return GetParam(); }
};

}  // namespace

TEST_P(YardWindowShapeTest, TheScopeMasksEverythingOutsideItsCircle) {
    m_Manager->player->SetIsZoom(true);
    Wait(0.6);
    const glm::ivec2 w = Window();
    const Frame zoomed = Shoot("zoomed_" + std::to_string(w.x) + "x" + std::to_string(w.y));
    // The circle is as tall as the reference layout, centred: a window taller or wider than 16:9
    // has more canvas above and below or beside it, all of which must be black.
    const float scale = std::min(static_cast<float>(w.x) / 1920.0f, static_cast<float>(w.y) / 1080.0f);
    const float radius = 540.0f * scale;
    const glm::vec2 centre(glm::vec2(w) * 0.5f);
    const float clear = radius * 1.02f;
    const struct {
        const char* where;
        engine::UiRect rect;
    } kOutside[] = {
        {"below the circle", {{centre.x - radius * 0.4f, centre.y + clear}, {centre.x + radius * 0.4f, static_cast<float>(w.y)}}},
        {"left of the circle", {{0.0f, centre.y - radius * 0.2f}, {centre.x - clear, centre.y + radius * 0.2f}}},
        // Short of the zoom bar at the right edge.
        {"right of the circle", {{centre.x + clear, centre.y - radius * 0.2f}, {static_cast<float>(w.x) - 120.0f * scale, centre.y + radius * 0.2f}}},
    };
    for (const auto& o : kOutside) {
        if (o.rect.Width() < 2.0f || o.rect.Height() < 2.0f) continue;  // no room there at this shape
        EXPECT_LT(zoomed.MeanLevel(o.rect), 2.0) << o.where;
    }
    EXPECT_GT(zoomed.MeanLevel({centre - radius * 0.5f, centre + radius * 0.5f}), zoomed.MeanLevel(kOutside[0].rect))
        << "the view inside the circle is drawn";
}

INSTANTIATE_TEST_SUITE_P(Windows, YardWindowShapeTest,
                         testing::Values(glm::ivec2(800, 600), glm::ivec2(1280, 1024), glm::ivec2(1920, 1080)),
                         [](const testing::TestParamInfo<glm::ivec2>& window) {
                             return std::to_string(window.param.x) + "x" + std::to_string(window.param.y);
                         });
