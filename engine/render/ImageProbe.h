#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <unordered_map>

namespace engine {

class Camera;
class RenderTargets;

/// What a camera's image looked like two frames ago, for effects that adapt to it (an auto-gain):
/// the mean colour of a centred square of the image, read back without stalling a frame. At the
/// end of a camera's frame the square is shrunk on the GPU into 32 x 32 texels of one of three
/// small textures; two frames later, when that frame is long finished (a CPU rasteriser may still
/// be drawing the last one while the next is built), the texels are read and averaged, and the
/// camera gets the result as it starts to render. Needs the renderer's context current.
class ImageProbe {
public:
    static constexpr int kTexels = 32;
    /// Frames between a capture and its read.
    static constexpr std::uint64_t kLatency = 2;

    ImageProbe() = default;
    ~ImageProbe();
    ImageProbe(const ImageProbe&) = delete;
    ImageProbe& operator=(const ImageProbe&) = delete;

    /// Hands `camera` the newest read of its image old enough to be finished, if it has not had it.
    void Deliver(Camera& camera, std::uint64_t frame);
    /// Shrinks the camera's image as it is now (its viewport of the camera frame) into a free slot.
    void Capture(const Camera& camera, RenderTargets& targets, std::uint64_t frame);
    /// Frees what cameras that stopped asking held, `idleFrames` frames after their last capture.
    void Collect(std::uint64_t frame, std::uint64_t idleFrames);

private:
    struct Slot {
        std::uint32_t texture = 0;
        std::uint32_t framebuffer = 0;
        /// The frame captured into it; 0 when there is nothing to read.
        std::uint64_t frame = 0;
    };
    struct Reads {
        static constexpr int kSlots = 3;
        Slot slots[kSlots];
        std::uint64_t lastCapture = 0;
    };

    static void Free(Reads& reads);

    std::unordered_map<const Camera*, Reads> m_Reads;
};

}  // namespace engine
