/*
 * Lays a string out as glyph quads and turns them into a mesh in the object's XY plane. Setters
 * only store a value and mark the mesh dirty; the layout work waits until LocalBounds or
 * CollectDrawItems needs the mesh, so several changes in one frame cost one rebuild. The quads
 * come from the font in atlas pixels, and Rebuild scales them to metres and shifts them so that
 * the chosen anchor lands on the object's origin.
 */
#include "engine/render/TextMesh.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

TextMesh::TextMesh() : m_Font(&FontAtlas::Default()), m_Material(DefaultMaterial()), m_Mesh(std::make_shared<Mesh>("Text")) {}

std::shared_ptr<Material> TextMesh::DefaultMaterial() {
    auto material = std::make_shared<Material>(Shader::Text(), "Text");
    material->SetBlendMode(BlendMode::Alpha);
    material->SetCullMode(CullMode::Off);
    material->SetTexture("_MainTex", FontAtlas::Default().GetTexture());
    return material;
}

void TextMesh::SetText(std::string text) {
    if (text == m_Text) return;
    m_Text = std::move(text);
    m_Dirty = true;
}

void TextMesh::SetLineHeight(float metres) {
    // The floor keeps the scale in Rebuild above zero, so a zero or negative height cannot
    // collapse or mirror the text.
    m_LineHeight = std::max(metres, 1e-4f);
    m_Dirty = true;
}

void TextMesh::SetLineSpacing(float spacing) {
    m_LineSpacing = spacing;
    m_Dirty = true;
}

void TextMesh::SetAnchor(TextAnchor anchor) {
    m_Anchor = anchor;
    m_Dirty = true;
}

void TextMesh::SetAlignment(FontAtlas::Align align) {
    m_Align = align;
    m_Dirty = true;
}

const Bounds& TextMesh::LocalBounds() {
    if (m_Dirty) Rebuild();
    return m_Mesh->GetBounds();
}

void TextMesh::Rebuild() {
    m_Dirty = false;
    m_Quads.clear();
    auto& vertices = m_Mesh->MutableVertices();
    auto& indices = m_Mesh->MutableIndices();
    vertices.clear();
    indices.clear();
    if (!m_Font->Valid() || m_Text.empty()) {
        // The emptied mesh still counts as a change. CollectDrawItems then finds no indices and
        // adds no item.
        m_Mesh->MarkChanged();
        return;
    }
    const glm::vec2 block = m_Font->Layout(m_Text, m_Align, m_LineSpacing, m_Quads);
    const float scale = m_LineHeight / m_Font->LineHeight();
    // Layout is in atlas pixels, y down from the first baseline, x from the alignment origin.
    const int column = static_cast<int>(m_Anchor) % 3;
    // The enum runs row by row, three to a row: LowerCenter is 7, so column 7 % 3 = 1 and row 7 /
    // 3 = 2. Reordering TextAnchor breaks this.
    const int row = static_cast<int>(m_Anchor) / 3;
    // The left edge of the block relative to the alignment origin. For a block 200 wide it is 0,
    // -100 or -200; with Center and a middle column the anchor is then -100 + 100 = 0.
    const float alignLeft = m_Align == FontAtlas::Align::Left ? 0.0f : m_Align == FontAtlas::Align::Center ? -block.x * 0.5f : -block.x;
    const float left = alignLeft;
    const float top = -m_Font->Ascent();
    const float bottom = top + block.y;
    const float anchorX = column == 0 ? left : column == 1 ? left + block.x * 0.5f : left + block.x;
    const float anchorY = row == 0 ? top : row == 1 ? (top + bottom) * 0.5f : bottom;
    const glm::vec3 normal(0, 0, -1);
    for (const FontAtlas::Quad& q : m_Quads) {
        const float x0 = (q.min.x - anchorX) * scale;
        const float x1 = (q.max.x - anchorX) * scale;
        // Subtracting the anchor comes before scaling because both are in atlas pixels.
        const float y0 = -(q.min.y - anchorY) * scale;  // up is +Y in the world
        const float y1 = -(q.max.y - anchorY) * scale;
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // Corners go lower left, upper left, upper right, lower right; y1 is the lower edge once
        // the sign is flipped. The two triangles share the diagonal from the first corner to the
        // third.
        vertices.push_back({{x0, y1, 0}, normal, {q.uvMin.x, q.uvMax.y}});
        vertices.push_back({{x0, y0, 0}, normal, {q.uvMin.x, q.uvMin.y}});
        vertices.push_back({{x1, y0, 0}, normal, {q.uvMax.x, q.uvMin.y}});
        vertices.push_back({{x1, y1, 0}, normal, {q.uvMax.x, q.uvMax.y}});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m_Mesh->MarkChanged();
}

void TextMesh::CollectDrawItems(std::vector<DrawItem>& out) {
    if (m_Dirty) Rebuild();
    if (m_Mesh->Indices().empty()) return;
    DrawItem& item = out.emplace_back();
    // The item holds plain pointers, so it must not outlive this component's mesh and material.
    item.mesh = m_Mesh.get();
    item.material = m_Material.get();
    item.model = GetTransform().LocalToWorldMatrix();
    item.color = m_Material->BaseColor();
    item.emission = m_Material->EmissionColor();
    item.worldBounds = m_Mesh->GetBounds().Transformed(item.model);
    item.layer = GetObject().Layer();
    item.group = Id().index;
    item.sortPoint = item.worldBounds.center;
}

}  // namespace engine
