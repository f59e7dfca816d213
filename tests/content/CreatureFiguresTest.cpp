/*
 * Spawns each creature that can take an evacuee's place and checks it from the inside out. The
 * first tests read components and materials directly: tag, skeleton, capsule, coat tint and night
 * glow. The later ones render frames and count differing pixels, first in a close-up row and then
 * from the yard's tower. One table of cases drives them all, and the picture tests rest on posing
 * creature and evacuee alike before each pair of frames, so that a differing pixel comes from the
 * figure and not from its movement.
 */
#include "actors/CanMark.h"
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "content/character/CharacterKit.h"
#include "content/character/Replacements.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"
#include "game/Abnormal.h"
#include "game/Layers.h"
#include "player/Player.h"
#include "tests/content/KitPictureFixture.h"
#include "tests/scenes/YardPictureFixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace content;
using engine::Object;

namespace testing_support {
namespace {

// One row of the table that both the loops and the parameterised yard test run over.
struct CreatureCase {
    // Selects the template through CreatureReplacement, and its number names the yard test's cases
    // and picture files.
    AbnormalType kind;
    // Used only in traces and printed lines, so it may hold spaces.
    const char* label;
    /// Alive: its skin (or fur, or scales) glows in the night vision device.
    bool alive = true;
};

// The order matters to the close-up picture, where entry i stands at xs[i + 1]; a further creature
// needs a further position there. Only the last entry turns `alive` off, which reverses what the
// glow checks expect of it.
constexpr CreatureCase kCreatures[] = {
    {AbnormalType::狼人, "werewolf"},        {AbnormalType::鳄鱼怪物, "crocodile"},        {AbnormalType::变异怪物, "mutant"},
    {AbnormalType::变异怪物2, "split head"}, {AbnormalType::隐身怪物, "invisible", false},
};

/// Every active renderer under `root` (itself included), depth first.
void ActiveRenderers(const Object* root, std::vector<const engine::MeshRenderer*>& out) {
    // An inactive object ends the descent, so its children are left out even if they are active
    // themselves.
    if (!root->ActiveSelf()) return;
    if (const auto* r = root->GetComponent<engine::MeshRenderer>()) out.push_back(r);
    for (const Object* child : root->Children()) ActiveRenderers(child, out);
}

/// What the device would show: a material that gives off light once night vision switches it on.
bool Glows(const engine::Material& m) {
    // Both conditions are needed: a colour set while the keyword is off gives no light, and
    // neither does the keyword with a black colour. The channels are summed without alpha, so
    // 0.003 in each makes 0.009 and still counts as dark.
    const glm::vec4 e = m.GetColor(engine::ShaderProperty::kEmissionColorName);
    return m.IsKeywordEnabled(engine::ShaderKeyword::kEmission) && (e.r + e.g + e.b) > 0.01f;
}

/// Puts `figure` in the very pose of `model`: the same idle, from the same start, the same time
/// into it; so two pictures of them differ only by what each is made of.
void MatchPose(Object& figure, const Object& model) {
    // `figure` and `model` may be the same object, which simply restarts its current state. The
    // ASSERT leaves only this helper: after a failed Play the half second is not applied, but the
    // calling test runs on.
    auto* a = figure.GetComponent<engine::Animator>();
    const auto* m = model.GetComponent<engine::Animator>();
    a->SetFloat("Pose", m->GetFloat("Pose"));
    ASSERT_TRUE(a->Play(m->CurrentStateName()));
    a->Advance(0.5f);
}

class CreatureFiguresTest : public KitTest {};

TEST_F(CreatureFiguresTest, EachCreatureIsAMarkableAbnormalEvacueeOnTheCrowdsSkeletonAndCapsule) {
    Object* evacuee = Spawn(EvacueeTemplate(), {-3.0f, 0.0f, 0.0f});
    const auto* crowdCapsule = evacuee->GetComponent<engine::CapsuleCollider>();
    // Compared by address below, so a creature must share the crowd's very skeleton; an equal copy
    // would fail.
    const engine::Skeleton* crowdSkeleton = evacuee->GetComponent<engine::Animator>()->GetSkeleton();
    for (const CreatureCase& c : kCreatures) {
        SCOPED_TRACE(c.label);
        const engine::Template source = CreatureReplacement(c.kind);
        // Stops here if there is no template, since everything below needs a spawned figure.
        ASSERT_TRUE(source);
        Object* figure = Spawn(source);
        EXPECT_TRUE(figure->CompareTag(CanMark::kTag));
        auto* observer = figure->GetComponent<Observer>();
        ASSERT_NE(observer, nullptr);
        EXPECT_TRUE(observer->IsAbnormal);
        EXPECT_TRUE(observer->CanChangeCol);
        EXPECT_TRUE(observer->m_Renderer.Get() && observer->m_Renderer1.Get());
        EXPECT_EQ(figure->GetComponent<engine::Animator>()->GetSkeleton(), crowdSkeleton) << "walks and idles with the crowd";
        const auto* capsule = figure->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FLOAT_EQ(capsule->Radius(), crowdCapsule->Radius());
        EXPECT_FLOAT_EQ(capsule->Height(), crowdCapsule->Height());
        EXPECT_EQ(capsule->Filter(), layers::People());
        figure->Destroy();
    }
    // Not a creature's night: the other dispatchers' kinds are left to them.
    EXPECT_FALSE(CreatureReplacement(AbnormalType::摇头的人));
    EXPECT_FALSE(CreatureReplacement(AbnormalType::神秘人));
}

// Sets one tint through the Observer and then walks every material slot of the active renderers.
// The material's name decides what is expected: "Clothing" must carry the tint and every other
// name must not.
TEST_F(CreatureFiguresTest, TheHardModesTintReachesTheCoatAndHoodButNeverTheCreatureItself) {
    const glm::vec4 red(0.9f, 0.1f, 0.1f, 1.0f);
    for (const CreatureCase& c : kCreatures) {
        SCOPED_TRACE(c.label);
        Object* figure = Spawn(CreatureReplacement(c.kind));
        Step();
        figure->GetComponent<Observer>()->SetClothingCol(red);
        std::vector<const engine::MeshRenderer*> renderers;
        ActiveRenderers(figure, renderers);
        int tinted = 0;
        for (const engine::MeshRenderer* r : renderers) {
            for (int slot = 0; slot < r->SlotCount(); ++slot) {
                const engine::Material& m = *r->SharedMaterial(slot);
                // An exact comparison, which holds only while these numbers match `red` above and
                // the tint reaches the material unaltered.
                const bool isRed = m.GetColor(engine::ShaderProperty::kBaseColorName) == glm::vec4(0.9f, 0.1f, 0.1f, 1.0f);
                if (m.Name() == "Clothing") {
                    EXPECT_TRUE(isRed) << r->GetObject().Name() << " wears the coat's cloth untinted";
                    // Counts slots, not renderers, so a mesh with two cloth slots adds two.
                    // Without the count the test would also pass on a figure with no cloth at all.
                    ++tinted;
                } else {
                    EXPECT_FALSE(isRed) << r->GetObject().Name() << " slot " << slot << " (" << m.Name() << ") took the coat's colour";
                }
            }
        }
        EXPECT_GT(tinted, 8) << "coat, sleeves, trousers";
        if (c.kind == AbnormalType::隐身怪物) {
            const Object* hood = FindDeep(figure, "Hood");
            ASSERT_NE(hood, nullptr);
            EXPECT_TRUE(hood->ActiveSelf());
            EXPECT_EQ(hood->GetComponent<engine::MeshRenderer>()->SharedMaterial()->Name(), "Clothing") << "the empty hood is the coat's";
        }
        figure->Destroy();
        Step();
    }
}

// Gathers the names of all glowing materials and compares the whole set, so a living creature
// fails both when something besides "Body" glows and when nothing does.
TEST_F(CreatureFiguresTest, InTheDeviceOnlyLivingFleshGlowsAndTheInvisibleOneNotAtAll) {
    for (const CreatureCase& c : kCreatures) {
        SCOPED_TRACE(c.label);
        Object* figure = Spawn(CreatureReplacement(c.kind));
        Step();
        figure->GetComponent<Observer>()->SetNightVision(true);
        std::vector<const engine::MeshRenderer*> renderers;
        ActiveRenderers(figure, renderers);
        int glowingCreatureParts = 0;
        std::set<std::string> glowing;
        for (const engine::MeshRenderer* r : renderers)
            for (int slot = 0; slot < r->SlotCount(); ++slot) {
                const engine::Material& m = *r->SharedMaterial(slot);
                if (!Glows(m)) continue;
                glowing.insert(m.Name());
                // Relies on the creature's own parts having object names that end in " creature".
                // The set of material names alone could be satisfied by any other object that uses
                // "Body".
                if (r->GetObject().Name().ends_with(" creature")) ++glowingCreatureParts;
            }
        if (c.alive) {
            EXPECT_EQ(glowing, std::set<std::string>{"Body"}) << "the skin and nothing else";
            EXPECT_GT(glowingCreatureParts, 0) << "the creature's own head and limbs are its living flesh";
        } else {
            EXPECT_TRUE(glowing.empty()) << "nothing warm inside the coat";
        }
        // Teeth and claws are cold, wherever a creature has them.
        for (const engine::MeshRenderer* r : renderers)
            for (int slot = 0; slot < r->SlotCount(); ++slot)
                if (r->SharedMaterial(slot)->Name() == "Horn") {
                    // Passes without checking anything for a creature that has no "Horn" slot.
                    EXPECT_FALSE(Glows(*r->SharedMaterial(slot)));
                }
        figure->Destroy();
        Step();
    }
}

const std::filesystem::path kArtifacts = NC_ARTIFACT_DIR;

/// The creatures close up at night, beside the evacuee each replaces.
class CreaturePictureTest : public KitPictureFixture {
protected:
    // The time scale is global and the test sets it to 0, so it is put back here as well, in case
    // the test body ends before its own reset.
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        KitPictureFixture::TearDown();
    }
    // Stacks the frames top to bottom by joining their pixel data, which works only if all have
    // the width of the first; `rows` must not be empty. Three frames of 1400 by 420 make a sheet
    // of 1400 by 1260.
    void Save(const std::filesystem::path& file, const std::vector<const Frame*>& rows) {
        Frame sheet;
        sheet.size = {rows.front()->size.x, 0};
        for (const Frame* row : rows) {
            sheet.size.y += row->size.y;
            sheet.rgba.insert(sheet.rgba.end(), row->rgba.begin(), row->rgba.end());
        }
        std::filesystem::create_directories(file.parent_path());
        std::string error;
        EXPECT_TRUE(engine::Screenshot::WritePng(file, sheet.rgba, sheet.size, error)) << error;
        std::printf("creature picture: %s\n", file.string().c_str());
    }
};

// Takes three comparable frames with one camera and one pose: creatures at night, the same with
// night vision, and plain evacuees in their places. Night against glow measures warmth; night
// against plain evacuees measures how far a creature stands out.
TEST_F(CreaturePictureTest, EachCreatureStandsOutFromTheEvacueeAndGlowsOnlyIfAlive) {
    StartRenderer({1400, 420});
    BuildNight();
    // Front three-quarter, a little from above, as a zoomed lookout might see the nearest row.
    engine::Camera* camera = PlaceCamera({0.0f, 3.0f, 12.0f}, {0.0f, 1.0f, 0.0f}, 21.0f);
    // Six places 1.5 apart: the evacuee takes the first and kCreatures[i] takes xs[i + 1], so the
    // crocodile, entry 1, stands at -0.75.
    const float xs[] = {-3.75f, -2.25f, -0.75f, 0.75f, 2.25f, 3.75f};
    std::vector<Object*> figures{Spawn(EvacueeTemplate(), {xs[0], 0.0f, 0.0f}, 20.0f)};
    for (std::size_t i = 0; i < std::size(kCreatures); ++i)
        figures.push_back(Spawn(CreatureReplacement(kCreatures[i].kind), {xs[i + 1], 0.0f, 0.0f}, 20.0f));
    // The evacuees each creature stands in for, at its place, shown in turn with it.
    std::vector<Object*> plain{figures[0]};
    // plain[0] is the same object as figures[0], which is why the loops that hide or swap figures
    // start at 1: the evacuee stays in view throughout.
    for (std::size_t i = 1; i < std::size(xs); ++i) plain.push_back(Spawn(EvacueeTemplate(), {xs[i], 0.0f, 0.0f}, 20.0f));
    Step();
    engine::Time::SetTimeScale(0.0f);  // every figure held in the pose it is given
    for (std::size_t i = 1; i < plain.size(); ++i) plain[i]->SetActive(false);
    // The first turn matches the evacuee to itself and so restarts it; the others then copy its
    // state.
    for (Object* f : figures) MatchPose(*f, *figures[0]);
    const Frame night = Render(2);
    for (Object* f : figures) f->GetComponent<Observer>()->SetNightVision(true);
    const Frame glow = Render();
    // Heads and shoulders, closer: what the creatures are made of.
    camera->SetFieldOfView(12.0f);
    camera->GetTransform().LookAt({0.0f, 1.3f, 0.0f});
    const Frame glowHeads = Render();
    // Has to be off again before the heads are taken at night.
    for (Object* f : figures) f->GetComponent<Observer>()->SetNightVision(false);
    const Frame nightHeads = Render();
    Save(kArtifacts / "creatures" / "creatures_heads.png", {&nightHeads, &glowHeads});
    // Returns to the first view, so that the evacuees' frame lines up pixel for pixel with `night`
    // and the projection in `count` fits the frames it is given.
    camera->SetFieldOfView(21.0f);
    camera->GetTransform().LookAt({0.0f, 1.0f, 0.0f});
    for (std::size_t i = 1; i < figures.size(); ++i) {
        figures[i]->SetActive(false);
        plain[i]->SetActive(true);
    }
    Step();
    // Time still stands at 0, so the evacuees hold the pose in which the creatures were taken.
    for (Object* f : plain) MatchPose(*f, *figures[0]);
    const Frame plainNight = Render(2);
    engine::Time::SetTimeScale(1.0f);
    Save(kArtifacts / "creatures" / "creatures_close.png", {&night, &glow, &plainNight});
    for (const std::string& e : m_Render->GetRenderer()->ShaderErrors()) ADD_FAILURE() << e;

    // Counts the pixels that differ by more than `tolerance` in a full-height strip around `x`.
    // The strip is 1.4 wide and the figures stand 1.5 apart, so neighbouring strips do not
    // overlap.
    auto count = [&](const Frame& a, const Frame& b, float x, int tolerance) {
        // The camera looks at the figures' fronts: the world's +X is the picture's left.
        const float x0 = camera->WorldToScreenPoint({x - 0.7f, 0.0f, 0.0f}).x;
        const float x1 = camera->WorldToScreenPoint({x + 0.7f, 0.0f, 0.0f}).x;
        int n = 0;
        for (int y = 0; y < a.size.y; ++y)
            for (int px = std::max(0, static_cast<int>(std::min(x0, x1))); px < std::min(a.size.x, static_cast<int>(std::max(x0, x1)));
                 ++px)
                if (Frame::Difference(a.At(px, y), b.At(px, y)) > tolerance) ++n;
        return n;
    };
    // The evacuee's own glow is the yardstick for the living creatures. The tolerance of 90,
    // against 36 for the outline comparison, leaves out faint changes.
    const int evacueeWarm = count(glow, night, xs[0], 90);
    std::printf("%-12s warm %4d px\n", "evacuee", evacueeWarm);
    for (std::size_t i = 0; i < std::size(kCreatures); ++i) {
        const CreatureCase& c = kCreatures[i];
        SCOPED_TRACE(c.label);
        const int changed = count(night, plainNight, xs[i + 1], 36);
        const int warm = count(glow, night, xs[i + 1], 90);
        std::printf("%-12s differs from an evacuee in %5d px, warm %4d px\n", c.label, changed, warm);
        EXPECT_GT(changed, 250) << "a lookout who looks at it sees it is no evacuee";
        if (c.alive) {
            EXPECT_GT(warm, evacueeWarm) << "its bare flesh glows where the evacuee's hood and respirator are cold";
        } else {
            EXPECT_LT(warm, 5) << "nothing glows where the evacuee's face and hands do";
            // Shows that the measure does pick up warmth on an evacuee; otherwise the invisible
            // creature's low count would prove nothing.
            EXPECT_GT(evacueeWarm, 40);
        }
    }
}

/// The yard on a creature's first night, seen from the tower as the lookout sees it: the creature
/// against the evacuee it replaced, at the same place and in the same light.
class CreatureYardLookTest : public YardPictureFixture, public testing::WithParamInterface<CreatureCase> {
protected:
    const char* PictureFolder() const override { return "creatures"; }
    // The parameter chooses the night's anomaly, and the test confirms the kind before it relies
    // on the figures.
    std::optional<AbnormalType> FirstNight() const override { return GetParam().kind; }
};

// Goes through two zooms, each without and with night vision. Each round shoots the creature,
// swaps in the evacuee it replaced, shoots again and compares only a box around the figure.
TEST_P(CreatureYardLookTest, ItIsFoundFromTheTowerZoomedWithAndWithoutNightVision) {
    ::Abnormal* setUp = m_Manager->Abnormal();
    ASSERT_NE(setUp, nullptr);
    ASSERT_EQ(setUp->AbnormalType, GetParam().kind);
    Observer* creature = setUp->TempAbnormalOb();
    Observer* replaced = setUp->TempObserver();
    ASSERT_NE(creature, nullptr);
    ASSERT_NE(replaced, nullptr);
    EXPECT_TRUE(creature->IsAbnormal);
    Object& figure = creature->GetObject();
    Object& original = replaced->GetObject();
    // A point 1 above the figure's origin, used both as the camera's aim and as the centre of the
    // compared box.
    const glm::vec3 middle = figure.GetTransform().TransformPoint({0.0f, 1.0f, 0.0f});
    Player* player = m_Manager->player.Get();
    Object* pivot = player->firstPensonTrans.Get();
    engine::Camera* camera = engine::Camera::Main();
    const glm::vec3 eye = pivot->GetTransform().Position();
    std::printf("%s at %.0f m\n", figure.Name().c_str(), glm::distance(eye, middle));

    ZoomIn();
    const std::string kind = std::to_string(static_cast<int>(GetParam().kind));
    for (const float fov : {Player::kZoomedFov, Player::kNarrowestFov}) {
        for (const bool vision : {false, true}) {
            SCOPED_TRACE(testing::Message() << fov << " degrees, night vision " << vision);
            camera->SetFieldOfView(fov);
            LookFromTower(middle);
            // Changes the setting only when it differs: the second zoom begins with night vision
            // still on from the first and switches it off here.
            if (player->IsNightVision() != vision) player->SetIsNightVision(vision);
            // From the start of its idle, as its evacuee will be shown.
            MatchPose(figure, figure);
            for (int i = 0; i < 4; ++i) Step(0.0);
            // Kind 3 at 25 degrees with night vision would give "kind3_25_nv". The fraction of a
            // degree is cut off, so the two zooms must differ in whole degrees to keep their files
            // apart.
            const std::string name = "kind" + kind + "_" + std::to_string(static_cast<int>(fov)) + (vision ? "_nv" : "");
            const Frame with = Shoot(name, 0.0);
            figure.SetActive(false);
            original.SetActive(true);
            // Without this, a night vision round could compare a glowing creature with an evacuee
            // that is not lit for the device.
            original.GetComponent<Observer>()->SetNightVision(vision);
            Step(0.0);
            // The creature is inactive by now but still serves as the model for the state to play.
            MatchPose(original, figure);
            for (int i = 0; i < 2; ++i) Step(0.0);
            const Frame without = Shoot(name + "_evacuee", 0.0);
            // The next round expects the creature shown and the evacuee hidden.
            original.SetActive(false);
            figure.SetActive(true);
            const glm::vec3 c = camera->WorldToScreenPoint(middle);
            // Half the box's width: 0.6 to the side of the figure as projected at this zoom, plus
            // 4 pixels. If 0.6 covers 20 pixels, r is 24 and the box is 48 wide and 76.8 high.
            const float r = std::abs(camera->WorldToScreenPoint(middle + camera->GetTransform().Right() * 0.6f).x - c.x) + 4.0f;
            const engine::UiRect box{{c.x - r, c.y - 1.6f * r}, {c.x + r, c.y + 1.6f * r}};
            const int changed = with.CountDifferent(without, box, 12);
            std::printf("%2.0f deg%s: %d pixels differ from the evacuee's\n", fov, vision ? " (night vision)" : "", changed);
            // Zoomed all the way a patch of pixels, at the first zoom a few dozen: a plain evacuee in its
            // place, posed alike, changes none.
            EXPECT_GE(changed, fov < 20.0f ? 300 : 30);
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so the kind's number is
// used; a label such as "split head" has a space.
INSTANTIATE_TEST_SUITE_P(Creatures, CreatureYardLookTest, testing::ValuesIn(kCreatures), [](const testing::TestParamInfo<CreatureCase>& c) {
    return "kind" + std::to_string(static_cast<int>(c.param.kind));
});

}  // namespace
}  // namespace testing_support
