#pragma once

#include "engine/anim/Pose.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

namespace engine {
class Object;
class RigidBody;
}  // namespace engine

namespace content {

/// A body hanging on a rope, moved about its object's origin (the knot under the lamp's arm):
/// a slow turn about the rope and a small swing, in game time, for as long as its RigidBody is
/// kinematic. When the body is let go (HangOb's shot) the swing's motion carries on into the
/// fall, the body tips forwards so it never lands standing on its feet, and while it goes over
/// the limbs fall from the hanging pose into a sprawl on the ground. From then on it is left to
/// the physics and costs nothing.
class HangingSway final : public engine::Component {
public:
    struct Settings {
        /// Degrees the body turns either way about the rope, and seconds of one slow turn.
        float turnDegrees = 55.0f;
        float turnSeconds = 17.0f;
        /// Degrees the rope swings from the vertical, and seconds of one swing (a pendulum of
        /// about two metres swings in about 2.8 s).
        float swingDegrees = 3.5f;
        float swingSeconds = 2.8f;
        /// Radians per second the body tips forwards as the rope parts.
        float toppleSpeed = 1.6f;
        /// Degrees from upright over which the limbs go from the hanging pose to the sprawl.
        float collapseFrom = 25.0f;
        float collapseTo = 75.0f;
    };

    /// The hanging body: a RigidBody on this component's object.
    engine::Ref<engine::RigidBody> body;

    Settings& GetSettings() { return m_Settings; }
    /// The figure the sway poses: its joint objects by skeleton index and the two poses it goes
    /// between. The joint objects' local poses are set from the skeleton and the hanging pose.
    void SetFigure(std::shared_ptr<const engine::Skeleton> skeleton, std::vector<engine::Object*> joints, engine::Pose hanging,
                   engine::Pose sprawled);

    /// The local rotation of the body about its knot `seconds` of game time after it was hung.
    glm::quat SwayAt(float seconds) const;
    /// True once the rope has parted.
    bool Released() const { return m_Released; }
    /// 0 while hanging, 1 once the limbs lie sprawled.
    float Collapse() const { return m_Collapse; }

protected:
    void FixedUpdate() override;
    void Update() override;

private:
    void Release(engine::RigidBody& rigidBody);
    void ApplyPose(float collapse);

    Settings m_Settings;
    std::shared_ptr<const engine::Skeleton> m_Skeleton;
    std::vector<engine::Ref<engine::Object>> m_Joints;
    engine::Pose m_Hanging;
    engine::Pose m_Sprawled;
    engine::Pose m_Blend;
    float m_Time = 0.0f;
    float m_Collapse = 0.0f;
    bool m_Released = false;
};

}  // namespace content
