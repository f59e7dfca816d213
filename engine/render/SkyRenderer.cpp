/*
 * Draws the sky behind a scene: a gradient dome, then stars added on top of it. The constructor
 * uploads the dome once and sets up an empty star buffer, which Draw has filled when the star
 * count or seed in the settings changes. Both shapes are unit directions that the vertex shaders
 * place on the far plane, so they follow the camera's rotation and ignore its position. Creation,
 * drawing and destruction all need a current GL context.
 */
#include "engine/render/SkyRenderer.h"

#include "engine/render/DrawPrograms.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Gl.h"
#include "engine/render/GlStateCache.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProperty.h"

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

SkyRenderer::SkyRenderer(GlStateCache& state, DrawPrograms& programs, FrameStats& stats)
    : m_State(state), m_Programs(programs), m_Stats(stats) {
    BuildDome();
    glGenVertexArrays(1, &m_StarVertexArray);
    glGenBuffers(1, &m_StarBuffer);
    glBindVertexArray(m_StarVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_StarBuffer);
    glEnableVertexAttribArray(0);
    // Stores the star buffer in the vertex array, so PlaceStars can refill that buffer later
    // without describing the layout again. The stride of 16 bytes is one vec4.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    glBindVertexArray(0);
}

SkyRenderer::~SkyRenderer() {
    const GLuint buffers[] = {m_StarBuffer, m_DomeVertexBuffer, m_DomeIndexBuffer};
    glDeleteBuffers(3, buffers);
    const GLuint arrays[] = {m_StarVertexArray, m_DomeVertexArray};
    glDeleteVertexArrays(2, arrays);
}

void SkyRenderer::BuildDome() {
    // Rings crowd the horizon, where the gradient and the fog change fastest.
    constexpr float kRings[] = {-90, -40, -15, -6, -2, 0, 1.5f, 4, 8, 14, 22, 35, 55, 75, 90};
    constexpr int kSegments = 48;
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
    const int rings = static_cast<int>(std::size(kRings));
    for (int r = 0; r < rings; ++r) {
        const float elevation = glm::radians(kRings[r]);
        // Runs to kSegments inclusive, so the last vertex of a ring repeats the first and the
        // final quad closes the circle without wrapping its indices.
        for (int s = 0; s <= kSegments; ++s) {
            const float azimuth = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(kSegments);
            vertices.emplace_back(std::cos(elevation) * std::sin(azimuth), std::sin(elevation), std::cos(elevation) * std::cos(azimuth));
        }
    }
    const auto row = static_cast<std::uint32_t>(kSegments + 1);
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // Each row holds 49 vertices. For r = 1 and s = 0, a is 49 and the quad becomes the
            // triangles 49, 98, 99 and 49, 99, 50.
            const std::uint32_t a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            indices.insert(indices.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
        }
    glGenVertexArrays(1, &m_DomeVertexArray);
    glGenBuffers(1, &m_DomeVertexBuffer);
    glGenBuffers(1, &m_DomeIndexBuffer);
    glBindVertexArray(m_DomeVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_DomeVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec3)), vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding belongs to the vertex array, so it has to be made while the dome's
    // array is bound; Draw then binds only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_DomeIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    m_DomeIndexCount = static_cast<int>(indices.size());
}

void SkyRenderer::PlaceStars(int count, unsigned seed) {
    // A small LCG of our own: the sky must not draw from the game's random sequence.
    std::vector<glm::vec4> data;
    data.reserve(static_cast<std::size_t>(count));
    std::uint32_t state = seed * 2654435761u + 1u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, so the result is at least 0 and
        // below 1. The low bits of such a generator are its least random.
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    while (static_cast<int>(data.size()) < count) {
        const glm::vec3 d(next() * 2.0f - 1.0f, next() * 2.0f - 1.0f, next() * 2.0f - 1.0f);
        const float len2 = glm::dot(d, d);
        // Dropping points outside the unit ball keeps the directions even; the cube's corners
        // would otherwise collect more stars. Points near the centre are too short to normalise
        // well, and those well below the horizon would be drawn black.
        if (len2 < 1e-4f || len2 > 1.0f || d.y < -0.05f) continue;
        const float u = next();
        // The fourth power makes most stars faint: u = 0.5 gives 0.25. Only u above about 0.95
        // passes the 0.85 at which the vertex shader doubles the point size, roughly one star in
        // twenty.
        data.emplace_back(d / std::sqrt(len2), 0.2f + 0.8f * u * u * u * u);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_StarBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(glm::vec4)), data.data(), GL_STATIC_DRAW);
    m_StarCount = count;
    m_StarSeed = seed;
}

// The dome goes first because the stars are blended additively over it. A missing program skips
// only its own part, so the stars can still be drawn without the dome.
void SkyRenderer::Draw(const RenderSettings& settings, int viewportHeight) {
    ProgramCache& cache = m_Programs.Cache();
    if (ShaderProgram* sky = cache.GetBuiltIn(ProgramCache::BuiltIn::Sky)) {
        m_State.UseProgram(sky->Name());
        m_State.SetBlend(BlendMode::Opaque);
        // Seen from inside: no face is a back face.
        m_State.SetCull(CullMode::Off);
        m_State.SetDepth(true, false);
        glBindVertexArray(m_DomeVertexArray);
        glDrawElements(GL_TRIANGLES, m_DomeIndexCount, GL_UNSIGNED_INT, nullptr);
        m_Programs.Record({sky->Name(), static_cast<std::uint8_t>(BlendMode::Opaque), true, false, m_Programs.TargetKind(), 0}, "Sky");
        ++m_Stats.drawCalls;
        m_Stats.triangles += m_DomeIndexCount / 3;
    }
    const RenderSettings::Sky& s = settings.sky;
    // Also keeps a negative count from reaching PlaceStars, where reserve would see it as a huge
    // size.
    if (s.starCount <= 0 || s.starBrightness <= 0.0f) return;
    ShaderProgram* stars = cache.GetBuiltIn(ProgramCache::BuiltIn::Stars);
    if (!stars) return;
    // Brightness is not compared, because it is a uniform and needs no new star data.
    if (s.starCount != m_StarCount || s.starSeed != m_StarSeed) PlaceStars(s.starCount, s.starSeed);
    m_State.UseProgram(stars->Name());
    static const int kPointScale = ShaderProperty::Id("u_PointScale");
    static const int kStarBrightness = ShaderProperty::Id("u_StarBrightness");
    for (const ShaderProgram::Uniform& u : stars->Uniforms()) {
        // Scales points with the view height, from 720 lines up: 1080 gives 1.5, so bright stars
        // are 3 pixels wide, while 480 stays at 1.
        if (u.propertyId == kPointScale) glUniform1f(u.location, std::max(1.0f, static_cast<float>(viewportHeight) / 720.0f));
        if (u.propertyId == kStarBrightness) glUniform1f(u.location, s.starBrightness);
    }
    m_State.SetBlend(BlendMode::Additive);
    m_State.SetDepth(true, false);
    glBindVertexArray(m_StarVertexArray);
    glDrawArrays(GL_POINTS, 0, m_StarCount);
    m_Programs.Record({stars->Name(), static_cast<std::uint8_t>(BlendMode::Additive), true, false, m_Programs.TargetKind(), 0}, "Stars");
    ++m_Stats.drawCalls;
}

}  // namespace engine
