#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace content {

/// What a light's beam looks like where the night air catches it.
struct BeamLook {
    /// Metres from the lamp to where the beam has faded out.
    float length = 60.0f;
    /// Degrees from the beam's axis to its edge.
    float halfAngle = 7.0f;
    /// Brightness added at the lamp (0 to 1); it falls off along the beam.
    float strength = 0.24f;
    glm::vec3 colour{0.62f, 0.66f, 0.75f};
};

/// A searchlight's beam in the haze: an open cone from the origin along +Z, brightest at the lamp
/// and fading to nothing at its end, drawn additively over everything (no depth written, both
/// sides). Parent it to the light so it follows the sweep.
std::shared_ptr<engine::Mesh> BeamCone(const BeamLook& look = {});
std::shared_ptr<engine::Material> BeamMaterial(const BeamLook& look = {});

/// The glare round a bright lamp: a soft camera-facing disc, added over the lamp.
std::shared_ptr<engine::Mesh> GlareQuad();
std::shared_ptr<engine::Material> GlareMaterial(const glm::vec3& colour, float strength);

}  // namespace content
