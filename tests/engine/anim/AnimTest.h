/*
 * Gives the animation tests a ten-joint skeleton, scene objects to match it and two small rotation
 * helpers. The same skeleton goes to MakePerson and to the Animator, so joint names, parents and
 * indices agree between them. The helpers write an expected turn about X and measure the angle
 * between two rotations.
 */
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "tests/support/SceneTest.h"

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>

namespace testing_support {

/// Scenes with characters: a small skeleton of named joints and a person object whose joint
/// objects mirror it, as the character kit builds them.
class AnimTest : public SceneTest {
protected:
    // Tests name some joints by number, so the order of these calls matters: spine is 1 and arm_L
    // is 4.
    static std::shared_ptr<engine::Skeleton> MakeSkeleton() {
        auto skeleton = std::make_shared<engine::Skeleton>();
        const int hips = skeleton->AddJoint("hips", -1, {0, 1.0f, 0});
        const int spine = skeleton->AddJoint("spine", hips, {0, 0.25f, 0});
        const int neck = skeleton->AddJoint("neck", spine, {0, 0.35f, 0});
        skeleton->AddJoint("head", neck, {0, 0.12f, 0});
        const int armL = skeleton->AddJoint("arm_L", spine, {-0.2f, 0.3f, 0});
        skeleton->AddJoint("hand_L", armL, {0, -0.5f, 0});
        const int armR = skeleton->AddJoint("arm_R", spine, {0.2f, 0.3f, 0});
        skeleton->AddJoint("hand_R", armR, {0, -0.5f, 0});
        skeleton->AddJoint("leg_L", hips, {-0.1f, 0, 0});
        skeleton->AddJoint("leg_R", hips, {0.1f, 0, 0});
        return skeleton;
    }

    /// A person with one object per joint, parented like the skeleton and at rest.
    engine::Object* MakePerson(const std::string& name, const engine::Skeleton& skeleton) {
        engine::Object* person = Create(name);
        std::vector<engine::Object*> joints;
        for (const engine::Joint& joint : skeleton.Joints()) {
            // A parent must come before its children in the skeleton, because its object is looked
            // up among those already made.
            engine::Object* parent = joint.parent < 0 ? person : joints[static_cast<std::size_t>(joint.parent)];
            engine::Object* object = Create(joint.name, parent);
            object->GetTransform().SetLocalPosition(joint.restPosition);
            object->GetTransform().SetLocalRotation(joint.restRotation);
            joints.push_back(object);
        }
        return person;
    }

    static float DegreesBetween(const glm::quat& a, const glm::quat& b) {
        // The absolute value treats q and -q as the same rotation, and the clamp keeps rounding
        // above 1 from turning acos into NaN. A dot of 0.7071 gives 2 * 45 = 90 degrees.
        return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
    }
    static glm::quat AboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }
};

}  // namespace testing_support
