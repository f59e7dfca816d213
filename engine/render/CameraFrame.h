#pragma once

#include <glm/glm.hpp>

namespace engine {

class Camera;

/// One camera's frame as passes see it. Lives for that camera's frame only.
struct CameraFrame {
    Camera* camera = nullptr;
    /// Pixels of the camera's viewport of the camera frame (fewer than the window's when the 3D
    /// frame is drawn at a lower resolution): what temporaries and screen effects are sized by.
    glm::ivec2 size{1, 1};
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    /// False in headless runs: commands are recorded and dropped.
    bool gpu = false;
};

}  // namespace engine
