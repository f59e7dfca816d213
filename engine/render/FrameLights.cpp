/*
 * Picks the scene's lights for a camera frame, packs their shader values and offers them to draws
 * as blocks of one uniform buffer. Gather comes first: it fills parallel arrays in which index i
 * is the same light, and that index is the bit used by the masks of All, Reaching and DimOf.
 * Upload turns the masks carried by the batches into blocks one stride apart, and Bind selects a
 * block by finding its mask in the list Upload left. A new Gather renumbers the bits, so masks
 * made before it no longer fit.
 */
#include "engine/render/FrameLights.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/RendererTuning.h"
#include "engine/render/ShaderLibrary.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr int kMaxLights = ShaderLibrary::kMaxLights;

// Mirrors the std140 block NcLights in ShaderLibrary.cpp member for member.
struct LightBlock {
    glm::vec4 position[kMaxLights];
    glm::vec4 direction[kMaxLights];
    glm::vec4 color[kMaxLights];
    glm::vec4 spot[kMaxLights];
    /// The dim lights opening the block, the lights after them (for the generic variants).
    glm::ivec4 count;
};
// Four vec4 arrays take 64 bytes per light and the count 16 more. Any padding the compiler added
// would shift what the shader reads, so it stops the build instead.
static_assert(sizeof(LightBlock) == 4 * 16 * kMaxLights + 16, "std140 layout");

}  // namespace

FrameLights::FrameLights() {
    glGenBuffers(1, &m_Buffer);
    GLint alignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    const auto align = static_cast<std::size_t>(std::max(alignment, 16));
    // glBindBufferRange takes only offsets that are multiples of the alignment, so the block size
    // is rounded up to one: 528 bytes at an alignment of 256 become 783 / 256 * 256 = 768.
    m_BlockStride = (sizeof(LightBlock) + align - 1) / align * align;
}

FrameLights::~FrameLights() { glDeleteBuffers(1, &m_Buffer); }

std::uint32_t FrameLights::All() const {
    // Shifting in 64 bits keeps the result defined even for 32 lights. Three lights give 8 - 1 =
    // 0b111.
    return m_Lights.empty() ? 0u : static_cast<std::uint32_t>((std::uint64_t{1} << m_Lights.size()) - 1u);
}

void FrameLights::Gather(const glm::vec3& cameraPosition, const RendererTuning& tuning) {
    m_Lights.clear();
    for (const Light* light : Light::All()) m_Lights.push_back(light);
    // Too many: keep directional lights, then the brightest as seen from the camera.
    auto score = [&](const Light* l) {
        // Larger than any score a local light plausibly reaches, so directional lights sort to the
        // front.
        if (l->Type() == LightType::Directional) return 1e30f;
        const glm::vec3 d = l->GetTransform().Position() - cameraPosition;
        // Intensity 2 and range 10 at distance 3 score 200 / 10 = 20. The 1 added below keeps a
        // light at the camera's own position finite.
        return l->Intensity() * l->Range() * l->Range() / (1.0f + glm::dot(d, d));
    };
    const auto limit = static_cast<std::size_t>(std::clamp(tuning.maxFrameLights, 0, kMaxLights));
    if (m_Lights.size() > limit) {
        std::partial_sort(m_Lights.begin(), m_Lights.begin() + static_cast<std::ptrdiff_t>(limit), m_Lights.end(),
                          [&](const Light* a, const Light* b) { return score(a) > score(b); });
        m_Lights.resize(limit);
    }
    m_MaxVertexLights = tuning.maxVertexLights;
    m_Reach.clear();
    m_Entries.clear();
    m_Dim = 0;
    for (const Light* light : m_Lights) {
        const Transform& lt = light->GetTransform();
        const glm::vec3 forward = glm::normalize(lt.Forward());
        const float range = light->Range();
        Entry e;
        if (light->Type() == LightType::Directional) {
            // With w at 0 the position is a direction towards the light, and the 0 in direction.w
            // stands where local lights carry their inverse squared range.
            e.position = glm::vec4(-forward, 0.0f);
            e.direction = glm::vec4(-forward, 0.0f);
        } else {
            e.position = glm::vec4(lt.Position(), 1.0f);
            e.direction = glm::vec4(-forward, 1.0f / (range * range));
        }
        e.color = glm::vec4(light->Color() * light->Intensity(), 1.0f);
        if (light->Type() == LightType::Spot) {
            const float cosOuter = std::cos(glm::radians(light->SpotAngle() * 0.5f));
            const float cosInner = std::cos(glm::radians(light->InnerSpotAngle() * 0.5f));
            // Cosine of the outer half angle, then the scale that takes the cone's edge to its
            // inner angle as 0 to 1. Angles of 60 and 40 degrees give 0.866 and 1 / (0.940 -
            // 0.866), about 13.6. The floor keeps equal angles from dividing by zero.
            e.spot = glm::vec4(cosOuter, 1.0f / std::max(cosInner - cosOuter, 1e-4f), 0.0f, 0.0f);
        } else {
            // No cosine is below -1, so (cosine + 2) * 1 is at least 1: clamped to 1, the cone
            // term changes nothing.
            e.spot = glm::vec4(-2.0f, 1.0f, 0.0f, 0.0f);
        }
        m_Entries.push_back(e);
        const glm::vec3 level = light->Color() * light->Intensity();
        // The entry was pushed just above, so size - 1 is this light's own bit.
        if (std::max({level.r, level.g, level.b}) <= tuning.vertexLightLevel) m_Dim |= 1u << (m_Entries.size() - 1);
        if (light->Intensity() <= 0.0f || light->Color() == glm::vec3(0.0f)) {
            // An unlit light still gets an entry here; skipping it would shift every later light's
            // index against m_Entries.
            m_Reach.push_back(LightReach::Nowhere());
        } else if (light->Type() == LightType::Directional) {
            m_Reach.push_back(LightReach::Everywhere());
        } else if (light->Type() == LightType::Point) {
            m_Reach.push_back(LightReach::Sphere(lt.Position(), range));
        } else {
            m_Reach.push_back(LightReach::Cone(lt.Position(), range, forward, light->SpotAngle()));
        }
    }
}

