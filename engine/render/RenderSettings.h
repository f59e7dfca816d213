#pragma once

#include "engine/core/Scene.h"

#include <glm/glm.hpp>

namespace engine {

enum class FogMode { Off, Linear, Exponential, ExponentialSquared };

/// A scene's lighting environment: ambient light, fog and the night sky that cameras clearing to
/// Skybox draw. Lives with its scene; the renderer uses the active scene's (else the defaults).
class RenderSettings final : public SceneService {
public:
    struct Fog {
        FogMode mode = FogMode::Off;
        glm::vec3 color{0.05f, 0.06f, 0.09f};
        /// Exponential modes: per metre.
        float density = 0.02f;
        /// Linear mode: metres from the camera where fog starts and where it is complete.
        float start = 10.0f;
        float end = 120.0f;
    };
    struct Ambient {
        /// Light from above and from below; normals between blend the two.
        glm::vec3 sky{0.10f, 0.11f, 0.16f};
        glm::vec3 ground{0.04f, 0.04f, 0.05f};
    };
    struct Sky {
        glm::vec3 top{0.005f, 0.008f, 0.025f};
        glm::vec3 horizon{0.05f, 0.06f, 0.10f};
        int starCount = 1200;
        float starBrightness = 0.9f;
        /// Same seed, same stars.
        unsigned starSeed = 7;
    };

    Fog fog;
    Ambient ambient;
    Sky sky;

    /// The scene's settings, created with the defaults on first use.
    static RenderSettings& Of(Scene& scene);
};

}  // namespace engine
