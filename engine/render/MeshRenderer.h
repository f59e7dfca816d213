#pragma once

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <vector>

namespace engine {

/// Draws meshes with materials at its object's transform, one mesh and one material per slot:
/// a part made of pieces in different materials (a hood in the clothing, a respirator in the
/// skin material) is one renderer with a slot per piece, each slot drawn as its own instance.
/// Slot 0 always exists; the calls without a slot index address it, so a renderer of one mesh
/// reads as it always has.
///
/// A slot's material is this renderer's own instance: GetMaterial() copies a shared material on
/// first use, so changing it changes this object only. SetSharedMaterial() shares one on purpose
/// (one edit recolours all); either way, slots of the same mesh whose materials differ only in
/// base and emission colour draw as one instanced batch, across renderers.
class MeshRenderer final : public Drawable {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
        : m_First{std::move(mesh), std::move(material), false} {}

    int SlotCount() const { return 1 + static_cast<int>(m_More.size()); }
    /// Appends a slot drawing `mesh`; it draws with the lit default until it is given a material.
    /// Returns the new slot's index.
    int AddSlot(std::shared_ptr<const Mesh> mesh);

    const std::shared_ptr<const Mesh>& GetMesh(int slot = 0) const { return At(slot).mesh; }
    void SetMesh(std::shared_ptr<const Mesh> mesh, int slot = 0) { At(slot).mesh = std::move(mesh); }

    /// The slot's own material, created (Lit) or copied from the shared one on first call.
    Material& GetMaterial(int slot = 0);
    /// Null until a material is set or GetMaterial() made one; then the lit default is drawn.
    const std::shared_ptr<Material>& SharedMaterial(int slot = 0) const { return At(slot).material; }
    void SetSharedMaterial(std::shared_ptr<Material> material, int slot = 0);
    /// Takes `material` as the slot's own instance without copying it.
    void SetMaterial(std::shared_ptr<Material> material, int slot = 0);
    /// Every slot's own instance in slot order (entry i is GetMaterial(i)); made on first call as
    /// GetMaterial() makes them. Slots given one instance list it at each of them.
    std::vector<Material*> Materials();

    void CollectDrawItems(std::vector<DrawItem>& out) override;

private:
    struct Slot {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<Material> material;
        bool ownsMaterial = false;
    };

    Slot& At(int slot);
    const Slot& At(int slot) const;
    /// `slot` if the renderer has it, else 0 (reported: a programmer error).
    int CheckedSlot(int slot) const;
    void Collect(const Slot& slot, const glm::mat4& model, std::vector<DrawItem>& out) const;

    // Slot 0 lives inline: nearly every renderer has only it, and then costs no allocation.
    Slot m_First;
    std::vector<Slot> m_More;
};

}  // namespace engine
