#pragma once

#include <glm/glm.hpp>

#include <memory>

namespace engine {
class Mesh;
}  // namespace engine

/// The parts of the eye that grows out of the sign across the road, modelled in metres around the
/// eye's centre, looking along +Z. Colours are painted into the vertices (the renderers' base
/// colour stays white); every part is fleshy and is drawn with a material of its own.
namespace content::sign_eye {

/// The eyeball: a sphere of `radius` whose +Z pole is the pupil, in a dark iris, on a wet white
/// bloodshot at its sides.
std::shared_ptr<engine::Mesh> EyeballMesh(float radius);

/// Half-angle of the iris and of the pupil seen from the eye's centre, degrees.
inline constexpr float kIrisDegrees = 26.0f;
inline constexpr float kPupilDegrees = 8.5f;

/// A swollen lid over an eyeball of `eyeRadius`: a thick rolled lip at the front edge that lies in
/// the eye's XZ plane, rising into puffy flesh over the top (upper) or under the bottom (lower)
/// and tapering into the corners on the X axis. Turning the lid about X opens and closes it.
std::shared_ptr<engine::Mesh> EyelidMesh(float eyeRadius, bool upper);
/// How far the lid stands off the eyeball at most, metres.
inline constexpr float kLidSwelling = 0.13f;

/// The growth the eye sits in: a lumpy, inflamed, veined mound on a flat face, `radii` across
/// (X, Y) and `height` tall at its middle, its base in the plane Z = 0 and its edge ragged.
std::shared_ptr<engine::Mesh> GrowthMesh(const glm::vec2& radii, float height);

/// Veins spreading out over the face from the edge of a growth of `radii` centred at `centre`
/// (Z = 0 is the face), kept inside the face's half-size `faceHalfSize` around the origin.
std::shared_ptr<engine::Mesh> VeinsMesh(const glm::vec2& centre, const glm::vec2& radii, const glm::vec2& faceHalfSize);

}  // namespace content::sign_eye
