#include "engine/render/MeshRenderer.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

const std::shared_ptr<Material>& DefaultMaterial() {
    static auto* material = new std::shared_ptr<Material>(std::make_shared<Material>(Shader::Lit(), "Default"));
    return *material;
}

}  // namespace

Material& MeshRenderer::GetMaterial() {
    if (!m_OwnsMaterial) {
        m_Material = m_Material ? m_Material->Clone() : std::make_shared<Material>();
        m_OwnsMaterial = true;
    }
    return *m_Material;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    m_Material = std::move(material);
    m_OwnsMaterial = false;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    m_Material = std::move(material);
    m_OwnsMaterial = m_Material != nullptr;
}

void MeshRenderer::CollectDrawItems(std::vector<DrawItem>& out) {
    if (!m_Mesh || m_Mesh->Indices().empty()) return;
    const Material& material = m_Material ? *m_Material : *DefaultMaterial();
    DrawItem& item = out.emplace_back();
    item.mesh = m_Mesh.get();
    item.material = &material;
    item.model = GetTransform().LocalToWorldMatrix();
    item.color = material.BaseColor();
    item.emission = material.EmissionColor();
    item.worldBounds = m_Mesh->GetBounds().Transformed(item.model);
    item.layer = GetObject().Layer();
    item.group = Id().index;
    item.sortPoint = item.worldBounds.center;
}

}  // namespace engine
