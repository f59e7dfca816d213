/*
 * Turns a renderer's slots into draw items, one for each slot whose mesh has indices, and decides
 * when a slot gets a material of its own. Slot access goes through At(), which falls back to slot
 * 0 on a bad index. The ownsMaterial flag ties the material calls together: sharing clears it, and
 * GetMaterial() copies or creates while it is clear. Collecting reads materials without copying
 * them, so drawing leaves a shared material shared.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cassert>
#include <utility>

namespace engine {
namespace {

// Held through a pointer that is not deleted, so the material outlives static destruction at exit
// and draw items may point at it.
const std::shared_ptr<Material>& DefaultMaterial() {
    static auto* material = new std::shared_ptr<Material>(std::make_shared<Material>(Shader::Lit(), "Default"));
    return *material;
}

}  // namespace

int MeshRenderer::AddSlot(std::shared_ptr<const Mesh> mesh) {
    m_More.push_back({std::move(mesh), nullptr, false});
    return SlotCount() - 1;
}

int MeshRenderer::CheckedSlot(int slot) const {
    if (slot >= 0 && slot < SlotCount()) return slot;
    Log::Error("MeshRenderer '{}': no slot {}, it has {}; slot 0 used", GetObject().Name(), slot, SlotCount());
    assert(!"MeshRenderer: slot index out of range");
    return 0;
}

MeshRenderer::Slot& MeshRenderer::At(int slot) {
    const int checked = CheckedSlot(slot);
    // Slot 0 is m_First, so slot 3 sits at m_More[2]. AddSlot() may move m_More's storage, which
    // ends references into it.
    return checked == 0 ? m_First : m_More[static_cast<std::size_t>(checked - 1)];
}

const MeshRenderer::Slot& MeshRenderer::At(int slot) const {
    const int checked = CheckedSlot(slot);
    return checked == 0 ? m_First : m_More[static_cast<std::size_t>(checked - 1)];
}

Material& MeshRenderer::GetMaterial(int slot) {
    Slot& s = At(slot);
    if (!s.ownsMaterial) {
        s.material = s.material ? s.material->Clone() : std::make_shared<Material>();
        s.ownsMaterial = true;
    }
    return *s.material;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material, int slot) {
    Slot& s = At(slot);
    s.material = std::move(material);
    s.ownsMaterial = false;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material, int slot) {
    Slot& s = At(slot);
    s.material = std::move(material);
    // A null material must not count as owned, or GetMaterial() would dereference null instead of
    // making one.
    s.ownsMaterial = s.material != nullptr;
}

std::vector<Material*> MeshRenderer::Materials() {
    std::vector<Material*> materials;
    materials.reserve(static_cast<std::size_t>(SlotCount()));
    for (int slot = 0; slot < SlotCount(); ++slot) materials.push_back(&GetMaterial(slot));
    return materials;
}

void MeshRenderer::Collect(const Slot& slot, const glm::mat4& model, std::vector<DrawItem>& out) const {
    if (!slot.mesh || slot.mesh->Indices().empty()) return;
    const Material& material = slot.material ? *slot.material : *DefaultMaterial();
    DrawItem& item = out.emplace_back();
    // Raw pointers: the slot's mesh and material must outlive the draw item.
    item.mesh = slot.mesh.get();
    item.material = &material;
    item.model = model;
    item.color = material.BaseColor();
    item.emission = material.EmissionColor();
    // Each slot its own bounds: culled, and given its low-detail stand-in, by where it is.
    item.worldBounds = slot.mesh->GetBounds().Transformed(model);
    item.layer = GetObject().Layer();
    item.group = Id().index;
    item.sortPoint = item.worldBounds.center;
}

void MeshRenderer::CollectDrawItems(std::vector<DrawItem>& out) {
    if (m_More.empty() && !m_First.mesh) return;
    const glm::mat4 model = GetTransform().LocalToWorldMatrix();
    Collect(m_First, model, out);
    for (const Slot& slot : m_More) Collect(slot, model, out);
}

}  // namespace engine
