#pragma once

#include "engine/render/RenderPass.h"

#include <vector>

namespace engine {

/// The passes enqueued for one camera frame, run at their events in the order enqueued.
class RenderPassQueue {
public:
    /// `pass` must outlive the camera frame (features own their passes).
    void Enqueue(RenderPass& pass) { m_Passes.push_back(&pass); }
    const std::vector<RenderPass*>& Passes() const { return m_Passes; }
    void Clear() { m_Passes.clear(); }

private:
    std::vector<RenderPass*> m_Passes;
};

}  // namespace engine
