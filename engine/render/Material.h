#pragma once

#include "engine/render/Shader.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture;

/// Render queue numbers: lower draws first. Above kTransparentFrom a material is transparent
/// (sorted back to front, no depth writes by default).
struct RenderQueue {
    static constexpr int kBackground = 1000;
    static constexpr int kOpaque = 2000;
    static constexpr int kTransparentFrom = 2501;
    static constexpr int kTransparent = 3000;
    static constexpr int kOverlay = 4000;
};

enum class BlendMode { Opaque, Alpha, Additive, Multiply };
enum class CullMode { Back, Front, Off };

/// A shader with its keywords, properties and render state. A MeshRenderer's material is its own
/// instance (see MeshRenderer::GetMaterial), so setting a colour changes one object only; objects
/// whose materials differ only in "_BaseColor" and "_EmissionColor" still draw as one instanced
/// batch, those two colours travelling per instance.
class Material {
public:
    enum class PropertyType { Float, Vector, Texture };
    struct Property {
        int id;
        PropertyType type;
        glm::vec4 value{0.0f};
        std::shared_ptr<const Texture> texture;
    };

    explicit Material(std::shared_ptr<const Shader> shader = Shader::Lit(), std::string name = "Material");
    /// An independent copy (same shader, keywords, properties and state).
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::shared_ptr<const Shader>& GetShader() const { return m_Shader; }
    void SetShader(std::shared_ptr<const Shader> shader);

    void EnableKeyword(std::string_view keyword) { SetKeyword(keyword, true); }
    void DisableKeyword(std::string_view keyword) { SetKeyword(keyword, false); }
    void SetKeyword(std::string_view keyword, bool enabled);
    bool IsKeywordEnabled(std::string_view keyword) const;
    std::uint64_t KeywordMask() const { return m_Keywords; }

    /// Colours are linear RGBA as given; "_BaseColor" defaults to white, "_EmissionColor" to black.
    void SetColor(std::string_view name, const glm::vec4& color) { SetVector(ResolveId(name), color); }
    glm::vec4 GetColor(std::string_view name) const { return GetVector(name); }
    void SetVector(std::string_view name, const glm::vec4& value) { SetVector(ResolveId(name), value); }
    glm::vec4 GetVector(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    /// 0 when unset.
    float GetFloat(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture);
    const Texture* GetTexture(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    /// Fast paths for the per-instance colours.
    const glm::vec4& BaseColor() const { return m_BaseColor; }
    const glm::vec4& EmissionColor() const { return m_EmissionColor; }

    int GetRenderQueue() const { return m_RenderQueue; }
    void SetRenderQueue(int queue);
    bool IsTransparent() const { return m_RenderQueue >= RenderQueue::kTransparentFrom; }
    BlendMode GetBlendMode() const { return m_Blend; }
    /// Alpha and Additive move an opaque-queue material to the transparent queue and stop depth
    /// writes; Opaque moves it back.
    void SetBlendMode(BlendMode blend);
    CullMode GetCullMode() const { return m_Cull; }
    void SetCullMode(CullMode cull);
    bool DepthWrite() const { return m_DepthWrite; }
    void SetDepthWrite(bool write);
    bool DepthTest() const { return m_DepthTest; }
    void SetDepthTest(bool test);

    /// Properties other than the two per-instance colours, sorted by id.
    const std::vector<Property>& Properties() const { return m_Properties; }
    /// Equal for materials that draw in one instanced batch: same shader, keywords, state and
    /// properties, whatever their base and emission colours.
    std::uint64_t BatchKey() const;
    /// Increases with every change.
    std::uint64_t Version() const { return m_Version; }

private:
    static int ResolveId(std::string_view name);
    void SetVector(int id, const glm::vec4& value);
    Property* Find(int id);
    const Property* Find(int id) const;
    Property& FindOrAdd(int id, PropertyType type);
    void Changed();

    std::string m_Name;
    std::shared_ptr<const Shader> m_Shader;
    std::uint64_t m_Keywords = 0;
    std::vector<Property> m_Properties;
    glm::vec4 m_BaseColor{1.0f};
    glm::vec4 m_EmissionColor{0.0f, 0.0f, 0.0f, 1.0f};
    int m_RenderQueue = RenderQueue::kOpaque;
    BlendMode m_Blend = BlendMode::Opaque;
    CullMode m_Cull = CullMode::Back;
    bool m_DepthWrite = true;
    bool m_DepthTest = true;
    std::uint64_t m_Version = 1;
    mutable std::uint64_t m_KeyVersion = 0;
    mutable std::uint64_t m_Key = 0;
};

}  // namespace engine
