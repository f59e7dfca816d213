#pragma once

#include "engine/render/DrawInstance.h"

#include <cstdint>
#include <vector>

namespace engine {

/// The GL buffers the instance records of a frame's draws go to: the cameras' and, where draws
/// cannot start at a base instance, one of the passes' own. Owns them; needs the renderer's
/// context current.
class InstanceBuffers {
public:
    InstanceBuffers();
    ~InstanceBuffers();
    InstanceBuffers(const InstanceBuffers&) = delete;
    InstanceBuffers& operator=(const InstanceBuffers&) = delete;

    /// Draws start at a base instance, reading every record from the camera buffer the vertex
    /// arrays point at once (see GpuResources::MakeVertexArray); else the attributes are pointed
    /// at each draw's records.
    bool BaseInstance() const { return m_BaseInstance; }
    std::uint32_t Camera() const { return m_Camera; }
    /// Where a pass's records go: the camera buffer with a base instance (after the camera's own,
    /// which its later draws still read), else a buffer of their own.
    std::uint32_t Pass() const { return m_BaseInstance ? m_Camera : m_Pass; }
    /// A fresh store each time: rewriting one the frame's draws still use would make the driver
    /// finish them first (llvmpipe flushes and waits).
    void Upload(std::uint32_t buffer, const std::vector<DrawInstance>& instances);

private:
    bool m_BaseInstance = false;
    std::uint32_t m_Camera = 0;
    std::uint32_t m_Pass = 0;
};

}  // namespace engine
