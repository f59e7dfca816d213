#include "actors/Actor.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderKeyword.h"
#include "game/GameManager.h"
#include "player/Player.h"

void Actor::Awake() { Init(); }

void Actor::Init() {
    materials.clear();
    materials1.clear();
    if (engine::MeshRenderer* r = m_Renderer.Get()) materials = r->Materials();
    hasRender1 = static_cast<bool>(m_Renderer1);
    if (engine::MeshRenderer* r = m_Renderer1.Get()) materials1 = r->Materials();
    SetNightVision(false);
}

void Actor::SetNightVision(bool isOpen) {
    for (engine::Material* m : materials) m->SetKeyword(engine::ShaderKeyword::kEmission, isOpen);
    if (hasRender1)
        for (engine::Material* m : materials1) m->SetKeyword(engine::ShaderKeyword::kEmission, isOpen);
}

void Actor::OnEnable() {
    // People switched on during night vision glow at once. Read through the controller, which may
    // not be there while a template is being previewed outside the game scene.
    const GameManager* manager = GameManager::FindInstance();
    const Player* player = manager ? manager->player.Get() : nullptr;
    if (player) SetNightVision(player->IsNightVision());
}
