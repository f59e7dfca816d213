/*
 * Rotates the already scaled centre into world space before adding it, so callers apply scale.
 */
#include "engine/physics/BulletConvert.h"

namespace engine {

btTransform ShapePose(const glm::vec3& objectPosition, const glm::quat& objectRotation, const glm::vec3& scaledCenter) {
    return btTransform(ToBullet(objectRotation), ToBullet(objectPosition + objectRotation * scaledCenter));
}

}  // namespace engine
