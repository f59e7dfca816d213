#pragma once

#include "engine/anim/Pose.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

class Monster;

namespace engine {
class Object;
class RigidBody;
}  // namespace engine

namespace content {

/// What a monster shot without a death pose does once Monster::Shoot has stopped its animator and
/// let its body fall: the shot throws it off whatever it stands or clings on, out along the
/// monster's forward and toppling that way, and its limbs go slack on the way down, from the pose
/// it was in to `limp`, in place of the animator. Does nothing for a monster with a death pose.
class ShotCollapse final : public engine::Component {
public:
    /// Seconds the limbs take to go slack.
    static constexpr float kSlackSeconds = 0.7f;

    engine::Ref<Monster> monster;
    /// The falling body: the figure's root, a RigidBody that Monster::Shoot turns dynamic.
    engine::Ref<engine::RigidBody> body;
    /// The figure's joint objects, by skeleton index.
    std::vector<engine::Ref<engine::Object>> joints;
    std::shared_ptr<const engine::Skeleton> skeleton;
    std::shared_ptr<const engine::Pose> limp;
    /// Metres per second the shot gives the body: x along the monster's right, y up, z along its
    /// forward (off the wall or the ledge).
    glm::vec3 kick{0.0f, 0.6f, 1.6f};
    /// Radians per second it topples at, its top going the monster's forward.
    float topple = 2.4f;

    bool Collapsing() const { return m_Elapsed >= 0.0f; }

protected:
    void Update() override;

private:
    void Begin();
    void WritePose(float weight);

    engine::Pose m_From;
    engine::Pose m_Now;
    float m_Elapsed = -1.0f;
};

}  // namespace content
