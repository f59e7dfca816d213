/*
 * Turns the object every frame by speed times the frame's delta time, one rotation per set flag;
 * with several flags the rotations compound in the order written.
 */
#include "game/Rotator.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void Rotator::Update() {
    const float step = speed * engine::Time::DeltaTime();
    engine::Transform& t = GetTransform();
    if (ForwardX) t.Rotate(glm::vec3(1, 0, 0), step);
    if (ForwardY) t.Rotate(glm::vec3(0, 1, 0), step);
    if (ForwardZ) t.Rotate(glm::vec3(0, 0, 1), step);
    if (ReverseX) t.Rotate(glm::vec3(1, 0, 0), -step);
    if (ReverseY) t.Rotate(glm::vec3(0, 1, 0), -step);
    if (ReverseZ) t.Rotate(glm::vec3(0, 0, 1), -step);
}
