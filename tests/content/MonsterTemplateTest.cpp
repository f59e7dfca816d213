/*
 * Checks the five monster templates alone, in the yard scene and in rendered pictures. One table,
 * kMonsters, holds what is expected of them: the parameterized suites take a row each through
 * GetParam, and the rendered tests loop over the same rows. Nothing moves unless a test calls
 * Step, Simulate or Render, so every measurement is taken between explicit stretches of game time.
 * Tests in the yard depend on the static GameManager::FirstNightKind being set before the scene
 * comes up.
 */
#include "actors/Guard.h"
#include "actors/Monster.h"
#include "actors/Observer.h"
#include "content/character/MonsterMeshes.h"
#include "content/props/MonsterTemplate.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "game/Abnormal.h"
#include "game/GameManager.h"
#include "game/Layers.h"
#include "player/Player.h"
#include "tests/content/KitPictureFixture.h"
#include "tests/scenes/GameScenesTest.h"
#include "tests/scenes/YardPictureFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace content;
using engine::Object;

namespace testing_support {
namespace {

const std::filesystem::path kArtifacts = NC_ARTIFACT_DIR;

/// What each placed monster is, as the night's design has it.
struct MonsterCase {
    // Selects the template and, in the yard, the night. Its number also makes the test's name, so
    // no two rows may share a kind.
    AbnormalType kind;
    // Only for traces and failure messages.
    const char* label;
    bool attacks;
    /// Shot, it plays its fall; else it drops limp.
    bool deathPose;
    // Expects an object named "Skull" under the root and exactly one slot drawing the skull mesh;
    // when false, neither may be there.
    bool skull;
    // Held up by its hands: the steady point is then a hand instead of a foot, and the pictures
    // put up a wall and aim higher.
    bool clinging;
};

// The order here is also the order of the rows in the picture sheet, top to bottom. The last row,
// for example, reads: it attacks, drops limp when shot, has no skull and clings.
constexpr MonsterCase kMonsters[] = {
    {AbnormalType::背身怪物, "back turned", true, true, false, false},
    {AbnormalType::头顶骷髅怪物, "skull", false, true, true, false},
    {AbnormalType::对面二楼怪物, "second floor", false, false, false, false},
    {AbnormalType::车旁怪物, "beside the car", true, true, false, false},
    {AbnormalType::爬墙怪物, "on the wall", true, false, false, true},
};

// GoogleTest takes only ASCII letters, digits and underscores in these names, and they must be
// unique. The enum's number meets that where its names and the labels with spaces would not: value
// 3 gives "kind3".
std::string CaseName(const testing::TestParamInfo<MonsterCase>& info) { return "kind" + std::to_string(static_cast<int>(info.param.kind)); }

/// What a slot of a monster draws, told by its mesh from the monsters' own table.
enum class Drawn { Skin, Eyes, Skull, Other };

// Tells meshes apart by address, not by shape. It therefore depends on the monsters drawing the
// very mesh objects that the table for the default look hands out; an equal copy would count as
// Other.
Drawn DrawnBy(const engine::Mesh* mesh) {
    const std::shared_ptr<const MonsterMeshes> meshes = MonsterMeshesOf(MonsterLook{});
    for (const auto& skin : meshes->body)
        if (skin.get() == mesh) return Drawn::Skin;
    if (meshes->eyes.get() == mesh) return Drawn::Eyes;
    if (meshes->skull.get() == mesh) return Drawn::Skull;
    return Drawn::Other;
}

/// What a material gives off as drawn: its emission where the keyword is on.
float Emitted(const engine::Material& m) { return m.IsKeywordEnabled("_EMISSION") ? glm::length(glm::vec3(m.EmissionColor())) : 0.0f; }

/// The first descendant of `root` with this name, depth first.
Object* FindDeep(const Object* root, std::string_view name) {
    // A child is tested before its own descendants, and its whole branch before the next sibling,
    // so a deep match in an earlier branch wins over a shallow one in a later branch. The root
    // itself is not tested. In suites derived from KitTest, the member of the same name is found
    // first.
    for (Object* child : root->Children()) {
        if (child->Name() == name) return child;
        if (Object* found = FindDeep(child, name)) return found;
    }
    return nullptr;
}

class MonsterTemplateTest : public KitTest, public testing::WithParamInterface<MonsterCase> {
protected:
    Object* SpawnMonster(const glm::vec3& at = glm::vec3(0.0f)) { return Spawn(MonsterTemplate(GetParam().kind), at); }
};

// Covers the wiring that other code relies on: tag, collider, settings, animator and limb bodies
// all have to be reachable from the spawned root.
TEST_P(MonsterTemplateTest, ItIsAMarkableMonsterWithTheSettingsOfItsKind) {
    const MonsterCase c = GetParam();
    Object* root = SpawnMonster();
    ASSERT_NE(root, nullptr);
    Step();
    // The aim ray finds the tagged object's collider, and the monster on that same object.
    EXPECT_TRUE(root->CompareTag(CanMark::kTag));
    auto* box = root->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Filter(), layers::People()) << "a ray target that touches nothing but what falls on it";
    auto* monster = root->GetComponent<Monster>();
    ASSERT_NE(monster, nullptr);
    EXPECT_TRUE(monster->IsAbnormal);
    EXPECT_EQ(monster->CanAttack, c.attacks);
    // The same for every kind, those that do not attack included, which is why it has no column in
    // the table.
    EXPECT_FLOAT_EQ(monster->attackCountdown, 40.0f);
    EXPECT_EQ(monster->DeathPose, c.deathPose);
    // Compares presence with the table, so a skull on the wrong monster fails as surely as a
    // missing one.
    EXPECT_EQ(FindDeep(root, "Skull") != nullptr, c.skull);

