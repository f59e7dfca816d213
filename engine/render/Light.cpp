/*
 * Keeps a spot light's cone within 1 to 179 degrees and fades intensity through a tween.
 */
#include "engine/render/Light.h"

#include "engine/core/Object.h"

#include <algorithm>

namespace engine {

void Light::SetSpotAngle(float degrees) { m_SpotAngle = std::clamp(degrees, 1.0f, 179.0f); }

Tweener Light::TweenIntensity(float to, float seconds) {
    // Both lambdas copy this Ref and test it on each call, so a missing light reads as 0 and
    // ignores writes.
    Ref<Light> self = this;
    return Tweens::To([self] { return self ? self->Intensity() : 0.0f; },
                      [self](float v) {
                          if (self) self->SetIntensity(v);
                      },
                      to, seconds)
        .SetTarget(&GetObject());
}

}  // namespace engine
