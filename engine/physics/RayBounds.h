#pragma once

// Internal to engine/physics. Rays ask Bullet's GJK test for the exact hit, at about 4 us a
// collider; a ray into the crowd passes the bounds of several people it does not touch. These
// closed forms give, per candidate, a distance the ray cannot enter the shape before, so rays test
// candidates nearest first and stop once the next one cannot beat the hit in hand. They are
// conservative: the shape is grown by `margin`, well beyond GJK's millimetre of tolerance.

class btCollisionShape;
class btVector3;

namespace engine {

/// Metres along the unit ray (given in the shape's frame) before which it cannot enter `shape`
/// grown by `margin`: 0 from inside, +infinity when it passes clear. Shapes without a closed form
/// get 0, so they are always tested.
float RayEntryBound(const btCollisionShape& shape, const btVector3& origin, const btVector3& direction, float margin);

}  // namespace engine
