#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

#include <memory>
#include <utility>

namespace engine {
class Animator;
class Object;
}  // namespace engine

namespace content {

struct FigureMeshes;

/// Keeps a figure's body parts on its joints once the animator has optimised its hierarchy.
///
/// The kit hangs every part under the joint object it moves with, so a plain animator poses the
/// whole figure. Animator::OptimizeHierarchy (the evacuees keep only "head") destroys the other
/// joint objects and moves their parts to the animated object, where they would freeze; from
/// then on this component places each of them every frame from the animator's palette (the
/// joints in the animated object's space), after the animator has written it in Update. Parts
/// on kept joints still hang there and cost nothing here.
class CharacterRig final : public engine::Component {
public:
    /// `part` is a direct child of the joint object of `joint` (a skeleton index); its local
    /// pose now is the pose it keeps relative to that joint.
    void AddPart(engine::Object* part, int joint);
    void SetAnimator(engine::Animator* animator) { m_Animator = animator; }
    /// The figure's meshes stay shared with every figure of its look while it lives.
    void SetMeshes(std::shared_ptr<const FigureMeshes> meshes) { m_Meshes = std::move(meshes); }

    /// Parts this rig places each frame (those whose joint object is gone).
    int DrivenPartCount() const { return static_cast<int>(m_Driven.size()); }

protected:
    void LateUpdate() override;

private:
    struct Part {
        engine::Ref<engine::Object> object;
        int joint;
        glm::vec3 position;
        glm::quat rotation;
        /// Most parts sit where their joint is (their meshes carry the offset): one product less.
        bool atJoint;
    };

    void FindDrivenParts();

    engine::Ref<engine::Animator> m_Animator;
    std::shared_ptr<const FigureMeshes> m_Meshes;
    std::vector<Part> m_Parts;
    std::vector<Part> m_Driven;
    bool m_Resolved = false;
    std::uint64_t m_AppliedVersion = 0;
};

}  // namespace content
