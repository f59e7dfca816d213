#pragma once

#include "engine/render/RenderTargetId.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Material;
class Texture;

/// Which of the camera's culled objects DrawRenderers draws.
enum class RenderQueueRange { Opaque, Transparent, All };

/// A list of rendering commands a pass records; the renderer runs them in order right after the
/// pass's Execute returns, at the pass's event. Materials given here must live until then (the
/// pass normally owns them). Recording never touches GL, so passes run the same in headless runs,
/// where nothing is executed.
class CommandBuffer {
public:
    enum class Op {
        GetTemporary, ReleaseTemporary, SetTarget, Clear, Blit, DrawFullScreen, DrawRenderers,
        SetGlobalTexture, SetGlobalCpuTexture, SetGlobalVector, ConfineToRenderers, ConfineToRect, ClearConfine,
    };
    struct Command {
        Op op;
        RenderTargetId target;
        RenderTargetId source;
        RenderTextureDesc desc;
        const Material* material = nullptr;
        std::shared_ptr<const Texture> texture;
        glm::vec4 value{0.0f};
        int nameId = -1;
        bool clearColor = false;
        bool clearDepth = false;
        std::uint32_t layerMask = 0xFFFFFFFFu;
        RenderQueueRange queues = RenderQueueRange::All;
        /// The material's shader pass a blit or full-screen draw uses.
        int pass = 0;
        /// ConfineToRenderers: pixels of the camera's image added on every side.
        int padding = 0;
    };

    explicit CommandBuffer(std::string name = "Commands") : m_Name(std::move(name)) {}

    const std::string& Name() const { return m_Name; }

    /// A render texture for this camera frame, bound globally as `name` so any shader can sample
    /// it by a sampler of that name. Freed (back to a pool) when the camera's frame ends.
    void GetTemporaryRT(std::string_view name, const RenderTextureDesc& desc);
    void ReleaseTemporaryRT(std::string_view name);
    /// Later draws go into `target`; the viewport becomes its whole size (the camera's rect for
    /// the camera target).
    void SetRenderTarget(RenderTargetId target);
    void ClearRenderTarget(bool depth, bool color, const glm::vec4& colorValue = glm::vec4(0, 0, 0, 1));
    /// Draws `source` into `destination` through `material` (its shader reads the source as
    /// _MainTex); no material copies. The camera target may be either end; reading it copies it
    /// first, so a pass may blit the camera target onto itself. `pass` picks the shader's pass
    /// (Shader::CreatePasses).
    void Blit(RenderTargetId source, RenderTargetId destination, const Material* material = nullptr, int pass = 0);
    /// One triangle over the current target with `material` (a FullScreen shader), in `pass`.
    void DrawFullScreen(const Material& material, int pass = 0);
    /// The camera's culled objects on `layerMask` in `queues`, with `overrideMaterial` instead of
    /// their own when given (its colours replace theirs). Draws into the current target.
    void DrawRenderers(std::uint32_t layerMask, RenderQueueRange queues, const Material* overrideMaterial = nullptr);
    /// Until ClearConfine (or the pass ends), blits and full-screen draws touch only the part of
    /// their target where the camera sees the bounds of its culled objects on `layerMask` in
    /// `queues`, grown by `paddingPixels` of the camera's image on each side; with none of them in
    /// view they draw nothing. For effects that change only the pixels around some objects: the
    /// same image, without shading the whole screen.
    void ConfineToRenderers(std::uint32_t layerMask, RenderQueueRange queues, int paddingPixels);
    /// The same for a fixed rectangle: (x0, y0, x1, y1) in fractions of the target, from its
    /// bottom left (an effect that only shows inside a shape, say).
    void ConfineToRect(const glm::vec4& rect);
    void ClearConfine();
    /// Binds a temporary target under another global name.
    void SetGlobalTexture(std::string_view name, RenderTargetId target);
    void SetGlobalTexture(std::string_view name, std::shared_ptr<const Texture> texture);
    /// A uniform every shader reads when its material does not set it (float: x only).
    void SetGlobalVector(std::string_view name, const glm::vec4& value);
    void SetGlobalFloat(std::string_view name, float value) { SetGlobalVector(name, glm::vec4(value, 0, 0, 0)); }

    const std::vector<Command>& Commands() const { return m_Commands; }
    void Clear() { m_Commands.clear(); }

private:
    std::string m_Name;
    std::vector<Command> m_Commands;
};

}  // namespace engine
