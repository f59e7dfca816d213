#pragma once

#include "engine/core/Component.h"
#include "engine/render/ComponentRegistry.h"
#include "engine/render/DrawItem.h"

#include <vector>

namespace engine {

/// Base of the components the renderer draws (meshes, 3D text, particles). Only active and
/// enabled ones are listed, so an inactive or disabled object draws nothing and costs nothing.
class Drawable : public Component {
public:
    ~Drawable() override { ComponentRegistry<Drawable>::Remove(m_Slot); }

    /// Appends this frame's items. Called once per camera frame, after the begin-camera callbacks.
    virtual void CollectDrawItems(std::vector<DrawItem>& out) = 0;

    static const std::vector<Drawable*>& All() { return ComponentRegistry<Drawable>::Members(); }
    std::size_t& RegistrySlot() { return m_Slot; }

protected:
    void OnEnable() override { ComponentRegistry<Drawable>::Add(this, m_Slot); }
    void OnDisable() override { ComponentRegistry<Drawable>::Remove(m_Slot); }

private:
    std::size_t m_Slot = ComponentRegistry<Drawable>::kNone;
};

}  // namespace engine
