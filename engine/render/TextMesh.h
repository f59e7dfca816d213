#pragma once

#include "engine/render/Drawable.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// A string drawn in the world (scoreboards, signs) in the object's XY plane, read from a camera
/// looking along the object's +Z. Unlit: it reads at night. The mesh is rebuilt only when the text
/// or its layout changes.
class TextMesh final : public Drawable {
public:
    TextMesh();

    const std::string& Text() const { return m_Text; }
    /// UTF-8; '\n' breaks lines.
    void SetText(std::string text);
    /// Metres from one baseline to the next at a line spacing of 1.
    float LineHeight() const { return m_LineHeight; }
    void SetLineHeight(float metres);
    float LineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing);
    TextAnchor Anchor() const { return m_Anchor; }
    /// Which point of the text block sits at the object's origin.
    void SetAnchor(TextAnchor anchor);
    FontAtlas::Align Alignment() const { return m_Align; }
    void SetAlignment(FontAtlas::Align align);
    glm::vec4 Color() const { return m_Material->BaseColor(); }
    void SetColor(const glm::vec4& color) { m_Material->SetColor("_BaseColor", color); }

    /// This text's own material (the Text shader over the font atlas, alpha blended).
    Material& GetMaterial() { return *m_Material; }
    /// A fresh copy of the material every text starts with.
    static std::shared_ptr<Material> DefaultMaterial();
    /// The laid-out block in the object's space, metres.
    const Bounds& LocalBounds();

    void CollectDrawItems(std::vector<DrawItem>& out) override;

private:
    void Rebuild();

    std::string m_Text;
    float m_LineHeight = 1.0f;
    float m_LineSpacing = 1.0f;
    TextAnchor m_Anchor = TextAnchor::MiddleCenter;
    FontAtlas::Align m_Align = FontAtlas::Align::Center;
    FontAtlas* m_Font;
    std::shared_ptr<Material> m_Material;
    std::shared_ptr<Mesh> m_Mesh;
    std::vector<FontAtlas::Quad> m_Quads;
    bool m_Dirty = true;
};

}  // namespace engine
