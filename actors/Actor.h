#pragma once

#include "actors/CanMark.h"
#include "engine/core/Handle.h"

#include <vector>

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

/// A person in the yard: markable, with a night-vision look (the skin glows while the player's
/// night vision is on).
class Actor : public CanMark {
public:
    /// Main body renderer, set in the character template. Its slot 0 is the clothing (the tint
    /// goes there); its later slots carry the rest of the body, the skin among them.
    engine::Ref<engine::MeshRenderer> m_Renderer;
    /// Second renderer, slot 0 clothing as well; may be empty.
    engine::Ref<engine::MeshRenderer> m_Renderer1;

    /// Takes every material instance of the renderers once, in slot order, then switches the
    /// glow off.
    virtual void Init();
    /// Glow on or off: the "_EMISSION" keyword on every material of both renderers. What each
    /// gives off is the emission colour the kit gave it: the skin its warm glow, the clothing
    /// nothing (see CharacterKit.h).
    void SetNightVision(bool isOpen);

protected:
    void Awake() override;
    void OnEnable() override;

    /// The renderers' own instances in slot order; they live as long as the renderers.
    std::vector<engine::Material*> materials;
    std::vector<engine::Material*> materials1;
    bool hasRender1 = false;
};
