#pragma once

#include "content/character/CharacterSkeleton.h"
#include "engine/render/Mesh.h"
#include "game/AbnormalType.h"

#include <memory>
#include <vector>

namespace content {

/// What a creature wears over the kit's figure: meshes hung on the kit's joints, in the joint's
/// space (as FigureMeshes), colours baked into the vertices. Flesh is drawn with the figure's body
/// material, so it glows in the night vision device with the rest of the skin; what is not alive
/// (teeth, claws) is drawn with a cold material of its own.
struct CreatureMeshes {
    struct Part {
        /// A kit joint index (kHead, kChest, ...).
        int joint = kHead;
        /// May be null where the joint carries only cold pieces.
        std::shared_ptr<const engine::Mesh> flesh;
        /// May be null where the joint carries only flesh.
        std::shared_ptr<const engine::Mesh> cold;
    };
    std::vector<Part> parts;
};

/// The parts of creature `kind` on a body of measures `m`; empty for a kind that adds none (the
/// invisible one only takes away). Built once and shared while a figure of the kind lives.
std::shared_ptr<const CreatureMeshes> CreatureMeshesFor(AbnormalType kind, const BodyMeasures& m);

}  // namespace content