    // Its animator poses its own figure, and takes the trigger the shot sets.
    engine::Animator* animator = monster->animator.Get();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->GetObject().GetComponentInParent<Monster>(), monster) << "the animator is the monster's own";
    ASSERT_NE(animator->Controller(), nullptr);
    const auto& parameters = animator->Controller()->ParameterDefaults();
    // Id and type must match on the same parameter: one with the right id that is not a trigger
    // does not pass.
    EXPECT_TRUE(std::any_of(parameters.begin(), parameters.end(),
                            [&](const auto& p) { return p.id == monster->DEATH && p.type == engine::AnimatorParameterType::Trigger; }));

    // The markable box holds the figure: aiming at it is aiming at the monster.
    const glm::vec3 half = box->Size() * 0.5f;
    // Joint positions are brought into the root's space and measured from the box's centre. With a
    // box 2 m high centred at 1 m, a head at 1.7 m gives 0.7, within the half height of 1. Only
    // the joints are tested, not the skin around them.
    for (const char* joint : {"head", "chest", "hips", "hand.L", "hand.R"}) {
        const glm::vec3 p = root->GetTransform().InverseTransformPoint(FindDeep(root, joint)->GetTransform().Position()) - box->Center();
        EXPECT_TRUE(std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z)
            << joint << " outside the box " << p.x << " " << p.y << " " << p.z;
    }

    // Only a monster that drops limp has bodies to drop, kinematic until then and out of the
    // aim's way.
    if (c.deathPose) {
        EXPECT_TRUE(monster->rigidbodies.empty());
    } else {
        // Fatal, because the loop below would pass without checking anything on an empty list.
        ASSERT_FALSE(monster->rigidbodies.empty());
        for (const auto& ref : monster->rigidbodies) {
            engine::RigidBody* body = ref.Get();
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->IsKinematic());
            EXPECT_NE(body->AttachedCollider(), nullptr);
            EXPECT_EQ(body->GetObject().Layer(), engine::PhysicsWorld::kIgnoreRaycastLayer);
        }
    }
    // Lookups that went wrong during the spawn or the step may leave only a message behind, so the
    // log is searched as well.
    EXPECT_EQ(m_Log.Count("has no such"), 0);
    EXPECT_EQ(m_Log.Count("no objects for joints"), 0);
}

