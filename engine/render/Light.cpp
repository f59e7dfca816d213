#include "engine/render/Light.h"

#include <algorithm>

namespace engine {

void Light::SetSpotAngle(float degrees) { m_SpotAngle = std::clamp(degrees, 1.0f, 179.0f); }

}  // namespace engine
