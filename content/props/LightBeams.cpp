/*
 * Builds the meshes and materials for a light's visible beam and for the glare round its lamp. The
 * beam's fall-off is baked into the cone's vertex alpha while its colour sits in the material, so
 * the same BeamLook belongs in both calls. Both materials blend additively and leave the depth
 * buffer unwritten.
 */
#include "content/props/LightBeams.h"

#include "engine/render/Primitives.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr int kSegments = 14;
constexpr int kRings = 6;

}  // namespace

std::shared_ptr<engine::Mesh> BeamCone(const BeamLook& look) {
    auto mesh = std::make_shared<engine::Mesh>("Beam");
    auto& vertices = mesh->MutableVertices();
    auto& indices = mesh->MutableIndices();
    const float slope = std::tan(look.halfAngle * 0.01745329f);
    for (int r = 0; r <= kRings; ++r) {
        // Rings closer together near the lamp, where the beam is brightest.
        const float t = static_cast<float>(r) / kRings;
        // With the default 60 m, squaring puts ring 1 at 1.67 m, ring 3 at 15 m and ring 6 at the
        // full length.
        const float along = look.length * t * t;
        // The floor keeps the cone from closing to a point at the lamp; with the default look only
        // ring 0 needs it, since ring 1 already has a radius of about 0.2 m.
        const float radius = std::max(0.15f, along * slope);
        // Falls off with the square of the way along: bright at the lamp, gone at the end.
        const float fade = (1.0f - t) * (1.0f - t);
        // The default strength of 0.24 gives alpha 61 at the lamp, 15 at ring 3 and 0 at the end;
        // the clamp keeps a strength above 1 from overflowing the byte.
        const auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(look.strength * fade, 0.0f, 1.0f) * 255.0f));
        for (int s = 0; s < kSegments; ++s) {
            const float a = static_cast<float>(s) / kSegments * 6.2831853f;
            engine::MeshVertex v;
            v.position = {radius * std::cos(a), radius * std::sin(a), along};
            v.normal = {std::cos(a), std::sin(a), 0.0f};
            v.color = {255, 255, 255, alpha};
            vertices.push_back(v);
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const auto a = static_cast<std::uint32_t>(r * kSegments + s);
            // The modulo closes the cone: at s = 13, b wraps to the ring's vertex 0.
            const auto b = static_cast<std::uint32_t>(r * kSegments + (s + 1) % kSegments);
            const auto c = a + kSegments;
            const auto d = b + kSegments;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<engine::Material> BeamMaterial(const BeamLook& look) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Unlit(), "Beam");
    material->SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(look.colour, 1.0f));
    material->SetBlendMode(engine::BlendMode::Additive);
    material->SetDepthWrite(false);
    material->SetCullMode(engine::CullMode::Off);
    return material;
}

std::shared_ptr<engine::Mesh> GlareQuad() { return engine::Primitives::Quad({1.0f, 1.0f}); }

std::shared_ptr<engine::Material> GlareMaterial(const glm::vec3& colour, float strength) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Particle(), "Glare");
    // The strength travels as the colour's alpha here, not in the vertices as the beam's does.
    material->SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(colour, strength));
    material->EnableKeyword("_BILLBOARD");
    material->SetBlendMode(engine::BlendMode::Additive);
    material->SetDepthWrite(false);
    return material;
}

}  // namespace content