TEST_P(MonsterTemplateTest, ItBreathesAndSwaysWithItsFeetAndClawsWhereTheyAre) {
    Object* root = SpawnMonster();
    Step();
    // The point that carries the weight: a hand on the wall, a foot on the ground.
    const char* still = GetParam().clinging ? "hand.L" : "foot.R";
    // Between the eyes, in the figure's space.
    const Object* head = FindDeep(root, "head");
    // The point lies about 0.16 m from the head joint, so turning the head moves it even if the
    // joint stays put: a tilt of 0.1 radians shifts it by some 1.6 cm. Going back into the root's
    // space leaves out movement of the whole figure.
    const auto face = [&] { return root->GetTransform().InverseTransformPoint(head->GetTransform().TransformPoint({0.0f, 0.11f, 0.12f})); };
    const glm::vec3 faceAt = face();
    const glm::vec3 planted = LocalPositionOf(root, still);
    float faceMoved = 0.0f;
    float plantedMoved = 0.0f;
    // Twelve seconds in about 180 steps. The largest distance from the starting pose is kept, not
    // the path travelled, so slow drift shows up while small repeated swaying does not add up.
    for (double t = 0.0; t < 12.0; t += 1.0 / 15.0) {
        Step(1.0 / 15.0);
        faceMoved = std::max(faceMoved, glm::distance(face(), faceAt));
        plantedMoved = std::max(plantedMoved, glm::distance(LocalPositionOf(root, still), planted));
    }
    EXPECT_GT(faceMoved, 0.02f) << "alive";
    EXPECT_LT(faceMoved, 0.2f) << "and still where it was";
    EXPECT_LT(plantedMoved, 0.03f) << "what holds it up does not slide";
}

INSTANTIATE_TEST_SUITE_P(PlacedMonsters, MonsterTemplateTest, testing::ValuesIn(kMonsters), CaseName);

TEST(MonsterTemplateKindsTest, OnlyTheFivePlacedMonsterKindsHaveOne) {
    // A kind without a template gives a result that tests false, so callers can ask before
    // spawning.
    EXPECT_FALSE(MonsterTemplate(AbnormalType::定时炸弹));
    EXPECT_FALSE(MonsterTemplate(AbnormalType::UFO));
    for (const MonsterCase& c : kMonsters) EXPECT_TRUE(MonsterTemplate(c.kind)) << c.label;
}

/// The yard with a monster's night set up first: where it is in the game, on its wall or ledge.
class MonsterYardTest : public GameScenesTest, public testing::WithParamInterface<MonsterCase> {
protected:
    // A failed fatal assertion here makes GoogleTest skip the test body, so the tests can use
    // m_Manager and m_Monster without checking them again.
    void SetUp() override {
        GameScenesTest::SetUp();
        // Static, so the value outlives the test; each set-up has to write its own kind, and do so
        // before loading the scene.
        GameManager::FirstNightKind = GetParam().kind;
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        ASSERT_NE(m_Manager->Abnormal(), nullptr);
        // Without this, a night of another kind would let the suite test the wrong monster.
        ASSERT_EQ(m_Manager->Abnormal()->AbnormalType, GetParam().kind);
        Object* placed = m_Manager->Abnormal()->AbnormalObj();
        ASSERT_NE(placed, nullptr);
        m_Monster = placed->GetComponent<Monster>();
        ASSERT_NE(m_Monster, nullptr);
    }

    GameManager* m_Manager = nullptr;
    Monster* m_Monster = nullptr;
};