std::uint32_t FrameLights::Reaching(const Bounds& bounds) const {
    std::uint32_t lights = 0;
    for (std::size_t i = 0; i < m_Reach.size(); ++i)
        if (m_Reach[i].Touches(bounds)) lights |= 1u << i;
    return lights;
}

std::uint32_t FrameLights::DimOf(std::uint32_t lights) const {
    // Over the limit, the highest bit goes first: 0b1010 with a limit of 1 becomes 0b0010. A
    // negative limit counts as 0, which leaves no dim lights and ends the loop.
    std::uint32_t dim = lights & m_Dim;
    while (std::popcount(dim) > std::max(m_MaxVertexLights, 0)) dim &= ~(std::uint32_t{1} << (31 - std::countl_zero(dim)));
    return dim;
}

void FrameLights::Upload(std::span<const DrawBatch> batches) {
    m_Sets.clear();
    // The set of every light must stay at index 0, where Bind falls back to.
    m_Sets.push_back(All());
    for (const DrawBatch& b : batches)
        if (std::find(m_Sets.begin(), m_Sets.end(), b.lights) == m_Sets.end()) m_Sets.push_back(b.lights);
    m_Blocks.assign(m_Sets.size() * m_BlockStride, 0);
    for (std::size_t set = 0; set < m_Sets.size(); ++set) {
        // Entries past the set's lights stay zero: no colour, no light.
        // The dim lights first, for shaders that sum them per vertex (see DrawPrograms).
        LightBlock block{};
        int count = 0;
        const std::uint32_t dim = DimOf(m_Sets[set]);
        // Each part is walked from its lowest bit up, with bits &= bits - 1 clearing the one just
        // done. Set 0b1101 with dim 0b0100 fills the slots with lights 2, 0, 3 and gives the
        // counts 1 and 2.
        for (std::uint32_t part : {dim, m_Sets[set] & ~dim})
            for (std::uint32_t bits = part; bits; bits &= bits - 1) {
                const Entry& e = m_Entries[static_cast<std::size_t>(std::countr_zero(bits))];
                const auto slot = static_cast<std::size_t>(count);
                block.position[slot] = e.position;
                block.direction[slot] = e.direction;
                block.color[slot] = e.color;
                block.spot[slot] = e.spot;
                ++count;
            }
        block.count = glm::ivec4(std::popcount(dim), count - std::popcount(dim), 0, 0);
        std::memcpy(m_Blocks.data() + set * m_BlockStride, &block, sizeof block);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, m_Buffer);
    // A fresh store, as for the instances: the previous frame's draws may still read the old one.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(m_Blocks.size()), m_Blocks.data(), GL_STREAM_DRAW);
    // The same mask may now lie at another offset in a new store, so the old binding is forgotten;
    // otherwise Bind could return early and keep a stale range.
    m_Bound = ~0u;
    Bind(All());
}

void FrameLights::Bind(std::uint32_t lights) {
    if (lights == m_Bound) return;
    const auto it = std::find(m_Sets.begin(), m_Sets.end(), lights);
    const std::size_t set = it == m_Sets.end() ? 0 : static_cast<std::size_t>(it - m_Sets.begin());
    glBindBufferRange(GL_UNIFORM_BUFFER, ShaderLibrary::kLightBlockBinding, m_Buffer, static_cast<GLintptr>(set * m_BlockStride),
                      static_cast<GLsizeiptr>(sizeof(LightBlock)));
    // Records the set really bound, not the one asked for. After a fallback, a repeated request
    // for the unknown set searches again, while one for every light is skipped.
    m_Bound = m_Sets[set];
}

}  // namespace engine
