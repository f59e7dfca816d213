#pragma once

#include "content/character/CharacterKit.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "tests/support/SceneTest.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

namespace testing_support {

/// Scenes with figures of the character kit.
class KitTest : public SceneTest {
protected:
    /// Builds `source` standing at `position`, turned `yaw` degrees from facing +Z.
    engine::Object* Spawn(const engine::Template& source, const glm::vec3& position = glm::vec3(0.0f),
                          float yaw = 0.0f) {
        return engine::Instantiate(source, position, engine::Transform::Euler({0.0f, yaw, 0.0f}));
    }

    /// The first descendant of `root` with this name, depth first, inactive ones included.
    static engine::Object* FindDeep(const engine::Object* root, std::string_view name) {
        for (engine::Object* child : root->Children()) {
            if (child->Name() == name) return child;
            if (engine::Object* found = FindDeep(child, name)) return found;
        }
        return nullptr;
    }

    /// Where a named part of `figure` is, in the figure's own space (metres; +Z is its front).
    static glm::vec3 LocalPositionOf(const engine::Object* figure, std::string_view name) {
        const engine::Object* part = FindDeep(figure, name);
        if (!part) {
            ADD_FAILURE() << "no part '" << name << "' under '" << figure->Name() << "'";
            return glm::vec3(0.0f);
        }
        return figure->GetTransform().InverseTransformPoint(part->GetTransform().Position());
    }
};

}  // namespace testing_support
