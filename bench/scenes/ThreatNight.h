#pragma once

#include "actors/CanMark.h"
#include "actors/Missile.h"
#include "bench/scenes/RenderedYard.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "game/Abnormal.h"
#include "game/AbnormalType.h"
#include "game/GameManager.h"
#include "player/Player.h"

#include <cmath>
#include <vector>

/// The kinds of anomaly that put an object of their own into the night.
inline constexpr AbnormalType kPlacedThreats[] = {
    AbnormalType::背身怪物,     AbnormalType::定时炸弹,     AbnormalType::导弹,           AbnormalType::头顶骷髅怪物,
    AbnormalType::对面二楼怪物, AbnormalType::尸体袋扭曲晃动, AbnormalType::巨大牛仔头,   AbnormalType::UFO,
    AbnormalType::路灯上吊着人, AbnormalType::对面标志生右眼睛, AbnormalType::车旁怪物,     AbnormalType::爬墙怪物,
};

/// Sets the first night of the next yard loaded to `kind`, and clears it again when it goes.
struct FirstNightOf {
    explicit FirstNightOf(AbnormalType kind) { GameManager::FirstNightKind = kind; }
    ~FirstNightOf() { GameManager::FirstNightKind.reset(); }
    FirstNightOf(const FirstNightOf&) = delete;
    FirstNightOf& operator=(const FirstNightOf&) = delete;
};

/// The night's placed object, or nullptr.
inline engine::Object* PlacedObject() {
    GameManager* manager = GameManager::FindInstance();
    ::Abnormal* setUp = manager ? manager->Abnormal() : nullptr;
    return setUp ? setUp->AbnormalObj() : nullptr;
}

/// Runs `yard` until the night's missile, if there is one, is in sight (its last fifteen
/// seconds), then turns the lookout to face the placed object, unzoomed.
inline void LookAtThreat(RenderedYard& yard) {
    engine::Object* placed = PlacedObject();
    if (!placed) return;
    if (auto* missile = placed->GetComponent<Missile>())
        for (int i = 0; i < 60 * 30 && glm::distance(placed->GetTransform().Position(), missile->Target()) > 15.0f * missile->speed; ++i)
            yard.Run(1);
    glm::vec3 middle = placed->GetTransform().Position();
    std::vector<engine::Collider*> shapes;
    placed->GetComponentsInChildren(shapes);
    for (const engine::Collider* c : shapes)
        if (c->GetObject().CompareTag(CanMark::kTag)) {
            middle = c->GetObject().GetTransform().TransformPoint(c->Center());
            break;
        }
    Player* player = GameManager::FindInstance()->player.Get();
    engine::Object* pivot = player->firstPensonTrans.Get();
    const glm::vec3 d = glm::normalize(middle - pivot->GetTransform().Position());
    player->GetTransform().SetEulerAngles({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f});
    pivot->GetTransform().SetLocalEulerAngles({-glm::degrees(std::asin(d.y)), 0.0f, 0.0f});
}
