#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {
class MeshRenderer;
class Object;
}  // namespace engine

class Player;

namespace content {

/// What keeps the eye on the sign alive: it watches the lookout on the tower, glances aside now and
/// then and blinks, on game time (a pause holds it still, the speed-up hurries it), and its flesh
/// glows in the lookout's night vision device as everything living does ("_EMISSION" switched on
/// with the device). It draws from a random sequence of its own, so the game's is left as it was.
/// The eyeball and the lids turn about the centre of the object this sits on, which looks along +Z.
class LivingEye final : public engine::Component {
public:
    /// Angles in degrees, times in seconds of game time.
    struct Settings {
        /// Elevation of the upper and the lower lid's edge when open (a wide, unblinking stare),
        /// and where the two meet when shut.
        float upperOpen = 26.0f;
        float lowerOpen = -24.0f;
        float shut = -12.0f;
        /// Share of the eye's own elevation the lids follow when it looks up or down.
        float lidsFollow = 0.4f;
        float blinkGapMin = 3.0f;
        float blinkGapMax = 8.0f;
        float closeSeconds = 0.07f;
        float shutSeconds = 0.06f;
        float openSeconds = 0.16f;
        /// A glance aside: up to this far from the lookout, held a while, between spells of staring.
        float glanceDegrees = 24.0f;
        float glanceMin = 0.5f;
        float glanceMax = 1.3f;
        float stareMin = 2.5f;
        float stareMax = 6.0f;
        /// Farthest the eyeball turns from straight out.
        float maxTurn = 40.0f;
        /// How briskly the eye turns to where it looks, per second (a flick, not a drift).
        float turnRate = 20.0f;
        /// Where the wet highlight sits from the middle of what the eye looks at: above and aside.
        glm::vec2 glintOffset{-9.0f, 14.0f};
        /// Shut this far (0 open, 1 shut), the lids hide the highlight.
        float glintHiddenFrom = 0.35f;
    };

    engine::Ref<engine::Object> eyeball;
    engine::Ref<engine::Object> upperLid;
    engine::Ref<engine::Object> lowerLid;
    /// A small bright patch on the eyeball's surface where the sky catches it; it stays put as the
    /// eyeball turns under it.
    engine::Ref<engine::Object> glint;
    /// Metres from the eye's centre to the highlight (the eyeball's radius and a hair).
    float glintRadius = 0.36f;
    /// The living parts: every material of theirs glows in the device.
    std::vector<engine::Ref<engine::MeshRenderer>> flesh;
    Settings settings;

    /// 0 wide open, 1 shut.
    float Closed() const { return m_Closed; }
    bool Glowing() const { return m_Glowing; }
    /// The world point the eye watches: the lookout's eye on the tower, or straight out without one.
    glm::vec3 Watched() const;

protected:
    void Start() override;
    void Update() override;

private:
    float NextRandom();
    float Between(float low, float high) { return low + (high - low) * NextRandom(); }
    void Glow(bool on);
    /// Yaw and elevation (degrees) in the eye's frame of a world point.
    glm::vec2 AnglesTo(const glm::vec3& world) const;
    void Blink(float seconds);
    void Look(float seconds);
    void Pose();

    engine::Ref<Player> m_Player;
    std::uint32_t m_Random = 0x5E1E7E5u;
    float m_UntilBlink = 2.0f;
    /// Seconds into the current blink; negative between blinks.
    float m_Blinking = -1.0f;
    float m_Closed = 0.0f;
    float m_UntilGlance = 3.0f;
    float m_GlanceLeft = 0.0f;
    glm::vec2 m_Glance{0.0f};
    /// Where the eyeball points now: yaw and elevation in degrees.
    glm::vec2 m_Look{0.0f};
    bool m_Posed = false;
    bool m_Glowing = false;
};

}  // namespace content
