#pragma once

#include <memory>

namespace engine {
class Texture;
}  // namespace engine

/// The HUD's pictures, drawn procedurally at start-up: each a square texture, white (or black)
/// on clear, so the image that shows it tints it.
namespace content {

/// The scope's view: black outside a circle with a soft edge (256 px).
std::shared_ptr<engine::Texture> ScopeMaskTexture();

/// The aim sign: four ticks around an open centre and a dot, so the target under it stays visible
/// (72 px).
std::shared_ptr<engine::Texture> ReticleTexture();

/// A result emblem: a ring around a tick (won) or a cross (128 px).
std::shared_ptr<engine::Texture> EmblemTexture(bool won);

/// A direction arrow, a notched arrowhead pointing right (+x) that the graphic showing it turns:
/// white inside a black rim, so after tinting it still reads on the bright green of night vision
/// (64 px).
std::shared_ptr<engine::Texture> ArrowTexture();

}  // namespace content
