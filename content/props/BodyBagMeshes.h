#pragma once

#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace content {

/// One piece of the bag that moves on its own when the bag writhes: its mesh is in the space of
/// its pivot, a point on the bag's long axis inside it.
struct BodyBagPart {
    const char* name;
    /// In the stretcher's space.
    glm::vec3 pivot;
    std::shared_ptr<const engine::Mesh> mesh;
    /// 0 at the feet, 1 at the head: where along the body inside it is.
    float along;
    /// How much of the writhing's twist and of its shaking this piece takes (0..1): the bag's
    /// flat bottom barely turns, the shoulders and hips most.
    float twist;
    float shake;
};

/// The stretcher with its body bag, in the stretcher's space: its length along X (the head of the
/// body at +X), across Z, up Y, its legs on the ground at y = 0. Colours are baked into the
/// vertices: everything draws with white materials, and the still stretcher and the twisting one
/// share every mesh, so at rest nothing tells them apart.
struct BodyBagMeshes {
    /// Canvas, poles, handles, legs and braces: one mesh.
    std::shared_ptr<const engine::Mesh> stretcher;
    /// The bag, from its flat bottom and the feet to the head.
    std::vector<BodyBagPart> bag;
    /// The box round the bag (centre, size), for the aim.
    glm::vec3 bagCentre{0.0f};
    glm::vec3 bagSize{0.0f};
    /// A capsule round the bag, along X, centred on `bagCentre`: where the heat haze shows.
    std::shared_ptr<const engine::Mesh> hazeVolume;
    /// What is left on the canvas once the bag has burst: torn, flattened shreds and a dark spill.
    std::shared_ptr<const engine::Mesh> tatters;
    /// The dark pool spreading on the ground under the stretcher, centred at the origin (its
    /// place under the stretcher is the template's).
    std::shared_ptr<const engine::Mesh> pool;
};

/// Built on first use and kept: every stretcher of the run shares them.
std::shared_ptr<const BodyBagMeshes> SharedBodyBagMeshes();

}  // namespace content
