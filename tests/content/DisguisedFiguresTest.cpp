/*
 * Checks the disguised kinds at two levels: figures spawned alone from their templates, and the
 * replacement standing in the yard's crowd on a first night. One table of kinds drives both,
 * through loops in two of the kit tests and as the parameter of the yard test, while the remaining
 * kit test picks its kinds by name. Small helpers choose the renderers that draw, place their
 * bounds in the world and decide whether a material emits. The yard test photographs the same view
 * with and without the figure and counts the pixels that differ.
 */
#include "actors/Observer.h"
#include "actors/CanMark.h"
#include "actors/Guard.h"
#include "player/Player.h"
#include "content/character/CharacterKit.h"
#include "content/character/CharacterSkeleton.h"
#include "content/character/Replacements.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderProperty.h"
#include "game/Abnormal.h"
#include "game/GameManager.h"
#include "game/Layers.h"
#include "tests/content/KitTest.h"
#include "tests/scenes/YardPictureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using engine::Object;

/// A disguised kind and what gives it away: whether its skin still lives (glows in the device)
/// and whether it wears the evacuees' coat (so the game's tints reach it).
struct Disguise {
    AbnormalType kind;
    bool living;
    bool wearsCoat;
};

// The two flags are independent: 干尸怪物 is dead yet wears the coat, so neither can be derived from
// the other. Each kind may appear only once, because its number becomes the name of a yard test
// and GoogleTest wants those unique.
constexpr Disguise kDisguises[] = {
    {AbnormalType::大肚子, true, true},
    {AbnormalType::无头怪物, true, true},
    {AbnormalType::骷髅士兵, false, false},
    {AbnormalType::干尸怪物, false, true},
    {AbnormalType::杀手, true, true},
    // The suit covers all of it: gloves and helmet are cold.
    {AbnormalType::宇航服怪物, false, false},
};

// Uses the enumerator's number, since GoogleTest accepts only ASCII letters, digits and
// underscores in parameter names. A kind with the value 7 gives "kind7".
std::string KindName(AbnormalType kind) { return "kind" + std::to_string(static_cast<int>(kind)); }

/// The renderers of `figure` that draw (their object and every parent active).
std::vector<engine::MeshRenderer*> Drawn(const Object& figure) {
    std::vector<engine::MeshRenderer*> all;
    figure.GetComponentsInChildren(all);
    std::vector<engine::MeshRenderer*> drawn;
    for (engine::MeshRenderer* r : all)
        if (r->GetObject().ActiveInHierarchy()) drawn.push_back(r);
    return drawn;
}

/// Where `r`'s first mesh is in the world.
engine::Bounds WorldBounds(const engine::MeshRenderer& r) {
    // The renderer must have a mesh, as the pointer is used unchecked. The box follows the
    // object's transform at the time of the call.
    return r.GetMesh()->GetBounds().Transformed(r.GetObject().GetTransform().LocalToWorldMatrix());
}

bool Glows(const engine::Material& m) {
    const glm::vec4 e = m.GetColor(engine::ShaderProperty::kEmissionColorName);
    // The three channels are summed and alpha is ignored: 0.02 in each gives 0.06 and counts as
    // glowing, 0.01 in each gives 0.03 and does not.
    return e.r + e.g + e.b > 0.05f;
}

class DisguisedFiguresTest : public testing_support::KitTest {};

TEST_F(DisguisedFiguresTest, EachIsAnAbnormalEvacueeOnTheCrowdsSkeletonAndCapsule) {
    const engine::Template evacuee = content::EvacueeTemplate();
    // The plain evacuee is the reference for the joint count below, so no number has to be kept in
    // step with the skeleton.
    Object* normal = Spawn(evacuee, {-3.0f, 0.0f, 0.0f});
    for (const Disguise& d : kDisguises) {
        SCOPED_TRACE(KindName(d.kind));
        const engine::Template source = content::DisguisedReplacement(d.kind);
        // A failed ASSERT ends the whole test, not just this pass, so the kinds after it in the
        // table go unchecked until it holds.
        ASSERT_TRUE(source);
        // The dispatch reaches it too.
        ASSERT_TRUE(content::AnomalyTemplate(d.kind));
        Object* figure = Spawn(source);
        ASSERT_NE(figure, nullptr);
        auto* observer = figure->GetComponent<Observer>();
        ASSERT_NE(observer, nullptr);
        EXPECT_TRUE(observer->IsAbnormal);
        EXPECT_TRUE(figure->CompareTag(CanMark::kTag));
        EXPECT_NE(observer->agent.Get(), nullptr) << "walks to the gate like the others";
        auto* capsule = figure->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FLOAT_EQ(capsule->Radius(), content::kPersonRadius);
        EXPECT_EQ(capsule->Filter(), layers::People());
        auto* animator = figure->GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->GetSkeleton(), nullptr);
        EXPECT_EQ(animator->GetSkeleton()->JointCount(), normal->GetComponent<engine::Animator>()->GetSkeleton()->JointCount());
        EXPECT_NE(observer->m_Renderer.Get(), nullptr);
        EXPECT_NE(observer->m_Renderer1.Get(), nullptr);
    }
    // A kind from outside the table must yield an empty template, so a fallback figure for unknown
    // kinds would fail here.
    EXPECT_FALSE(content::DisguisedReplacement(AbnormalType::摇头的人)) << "not one of these";
}

