#pragma once

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace engine {

/// Draws a mesh with a material at its object's transform.
///
/// The material is this renderer's own instance: GetMaterial() copies a shared material on first
/// use, so changing it changes this object only. SetSharedMaterial() shares one on purpose (one
/// edit recolours all); either way, renderers that differ only in base and emission colour
/// still draw as one instanced batch.
class MeshRenderer final : public Drawable {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
        : m_Mesh(std::move(mesh)), m_Material(std::move(material)) {}

    const std::shared_ptr<const Mesh>& GetMesh() const { return m_Mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { m_Mesh = std::move(mesh); }

    /// This renderer's own material, created (Lit) or copied from the shared one on first call.
    Material& GetMaterial();
    /// Null until a material is set or GetMaterial() made one; then the lit default is drawn.
    const std::shared_ptr<Material>& SharedMaterial() const { return m_Material; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// Takes `material` as this renderer's own instance without copying it.
    void SetMaterial(std::shared_ptr<Material> material);

    void CollectDrawItems(std::vector<DrawItem>& out) override;

private:
    std::shared_ptr<const Mesh> m_Mesh;
    std::shared_ptr<Material> m_Material;
    bool m_OwnsMaterial = false;
};

}  // namespace engine
