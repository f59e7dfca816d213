/*
 * Compares a transform and its ancestors with a stored copy, and stores the chain again when
 * something differs. Update and Capture both walk from the object up to its root, so entry 0 is
 * the object itself and entry 1 its parent.
 */
#include "engine/physics/TransformWatch.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cstring>

namespace engine {

bool TransformWatch::Update(const Transform& transform) {
    int level = 0;
    bool same = m_Count != kInvalid;
    for (const Object* o = &transform.GetObject(); same && o; o = o->Parent(), ++level) {
        if (level >= kMaxLevels) {
            same = false;
            break;
        }
        const Level& seen = m_Levels[static_cast<std::size_t>(level)];
        const Transform& t = o->GetTransform();
        // Bitwise: cheaper than float compares, and a -0 that reads as a change costs one sync.
        same = seen.object == o->Id() && std::memcmp(&seen.position, &t.LocalPosition(), sizeof(glm::vec3)) == 0 &&
               std::memcmp(&seen.rotation, &t.LocalRotation(), sizeof(glm::quat)) == 0 &&
               std::memcmp(&seen.scale, &t.LocalScale(), sizeof(glm::vec3)) == 0;
    }
    // The count catches a chain that got shorter: with three levels stored and the top parent
    // removed, both remaining levels match, but 2 is not 3.
    if (same && level == m_Count) return false;
    Capture(transform);
    return true;
}

void TransformWatch::Capture(const Transform& transform) {
    int level = 0;
    for (const Object* o = &transform.GetObject(); o; o = o->Parent(), ++level) {
        if (level >= kMaxLevels) {
            // Eight objects fit; a ninth makes the whole record invalid, so the next Update
            // reports a change.
            m_Count = kInvalid;
            return;
        }
        const Transform& t = o->GetTransform();
        m_Levels[static_cast<std::size_t>(level)] = {o->Id(), t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    }
    m_Count = level;
}

}  // namespace engine
