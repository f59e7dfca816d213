#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <utility>

namespace engine {
class Material;
}

namespace content {

/// Lights the skin of a figure the game does not light itself (it lights its people, the actors,
/// when the device switches) while the lookout's night vision device is on: the "_EMISSION"
/// keyword on the figure's skin material, whose emission colour is the figure's living glow.
/// Read from the lookout after every frame's updates, so the glow follows the switch in the same
/// frame; without a lookout (a figure previewed outside the yard) the skin stays unlit.
class LivingGlow final : public engine::Component {
public:
    /// Shared with the figure's renderers; nothing else of the figure is touched.
    void SetSkin(std::shared_ptr<engine::Material> skin) { m_Skin = std::move(skin); }
    bool IsGlowing() const { return m_Glowing; }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Apply(bool on);

    std::shared_ptr<engine::Material> m_Skin;
    bool m_Glowing = false;
};

}  // namespace content
