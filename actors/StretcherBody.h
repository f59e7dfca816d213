#pragma once

#include "actors/CanMark.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

namespace engine {
class Object;
}

/// A body bag on a stretcher that should lie still and does not. Marked, the bag bursts: it is
/// hidden and `explosionPre` is shown where it lay.
class StretcherBody : public CanMark {
public:
    /// The visible bag.
    engine::Ref<engine::Object> body;
    engine::Template explosionPre;

    void Marked() override;
};
