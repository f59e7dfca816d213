/*
 * Carries body parts along with joints that no longer have objects of their own. AddPart records a
 * part's local pose, so it must run while the part still hangs under its joint. Once the hierarchy
 * is optimised, LateUpdate picks the parts to drive and composes their stored poses with the
 * palette, skipping frames whose pose version is unchanged.
 */
#include "content/character/CharacterRig.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace content {

void CharacterRig::AddPart(engine::Object* part, int joint) {
    if (!part || joint < 0) return;
    const engine::Transform& t = part->GetTransform();
    // The length is squared, so 1e-12 means an offset under 1e-6; abs is needed because q and -q
    // are the same rotation.
    const bool atJoint =
        glm::dot(t.LocalPosition(), t.LocalPosition()) < 1e-12f && std::abs(t.LocalRotation().w) > 1.0f - 1e-7f;
    m_Parts.push_back({part, joint, t.LocalPosition(), t.LocalRotation(), atJoint});
    m_Resolved = false;
}

void CharacterRig::FindDrivenParts() {
    const engine::Animator* animator = m_Animator.Get();
    m_Driven.clear();
    for (const Part& part : m_Parts) {
        engine::Object* object = part.object.Get();
        // A part still under a live joint object moves with it.
        if (!object || animator->JointObject(part.joint)) continue;
        // Palette matrices are in the animated object's space, so they only fit as local poses for
        // its direct children.
        if (object->Parent() != &animator->GetObject()) continue;
        m_Driven.push_back(part);
    }
    // Parts of one joint side by side: the joint's rotation is read from the palette once.
    std::stable_sort(m_Driven.begin(), m_Driven.end(), [](const Part& a, const Part& b) { return a.joint < b.joint; });
    m_Resolved = true;
}

void CharacterRig::LateUpdate() {
    const engine::Animator* animator = m_Animator.Get();
    if (!animator || !animator->IsHierarchyOptimized()) return;
    if (!m_Resolved) FindDrivenParts();
    // Posed at a lower rate from afar: nothing moved since the last placement.
    if (animator->PoseVersion() == m_AppliedVersion) return;
    m_AppliedVersion = animator->PoseVersion();
    const std::vector<glm::mat4>& palette = animator->Palette();
    // AddPart rejects negative joints, so -1 makes the first part load its rotation.
    int joint = -1;
    glm::quat rotation{};
    for (const Part& part : m_Driven) {
        engine::Object* object = part.object.Get();
        if (!object) continue;
        const glm::mat4& m = palette[static_cast<std::size_t>(part.joint)];
        engine::Transform& transform = object->GetTransform();
        if (part.joint != joint) {
            joint = part.joint;
            rotation = glm::quat_cast(glm::mat3(m));
        }
        if (part.atJoint) {
            transform.SetLocalPosition(glm::vec3(m[3]));
            transform.SetLocalRotation(rotation);
        } else {
            // With the joint at (0,1,0) turned 90 degrees about +Z, a part offset of (1,0,0) lands
            // at (0,2,0).
            transform.SetLocalPosition(glm::vec3(m[3]) + rotation * part.position);
            transform.SetLocalRotation(rotation * part.rotation);
        }
    }
}

}  // namespace content
