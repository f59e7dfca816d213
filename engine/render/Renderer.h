#pragma once

#include "engine/render/CameraFrame.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/DrawItem.h"
#include "engine/render/DrawVariants.h"
#include "engine/render/FrameStats.h"
#include "engine/render/GpuGarbage.h"
#include "engine/render/LightReach.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/WarmupSettings.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Camera;
class GlSurface;
class Light;
class Material;
class Mesh;
class OverlayList;
class ProgramWarmup;
class RendererData;
class Texture;

/// The OpenGL side of a frame: culls and draws every camera's objects with automatic instancing,
/// runs the pipeline's passes at their events, then draws the overlays. Owns every GL object it
/// creates and deletes them all when destroyed, while its surface's context is still current.
/// Main thread only.
class Renderer {
public:
    explicit Renderer(GlSurface& surface);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws the cameras (in depth order) and then `overlays` (in order) into the surface's
    /// framebuffer; does not present. `settings` may be null (defaults).
    void RenderFrame(const RendererData& pipeline, const RenderSettings* settings, std::span<const OverlayList* const> overlays);
    /// Draws, into a corner of the target that is cleared afterwards, every program variant in
    /// every draw state the next frames can need, and waits until the GPU is done: what the
    /// cameras see now (the frame as RenderFrame would draw it, passes and overlays included), and
    /// each of `warmup`'s materials in the generic light variant of its shader (per pixel, and per
    /// vertex where it is drawn on far stand-ins), which serves any set of lights that appears
    /// later. From then on a draw whose own variant was never drawn in its state uses the generic
    /// one when that was, so lights and effects coming and going compile nothing (Mesa builds a
    /// program's code at its first draw in each state: 50 to 150 ms on llvmpipe without a cache).
    void Prewarm(const ProgramWarmup& warmup, const RendererData& pipeline, const RenderSettings* settings,
                 std::span<const OverlayList* const> overlays);
    bool Prewarmed() const { return m_Prewarmed; }
    /// How long the last Prewarm took, until the GPU was done.
    double WarmupMilliseconds() const { return m_WarmupMilliseconds; }
    WarmupSettings& Warmup() { return m_WarmupSettings; }
    /// GL programs linked since this renderer began (built-ins included).
    std::int64_t ProgramsBuilt() const { return m_ProgramCache.ProgramsBuilt(); }
    /// Draws that were the first of their program and state since this renderer began: each one
    /// made the driver compile (see DrawVariants).
    std::int64_t FirstDraws() const { return m_DrawVariants.FirstDraws(); }

