#pragma once

#include "actors/CanMark.h"
#include "engine/core/Handle.h"

#include <vector>

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

/// A person in the yard: markable, with a night-vision look (the materials glow while the
/// player's night vision is on).
class Actor : public CanMark {
public:
    /// Main body renderer, set in the character template.
    engine::Ref<engine::MeshRenderer> m_Renderer;
    /// Second renderer (the clothing); may be empty.
    engine::Ref<engine::MeshRenderer> m_Renderer1;

    /// Takes the renderers' own material instances once, then switches the glow off.
    virtual void Init();
    /// Glow on or off: the "_EMISSION" keyword on every material of both renderers.
    void SetNightVision(bool isOpen);

protected:
    void Awake() override;
    void OnEnable() override;

    /// The renderers' own instances; they live as long as the renderers.
    std::vector<engine::Material*> materials;
    std::vector<engine::Material*> materials1;
    bool hasRender1 = false;
};