TEST_F(DisguisedFiguresTest, OnlyLivingSkinGlowsAndTheCoatTakesTheGamesTint) {
    for (const Disguise& d : kDisguises) {
        SCOPED_TRACE(KindName(d.kind));
        Object* figure = Spawn(content::DisguisedReplacement(d.kind));
        Step();
        auto* observer = figure->GetComponent<Observer>();
        // Held from before the tint, so the check below sees whether this very material changes.
        // It also serves as the identity by which the other parts of the coat are found.
        const std::shared_ptr<engine::Material> clothing = observer->m_Renderer1.Get()->SharedMaterial(0);
        int glowing = 0;
        for (engine::MeshRenderer* r : Drawn(*figure))
            for (int slot = 0; slot < r->SlotCount(); ++slot) {
                const engine::Material& m = *r->SharedMaterial(slot);
                if (!Glows(m)) continue;
                ++glowing;
                EXPECT_EQ(m.Name(), "Body") << r->GetObject().Name() << ": only the skin may glow";
            }
        if (d.living)
            EXPECT_GT(glowing, 0) << "its skin lives";
        else
            EXPECT_EQ(glowing, 0) << "dead: nothing of it glows";

        // Hard mode's colour: on the coat, and on every part drawn with it.
        const glm::vec4 blue(0.2f, 0.3f, 1.0f, 1.0f);
        observer->SetClothingCol(blue);
        // An exact comparison works because the colour is read back as it was set, with no
        // arithmetic in between.
        const bool tinted = clothing->GetColor(engine::ShaderProperty::kBaseColorName) == blue;
        EXPECT_EQ(tinted, d.wearsCoat);
        for (engine::MeshRenderer* r : Drawn(*figure)) {
            if (r->SharedMaterial(0) != clothing) continue;
            // For a kind without the coat the expected colour is plain white: the call must leave
            // the shared material untouched, not merely miss the blue.
            EXPECT_EQ(r->SharedMaterial(0)->GetColor(engine::ShaderProperty::kBaseColorName), d.wearsCoat ? blue : glm::vec4(1.0f))
                << r->GetObject().Name();
        }
    }
}

TEST_F(DisguisedFiguresTest, WhatGivesEachAwayIsOnIt) {
    // The big belly: a coat part far in front of the chest's front.
    {
        Object* belly = Spawn(content::DisguisedReplacement(AbnormalType::大肚子));
        Object* part = FindDeep(belly, "Belly clothes");
        ASSERT_NE(part, nullptr);
        auto* r = part->GetComponent<engine::MeshRenderer>();
        // Sharing the coat's material, not just its look, is what makes a tint reach the belly as
        // well.
        EXPECT_EQ(r->SharedMaterial(0), belly->GetComponent<Observer>()->m_Renderer1.Get()->SharedMaterial(0));
        // The limit is a world coordinate, so it depends on where the default spawn puts the
        // figure and which way it faces.
        EXPECT_GT(WorldBounds(*r).Max().z, 0.30f) << "sticks out a hand's breadth past the coat";
    }
    // The killer: a blade from its right fist down past its knee, with the arm at rest.
    {
        Object* killer = Spawn(content::DisguisedReplacement(AbnormalType::杀手), {-3.0f, 0.0f, 0.0f});
        Object* knife = FindDeep(killer, "Knife gear");
        ASSERT_NE(knife, nullptr);
        // The figure is spawned at height 0, so the lowest point of the blade's box can be read as
        // its height above the ground.
        EXPECT_LT(WorldBounds(*knife->GetComponent<engine::MeshRenderer>()).Min().y, 0.45f);
    }
    // The headless: nothing drawn above the neck's stump.
    {
        Object* headless = Spawn(content::DisguisedReplacement(AbnormalType::无头怪物), {3.0f, 0.0f, 0.0f});
        // The head joint must still exist although nothing is drawn for it. With the joint at
        // 1.50, every drawn part has to end below 1.56.
        const float neckTop = FindDeep(headless, "head")->GetTransform().Position().y + 0.06f;
        for (engine::MeshRenderer* r : Drawn(*headless))
            EXPECT_LT(WorldBounds(*r).Max().y, neckTop) << r->GetObject().Name() << " draws where the head was";
    }
}

