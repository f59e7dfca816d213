#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace engine {
class Object;
}

namespace content {

/// Makes a body bag writhe: its pieces twist about the bag's long axis (X) in a wave that runs
/// from the feet to the head, rock end over end and shake, in fits with still spells between
/// them, on game time (held by a paused game, hurried by the speed-up). In a still spell, and
/// before the first frame, every piece is exactly at the pose it was given: the bag is then the
/// still one's twin. Deterministic: it draws nothing from the game's random sequence.
class BodyBagWrithe final : public engine::Component {
public:
    struct Settings {
        /// Degrees of the twist wave at its strongest, and seconds of one wave.
        float twistDegrees = 22.0f;
        float twistSeconds = 1.6f;
        /// Degrees an end rises and falls by (about Z).
        float rockDegrees = 4.0f;
        /// The shaking: degrees about the long axis and metres up and down.
        float shakeDegrees = 5.0f;
        float shakeMetres = 0.012f;
        /// Metres a piece jerks up at each heave.
        float heaveMetres = 0.03f;
        /// Seconds of one fit, and of the still spell after it.
        float fitSeconds = 5.0f;
        float stillSeconds = 1.8f;
    };

    Settings& GetSettings() { return m_Settings; }
    /// A piece to move; its local pose now is its pose at rest. `along` is 0 at the feet and 1
    /// at the head; `twist` and `shake` (0..1) how much of each it takes.
    void AddPart(engine::Object* part, float along, float twist, float shake);
    int PartCount() const { return static_cast<int>(m_Parts.size()); }

    /// How hard the bag writhes `seconds` of game time after it started: 0 in a still spell, up
    /// to 1 in a fit.
    float Strength(float seconds) const;
    /// Seconds of game time it has been writhing.
    float Age() const { return m_Time; }

protected:
    void Update() override;

private:
    struct Part {
        engine::Ref<engine::Object> object;
        glm::vec3 restPosition;
        glm::quat restRotation;
        float along;
        float twist;
        float shake;
    };

    Settings m_Settings;
    std::vector<Part> m_Parts;
    float m_Time = 0.0f;
};

}  // namespace content
