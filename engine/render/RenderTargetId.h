#pragma once

#include "engine/render/ShaderProperty.h"

#include <string_view>

namespace engine {

/// Names a render target inside a command buffer: the camera's own target, or a temporary
/// render texture by its global name.
struct RenderTargetId {
    enum class Kind { CameraTarget, Temporary };
    Kind kind = Kind::CameraTarget;
    int nameId = -1;

    static RenderTargetId Camera() { return {}; }
    static RenderTargetId Temporary(std::string_view name) { return {Kind::Temporary, ShaderProperty::Id(name)}; }

    friend bool operator==(const RenderTargetId&, const RenderTargetId&) = default;
};

enum class RenderTextureFormat { RGBA8, R8, Depth };

/// What a temporary render texture is made of. Sizes of 0 mean the camera's size divided by
/// `downsample` (effects that may run at lower resolution say so here).
struct RenderTextureDesc {
    int width = 0;
    int height = 0;
    RenderTextureFormat format = RenderTextureFormat::RGBA8;
    /// Colour formats only: a depth buffer to draw renderers into with occlusion.
    bool depthBuffer = false;
    bool filtered = true;
    int downsample = 1;
};

}  // namespace engine