/// The yard on a night of each kind, the replacement seen from the tower as the lookout sees it.
class DisguisedInTheYardTest : public testing_support::YardPictureFixture, public testing::WithParamInterface<Disguise> {
protected:
    const char* PictureFolder() const override { return "disguised"; }
    // Ties the fixture's night to the table row; the test asserts the resulting kind before it
    // relies on it.
    std::optional<AbnormalType> FirstNight() const override { return GetParam().kind; }
};

TEST_P(DisguisedInTheYardTest, ItStandsInTheCrowdAndReadsFromTheTower) {
    ::Abnormal* setUp = m_Manager->Abnormal();
    ASSERT_NE(setUp, nullptr);
    ASSERT_EQ(setUp->AbnormalType, GetParam().kind);
    Observer* replaced = setUp->TempAbnormalOb();
    ASSERT_NE(replaced, nullptr) << "the yard put the replacement in the crowd";
    EXPECT_TRUE(replaced->IsAbnormal);
    Object& figure = replaced->GetObject();
    const glm::vec3 middle = figure.GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f);
    Player* player = m_Manager->player.Get();
    engine::Object* pivot = player->firstPensonTrans.Get();
    engine::Camera* camera = engine::Camera::Main();
    const glm::vec3 eye = pivot->GetTransform().Position();
    std::printf("%s at %.0f m\n", figure.Name().c_str(), glm::distance(eye, middle));

    ZoomIn();
    for (const float fov : {Player::kZoomedFov, Player::kNarrowestFov})
        for (const bool vision : {false, true}) {
            SCOPED_TRACE(testing::Message() << fov << " degrees, night vision " << vision);
            camera->SetFieldOfView(fov);
            LookFromTower(middle);
            if (player->IsNightVision() != vision) player->SetIsNightVision(vision);
            // Steps of zero seconds let the new view and vision mode take effect without advancing
            // the crowd. Movement between the two pictures would be counted as part of the figure.
            for (int i = 0; i < 4; ++i) Step(0.0);
            const std::string name = KindName(GetParam().kind) + "_" + std::to_string(static_cast<int>(fov)) + (vision ? "_nv" : "");
            const Frame with = Shoot(name, 0.0);
            figure.SetActive(false);
            const Frame without = Shoot("", 0.0);
            // Must be back on before the next pass, or that pass would compare two pictures
            // without the figure.
            figure.SetActive(true);
            const glm::vec3 c = camera->WorldToScreenPoint(middle);
            // Half a unit sideways, projected to pixels, sets the box's half side, so it scales
            // with the zoom. If that spans 30 pixels, r is 34 and the box is 68 wide. The absolute
            // value keeps r positive whichever way the offset falls on screen.
            const float r = std::abs(camera->WorldToScreenPoint(middle + camera->GetTransform().Right() * 0.5f).x - c.x) + 4.0f;
            const engine::UiRect box{{c.x - r, c.y - r}, {c.x + r, c.y + r}};
            const int changed = with.CountDifferent(without, box, 12);
            std::printf("%2.0f deg%s: %d pixels changed\n", fov, vision ? " (night vision)" : "", changed);
            // A narrower view draws the figure larger, so more changed pixels are demanded below
            // 20 degrees. Halving the angle roughly doubles its height and width, giving about
            // four times the pixels.
            EXPECT_GE(changed, fov < 20.0f ? 60 : 8) << "the figure is in view, not hidden behind the others";
        }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DisguisedInTheYardTest, testing::ValuesIn(kDisguises),
                         [](const testing::TestParamInfo<Disguise>& d) { return KindName(d.param.kind); });

}  // namespace
