/*
 * Runs the yard on the night whose abnormality is a horned guard, and checks where that guard
 * stands, how the horns sit on its head, how it looks in night vision and what follows when it is
 * marked. The first fixture picks the night before the scene loads, then keeps the manager, the
 * abnormality and two guards: the horned one and the hidden one it replaces. The hidden guard
 * serves as the yardstick for the other. The second fixture takes pictures of the same night from
 * the tower, with and without the horns, and counts the pixels that differ.
 */
#include "actors/CanMark.h"
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "content/character/CharacterSkeleton.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"
#include "game/Abnormal.h"
#include "game/GameManager.h"
#include "game/Layers.h"
#include "player/Player.h"
#include "tests/scenes/YardPictureFixture.h"

#include <glm/glm.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared by both fixtures, so the scene checks and the pictures are about the same night.
constexpr AbnormalType kHorned = AbnormalType::守卫头上长角;

// Searches the root itself as well as everything below it and returns the first match, so among
// equal names the order of the collected list decides. Gives null when no object has the name;
// callers check that before they use the result.
engine::Object* Descendant(engine::Object& root, const std::string& name) {
    std::vector<engine::Object*> objects;
    root.GetSelfAndDescendants(objects);
    for (engine::Object* o : objects)
        if (o->Name() == name) return o;
    return nullptr;
}

/// The horns' mesh corners in the head joint's space.
std::vector<glm::vec3> CornersInHead(const engine::Object& horns, const engine::Object& head) {
    // The caller asserts the renderer first, since it is dereferenced here.
    const engine::Bounds& box = horns.GetComponent<engine::MeshRenderer>()->GetMesh()->GetBounds();
    std::vector<glm::vec3> corners;
    // The low three bits of i pick the sign on x, y and z, so 0 to 7 give each corner once: i = 5
    // is binary 101, which is +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local = box.center + box.extents * glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        // Out to the world through the horns' transform and back in through the head's, so an
        // offset, turn or scale between the two is part of the result.
        corners.push_back(head.GetTransform().InverseTransformPoint(horns.GetTransform().TransformPoint(local)));
    }
    return corners;
}

/// The yard, headless, with the horned guard's night set up first.
class HornedGuardTest : public testing_support::GameScenesTest {
protected:
    // The kind of night is static and has to be set before the load, and the load needs a frame
    // before the manager can be found. A failed ASSERT in SetUp keeps gtest from running the test
    // body, which is why the tests use these pointers without checking them again.
    void SetUp() override {
        GameScenesTest::SetUp();
        GameManager::FirstNightKind = kHorned;
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        m_SetUp = m_Manager->Abnormal();
        ASSERT_NE(m_SetUp, nullptr);
        ASSERT_EQ(m_SetUp->AbnormalType, kHorned);
        m_Hidden = m_SetUp->TempGuard();
        m_Horned = m_SetUp->TempAbnormalGuard();
        ASSERT_NE(m_Hidden, nullptr);
        ASSERT_NE(m_Horned, nullptr);
    }
    GameManager* m_Manager = nullptr;
    ::Abnormal* m_SetUp = nullptr;
    // Inactive during the night but still there, so its transform and components can be read for
    // comparison.
    Guard* m_Hidden = nullptr;
    // Gone after ResetAbnormal and a frame; do not use it past that point.
    Guard* m_Horned = nullptr;
};

