#pragma once

#include <memory>

namespace engine {
class Texture;
}  // namespace engine

namespace content {

/// The main menu's picture: the checkpoint at night seen from outside the wall, painted
/// procedurally at start-up: a cold sky with a hazy moon and a few stars, a tree line, the wall
/// with the lookout's tower and its searchlight sweeping over the waiting crowd, fog on the
/// ground. Dark on purpose: the menu's green text sits over it (16:9, 640 x 360 px, stretched).
std::shared_ptr<engine::Texture> MenuBackdropTexture();

}  // namespace content
