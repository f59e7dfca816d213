#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

class Texture;

/// What passes bind by name for every shader (CommandBuffer::SetGlobal*): render textures of this
/// camera frame (GL names), images and vectors until replaced. A material's own property of the
/// same name wins. Keyed by shader property id.
class ShaderGlobals {
public:
    void SetTexture(int nameId, std::uint32_t glTexture) { m_Textures[nameId] = glTexture; }
    void ClearTexture(int nameId) { m_Textures.erase(nameId); }
    /// 0: none bound.
    std::uint32_t BoundTexture(int nameId) const {
        const auto it = m_Textures.find(nameId);
        return it == m_Textures.end() ? 0u : it->second;
    }

    /// Null clears it. Held, so the image outlives its use here.
    void SetImage(int nameId, std::shared_ptr<const Texture> image) {
        if (image) m_Images[nameId] = std::move(image);
        else m_Images.erase(nameId);
    }
    /// Null: none bound.
    const Texture* Image(int nameId) const {
        const auto it = m_Images.find(nameId);
        return it == m_Images.end() ? nullptr : it->second.get();
    }

    void SetVector(int nameId, const glm::vec4& value) { m_Vectors[nameId] = value; }
    /// Null: none bound.
    const glm::vec4* Vector(int nameId) const {
        const auto it = m_Vectors.find(nameId);
        return it == m_Vectors.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<int, std::uint32_t> m_Textures;
    std::unordered_map<int, std::shared_ptr<const Texture>> m_Images;
    std::unordered_map<int, glm::vec4> m_Vectors;
};

}  // namespace engine
