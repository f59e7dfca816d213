#include "content/props/MonsterTemplate.h"

#include "actors/Monster.h"
#include "content/SceneKit.h"
#include "content/character/MonsterFigure.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/Layers.h"

#include <algorithm>
#include <iterator>

namespace content {
namespace {

using engine::Object;

/// Seconds of real time from the night's start to the attack of a monster that attacks: long
/// enough for a lookout who listens to its growl to turn and find it.
constexpr float kAttackSeconds = 40.0f;

/// What makes each placed monster its kind.
struct MonsterKind {
    AbnormalType kind;
    const char* name;
    MonsterStance stance = MonsterStance::Hunched;
    bool attacks = false;
    /// Shot, it plays its fall; else it goes limp and drops from where it is.
    bool deathPose = true;
    bool fallsForwards = false;
    bool skull = false;
};

constexpr MonsterKind kKinds[] = {
    // Its back to the tower: shot from behind, it falls on its face.
    {.kind = AbnormalType::背身怪物, .name = "BackTurnedMonster", .attacks = true, .fallsForwards = true},
    {.kind = AbnormalType::头顶骷髅怪物, .name = "SkullMonster", .skull = true},
    // Up a house, on a window's ledge (the scene's, there every night): it drops off to the road.
    {.kind = AbnormalType::对面二楼怪物, .name = "SecondFloorMonster", .deathPose = false},
    {.kind = AbnormalType::车旁怪物, .name = "BesideCarMonster", .attacks = true},
    // Up a wall: it drops off the wall into the yard.
    {.kind = AbnormalType::爬墙怪物, .name = "WallClimbingMonster", .stance = MonsterStance::Clinging, .attacks = true, .deathPose = false},
};

/// The markable box round a standing monster, its head thrust 0.6 m out ahead of its feet, and
/// round one splayed on the wall behind its object, a hand at the wall's top.
constexpr glm::vec3 kStandingBox{0.8f, 2.2f, 1.2f};
constexpr glm::vec3 kStandingBoxCentre{0.0f, 1.1f, 0.1f};
constexpr glm::vec3 kClingingBox{2.1f, 2.4f, 0.5f};
constexpr glm::vec3 kClingingBoxCentre{0.0f, 2.25f, 0.25f};

}  // namespace

engine::Template WindowLedgeTemplate() {
    return [](engine::Scene& scene) {
        static const auto slab = engine::Primitives::Box({1.3f, 0.12f, 1.1f});
        static const auto bracket = engine::Primitives::Box({0.08f, 0.3f, 0.6f});
        static const auto concrete = scenekit::Lit({0.34f, 0.33f, 0.31f, 1}, "Ledge");
        Object* root = scene.CreateObject("WindowLedge");
        engine::MeshRenderer* top = scenekit::Prop(scene, "Ledge", slab, concrete, {0.0f, -0.06f, -0.25f}, {}, root);
        for (const float x : {-0.5f, 0.5f}) scenekit::Prop(scene, "Bracket", bracket, concrete, {x, -0.21f, -0.1f}, {}, &top->GetObject());
        return root;
    };
}

engine::Template MonsterTemplate(AbnormalType kind) {
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds), [kind](const MonsterKind& k) { return k.kind == kind; });
    if (found == std::end(kKinds)) return {};
    // The kind by its place in the table: the template stays small enough to copy for free.
    const auto index = static_cast<std::size_t>(found - std::begin(kKinds));
    return [index](engine::Scene& scene) {
        const MonsterKind& k = kKinds[index];
        Object* root = scene.CreateObject(k.name);
        root->SetTag(CanMark::kTag);
        const bool clinging = k.stance == MonsterStance::Clinging;
        auto* box = root->AddComponent<engine::BoxCollider>(clinging ? kClingingBox : kStandingBox,
                                                            clinging ? kClingingBoxCentre : kStandingBoxCentre);
        box->SetCollisionFilter(layers::People());
        auto* monster = root->AddComponent<Monster>();
        monster->IsAbnormal = true;
        monster->CanAttack = k.attacks;
        monster->attackCountdown = kAttackSeconds;
        monster->DeathPose = k.deathPose;
        BuildMonsterFigure(scene, {.stance = k.stance, .fallsForwards = k.fallsForwards, .skull = k.skull}, *monster);
        return root;
    };
}

}  // namespace content