    const FrameStats& Stats() const { return m_Stats; }
    /// Reads what has been drawn so far: RGBA8, rows top first.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;
    glm::ivec2 TargetSize() const;
    /// Copies the finished frame aside on the GPU (no wait), for ReadRetainedFrame after the
    /// window has presented and its back buffer is gone.
    void RetainFrame();
    bool ReadRetainedFrame(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;
    std::uint32_t Serial() const { return m_Serial; }
    /// Every shader variant compiled so far that failed (named, with the GL log), for tests.
    const std::vector<std::string>& ShaderErrors() const { return m_ProgramCache.Errors(); }

private:
    struct InstanceData {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 emission;
    };
    struct Batch {
        const Mesh* mesh;
        const Material* material;
        std::uint32_t first;
        std::uint32_t count;
        /// The lights it is shaded with: bits over m_Lights.
        std::uint32_t lights;
        /// Lit per vertex: the instances are far stand-ins a few pixels across.
        bool perVertex;
        /// Sum of the instances' shares of the image (bounds radius over distance, squared).
        float coverage;
        /// Drawn with the generic light variant of its shader (a warm-up draw).
        bool generic = false;
    };
    struct Temporary {
        int nameId = -1;
        RenderTextureDesc desc;
        glm::ivec2 size{0};
        std::uint32_t texture = 0;
        std::uint32_t depth = 0;  // renderbuffer of a colour target with depthBuffer
        std::uint32_t framebuffer = 0;
        bool inUse = false;
        std::uint64_t lastUsedFrame = 0;
    };
    /// Opaque items sort by these, precomputed once per camera frame.
    struct OpaqueKey {
        int queue;
        std::uint64_t batch;
        std::uint64_t mesh;
        std::uint32_t lights;
        float distance;
        std::uint32_t index;
    };

    void RenderCamera(Camera& camera, const RendererData& pipeline, const RenderSettings& settings);
    void CollectLights(const glm::vec3& cameraPosition);
    /// The lights that reach `bounds`, as bits over m_Lights.
    std::uint32_t LightsReaching(const Bounds& bounds) const;
    /// Of `lights`, the dim ones that open its light block, to be summed per vertex by objects
    /// shaded per pixel (at most kMaxVertexLights, the lowest first).
    std::uint32_t DimLightsOf(std::uint32_t lights) const;
    /// Uploads one light block per light set the batches use; binds the set of all lights.
    void UploadLightSets();
    void BindLightSet(std::uint32_t lights);
    void UploadFrameBlock(const CameraFrame& frame, const Camera& camera, const RenderSettings& settings);
    void Cull(const CameraFrame& frame, std::uint32_t cullingMask);
    void SortVisible();
    void BuildBatches(std::span<const std::uint32_t> order, const Material* override, std::vector<Batch>& batches,
                      std::vector<InstanceData>& instances, bool ownLights) const;
    void UploadInstances(std::uint32_t buffer, const std::vector<InstanceData>& instances);
    /// Points the bound vertex array's instance attributes at `buffer` from instance `first` on.
    void PointInstanceAttributes(std::uint32_t buffer, std::size_t first);
    /// `flushAfter`: counts of batches after which what is drawn so far goes to the rasteriser
    /// before the rest is set up.
    void DrawBatches(std::span<const Batch> batches, std::uint32_t instanceBuffer, const Material* override,
                     std::span<const std::size_t> flushAfter = {});
    void RunPasses(RenderPassEvent event, const CameraFrame& frame);
    void ExecuteCommands(const CommandBuffer& commands, const CameraFrame& frame);
    /// The warm-up's own draws: each of its materials once, just in front of the camera.
    void AddWarmupBatches(const Camera& camera);
    void BuildSkyDome();
    void DrawSky(const RenderSettings& settings);
    void DrawOverlay(const OverlayList& list, glm::ivec2 size);

    /// The program `material` is drawn with, lit by `lights` (bits over m_Lights), and the state
    /// it is drawn in. After the warm-up, a variant never drawn in that state gives way to the
    /// generic one of the shader if that was.
    ShaderProgram* Program(const Material& material, std::uint32_t lights, bool perVertex, bool generic, int overrideTextureId,
                           std::uint32_t overrideTexture, DrawVariants::State& state);
    ProgramKey KeyFor(const Material& material, std::uint32_t lights, bool perVertex);
    /// Notes a draw in `state`; counts it when it is the first.
    void RecordDraw(const DrawVariants::State& state, const char* what);
    /// The texture a sampler of `program` reads when drawing `material`.
    std::uint32_t SamplerTexture(const ShaderProgram::Uniform& uniform, const Material& material, int overrideTextureId,
                                 std::uint32_t overrideTexture);
    std::uint64_t TextureSignature(const ShaderProgram& program, const Material& material, int overrideTextureId,
                                   std::uint32_t overrideTexture);
    void ApplyMaterial(ShaderProgram& program, const Material& material, int overrideTextureId, std::uint32_t overrideTexture);
    void ApplyState(const Material& material);
    void EnsureMesh(const Mesh& mesh);
    std::uint32_t TextureName(const Texture& texture);
    void DrainGarbage();

    bool ReadFramebuffer(std::uint32_t framebuffer, glm::ivec2 source, std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;
    void BindCameraTarget();
    void BindTarget(RenderTargetId target);
    Temporary* FindTemporary(int nameId);
    Temporary& AcquireTemporary(int nameId, RenderTextureDesc desc);
    void ReleaseTemporaries();
    void DeleteTemporary(Temporary& t);
    std::uint32_t CopyCameraColor();
    void DrawFullScreenTriangle(const Material& material, int overrideTextureId, std::uint32_t overrideTexture);

    GlSurface& m_Surface;
    std::uint32_t m_Serial;
    FrameStats m_Stats;
    std::uint64_t m_Frame = 0;

    // GL objects this renderer made for CPU-side owners (meshes, textures); deleted at shutdown.
    std::unordered_set<std::uint32_t> m_OwnedTextures;
    std::unordered_set<std::uint32_t> m_OwnedBuffers;
    std::unordered_set<std::uint32_t> m_OwnedVertexArrays;

    ProgramCache m_ProgramCache;
    DrawVariants m_DrawVariants;
    /// Per GL texture name this renderer made: its kind (DrawVariants::TextureKind).
    std::unordered_map<std::uint32_t, std::uint32_t> m_TextureKinds;
    /// What is drawn into (DrawVariants::State::target).
    std::uint32_t m_TargetKind = 0;
    /// Set while Prewarm draws.
    const ProgramWarmup* m_Warmup = nullptr;
    WarmupSettings m_WarmupSettings;
    bool m_Prewarmed = false;
    double m_WarmupMilliseconds = 0.0;
    /// Programs already reported as drawn in a new state after the warm-up.
    std::unordered_set<std::uint32_t> m_LateDrawsLogged;
    std::uint32_t m_CurrentProgram = 0;

    std::uint32_t m_FrameBlock = 0;
    std::uint32_t m_LightBuffer = 0;
    std::uint32_t m_InstanceBuffer = 0;
    std::uint32_t m_PassInstanceBuffer = 0;
    /// Batches are drawn by base instance from attributes pointed once per mesh (see the
    /// constructor); else the attributes are pointed at each batch's instances.
    bool m_BaseInstance = false;
    std::uint32_t m_EmptyVertexArray = 0;
    std::uint32_t m_WhiteTexture = 0;
    std::uint32_t m_SkyVertexArray = 0;
    std::uint32_t m_SkyVertexBuffer = 0;
    std::uint32_t m_SkyIndexBuffer = 0;
    int m_SkyIndexCount = 0;
    std::uint32_t m_StarBuffer = 0;
    std::uint32_t m_StarVertexArray = 0;
    int m_StarCount = 0;
    unsigned m_StarSeed = 0;
    std::uint32_t m_OverlayVertexArray = 0;
    std::uint32_t m_OverlayVertexBuffer = 0;
    std::uint32_t m_OverlayIndexBuffer = 0;

    // The camera frame being drawn.
    std::vector<DrawItem> m_Items;
    std::vector<std::uint32_t> m_Visible;
    std::vector<std::uint32_t> m_Opaque;
    std::vector<std::uint32_t> m_Transparent;
    std::vector<std::uint32_t> m_Scratch;
    std::vector<float> m_Distance;
    std::vector<OpaqueKey> m_OpaqueKeys;
    std::vector<float> m_Coverage;
    /// Per item: the lights reaching it (bits over m_Lights); valid for visible items.
    std::vector<std::uint32_t> m_ItemLights;
    /// Per item: drawn from a far stand-in, so lit per vertex where its shader allows.
    std::vector<std::uint8_t> m_ItemPerVertex;
    /// Per light of m_Lights: where it reaches, and its entry of the light block.
    std::vector<LightReach> m_LightReach;
    /// Bits over m_Lights: the lights dim enough to be summed per vertex (see kVertexLightLevel).
    std::uint32_t m_DimLights = 0;
    struct LightEntry {
        glm::vec4 position, direction, color, spot;
    };
    std::vector<LightEntry> m_LightEntries;
    /// The light sets the batches of this camera frame use, and each one's block in m_LightBuffer.
    std::vector<std::uint32_t> m_LightSets;
    std::vector<std::uint8_t> m_LightBlocks;
    std::size_t m_LightBlockStride = 0;
    /// The set bound to the light block binding; ~0u: none known.
    std::uint32_t m_BoundLights = ~0u;
    std::vector<Batch> m_OpaqueBatches;
    std::vector<Batch> m_TransparentBatches;
    std::vector<Batch> m_PassBatches;
    std::vector<InstanceData> m_Instances;
    std::vector<InstanceData> m_PassInstances;
    std::vector<const Light*> m_Lights;
    std::vector<Camera*> m_Cameras;
    std::vector<GpuGarbage::Entry> m_Garbage;
    RenderPassQueue m_Passes;
    CommandBuffer m_Commands{"Pass"};
    glm::ivec4 m_CameraViewport{0};
    glm::vec3 m_CameraPosition{0.0f};
    std::uint32_t m_CurrentFramebuffer = 0;

    std::vector<Temporary> m_Temporaries;
    /// Render textures bound by name for this camera frame.
    std::unordered_map<int, std::uint32_t> m_GlobalTextures;
    /// Images bound by name until replaced; held so they outlive their use here.
    std::unordered_map<int, std::shared_ptr<const Texture>> m_GlobalImages;
    std::unordered_map<int, glm::vec4> m_GlobalVectors;
    std::uint32_t m_RetainedFramebuffer = 0;
    std::uint32_t m_RetainedColor = 0;
    glm::ivec2 m_RetainedSize{0};
    std::uint32_t m_CameraCopyTexture = 0;
    std::uint32_t m_CameraCopyFramebuffer = 0;
    glm::ivec2 m_CameraCopySize{0};
};

}  // namespace engine
