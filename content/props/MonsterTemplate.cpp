#include "content/props/MonsterTemplate.h"

#include "actors/Monster.h"
#include "content/SceneKit.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

namespace content {

// PLACEHOLDER figure: a dark column until the monsters' figures land.
engine::Template MonsterTemplate(AbnormalType kind) {
    switch (kind) {
    case AbnormalType::背身怪物:
    case AbnormalType::头顶骷髅怪物:
    case AbnormalType::对面二楼怪物:
    case AbnormalType::车旁怪物:
    case AbnormalType::爬墙怪物: break;
    default: return {};
    }
    const bool attacks = kind != AbnormalType::头顶骷髅怪物 && kind != AbnormalType::对面二楼怪物;
    return [attacks](engine::Scene& scene) {
        engine::Object* root = scene.CreateObject("Monster");
        root->SetTag(CanMark::kTag);
        root->AddComponent<engine::BoxCollider>(glm::vec3(0.8f, 2.2f, 0.6f), glm::vec3(0.0f, 1.1f, 0.0f));
        auto* body = root->AddComponent<engine::RigidBody>();
        body->SetIsKinematic(true);
        auto* monster = root->AddComponent<Monster>();
        monster->IsAbnormal = true;
        monster->CanAttack = attacks;
        monster->attackCountdown = 40.0f;
        monster->rigidbodies.push_back(body);
        scenekit::Prop(scene, "Body", engine::Primitives::Box({0.8f, 2.2f, 0.6f}), scenekit::Lit({0.2f, 0.25f, 0.2f, 1}, "MonsterSkin"),
                       {0, 1.1f, 0}, {}, root);
        return root;
    };
}

}  // namespace content