TEST_F(HornedGuardTest, ItStandsAtTheHiddenGuardsPostAsAGuardOfTheYardMarkedAbnormal) {
    engine::Object& horned = m_Horned->GetObject();
    EXPECT_FALSE(m_Hidden->GetObject().ActiveSelf()) << "the guard it stands in for is hidden";
    EXPECT_TRUE(horned.ActiveInHierarchy());
    EXPECT_TRUE(m_Horned->IsAbnormal);
    EXPECT_FALSE(m_Hidden->IsAbnormal);
    EXPECT_NEAR(glm::distance(horned.GetTransform().Position(), m_Hidden->GetTransform().Position()), 0.0f, 1e-4f);
    // For unit vectors the dot product is the cosine of the angle between them, so a tolerance of
    // 1e-4 lets the facings differ by about 0.8 degrees.
    EXPECT_NEAR(glm::dot(horned.GetTransform().Forward(), m_Hidden->GetTransform().Forward()), 1.0f, 1e-4f);
    // Asserted because the next line reads the first entry.
    ASSERT_EQ(m_Manager->abnormalGuards.size(), 1u);
    EXPECT_EQ(m_Manager->abnormalGuards[0].Get(), m_Horned) << "registered with the controller";

    // The guards' own body: the same skeleton (shared per measures), the same capsule on the people
    // layer, markable.
    EXPECT_TRUE(horned.CompareTag(CanMark::kTag));
    ASSERT_NE(m_Horned->animator.Get(), nullptr);
    ASSERT_NE(m_Hidden->animator.Get(), nullptr);
    EXPECT_EQ(m_Horned->animator->GetSkeleton(), m_Hidden->animator->GetSkeleton());
    const auto* capsule = horned.GetComponent<engine::CapsuleCollider>();
    const auto* guards = m_Hidden->GetObject().GetComponent<engine::CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    ASSERT_NE(guards, nullptr);
    EXPECT_EQ(capsule->Radius(), guards->Radius());
    EXPECT_EQ(capsule->Height(), guards->Height());
    EXPECT_EQ(capsule->Filter(), layers::People());
    EXPECT_NE(Descendant(horned, "Rifle"), nullptr) << "armed as the guards are";
}

TEST_F(HornedGuardTest, TheHornsGrowOutOfTheHelmetAndMoveWithTheHead) {
    engine::Object& horned = m_Horned->GetObject();
    engine::Object* horns = Descendant(horned, "Horns");
    ASSERT_NE(horns, nullptr);
    ASSERT_NE(horns->Parent(), nullptr);
    EXPECT_EQ(horns->Parent()->Name(), content::KitJointName(content::kHead)) << "hung on the head joint";
    engine::Object* head = horns->Parent();
    // CornersInHead reads the mesh through this renderer, so the test has to stop here if there is
    // none.
    ASSERT_NE(horns->GetComponent<engine::MeshRenderer>(), nullptr);

    // Where they are on the head: above the brow, rising clear of the helmet's crown (so they
    // read as horns, not a bump on the helmet), out to both sides, and no longer than a forearm.
    const engine::Object* helmet = Descendant(horned, "head clothes and skin");
    ASSERT_NE(helmet, nullptr);
    // This box is in the helmet mesh's own space, while the corners below are in the head joint's.
    // The comparisons rely on the two spaces coinciding.
    const engine::Bounds& helmetBox = helmet->GetComponent<engine::MeshRenderer>()->GetMesh()->GetBounds();
    // Starts inside out, so the first corner replaces both values and the loop then keeps the
    // smallest and largest coordinate on each axis.
    glm::vec3 low(1e9f), high(-1e9f);
    for (const glm::vec3& c : CornersInHead(*horns, *head)) {
        low = glm::min(low, c);
        high = glm::max(high, c);
    }
    EXPECT_GT(low.y, helmetBox.center.y) << "rooted in the helmet's upper half";
    // With the crown at 0.30, for example, the tips would have to end between 0.45 and 0.70.
    EXPECT_GT(high.y, helmetBox.Max().y + 0.15f) << "rising well above the crown";
    EXPECT_LT(high.y, helmetBox.Max().y + 0.40f);
    EXPECT_LT(low.x, helmetBox.Min().x - 0.05f) << "out past the helmet on the left";
    EXPECT_GT(high.x, helmetBox.Max().x + 0.05f) << "and on the right";
    // The horns must be at least 0.10 wider than the helmet by the two checks above, so this limit
    // also needs a helmet narrower than 0.60.
    EXPECT_LT(high.x - low.x, 0.70f);

    // Head and horns keep their pose to each other through the idle, and a turn of the head
    // carries the horns with it.
    const glm::mat4 start = glm::inverse(head->GetTransform().LocalToWorldMatrix()) * horns->GetTransform().LocalToWorldMatrix();
    Simulate(1.0);
    // The inverse of the head's matrix times the horns' matrix is the horns' pose as seen from the
    // head. The idle may move both in the world, but this product stays the same as long as the
    // horns hang rigidly on the joint.
    const glm::mat4 later = glm::inverse(head->GetTransform().LocalToWorldMatrix()) * horns->GetTransform().LocalToWorldMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(later[c][r], start[c][r], 1e-4f);
    const glm::vec3 tipsBefore = horns->GetTransform().TransformPoint(glm::vec3(0.0f, high.y, 0.0f));
    // A turn of 40 degrees moves a point at distance d from the axis by 2d sin 20, about 0.68d, so
    // the 0.1 below needs a point roughly 0.15 or more off the axis. No frame runs before the
    // measurement, so the animator cannot pose the head again in between.
    head->GetTransform().SetLocalRotation(head->GetTransform().LocalRotation() * glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0)));
    EXPECT_GT(glm::distance(horns->GetTransform().TransformPoint(glm::vec3(0.0f, high.y, 0.0f)), tipsBefore), 0.1f)
        << "the head nods, the horns go with it";
}

