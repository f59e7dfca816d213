/*
 * Right-multiplies the local rotation by each frame's turn: 0.5 degrees for speed 30 and 1/60 s.
 */
#include "actors/UFO.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <glm/gtc/quaternion.hpp>

void UFO::Update() {
    engine::Transform& t = GetTransform();
    t.SetLocalRotation(t.LocalRotation() * glm::angleAxis(glm::radians(speed * engine::Time::DeltaTime()), glm::vec3(0.0f, 1.0f, 0.0f)));
}
