#pragma once

#include "engine/core/Component.h"

namespace engine {

/// The ears of the scene: put it on the main camera. With several, the first enabled one hears.
class AudioListener : public Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