TEST_F(HornedGuardTest, InTheNightVisionDeviceTheFaceGlowsAndTheHornsStayCold) {
    Player* player = m_Manager->player.Get();
    ASSERT_NE(player, nullptr);
    player->SetIsNightVision(true);
    Step();
    engine::Object* horns = Descendant(m_Horned->GetObject(), "Horns");
    ASSERT_NE(horns, nullptr);
    const auto* hornRenderer = horns->GetComponent<engine::MeshRenderer>();
    for (int slot = 0; slot < hornRenderer->SlotCount(); ++slot) {
        const engine::Material* bone = hornRenderer->SharedMaterial(slot).get();
        ASSERT_NE(bone, nullptr);
        const glm::vec4 glow = bone->GetColor(engine::ShaderProperty::kEmissionColorName);
        // Alpha is dropped and the colour has to be exactly black, so the result does not hang on
        // whether the emission keyword is enabled.
        EXPECT_EQ(glm::vec3(glow), glm::vec3(0.0f)) << "bone gives off nothing, switched on or not";
    }
    // The face under the helmet: the main renderer's skin slot, lit by the device as the guards' are.
    ASSERT_NE(m_Horned->m_Renderer.Get(), nullptr);
    bool faceGlows = false;
    // Slot 0 is left out, empty slots are skipped and one glowing slot is enough. The keyword and
    // the colour both have to be there: (0.3, 0.3, 0.3) has length 0.52 and counts, (0.2, 0.2,
    // 0.2) has 0.35 and does not.
    for (int slot = 1; slot < m_Horned->m_Renderer->SlotCount(); ++slot) {
        const engine::Material* m = m_Horned->m_Renderer->SharedMaterial(slot).get();
        if (m && m->IsKeywordEnabled(engine::ShaderKeyword::kEmission) &&
            glm::length(glm::vec3(m->GetColor(engine::ShaderProperty::kEmissionColorName))) > 0.5f)
            faceGlows = true;
    }
    EXPECT_TRUE(faceGlows);
    EXPECT_NE(m_Horned->m_Renderer.Get(), hornRenderer) << "the horns are not the part the game tints and lights";
    EXPECT_NE(m_Horned->m_Renderer1.Get(), hornRenderer);
}

TEST_F(HornedGuardTest, MarkedItIsShotAndItGoesWithTheNight) {
    // Held as a Ref because it tests false once the object is destroyed, which a plain pointer
    // could not tell at the end of the test.
    engine::Ref<engine::Object> horned = &m_Horned->GetObject();
    const int death = m_Horned->DEATH;
    m_Horned->Marked();
    EXPECT_TRUE(m_Horned->IsMarked);
    // The two checks bracket the delay: the first comes 0.5 s before it is up, the second 0.5 s
    // after.
    Simulate(Guard::kShotDelay - 0.5f, 0.05);
    EXPECT_FALSE(m_Horned->animator->GetBool(death)) << "the shot comes after the delay";
    Simulate(1.0, 0.05);
    EXPECT_TRUE(m_Horned->animator->GetBool(death)) << "shot by a guard of the yard";
    EXPECT_FALSE(m_Hidden->IsMarked);

    m_SetUp->ResetAbnormal();
    Step();
    EXPECT_FALSE(horned) << "no horned guard left behind";
    EXPECT_TRUE(m_Manager->abnormalGuards.empty());
    EXPECT_TRUE(m_Hidden->GetObject().ActiveSelf()) << "the real guard back at its post";
}

