#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Texture;

/// 2D geometry drawn over the 3D frame (the UI): screen pixels, origin at the top left, y down,
/// drawn in order with alpha blending. Built by the UI each frame, consumed by the renderer.
struct OverlayVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;  // straight (not premultiplied) alpha, multiplied with the texture
};

struct OverlayCommand {
    /// Null draws plain colour. An Alpha8 texture is coverage (text): colour times its alpha.
    const Texture* texture = nullptr;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    /// Scissor in screen pixels (x, y, width, height); width <= 0 means no clipping.
    glm::ivec4 clip{0, 0, 0, 0};
};

class OverlayList {
public:
    void Clear() {
        m_Vertices.clear();
        m_Indices.clear();
        m_Commands.clear();
    }

    /// Appends a quad; merges into the last command when texture and clip match.
    void AddQuad(glm::vec2 topLeft, glm::vec2 bottomRight, glm::vec2 uvTopLeft, glm::vec2 uvBottomRight,
                 glm::vec4 color, const Texture* texture, glm::ivec4 clip = {0, 0, 0, 0}) {
        AddQuad({topLeft, {bottomRight.x, topLeft.y}, bottomRight, {topLeft.x, bottomRight.y}},
                {uvTopLeft, {uvBottomRight.x, uvTopLeft.y}, uvBottomRight, {uvTopLeft.x, uvBottomRight.y}}, color, texture,
                clip);
    }

    /// Any four corners in order (top left, top right, bottom right, bottom left): rotated or
    /// scaled rectangles.
    void AddQuad(const glm::vec2 (&corners)[4], const glm::vec2 (&uvs)[4], glm::vec4 color, const Texture* texture,
                 glm::ivec4 clip = {0, 0, 0, 0}) {
        const auto base = static_cast<std::uint32_t>(m_Vertices.size());
        for (int i = 0; i < 4; ++i) m_Vertices.push_back({corners[i], uvs[i], color});
        const std::uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        if (m_Commands.empty() || m_Commands.back().texture != texture || m_Commands.back().clip != clip) {
            m_Commands.push_back({texture, static_cast<std::uint32_t>(m_Indices.size()), 0, clip});
        }
        m_Indices.insert(m_Indices.end(), quad, quad + 6);
        m_Commands.back().indexCount += 6;
    }

    const std::vector<OverlayVertex>& Vertices() const { return m_Vertices; }
    const std::vector<std::uint32_t>& Indices() const { return m_Indices; }
    const std::vector<OverlayCommand>& Commands() const { return m_Commands; }
    bool Empty() const { return m_Commands.empty(); }

private:
    std::vector<OverlayVertex> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    std::vector<OverlayCommand> m_Commands;
};

}  // namespace engine
