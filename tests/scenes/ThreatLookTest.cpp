#include "actors/Bomb.h"
#include "actors/CanMark.h"
#include "actors/Guard.h"
#include "actors/Missile.h"
#include "actors/Observer.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/Abnormal.h"
#include "player/Player.h"
#include "tests/scenes/YardPictureFixture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/// A placed kind and how big it is seen: half its width across the view, in metres, and whether
/// it is large (a head, a saucer), when it must change ten times the pixels.
struct PlacedLook {
    AbnormalType kind;
    float halfWidth;
    bool large = false;
};

constexpr PlacedLook kPlacedLooks[] = {
    {AbnormalType::定时炸弹, 0.4f},       {AbnormalType::UFO, 3.5f, true},   {AbnormalType::巨大牛仔头, 2.2f, true},
    {AbnormalType::导弹, 0.5f},           {AbnormalType::背身怪物, 0.5f},    {AbnormalType::头顶骷髅怪物, 0.5f},
    {AbnormalType::对面二楼怪物, 0.5f},   {AbnormalType::车旁怪物, 0.5f},    {AbnormalType::爬墙怪物, 0.5f},
    {AbnormalType::路灯上吊着人, 0.4f},   {AbnormalType::对面标志生右眼睛, 0.4f}, {AbnormalType::尸体袋扭曲晃动, 1.0f},
    {AbnormalType::狙击手被杀, 0.6f},     {AbnormalType::旗帜内容错误, 1.0f},   {AbnormalType::墙壁伸出手, 0.8f},
};

/// The markable collider of what was placed: on the object itself or on one of its parts.
const engine::Collider* MarkableShape(const engine::Object& placed) {
    std::vector<engine::Collider*> shapes;
    placed.GetComponentsInChildren(shapes);
    for (const engine::Collider* c : shapes)
        if (c->GetObject().CompareTag(CanMark::kTag)) return c;
    return nullptr;
}

/// The yard with a placed threat's night set up first, drawn as the lookout sees it.
class ThreatLookTest : public testing_support::YardPictureFixture, public testing::WithParamInterface<PlacedLook> {
protected:
    const char* PictureFolder() const override { return "threats"; }
    std::optional<AbnormalType> FirstNight() const override { return GetParam().kind; }
};

TEST_P(ThreatLookTest, ItReadsFromTheTowerZoomedWithAndWithoutNightVision) {
    ::Abnormal* setUp = m_Manager->Abnormal();
    ASSERT_NE(setUp, nullptr);
    ASSERT_NE(setUp->AbnormalObj(), nullptr);
    const PlacedLook look = GetParam();
    ASSERT_EQ(setUp->AbnormalType, look.kind);
    engine::Object& placed = *setUp->AbnormalObj();
    if (auto* missile = placed.GetComponent<Missile>()) {
        // Seen in its last fifteen seconds, when it is inside the view's reach over the gate.
        ASSERT_TRUE(StepUntil([&] { return glm::distance(placed.GetTransform().Position(), missile->Target()) < 15.0f * missile->speed; },
                              40.0, 1.0 / 16.0));
    }
    const engine::Collider* shape = MarkableShape(placed);
    ASSERT_NE(shape, nullptr);
    const glm::vec3 middle = shape->GetObject().GetTransform().TransformPoint(shape->Center());
    const bool large = look.large;
    const float halfWidth = look.halfWidth;
    Player* player = m_Manager->player.Get();
    engine::Object* pivot = player->firstPensonTrans.Get();
    engine::Camera* camera = engine::Camera::Main();
    const glm::vec3 eye = pivot->GetTransform().Position();
    std::printf("%s at %.0f m\n", placed.Name().c_str(), glm::distance(eye, middle));

    engine::Time::SetTimeScale(0.0f);  // the crowd and the lamp held still between pictures
    for (const float fov : {Player::kWidestFov, Player::kZoomedFov, Player::kNarrowestFov}) {
        if (fov < Player::kWidestFov && !player->IsZoom()) ZoomIn();  // with the zoom's mask, as a lookout sees it
        for (const bool vision : {false, true}) {
            SCOPED_TRACE(testing::Message() << fov << " degrees, night vision " << vision);
            camera->SetFieldOfView(fov);
            LookFromTower(middle);
            if (player->IsNightVision() != vision) player->SetIsNightVision(vision);
            for (int i = 0; i < 4; ++i) Step(0.0);  // the device's gain settles on the view
            const std::string name =
                "kind" + std::to_string(static_cast<int>(look.kind)) + "_" + std::to_string(static_cast<int>(fov)) + (vision ? "_nv" : "");
            const Frame with = Shoot(name, 0.0);
            placed.SetActive(false);
            const Frame without = Shoot("", 0.0);
            placed.SetActive(true);
            const glm::vec3 c = camera->WorldToScreenPoint(middle);
            const float r = std::abs(camera->WorldToScreenPoint(middle + camera->GetTransform().Right() * halfWidth).x - c.x) + 4.0f;
            const engine::UiRect box{{c.x - r, c.y - r}, {c.x + r, c.y + r}};
            const int changed = with.CountDifferent(without, box, 12);
            const double step = std::abs(with.MeanLevel(box) - without.MeanLevel(box));
            std::printf("%2.0f deg%s: %d pixels changed by more than 12 levels, mean step %.1f\n", fov, vision ? " (night vision)" : "",
                        changed, step);
            // Something a lookout who looks there sees: a patch of pixels, not a speck.
            EXPECT_GE(changed, (fov < 20.0f ? 60 : fov < 40.0f ? 8 : 2) * (large ? 10 : 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlacedThreats, ThreatLookTest,
                         testing::ValuesIn(kPlacedLooks), [](const testing::TestParamInfo<PlacedLook>& look) {
                             return "kind" + std::to_string(static_cast<int>(look.param.kind));
                         });

}  // namespace