// Runs the device off, on and off again. The last pass catches a glow that stays behind after
// switching.
TEST_P(MonsterYardTest, InTheDeviceItsSkinGlowsAndNothingElseOfIt) {
    std::vector<engine::MeshRenderer*> renderers;
    m_Monster->GetObject().GetComponentsInChildren(renderers, true);
    std::map<Drawn, int> slots;
    // Fetches mesh and material afresh for each slot on every call, so the check sees a replaced
    // material as well as a changed one. The trace names the object and slot that failed.
    const auto expectEverySlot = [&](const char* when, auto&& check) {
        for (engine::MeshRenderer* r : renderers)
            for (int slot = 0; slot < r->SlotCount(); ++slot) {
                SCOPED_TRACE(testing::Message() << when << ": '" << r->GetObject().Name() << "' slot " << slot);
                check(DrawnBy(r->GetMesh(slot).get()), *r->SharedMaterial(slot));
            }
    };
    // Counts first, so that the glow checks below cannot pass merely because no skin was
    // recognised. A kind of slot never met reads as zero from the map.
    expectEverySlot("counted", [&](Drawn d, const engine::Material&) { ++slots[d]; });
    EXPECT_GE(slots[Drawn::Skin], 15) << "a body of skin from the head to the claws";
    EXPECT_EQ(slots[Drawn::Eyes], 1);
    EXPECT_EQ(slots[Drawn::Skull], GetParam().skull ? 1 : 0);

    expectEverySlot("device off", [](Drawn, const engine::Material& m) { EXPECT_EQ(Emitted(m), 0.0f) << "nothing glows to the eye"; });
    Player* player = m_Manager->player.Get();
    ASSERT_NE(player, nullptr);
    player->SetIsZoom(true);
    player->SetIsNightVision(true);
    // The step lies between the switch and the reading, so a change applied during an update is
    // seen too.
    Step();
    expectEverySlot("device on", [](Drawn d, const engine::Material& m) {
        if (d == Drawn::Skin) {
            EXPECT_GT(Emitted(m), 0.5f) << "alive: it glows";
        } else {
            EXPECT_EQ(Emitted(m), 0.0f) << "eyes, a skull, a ledge: cold";
        }
    });
    player->SetIsNightVision(false);
    Step();
    expectEverySlot("device off again", [](Drawn, const engine::Material& m) { EXPECT_EQ(Emitted(m), 0.0f); });
}

TEST_P(MonsterYardTest, ShotAtEachOfItsPlacesItFallsFromThereAndItsHeadEndsOnTheGround) {
    const MonsterCase c = GetParam();
    ::Abnormal* night = m_Manager->Abnormal();
    const glm::vec3 tower = m_Manager->player->GetTransform().Position();
    // The night's own stands aside; a fresh one at each place the night may put it.
    m_Monster->GetObject().SetActive(false);
    // An empty list would skip the loop and pass untested.
    ASSERT_FALSE(night->spawnTrans.empty());
    for (const auto& place : night->spawnTrans) {
        const glm::vec3 at = place->GetTransform().Position();
        SCOPED_TRACE(testing::Message() << "at " << at.x << ", " << at.y << ", " << at.z);
        // Takes the place's rotation as well as its position, since the side the monster faces
        // decides the last check below.
        Object* placed = engine::Instantiate(night->charPre, at, place->GetTransform().Rotation());
        auto* monster = placed->GetComponent<Monster>();
        const Object* head = FindDeep(placed, "head");
        Simulate(0.5, 0.05);
        const glm::vec3 before = head->GetTransform().Position();
        monster->Marked();
        // Stops 0.3 s short of the shot, six steps of 0.05 s, so that step rounding cannot carry
        // it past the moment.
        Simulate(Monster::kShotDelay - 0.3, 0.05);
        EXPECT_FALSE(monster->Shot());
        EXPECT_NEAR(head->GetTransform().Position().y, before.y, 0.2f) << "it stands until the shot";
        // The remaining 0.3 s up to the shot, then 3 s to fall and settle.
        Simulate(3.3, 0.05);
        ASSERT_TRUE(monster->Shot());
        const glm::vec3 after = head->GetTransform().Position();
        EXPECT_GT(before.y - after.y, 1.0f);
        EXPECT_LT(after.y, 0.6f) << "the head lies on the ground, not in the air";
        EXPECT_GT(after.y, -0.05f) << "nor under it";
        const auto horizontal = [](glm::vec3 v) { return glm::length(glm::vec2(v.x, v.z)); };
        // A played fall is judged by its state and direction: a head 20 m from the tower must end
        // more than 21 m away, height left out. A limp drop is judged by physics, using the first
        // body.
        if (c.deathPose) {
            EXPECT_EQ(monster->animator->CurrentStateName(), "Fall");
            EXPECT_GT(horizontal(after - tower), horizontal(before - tower) + 1.0f) << "it falls away from the shot";
        } else {
            engine::RigidBody* body = monster->rigidbodies.front().Get();
            ASSERT_NE(body, nullptr);
            EXPECT_FALSE(body->IsKinematic());
            EXPECT_LT(glm::length(body->Velocity()), 0.3f) << "come to rest";
            // Below 0.5 means the body's up axis leans more than 60 degrees from the vertical,
            // whichever end is up.
            EXPECT_LT(std::abs(body->GetTransform().Up().y), 0.5f) << "lying, not standing";
            // Off the wall or the ledge, on the side it faced: not through the wall or the house.
            EXPECT_GT(monster->GetTransform().InverseTransformPoint(after).z, 0.0f);
        }
        // Removed before the next place is tried, so that fallen bodies do not lie in the way.
        placed->Destroy();
        Step();
    }
}

