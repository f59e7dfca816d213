/*
 * Measures the mean colour of the middle of a camera's image through small GPU copies read back
 * some frames later. Capture shrinks the image into a slot and stamps it with the frame number;
 * Deliver reads the newest slot that is old enough, passes the mean to the camera and frees that
 * slot and older ones. Collect drops the slots of cameras that have stopped capturing. A stamp of
 * 0 means free, so the frame numbers passed in must start above 0.
 */
#include "engine/render/ImageProbe.h"

#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderTargets.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace engine {
namespace {

constexpr std::size_t kBytes = static_cast<std::size_t>(ImageProbe::kTexels) * ImageProbe::kTexels * 4;

}  // namespace

ImageProbe::~ImageProbe() {
    for (auto& [camera, reads] : m_Reads) Free(reads);
}

void ImageProbe::Free(Reads& reads) {
    for (Slot& slot : reads.slots) {
        if (slot.framebuffer) glDeleteFramebuffers(1, &slot.framebuffer);
        if (slot.texture) glDeleteTextures(1, &slot.texture);
        // Clears the names and the stamp, so a later Capture makes the objects anew.
        slot = {};
    }
}

void ImageProbe::Deliver(Camera& camera, std::uint64_t frame) {
    const auto found = m_Reads.find(&camera);
    if (found == m_Reads.end()) return;
    Slot* newest = nullptr;
    // At frame 12, with stamps 10 and 11, only 10 qualifies, since 11 + 2 is past 12.
    for (Slot& slot : found->second.slots)
        if (slot.frame != 0 && slot.frame + kLatency <= frame && (!newest || slot.frame > newest->frame)) newest = &slot;
    if (!newest) return;
    std::array<std::uint8_t, kBytes> texels{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, newest->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kTexels, kTexels, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glm::dvec3 sum(0.0);
    for (std::size_t i = 0; i < kBytes; i += 4) sum += glm::dvec3(texels[i], texels[i + 1], texels[i + 2]);
    // The divisor is the texel count times 255, so an all-white square gives 1.0 in each channel.
    camera.SetProbedImage({glm::vec3(sum / (static_cast<double>(kTexels) * kTexels * 255.0)), newest->frame});
    // This read and every older one are done with.
    const std::uint64_t done = newest->frame;
    for (Slot& slot : found->second.slots)
        if (slot.frame <= done) slot.frame = 0;
}

void ImageProbe::Capture(const Camera& camera, RenderTargets& targets, std::uint64_t frame) {
    Reads& reads = m_Reads[&camera];
    // A free slot, or (reads are not keeping up) the oldest one, whose read is dropped.
    Slot* slot = &reads.slots[0];
    // With stamps 5, 6 and 7 no slot is free, and the one stamped 5 is overwritten.
    for (Slot& s : reads.slots) {
        if (s.frame == 0) {
            slot = &s;
            break;
        }
        if (s.frame < slot->frame) slot = &s;
    }
    if (!slot->texture) {
        glGenTextures(1, &slot->texture);
        glBindTexture(GL_TEXTURE_2D, slot->texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexels, kTexels, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &slot->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, slot->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot->texture, 0);
    }
    // The centred square of the probe's share of the shorter side, shrunk with filtering: each
    // texel is the mean of 2 x 2 pixels, the texels spread evenly over the square.
    const glm::ivec4 v = targets.CameraViewport();
    // At least one pixel, so a tiny share still gives a valid blit. A 1280 x 720 viewport at the
    // origin with a share of 0.5 gives side 360, x 460 and y 180.
    const int side = std::max(1, static_cast<int>(static_cast<float>(std::min(v.z, v.w)) * camera.ImageProbeShare()));
    const int x = v.x + (v.z - side) / 2;
    const int y = v.y + (v.w - side) / 2;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.ResolvedCameraFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, slot->framebuffer);
    // The scissor box also clips blits, and one left by earlier drawing could cut off part of the
    // small target.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(x, y, x + side, y + side, 0, 0, kTexels, kTexels, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    slot->frame = frame;
    reads.lastCapture = frame;
    // Setting up the slot and blitting rebound the framebuffers, so the frame's current one is put
    // back for later drawing.
    glBindFramebuffer(GL_FRAMEBUFFER, targets.CurrentFramebuffer());
}

void ImageProbe::Collect(std::uint64_t frame, std::uint64_t idleFrames) {
    for (auto it = m_Reads.begin(); it != m_Reads.end();) {
        // With a last capture at 100 and 60 idle frames, the slots go at frame 163. The camera
        // pointer serves only as a key here and is not dereferenced.
        if (frame > it->second.lastCapture + idleFrames + kLatency) {
            Free(it->second);
            it = m_Reads.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
