/*
 * Polls the player's night vision and switches the skin's emission keyword to match.
 */
#include "content/character/LivingGlow.h"

#include "engine/render/Material.h"
#include "engine/render/ShaderKeyword.h"
#include "game/GameManager.h"
#include "player/Player.h"

namespace content {
namespace {

// No manager or no player counts as off.
bool DeviceOn() {
    const GameManager* manager = GameManager::FindInstance();
    const Player* player = manager ? manager->player.Get() : nullptr;
    return player && player->IsNightVision();
}

}  // namespace

// Applied without comparing, as m_Glowing may not match the keyword the material already carries.
void LivingGlow::OnEnable() { Apply(DeviceOn()); }

void LivingGlow::LateUpdate() {
    if (const bool on = DeviceOn(); on != m_Glowing) Apply(on);
}

void LivingGlow::Apply(bool on) {
    m_Glowing = on;
    if (m_Skin) m_Skin->SetKeyword(engine::ShaderKeyword::kEmission, on);
}

}  // namespace content