INSTANTIATE_TEST_SUITE_P(PlacedMonsters, MonsterYardTest, testing::ValuesIn(kMonsters), CaseName);

/// The rendered yard, its first night a bomb's: the monsters come on later nights.
class MonsterLaterNightTest : public YardPictureFixture {
protected:
    const char* PictureFolder() const override { return "monsters"; }
    void SetUp() override {
        // Set ahead of the base set-up, so the yard already comes up with this kind.
        GameManager::FirstNightKind = AbnormalType::定时炸弹;
        YardPictureFixture::SetUp();
    }
};

// All the monsters share one running scene, so a program compiled late is counted against the
// first monster that needs it; later ones then find it ready.
TEST_F(MonsterLaterNightTest, AMonsterComingOnALaterNightDrawsWithWhatTheYardHasCompiled) {
    Player* player = m_Manager->player.Get();
    ASSERT_NE(player, nullptr);
    engine::Object* pivot = player->firstPensonTrans.Get();
    player->SetIsZoom(true);
    for (const MonsterCase& c : kMonsters) {
        SCOPED_TRACE(c.label);
        ::Abnormal* night = nullptr;
        // Entries may be empty, hence the test of the reference before its kind is read.
        for (const auto& ref : m_Manager->abnormals)
            if (ref && ref->AbnormalType == c.kind) night = ref.Get();
        ASSERT_NE(night, nullptr);
        m_Manager->SetAbnormal(night);
        Object* placed = night->AbnormalObj();
        ASSERT_NE(placed, nullptr);
        // Looked at through the scope, with and without the device.
        const auto* box = placed->GetComponent<engine::BoxCollider>();
        // Unit direction from the pivot to the middle of the markable box, both in world space.
        const glm::vec3 d = glm::normalize(placed->GetTransform().TransformPoint(box->Center()) - pivot->GetTransform().Position());
        // The player takes the yaw and the pivot the pitch. Straight along +Z is yaw 0, along +X
        // is 90. Pitch is negated because a positive angle looks down: for d.y = -0.5 the arcsine
        // is -30 degrees, giving a pitch of 30.
        player->GetTransform().SetEulerAngles({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f});
        pivot->GetTransform().SetLocalEulerAngles({-glm::degrees(std::asin(d.y)), 0.0f, 0.0f});
        for (const bool vision : {false, true}) {
            // The device is still on from the monster before, so the first pass has to turn it
            // off; for the first monster it may already be as wanted.
            if (player->IsNightVision() != vision) player->SetIsNightVision(vision);
            int firstDraws = 0;
            // Summed over several frames, so a first draw that comes a frame late still counts.
            for (int i = 0; i < 4; ++i) {
                Step(0.05);
                firstDraws += m_Render->Stats().firstDraws;
            }
            EXPECT_EQ(firstDraws, 0) << "a draw with a program compiled just for it: a hitch" << (vision ? " in the device" : "");
        }
    }
}