/// The yard from the tower, aimed at the horned guard's head.
class HornedGuardLookTest : public testing_support::YardPictureFixture {
protected:
    const char* PictureFolder() const override { return "horned_guard"; }
    // Takes the place of setting FirstNightKind by hand, as the other fixture does.
    std::optional<AbnormalType> FirstNight() const override { return kHorned; }
};

TEST_F(HornedGuardLookTest, TheHornsReadZoomedFromTheTowerAndStayColdInTheDevice) {
    ::Abnormal* setUp = m_Manager->Abnormal();
    ASSERT_NE(setUp, nullptr);
    Guard* horned = setUp->TempAbnormalGuard();
    ASSERT_NE(horned, nullptr);
    engine::Object* horns = Descendant(horned->GetObject(), "Horns");
    ASSERT_NE(horns, nullptr);
    // A point 0.25 up the head's own y axis, among the horns and not at the joint. It is worked
    // out once, which holds because time is stopped before the pictures are taken.
    const glm::vec3 aim = horns->Parent()->GetTransform().TransformPoint({0.0f, 0.25f, 0.0f});
    Player* player = m_Manager->player.Get();
    engine::Object* pivot = player->firstPensonTrans.Get();
    engine::Camera* camera = engine::Camera::Main();
    const glm::vec3 eye = pivot->GetTransform().Position();
    const float distance = glm::distance(eye, aim);
    std::printf("horned guard at %.0f m\n", distance);

    // With time stopped, the pictures with and without the horns differ by the horns alone; a
    // guard moving in its idle would be counted as changed pixels too.
    engine::Time::SetTimeScale(0.0f);
    // The widest view comes first, so it is taken unzoomed; the zoom goes on at the first narrower
    // one and is not asked for again while it lasts.
    for (const float fov : {Player::kWidestFov, Player::kZoomedFov, Player::kNarrowestFov}) {
        if (fov < Player::kWidestFov && !player->IsZoom()) ZoomIn();  // with the zoom's mask, as a lookout sees it
        for (const bool vision : {false, true}) {
            SCOPED_TRACE(testing::Message() << fov << " degrees, night vision " << vision);
            camera->SetFieldOfView(fov);
            LookFromTower(aim);
            // Each field of view starts without the device, so this also switches it off again
            // after the previous round.
            if (player->IsNightVision() != vision) player->SetIsNightVision(vision);
            // Frames of zero length let the new view and device state be processed without moving
            // the scene on.
            for (int i = 0; i < 4; ++i) Step(0.0);
            const std::string name = "horned_" + std::to_string(static_cast<int>(fov)) + (vision ? "_nv" : "");
            const Frame with = Shoot(name, 0.0);
            horns->SetActive(false);
            const Frame without = Shoot("", 0.0);
            // Shown again at once, or the next round would compare two pictures without horns.
            horns->SetActive(true);
            const glm::vec3 c = camera->WorldToScreenPoint(aim);
            // Half the side of the compared square: the width that 0.45 to the side covers on
            // screen at this zoom, plus 3 pixels of margin. If 0.45 covers 20 pixels, r is 23 and
            // the square is 46 across.
            const float r = std::abs(camera->WorldToScreenPoint(aim + camera->GetTransform().Right() * 0.45f).x - c.x) + 3.0f;
            const engine::UiRect box{{c.x - r, c.y - r}, {c.x + r, c.y + r}};
            const int changed = with.CountDifferent(without, box, 12);
            std::printf("%2.0f deg%s: the horns change %d pixels\n", fov, vision ? " (night vision)" : "", changed);
            // Zoomed views have a lower limit, 60 pixels below 20 degrees and 8 otherwise. The
            // unzoomed view has only an upper one.
            if (fov <= Player::kZoomedFov) {
                EXPECT_GE(changed, fov < 20.0f ? 60 : 8) << "a pair of horns a lookout can see, as the yard asks of its threats";
            } else {
                EXPECT_LE(changed, 40) << "unzoomed they are no more than a speck";
            }
            // The mean is over the whole square, with 2 levels of slack: a view that averages 30
            // without the horns may average up to 32 with them.
            if (vision) {
                // Cold bone: where the horns are, the device shows them no brighter than the view behind.
                EXPECT_LE(with.MeanLevel(box), without.MeanLevel(box) + 2.0);
            }
        }
    }
}

}  // namespace