/// The monsters up close, at night and in daylight, from the front, the side, the back and above,
/// and shot, fallen; written under artifacts/monsters for people to look at.
class MonsterPictureTest : public KitPictureFixture {};

// Each monster gives one row of five views, night above daylight, 1600 by 720 pixels; the five
// rows stacked make a sheet of 1600 by 3600.
TEST_F(MonsterPictureTest, EachMonsterShowsFromEverySideAtNightAndInDaylightStandingAndFallen) {
    constexpr glm::ivec2 kView{320, 360};
    StartRenderer(kView);
    const std::vector<Object*> night = BuildNight();
    Object* sun = Create("Sun");
    sun->GetTransform().SetEulerAngles({35.0f, 25.0f, 0.0f});
    auto* sunLight = sun->AddComponent<engine::Light>();
    sunLight->SetType(engine::LightType::Directional);
    sunLight->SetIntensity(1.1f);
    // Exactly one of the two sets of lights is active at a time. The ambient is reset first, or
    // daylight values would carry over into the next night view.
    const auto setLighting = [&](bool bright) {
        for (Object* o : night) o->SetActive(!bright);
        sun->SetActive(bright);
        engine::RenderSettings& env = engine::RenderSettings::Of(ActiveScene());
        env.ambient = {};
        if (bright) {
            env.ambient.sky = {0.45f, 0.47f, 0.52f};
            env.ambient.ground = {0.25f, 0.24f, 0.22f};
        }
        env.fog.mode = bright ? engine::FogMode::Off : engine::FogMode::Exponential;
    };
    // Something to fall on, and a wall to climb.
    Create("Floor")->AddComponent<engine::BoxCollider>(glm::vec3(60.0f, 1.0f, 60.0f), glm::vec3(0.0f, -0.5f, 0.0f));
    Object* wall = Create("Wall");
    // Half the height of 3.5 puts the foot of the wall at y = 0, and half the depth of 0.6 puts
    // its front face at z = 0, where the monster is spawned.
    wall->GetTransform().SetPosition({0.0f, 1.75f, -0.3f});
    auto* wallRenderer = wall->AddComponent<engine::MeshRenderer>();
    wallRenderer->SetMesh(engine::Primitives::Box({2.4f, 3.5f, 0.6f}));
    wallRenderer->GetMaterial().SetColor("_BaseColor", {0.32f, 0.31f, 0.30f, 1.0f});
    wall->AddComponent<engine::BoxCollider>(glm::vec3(2.4f, 3.5f, 0.6f));
    engine::Camera* camera = PlaceCamera({0.0f, 1.5f, 6.5f}, {0.0f, 1.2f, 0.0f}, 36.0f);
    // Front, side, back, above; the last, above again, once it is shot.
    const glm::vec3 kFrom[] = {{0.0f, 1.5f, 6.5f}, {6.5f, 1.5f, 0.01f}, {0.0f, 1.5f, -6.5f}, {4.0f, 6.0f, 4.0f}, {3.0f, 6.5f, 5.0f}};
    constexpr std::size_t kViews = std::size(kFrom);

    std::vector<Frame> rows;
    for (const MonsterCase& c : kMonsters) {
        SCOPED_TRACE(c.label);
        // Set before the empty views are taken, so the wall is in both pictures and does not count
        // as a difference.
        wall->SetActive(c.clinging);
        // The last view aims at the ground a metre in front, where the fallen figure is looked
        // for; the others aim at mid-body, higher for the one on the wall.
        const auto shoot = [&](std::size_t v, bool bright) {
            setLighting(bright);
            camera->GetTransform().SetPosition(kFrom[v]);
            camera->GetTransform().LookAt({0.0f, v + 1 == kViews ? 0.2f : c.clinging ? 2.1f : 1.1f, v + 1 == kViews ? 1.0f : 0.0f});
            return Render(1);
        };
        std::vector<Frame> empty;
        // Reference pictures without the monster, night then daylight for each view. The
        // comparison below depends on that order: view 3 in daylight is entry 3 * 2 + 1 = 7.
        for (std::size_t v = 0; v < kViews; ++v)
            for (const bool bright : {false, true}) empty.push_back(shoot(v, bright));
        Object* root = engine::Instantiate(MonsterTemplate(c.kind), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        auto* monster = root->GetComponent<Monster>();
        Simulate(1.0);
        Frame row;
        row.size = {kView.x * static_cast<int>(kViews), kView.y * 2};
        row.rgba.assign(static_cast<std::size_t>(row.size.x * row.size.y * 4), 0);
        for (std::size_t v = 0; v < kViews; ++v) {
            if (v + 1 == kViews) {
                // The earlier views left the animator disabled; it has to run again for the fall
                // to play.
                monster->animator->SetEnabled(true);
                monster->Marked();
                Simulate(Monster::kShotDelay + 3.0);
            }
            // Held still, so the night and the daylight show the same pose.
            monster->animator->SetEnabled(false);
            for (const bool bright : {false, true}) {
                SCOPED_TRACE(testing::Message() << "view " << v << (bright ? " in daylight" : " at night"));
                const Frame f = shoot(v, bright);
                const Frame& without = empty[v * 2 + (bright ? 1 : 0)];
                int changed = 0;
                // Counts the pixels that differ clearly from the empty view; the threshold of 30
                // keeps slight differences out.
                for (int y = 0; y < f.size.y; ++y)
                    for (int x = 0; x < f.size.x; ++x) changed += Frame::Difference(f.At(x, y), without.At(x, y)) > 30;
                // At 6.5 m the figure is some 130 pixels tall: a body, not a few sticks. (On the
                // wall it is out of sight from behind.)
                if (!c.clinging || kFrom[v].z > -1.0f) {
                    EXPECT_GT(changed, 1500);
                }
                for (int y = 0; y < f.size.y; ++y) {
                    const auto from = f.rgba.begin() + static_cast<std::ptrdiff_t>(y) * f.size.x * 4;
                    const auto to = row.rgba.begin() + ((static_cast<std::ptrdiff_t>(y) + (bright ? kView.y : 0)) * row.size.x +
                                                        static_cast<std::ptrdiff_t>(v) * kView.x) *
                                                           4;
                    std::copy(from, from + f.size.x * 4, to);
                }
            }
        }
        rows.push_back(std::move(row));
        // Must be gone before the next round, whose empty views would otherwise show it.
        root->Destroy();
        Step();
    }
    Frame sheet;
    // Rows of equal width can simply be appended: the pixels stay contiguous and only the height
    // grows.
    sheet.size = {rows.front().size.x, 0};
    for (const Frame& r : rows) {
        sheet.size.y += r.size.y;
        sheet.rgba.insert(sheet.rgba.end(), r.rgba.begin(), r.rgba.end());
    }
    std::filesystem::create_directories(kArtifacts / "monsters");
    std::string error;
    EXPECT_TRUE(engine::Screenshot::WritePng(kArtifacts / "monsters" / "monsters.png", sheet.rgba, sheet.size, error)) << error;
    std::printf("monster pictures: %s\n", (kArtifacts / "monsters" / "monsters.png").string().c_str());
}

}  // namespace
}  // namespace testing_support
