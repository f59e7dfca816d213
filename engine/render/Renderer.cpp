#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Gl.h"
#include "engine/render/GlSurface.h"
#include "engine/render/GpuGarbage.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/OverlayList.h"
#include "engine/render/Primitives.h"
#include "engine/render/ProgramWarmup.h"
#include "engine/render/RenderEvents.h"
#include "engine/render/RendererData.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <malloc.h>

namespace engine {
namespace {

constexpr int kMaxLights = ShaderLibrary::kMaxLights;
/// Pixels along each side of the corner the warm-up draws into: the driver compiles the same code
/// for a corner as for the whole frame, and rasterises a few pixels instead of a frame.
constexpr int kWarmupCorner = 8;
constexpr std::uint64_t kTemporaryIdleFrames = 120;
/// Triangles of a batch (all instances) above which its vertex work on this thread is worth
/// overlapping with the shading of the lighter batches before it.
constexpr std::size_t kHeavyBatchTriangles = 256;
/// Light batches handed to the rasteriser threads on their own, before the rest of them. Each
/// draw costs this thread 15-20 us in the driver and the yard has over two hundred light batches
/// (tiles, walls, props, far stand-ins): waiting for all of them left the rasteriser threads idle
/// for the first third of the frame. The biggest surfaces come first (see RenderCamera), so the
/// first few dozen are most of the ground's pixels. More flushes than this cost more than they
/// overlap.
constexpr std::size_t kEarlyFlushBatches = 24;
/// Lights no brighter than this (colour times intensity, brightest channel: the faint moon, the
/// explosion light at rest) are summed per vertex even for objects shaded per pixel. Across one
/// triangle, even a ground tile, their change is a level or two of a pixel; summed per pixel over
/// the whole ground they cost a fifth of the frame at two rasteriser threads.
constexpr float kVertexLightLevel = 0.35f;
/// Dim lights summed per vertex at most; more are shaded per pixel with the bright ones.
constexpr int kMaxVertexLights = 4;

// Mirrors the std140 block NcFrame in ShaderLibrary.cpp member for member.
struct FrameBlock {
    glm::mat4 view;
    glm::mat4 projection;
    glm::mat4 viewProjection;
    glm::mat4 inverseViewProjection;
    glm::vec4 cameraPosition;
    glm::vec4 cameraRight;
    glm::vec4 cameraUp;
    glm::vec4 cameraForward;
    glm::vec4 screenSize;
    glm::vec4 time;
    glm::vec4 ambientSky;
    glm::vec4 ambientGround;
    glm::vec4 fogColor;
    glm::vec4 fogParams;
    glm::vec4 skyTop;
    glm::vec4 skyHorizon;
};
static_assert(sizeof(FrameBlock) == 4 * 64 + 12 * 16, "std140 layout");

// Mirrors NcLights.
struct LightBlock {
    glm::vec4 position[kMaxLights];
    glm::vec4 direction[kMaxLights];
    glm::vec4 color[kMaxLights];
    glm::vec4 spot[kMaxLights];
    /// The dim lights opening the block, the lights after them (for the generic variants).
    glm::ivec4 count;
};
static_assert(sizeof(LightBlock) == 4 * 16 * kMaxLights + 16, "std140 layout");

// What the GL state is known to be, so draws only change what differs. -1: unknown.
struct StateCache {
    int blend = -1;
    int cull = -1;
    int depthTest = -1;
    int depthWrite = -1;
};
StateCache g_State;

void SetBlend(int blend) {
    if (g_State.blend == blend) return;
    g_State.blend = blend;
    switch (static_cast<BlendMode>(blend)) {
        case BlendMode::Opaque: glDisable(GL_BLEND); return;
        case BlendMode::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
        case BlendMode::Additive: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
        case BlendMode::Multiply: glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE); break;
    }
    glEnable(GL_BLEND);
}

void SetCull(int cull) {
    if (g_State.cull == cull) return;
    g_State.cull = cull;
    switch (static_cast<CullMode>(cull)) {
        case CullMode::Back: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
        case CullMode::Front: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
        case CullMode::Off: glDisable(GL_CULL_FACE); break;
    }
}

void SetDepth(bool test, bool write) {
    const int t = test ? 1 : 0;
    const int w = write ? 1 : 0;
    if (g_State.depthTest != t) {
        g_State.depthTest = t;
        // Always-pass instead of disabling keeps depth writes working without a test.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(test ? GL_LEQUAL : GL_ALWAYS);
    }
    if (g_State.depthWrite != w) {
        g_State.depthWrite = w;
        glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
}

double NowMilliseconds() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

GLenum ColorInternalFormat(RenderTextureFormat f) { return f == RenderTextureFormat::R8 ? GL_R8 : GL_RGBA8; }

}  // namespace

Renderer::Renderer(GlSurface& surface) : m_Surface(surface), m_Serial(GpuGarbage::RegisterOwner()) {
    // The software rasteriser allocates and frees its vertex and binning buffers (hundreds of
    // kilobytes each) every draw. With the allocator's defaults, whether they come back as fresh
    // mappings, and from freshly trimmed heap, depends on the order of the first frames: in one
    // run in two every frame then faults in tens of megabytes of new pages and takes half as long
    // again. Keeping freed memory in the process makes every run the fast one.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    glGenBuffers(1, &m_FrameBlock);
    glBindBuffer(GL_UNIFORM_BUFFER, m_FrameBlock);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, ShaderLibrary::kFrameBlockBinding, m_FrameBlock);
    glGenBuffers(1, &m_LightBuffer);
    GLint alignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    const auto align = static_cast<std::size_t>(std::max(alignment, 16));
    m_LightBlockStride = (sizeof(LightBlock) + align - 1) / align * align;
    glGenBuffers(1, &m_InstanceBuffer);
    glGenBuffers(1, &m_PassInstanceBuffer);
    // Mesa compiles a program's vertex code for the layout of the vertex arrays it is drawn from,
    // and a vertex array whose attributes were re-pointed more than four times gets a layout of
    // its own: pointing the instance attributes at each batch's instances made every program
    // compile twice (35-50 ms each without a shader cache), in whichever frame a mesh passed its
    // fifth batch. With a base instance the attributes are pointed once, when a mesh's vertex
    // array is made, and every mesh has the same layout.
    m_BaseInstance = glDrawElementsInstancedBaseInstance != nullptr && (GLEW_VERSION_4_2 || GLEW_ARB_base_instance);
    glGenVertexArrays(1, &m_EmptyVertexArray);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_WhiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_WhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_TextureKinds[m_WhiteTexture] = DrawVariants::TextureKind(1, 1, DrawVariants::kRepeat);

    glGenVertexArrays(1, &m_OverlayVertexArray);
    glGenBuffers(1, &m_OverlayVertexBuffer);
    glGenBuffers(1, &m_OverlayIndexBuffer);
    glBindVertexArray(m_OverlayVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_OverlayVertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_OverlayIndexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, color)));

    BuildSkyDome();
    glGenVertexArrays(1, &m_StarVertexArray);
    glGenBuffers(1, &m_StarBuffer);
    glBindVertexArray(m_StarVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_StarBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    glBindVertexArray(0);

    // Meshes wind clockwise seen from outside; the view is left-handed.
    glFrontFace(GL_CW);
    // Desktop GL needs this for gl_PointSize; GLES always honours it.
    glEnable(GL_PROGRAM_POINT_SIZE);
    while (glGetError() != GL_NO_ERROR) {
    }
}

Renderer::~Renderer() {
    m_ProgramCache.Clear();
    for (Temporary& t : m_Temporaries) DeleteTemporary(t);
    if (m_CameraCopyTexture) glDeleteTextures(1, &m_CameraCopyTexture);
    if (m_RetainedColor) glDeleteRenderbuffers(1, &m_RetainedColor);
    if (m_RetainedFramebuffer) glDeleteFramebuffers(1, &m_RetainedFramebuffer);
    if (m_CameraCopyFramebuffer) glDeleteFramebuffers(1, &m_CameraCopyFramebuffer);
    for (std::uint32_t name : m_OwnedTextures) glDeleteTextures(1, &name);
    for (std::uint32_t name : m_OwnedBuffers) glDeleteBuffers(1, &name);
    for (std::uint32_t name : m_OwnedVertexArrays) glDeleteVertexArrays(1, &name);
    const GLuint buffers[] = {m_FrameBlock, m_LightBuffer, m_InstanceBuffer, m_PassInstanceBuffer, m_StarBuffer, m_OverlayVertexBuffer,
                              m_OverlayIndexBuffer, m_SkyVertexBuffer, m_SkyIndexBuffer};
    glDeleteBuffers(static_cast<GLsizei>(std::size(buffers)), buffers);
    const GLuint arrays[] = {m_EmptyVertexArray, m_StarVertexArray, m_OverlayVertexArray, m_SkyVertexArray};
    glDeleteVertexArrays(static_cast<GLsizei>(std::size(arrays)), arrays);
    glDeleteTextures(1, &m_WhiteTexture);
    GpuGarbage::UnregisterOwner(m_Serial);
    g_State = {};
}

glm::ivec2 Renderer::TargetSize() const { return m_Surface.DrawableSize(); }

void Renderer::DrainGarbage() {
    m_Garbage.clear();
    GpuGarbage::Take(m_Serial, m_Garbage);
    for (const GpuGarbage::Entry& e : m_Garbage) {
        GLuint name = e.name;
        switch (e.kind) {
            case GpuGarbage::Kind::Texture:
                if (m_OwnedTextures.erase(name)) {
                    glDeleteTextures(1, &name);
                    m_TextureKinds.erase(name);
                }
                break;
            case GpuGarbage::Kind::Buffer:
                if (m_OwnedBuffers.erase(name)) glDeleteBuffers(1, &name);
                break;
            case GpuGarbage::Kind::VertexArray:
                if (m_OwnedVertexArrays.erase(name)) glDeleteVertexArrays(1, &name);
                break;
        }
    }
}

void Renderer::RenderFrame(const RendererData& pipeline, const RenderSettings* settings,
                           std::span<const OverlayList* const> overlays) {
    const double start = NowMilliseconds();
    ++m_Frame;
    m_Stats = {};
    g_State = {};
    m_CurrentProgram = 0;
    glUseProgram(0);
    DrainGarbage();
    static const RenderSettings kDefaults;
    const RenderSettings& environment = settings ? *settings : kDefaults;

    const glm::ivec2 size = TargetSize();
    glBindFramebuffer(GL_FRAMEBUFFER, m_Surface.Framebuffer());
    m_CurrentFramebuffer = m_Surface.Framebuffer();
    m_TargetKind = 0;
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);

    m_Cameras.assign(Camera::All().begin(), Camera::All().end());
    std::stable_sort(m_Cameras.begin(), m_Cameras.end(), [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    if (m_Cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : m_Cameras) {
        RenderCamera(*camera, pipeline, environment);
        ++m_Stats.cameras;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, m_Surface.Framebuffer());
    m_TargetKind = 0;
    if (m_Warmup) glViewport(0, 0, kWarmupCorner, kWarmupCorner);
    else glViewport(0, 0, size.x, size.y);
    for (const OverlayList* list : overlays)
        if (list) DrawOverlay(*list, size);
    if (m_Warmup) DrawOverlay(m_Warmup->UiTextures(), size);
    glBindVertexArray(0);
    glFlush();
    m_Stats.cpuMilliseconds = NowMilliseconds() - start;
}

void Renderer::CollectLights(const glm::vec3& cameraPosition) {
    m_Lights.clear();
    // Lights at zero intensity keep their slot but reach nothing (see m_LightReach).
    for (const Light* light : Light::All()) m_Lights.push_back(light);
    // Too many: keep directional lights, then the brightest as seen from the camera.
    auto score = [&](const Light* l) {
        if (l->Type() == LightType::Directional) return 1e30f;
        const glm::vec3 d = l->GetTransform().Position() - cameraPosition;
        return l->Intensity() * l->Range() * l->Range() / (1.0f + glm::dot(d, d));
    };
    if (static_cast<int>(m_Lights.size()) > kMaxLights) {
        std::partial_sort(m_Lights.begin(), m_Lights.begin() + kMaxLights, m_Lights.end(),
                          [&](const Light* a, const Light* b) { return score(a) > score(b); });
        m_Lights.resize(kMaxLights);
    }
    m_LightReach.clear();
    m_LightEntries.clear();
    m_DimLights = 0;
    for (const Light* light : m_Lights) {
        const Transform& lt = light->GetTransform();
        const glm::vec3 forward = glm::normalize(lt.Forward());
        const float range = light->Range();
        LightEntry e;
        if (light->Type() == LightType::Directional) {
            e.position = glm::vec4(-forward, 0.0f);
            e.direction = glm::vec4(-forward, 0.0f);
        } else {
            e.position = glm::vec4(lt.Position(), 1.0f);
            e.direction = glm::vec4(-forward, 1.0f / (range * range));
        }
        e.color = glm::vec4(light->Color() * light->Intensity(), 1.0f);
        if (light->Type() == LightType::Spot) {
            const float cosOuter = std::cos(glm::radians(light->SpotAngle() * 0.5f));
            const float cosInner = std::cos(glm::radians(light->InnerSpotAngle() * 0.5f));
            e.spot = glm::vec4(cosOuter, 1.0f / std::max(cosInner - cosOuter, 1e-4f), 0.0f, 0.0f);
        } else {
            e.spot = glm::vec4(-2.0f, 1.0f, 0.0f, 0.0f);
        }
        m_LightEntries.push_back(e);
        const glm::vec3 level = light->Color() * light->Intensity();
        if (std::max({level.r, level.g, level.b}) <= kVertexLightLevel) m_DimLights |= 1u << (m_LightEntries.size() - 1);
        if (light->Intensity() <= 0.0f || light->Color() == glm::vec3(0.0f)) {
            m_LightReach.push_back(LightReach::Nowhere());
        } else if (light->Type() == LightType::Directional) {
            m_LightReach.push_back(LightReach::Everywhere());
        } else if (light->Type() == LightType::Point) {
            m_LightReach.push_back(LightReach::Sphere(lt.Position(), range));
        } else {
            m_LightReach.push_back(LightReach::Cone(lt.Position(), range, forward, light->SpotAngle()));
        }
    }
}

std::uint32_t Renderer::LightsReaching(const Bounds& bounds) const {
    std::uint32_t lights = 0;
    for (std::size_t i = 0; i < m_LightReach.size(); ++i)
        if (m_LightReach[i].Touches(bounds)) lights |= 1u << i;
    return lights;
}

std::uint32_t Renderer::DimLightsOf(std::uint32_t lights) const {
    std::uint32_t dim = lights & m_DimLights;
    while (std::popcount(dim) > kMaxVertexLights) dim &= ~(std::uint32_t{1} << (31 - std::countl_zero(dim)));
    return dim;
}

void Renderer::UploadLightSets() {
    m_LightSets.clear();
    const std::uint32_t all = m_Lights.empty() ? 0u : static_cast<std::uint32_t>((std::uint64_t{1} << m_Lights.size()) - 1u);
    m_LightSets.push_back(all);
    for (const Batch& b : m_OpaqueBatches)
        if (std::find(m_LightSets.begin(), m_LightSets.end(), b.lights) == m_LightSets.end()) m_LightSets.push_back(b.lights);
    m_LightBlocks.assign(m_LightSets.size() * m_LightBlockStride, 0);
    for (std::size_t set = 0; set < m_LightSets.size(); ++set) {
        // Entries past the set's lights stay zero: no colour, no light.
        // The dim lights first, for shaders that sum them per vertex (see Program).
        LightBlock block{};
        int count = 0;
        const std::uint32_t dim = DimLightsOf(m_LightSets[set]);
        for (std::uint32_t part : {dim, m_LightSets[set] & ~dim})
            for (std::uint32_t bits = part; bits; bits &= bits - 1) {
                const LightEntry& e = m_LightEntries[static_cast<std::size_t>(std::countr_zero(bits))];
                block.position[count] = e.position;
                block.direction[count] = e.direction;
                block.color[count] = e.color;
                block.spot[count] = e.spot;
                ++count;
            }
        block.count = glm::ivec4(std::popcount(dim), count - std::popcount(dim), 0, 0);
        std::memcpy(m_LightBlocks.data() + set * m_LightBlockStride, &block, sizeof block);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, m_LightBuffer);
    // A fresh store, as for the instances: the previous frame's draws may still read the old one.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(m_LightBlocks.size()), m_LightBlocks.data(), GL_STREAM_DRAW);
    m_BoundLights = ~0u;
    BindLightSet(all);
}

void Renderer::BindLightSet(std::uint32_t lights) {
    if (lights == m_BoundLights) return;
    const auto it = std::find(m_LightSets.begin(), m_LightSets.end(), lights);
    // Sets not uploaded (none should be) fall back to all the lights, which is never wrong.
    const std::size_t set = it == m_LightSets.end() ? 0 : static_cast<std::size_t>(it - m_LightSets.begin());
    glBindBufferRange(GL_UNIFORM_BUFFER, ShaderLibrary::kLightBlockBinding, m_LightBuffer,
                      static_cast<GLintptr>(set * m_LightBlockStride), static_cast<GLsizeiptr>(sizeof(LightBlock)));
    m_BoundLights = m_LightSets[set];
}

void Renderer::UploadFrameBlock(const CameraFrame& frame, const Camera& camera, const RenderSettings& settings) {
    FrameBlock b{};
    const Transform& t = camera.GetTransform();
    b.view = frame.view;
    b.projection = frame.projection;
    b.viewProjection = frame.projection * frame.view;
    b.inverseViewProjection = glm::inverse(b.viewProjection);
    b.cameraPosition = glm::vec4(t.Position(), 1.0f);
    b.cameraRight = glm::vec4(t.Right(), 0.0f);
    b.cameraUp = glm::vec4(t.Up(), 0.0f);
    b.cameraForward = glm::vec4(t.Forward(), 0.0f);
    b.screenSize = glm::vec4(frame.size.x, frame.size.y, 1.0f / static_cast<float>(frame.size.x), 1.0f / static_cast<float>(frame.size.y));
    b.time = glm::vec4(static_cast<float>(Time::GameTime()), Time::DeltaTime(), static_cast<float>(Time::RealTime()), 0.0f);
    b.ambientSky = glm::vec4(settings.ambient.sky, 1.0f);
    b.ambientGround = glm::vec4(settings.ambient.ground, 1.0f);
    const RenderSettings::Fog& fog = settings.fog;
    b.fogColor = glm::vec4(fog.color, static_cast<float>(fog.mode));
    const float span = std::max(fog.end - fog.start, 1e-3f);
    b.fogParams = glm::vec4(fog.density, fog.start, fog.end, 1.0f / span);
    b.skyTop = glm::vec4(settings.sky.top, 1.0f);
    b.skyHorizon = glm::vec4(settings.sky.horizon, 1.0f);
    m_Stats.lights = std::max(m_Stats.lights, static_cast<int>(m_Lights.size()));
    glBindBuffer(GL_UNIFORM_BUFFER, m_FrameBlock);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof b, &b);
    glBindBufferBase(GL_UNIFORM_BUFFER, ShaderLibrary::kFrameBlockBinding, m_FrameBlock);
}

void Renderer::Cull(const CameraFrame& frame, std::uint32_t cullingMask) {
    const glm::mat4 m = frame.projection * frame.view;
    glm::vec4 planes[6];
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = row3 + row0;
    planes[1] = row3 - row0;
    planes[2] = row3 + row1;
    planes[3] = row3 - row1;
    planes[4] = row3 + row2;
    planes[5] = row3 - row2;
    // Pixels per metre at unit distance (perspective) or everywhere (orthographic), for choosing
    // meshes' low-detail stand-ins.
    const bool orthographic = frame.projection[2][3] == 0.0f;
    const float pixelsPerMetre = 0.5f * static_cast<float>(frame.size.y) * frame.projection[1][1];
    m_Visible.clear();
    m_Coverage.resize(m_Items.size());
    m_ItemLights.resize(m_Items.size());
    m_ItemPerVertex.resize(m_Items.size());
    for (std::uint32_t i = 0; i < m_Items.size(); ++i) {
        const DrawItem& item = m_Items[i];
        if (!(cullingMask & (1u << (static_cast<unsigned>(item.layer) & 31u)))) continue;
        const glm::vec3 c = item.worldBounds.center;
        const glm::vec3 e = item.worldBounds.extents;
        bool inside = true;
        for (const glm::vec4& p : planes) {
            const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
            const float r = std::abs(p.x) * e.x + std::abs(p.y) * e.y + std::abs(p.z) * e.z;
            if (d + r < 0.0f) {
                inside = false;
                break;
            }
        }
        if (!inside) continue;
        // Rough share of the image, to draw the large surfaces first.
        const glm::vec3 toCamera = c - m_CameraPosition;
        const float distance2 = glm::dot(toCamera, toCamera);
        m_Coverage[i] = glm::dot(e, e) / std::max(distance2, 1e-4f);
        m_ItemPerVertex[i] = 0;
        if (item.mesh->LowDetail()) {
            const float detail = orthographic ? pixelsPerMetre : pixelsPerMetre / std::sqrt(std::max(distance2, 1e-8f));
            const Mesh& drawn = item.mesh->ForDetail(detail);
            m_ItemPerVertex[i] = &drawn != item.mesh ? 1 : 0;
            m_Items[i].mesh = &drawn;
        }
        // Each object is shaded with the lights that reach it only: most of the yard is touched
        // by three or four of its eight.
        m_ItemLights[i] = LightsReaching(item.worldBounds);
        m_Visible.push_back(i);
    }
}

void Renderer::SortVisible() {
    m_Opaque.clear();
    m_Transparent.clear();
    m_Distance.resize(m_Items.size());
    for (std::uint32_t i : m_Visible) {
        const DrawItem& item = m_Items[i];
        const glm::vec3 d = item.sortPoint - m_CameraPosition;
        m_Distance[i] = glm::dot(d, d);
        (item.material->IsTransparent() ? m_Transparent : m_Opaque).push_back(i);
    }
    const std::vector<DrawItem>& items = m_Items;
    const std::vector<float>& dist = m_Distance;
    // Opaque: by state for instancing, then near to far inside a batch so hidden pixels fail the
    // depth test before shading.
    m_OpaqueKeys.clear();
    for (std::uint32_t i : m_Opaque) {
        const DrawItem& item = items[i];
        m_OpaqueKeys.push_back({item.material->GetRenderQueue(), item.material->BatchKey(), item.mesh->Id(), m_ItemLights[i], dist[i], i});
    }
    std::sort(m_OpaqueKeys.begin(), m_OpaqueKeys.end(), [](const OpaqueKey& x, const OpaqueKey& y) {
        if (x.queue != y.queue) return x.queue < y.queue;
        if (x.batch != y.batch) return x.batch < y.batch;
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        if (x.lights != y.lights) return x.lights < y.lights;
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.index < y.index;
    });
    for (std::size_t k = 0; k < m_OpaqueKeys.size(); ++k) m_Opaque[k] = m_OpaqueKeys[k].index;
    // Transparent: far to near; items of one drawable stay together so they can batch.
    std::sort(m_Transparent.begin(), m_Transparent.end(), [&](std::uint32_t a, std::uint32_t b) {
        const DrawItem& x = items[a];
        const DrawItem& y = items[b];
        if (x.material->GetRenderQueue() != y.material->GetRenderQueue())
            return x.material->GetRenderQueue() < y.material->GetRenderQueue();
        if (dist[a] != dist[b]) return dist[a] > dist[b];
        if (x.group != y.group) return x.group < y.group;
        return a < b;
    });
}

void Renderer::BuildBatches(std::span<const std::uint32_t> order, const Material* override, std::vector<Batch>& batches,
                            std::vector<InstanceData>& instances, bool ownLights) const {
    const std::uint32_t all = m_Lights.empty() ? 0u : static_cast<std::uint32_t>((std::uint64_t{1} << m_Lights.size()) - 1u);
    for (std::uint32_t index : order) {
        const DrawItem& item = m_Items[index];
        const Material* material = override ? override : item.material;
        const std::uint32_t lights = ownLights ? m_ItemLights[index] : all;
        const bool perVertex = ownLights && m_ItemPerVertex[index] != 0;
        const bool joins = !batches.empty() && batches.back().mesh == item.mesh && batches.back().lights == lights &&
                           batches.back().perVertex == perVertex &&
                           (override || batches.back().material->BatchKey() == material->BatchKey());
        if (joins) {
            ++batches.back().count;
        } else {
            batches.push_back({item.mesh, material, static_cast<std::uint32_t>(instances.size()), 1, lights, perVertex, 0.0f});
        }
        batches.back().coverage += m_Coverage[index];
        if (override) instances.push_back({item.model, override->BaseColor(), override->EmissionColor()});
        else instances.push_back({item.model, item.color, item.emission});
    }
}

void Renderer::UploadInstances(std::uint32_t buffer, const std::vector<InstanceData>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A fresh store each time: rewriting one the frame's draws still use would make the driver
    // finish them first (llvmpipe flushes and waits).
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)), instances.data(),
                 GL_STREAM_DRAW);
}

void Renderer::RenderCamera(Camera& camera, const RendererData& pipeline, const RenderSettings& settings) {
    // The warm-up is no frame of the game's: its callbacks run for real frames only.
    if (!m_Warmup) RenderEvents::InvokeBeginCameraRendering(camera);
    if (!camera.IsActiveAndEnabled()) return;

    const glm::ivec2 target = TargetSize();
    const glm::vec4 rect = glm::clamp(camera.Rect(), 0.0f, 1.0f);
    const glm::ivec4 viewport(static_cast<int>(rect.x * static_cast<float>(target.x)), static_cast<int>(rect.y * static_cast<float>(target.y)),
                              std::max(1, static_cast<int>(rect.z * static_cast<float>(target.x))),
                              std::max(1, static_cast<int>(rect.w * static_cast<float>(target.y))));
    m_CameraViewport = viewport;
    camera.SetPixelSize({viewport.z, viewport.w});

    CameraFrame frame;
    frame.camera = &camera;
    frame.size = {viewport.z, viewport.w};
    frame.view = camera.ViewMatrix();
    frame.projection = camera.ProjectionMatrix();
    frame.gpu = true;
    m_CameraPosition = camera.GetTransform().Position();
    // The warm-up culls, picks stand-ins and sizes targets for the camera's real viewport, and
    // draws into a corner of it.
    if (m_Warmup) m_CameraViewport = glm::ivec4(0, 0, kWarmupCorner, kWarmupCorner);

    CollectLights(m_CameraPosition);
    UploadFrameBlock(frame, camera, settings);

    m_Items.clear();
    for (Drawable* drawable : Drawable::All()) drawable->CollectDrawItems(m_Items);
    Cull(frame, camera.CullingMask());
    SortVisible();
    m_Instances.clear();
    m_OpaqueBatches.clear();
    m_TransparentBatches.clear();
    BuildBatches(m_Opaque, nullptr, m_OpaqueBatches, m_Instances, true);
    // Light geometry first (the ground, walls, buildings: few triangles, many pixels), biggest
    // surfaces first: handed to the rasteriser threads at once (see DrawBatches), they are shaded
    // while this thread still transforms the crowd's many small instances. Queues keep their order.
    auto heavy = [](const Batch& b) { return b.mesh->TriangleCount() * b.count > kHeavyBatchTriangles; };
    std::stable_sort(m_OpaqueBatches.begin(), m_OpaqueBatches.end(), [&](const Batch& a, const Batch& b) {
        const int qa = a.material->GetRenderQueue();
        const int qb = b.material->GetRenderQueue();
        if (qa != qb) return qa < qb;
        if (heavy(a) != heavy(b)) return heavy(b);
        return a.coverage > b.coverage;
    });
    const auto firstHeavy = std::find_if(m_OpaqueBatches.begin(), m_OpaqueBatches.end(), heavy);
    const auto lightBatches = static_cast<std::size_t>(firstHeavy - m_OpaqueBatches.begin());
    // Transparent items keep every light: per-item sets would split the particles of one system.
    BuildBatches(m_Transparent, nullptr, m_TransparentBatches, m_Instances, false);
    if (m_Warmup) AddWarmupBatches(camera);
    UploadInstances(m_InstanceBuffer, m_Instances);
    UploadLightSets();

    m_Passes.Clear();
    pipeline.AddRenderPasses(m_Passes, frame);

    BindCameraTarget();
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
    GLbitfield clear = 0;
    switch (camera.ClearFlags()) {
        case CameraClear::Skybox:
            // The sky dome covers every pixel the scene leaves, so colour needs no clear.
            clear = GL_DEPTH_BUFFER_BIT;
            break;
        case CameraClear::SolidColor: {
            const glm::vec4 c = camera.BackgroundColor();
            glClearColor(c.r, c.g, c.b, c.a);
            clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
            break;
        }
        case CameraClear::DepthOnly: clear = GL_DEPTH_BUFFER_BIT; break;
        case CameraClear::Nothing: break;
    }
    if (clear) {
        SetDepth(true, true);
        glClear(clear);
    }
    glDisable(GL_SCISSOR_TEST);

    // The biggest light surfaces, then the other light batches, each handed on once submitted.
    std::size_t flushes[2] = {0, 0};
    std::size_t flushCount = 0;
    if (lightBatches < m_OpaqueBatches.size()) {
        if (lightBatches > 2 * kEarlyFlushBatches) flushes[flushCount++] = kEarlyFlushBatches;
        flushes[flushCount++] = lightBatches;
    }
    DrawBatches(m_OpaqueBatches, m_InstanceBuffer, nullptr, std::span<const std::size_t>(flushes, flushCount));
    RunPasses(RenderPassEvent::AfterOpaque, frame);
    if (camera.ClearFlags() == CameraClear::Skybox) DrawSky(settings);
    RunPasses(RenderPassEvent::BeforeTransparent, frame);
    DrawBatches(m_TransparentBatches, m_InstanceBuffer, nullptr);
    RunPasses(RenderPassEvent::AfterTransparent, frame);
    ReleaseTemporaries();
}

void Renderer::PointInstanceAttributes(std::uint32_t buffer, std::size_t first) {
    constexpr auto kStride = static_cast<GLsizei>(sizeof(InstanceData));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = first * sizeof(InstanceData);
    for (int column = 0; column < 4; ++column)
        glVertexAttribPointer(static_cast<GLuint>(ShaderLibrary::kAttribInstanceModel + column), 4, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<void*>(base + static_cast<std::size_t>(column) * sizeof(glm::vec4)));
    glVertexAttribPointer(ShaderLibrary::kAttribInstanceColor, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
    glVertexAttribPointer(ShaderLibrary::kAttribInstanceEmission, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, emission)));
}

void Renderer::DrawBatches(std::span<const Batch> batches, std::uint32_t instanceBuffer, const Material* override,
                           std::span<const std::size_t> flushAfter) {
    for (const Batch& batch : batches) {
        const Material& material = override ? *override : *batch.material;
        DrawVariants::State state;
        ShaderProgram* program = Program(material, batch.lights, batch.perVertex, batch.generic, -1, 0, state);
        if (!program || material.GetShader()->GetGeometry() != Shader::Geometry::Object) continue;
        if (m_CurrentProgram != program->Name()) {
            glUseProgram(program->Name());
            m_CurrentProgram = program->Name();
        }
        BindLightSet(batch.lights);
        ApplyState(material);
        ApplyMaterial(*program, material, -1, 0);
        EnsureMesh(*batch.mesh);
        glBindVertexArray(batch.mesh->m_GpuVertexArray);
        if (m_BaseInstance) {
            glDrawElementsInstancedBaseInstance(GL_TRIANGLES, static_cast<GLsizei>(batch.mesh->m_GpuIndexCount), GL_UNSIGNED_INT, nullptr,
                                                static_cast<GLsizei>(batch.count), batch.first);
        } else {
            PointInstanceAttributes(instanceBuffer, batch.first);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(batch.mesh->m_GpuIndexCount), GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(batch.count));
        }
        RecordDraw(state, material.GetShader()->Name().c_str());
        ++m_Stats.drawCalls;
        // Llvmpipe rasterises only what was flushed: the surfaces drawn so far go to the
        // rasteriser threads while the rest is still being set up here.
        const auto drawn = static_cast<std::size_t>(&batch - batches.data()) + 1;
        if (std::find(flushAfter.begin(), flushAfter.end(), drawn) != flushAfter.end()) glFlush();
        m_Stats.triangles += static_cast<std::int64_t>(batch.mesh->m_GpuIndexCount / 3) * batch.count;
        if (!override) {
            ++m_Stats.batches;
            m_Stats.instances += static_cast<int>(batch.count);
        }
    }
}

void Renderer::RunPasses(RenderPassEvent event, const CameraFrame& frame) {
    bool ran = false;
    for (RenderPass* pass : m_Passes.Passes()) {
        if (pass->Event() != event) continue;
        m_Commands.Clear();
        pass->Execute(m_Commands, frame);
        ExecuteCommands(m_Commands, frame);
        ++m_Stats.passes;
        ran = true;
    }
    if (ran) {
        BindCameraTarget();
        glBindBufferBase(GL_UNIFORM_BUFFER, ShaderLibrary::kFrameBlockBinding, m_FrameBlock);
    }
}

void Renderer::ExecuteCommands(const CommandBuffer& commands, const CameraFrame& frame) {
    using Op = CommandBuffer::Op;
    for (const CommandBuffer::Command& c : commands.Commands()) {
        switch (c.op) {
            case Op::GetTemporary: {
                RenderTextureDesc desc = c.desc;
                const int divisor = std::max(desc.downsample, 1);
                if (desc.width <= 0) desc.width = std::max(1, frame.size.x / divisor);
                if (desc.height <= 0) desc.height = std::max(1, frame.size.y / divisor);
                Temporary& t = AcquireTemporary(c.target.nameId, desc);
                m_GlobalTextures[c.target.nameId] = t.texture;
                break;
            }
            case Op::ReleaseTemporary:
                if (Temporary* t = FindTemporary(c.target.nameId)) {
                    t->inUse = false;
                    m_GlobalTextures.erase(c.target.nameId);
                }
                break;
            case Op::SetTarget: BindTarget(c.target); break;
            case Op::Clear: {
                GLbitfield bits = 0;
                if (c.clearColor) {
                    glClearColor(c.value.r, c.value.g, c.value.b, c.value.a);
                    bits |= GL_COLOR_BUFFER_BIT;
                }
                if (c.clearDepth) {
                    SetDepth(true, true);
                    bits |= GL_DEPTH_BUFFER_BIT;
                }
                if (m_CurrentFramebuffer == m_Surface.Framebuffer()) {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(m_CameraViewport.x, m_CameraViewport.y, m_CameraViewport.z, m_CameraViewport.w);
                }
                if (bits) glClear(bits);
                glDisable(GL_SCISSOR_TEST);
                break;
            }
            case Op::Blit: {
                std::uint32_t sourceTexture = 0;
                GLuint sourceFramebuffer = 0;
                glm::ivec4 sourceRect(0);
                if (c.source.kind == RenderTargetId::Kind::CameraTarget) {
                    sourceFramebuffer = m_Surface.Framebuffer();
                    sourceRect = m_CameraViewport;
                    if (c.material) sourceTexture = CopyCameraColor();
                } else if (Temporary* t = FindTemporary(c.source.nameId)) {
                    sourceTexture = t->texture;
                    sourceFramebuffer = t->framebuffer;
                    sourceRect = glm::ivec4(0, 0, t->size.x, t->size.y);
                } else {
                    Log::Error("Renderer: blit from the unknown temporary '{}'", ShaderProperty::Name(c.source.nameId));
                    break;
                }
                if (!c.material) {
                    glm::ivec4 destRect = m_CameraViewport;
                    GLuint destFramebuffer = m_Surface.Framebuffer();
                    if (c.target.kind == RenderTargetId::Kind::Temporary) {
                        Temporary* d = FindTemporary(c.target.nameId);
                        if (!d) break;
                        destFramebuffer = d->framebuffer;
                        destRect = glm::ivec4(0, 0, d->size.x, d->size.y);
                    }
                    if (destFramebuffer == sourceFramebuffer) break;
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer);
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destFramebuffer);
                    const bool sameSize = sourceRect.z == destRect.z && sourceRect.w == destRect.w;
                    glBlitFramebuffer(sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.z, sourceRect.y + sourceRect.w, destRect.x,
                                      destRect.y, destRect.x + destRect.z, destRect.y + destRect.w, GL_COLOR_BUFFER_BIT,
                                      sameSize ? GL_NEAREST : GL_LINEAR);
                    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer);
                    ++m_Stats.drawCalls;
                    break;
                }
                BindTarget(c.target);
                DrawFullScreenTriangle(*c.material, ShaderProperty::MainTex(), sourceTexture);
                break;
            }
            case Op::DrawFullScreen: DrawFullScreenTriangle(*c.material, -1, 0); break;
            case Op::DrawRenderers: {
                m_Scratch.clear();
                auto select = [&](const std::vector<std::uint32_t>& list) {
                    for (std::uint32_t i : list)
                        if (c.layerMask & (1u << (static_cast<unsigned>(m_Items[i].layer) & 31u))) m_Scratch.push_back(i);
                };
                if (c.queues != RenderQueueRange::Transparent) select(m_Opaque);
                if (c.queues != RenderQueueRange::Opaque) select(m_Transparent);
                if (c.material)
                    std::stable_sort(m_Scratch.begin(), m_Scratch.end(),
                                     [&](std::uint32_t a, std::uint32_t b) { return m_Items[a].mesh->Id() < m_Items[b].mesh->Id(); });
                m_PassBatches.clear();
                m_PassInstances.clear();
                // Drawn by base instance, every instance is read from the one buffer the meshes
                // point at: the pass's go after the camera's, which its later batches still read.
                if (m_BaseInstance) m_PassInstances = m_Instances;
                BuildBatches(m_Scratch, c.material, m_PassBatches, m_PassInstances, false);
                const std::uint32_t buffer = m_BaseInstance ? m_InstanceBuffer : m_PassInstanceBuffer;
                UploadInstances(buffer, m_PassInstances);
                DrawBatches(m_PassBatches, buffer, c.material);
                break;
            }
            case Op::SetGlobalTexture:
                if (c.source.kind == RenderTargetId::Kind::CameraTarget) {
                    m_GlobalTextures[c.nameId] = CopyCameraColor();
                } else if (Temporary* t = FindTemporary(c.source.nameId)) {
                    m_GlobalTextures[c.nameId] = t->texture;
                }
                break;
            case Op::SetGlobalCpuTexture:
                if (c.texture) m_GlobalImages[c.nameId] = c.texture;
                else m_GlobalImages.erase(c.nameId);
                break;
            case Op::SetGlobalVector: m_GlobalVectors[c.nameId] = c.value; break;
        }
    }
}

void Renderer::DrawFullScreenTriangle(const Material& material, int overrideTextureId, std::uint32_t overrideTexture) {
    DrawVariants::State state;
    ShaderProgram* program = Program(material, 0, false, false, overrideTextureId, overrideTexture, state);
    if (!program || material.GetShader()->GetGeometry() != Shader::Geometry::FullScreen) return;
    state.depthTest = false;
    state.depthWrite = false;
    glUseProgram(program->Name());
    m_CurrentProgram = program->Name();
    SetBlend(static_cast<int>(material.GetBlendMode()));
    SetCull(static_cast<int>(CullMode::Off));
    SetDepth(false, false);
    ApplyMaterial(*program, material, overrideTextureId, overrideTexture);
    glBindVertexArray(m_EmptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    RecordDraw(state, material.GetShader()->Name().c_str());
    ++m_Stats.drawCalls;
    ++m_Stats.triangles;
}

void Renderer::BuildSkyDome() {
    // Rings crowd the horizon, where the gradient and the fog change fastest.
    constexpr float kRings[] = {-90, -40, -15, -6, -2, 0, 1.5f, 4, 8, 14, 22, 35, 55, 75, 90};
    constexpr int kSegments = 48;
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
    const int rings = static_cast<int>(std::size(kRings));
    for (int r = 0; r < rings; ++r) {
        const float elevation = glm::radians(kRings[r]);
        for (int s = 0; s <= kSegments; ++s) {
            const float azimuth = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(kSegments);
            vertices.emplace_back(std::cos(elevation) * std::sin(azimuth), std::sin(elevation), std::cos(elevation) * std::cos(azimuth));
        }
    }
    const auto row = static_cast<std::uint32_t>(kSegments + 1);
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const std::uint32_t a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            indices.insert(indices.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
        }
    glGenVertexArrays(1, &m_SkyVertexArray);
    glGenBuffers(1, &m_SkyVertexBuffer);
    glGenBuffers(1, &m_SkyIndexBuffer);
    glBindVertexArray(m_SkyVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_SkyVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec3)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_SkyIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    m_SkyIndexCount = static_cast<int>(indices.size());
}

void Renderer::DrawSky(const RenderSettings& settings) {
    if (ShaderProgram* sky = m_ProgramCache.GetBuiltIn(ProgramCache::BuiltIn::Sky)) {
        glUseProgram(sky->Name());
        m_CurrentProgram = sky->Name();
        SetBlend(static_cast<int>(BlendMode::Opaque));
        // Seen from inside: no face is a back face.
        SetCull(static_cast<int>(CullMode::Off));
        SetDepth(true, false);
        glBindVertexArray(m_SkyVertexArray);
        glDrawElements(GL_TRIANGLES, m_SkyIndexCount, GL_UNSIGNED_INT, nullptr);
        RecordDraw({sky->Name(), static_cast<std::uint8_t>(BlendMode::Opaque), true, false, m_TargetKind, 0}, "Sky");
        ++m_Stats.drawCalls;
        m_Stats.triangles += m_SkyIndexCount / 3;
    }
    const RenderSettings::Sky& s = settings.sky;
    if (s.starCount <= 0 || s.starBrightness <= 0.0f) return;
    ShaderProgram* stars = m_ProgramCache.GetBuiltIn(ProgramCache::BuiltIn::Stars);
    if (!stars) return;
    if (s.starCount != m_StarCount || s.starSeed != m_StarSeed) {
        // A small LCG of our own: the sky must not draw from the game's random sequence.
        std::vector<glm::vec4> data;
        data.reserve(static_cast<std::size_t>(s.starCount));
        std::uint32_t state = s.starSeed * 2654435761u + 1u;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / 16777216.0f;
        };
        while (static_cast<int>(data.size()) < s.starCount) {
            const glm::vec3 d(next() * 2.0f - 1.0f, next() * 2.0f - 1.0f, next() * 2.0f - 1.0f);
            const float len2 = glm::dot(d, d);
            if (len2 < 1e-4f || len2 > 1.0f || d.y < -0.05f) continue;
            const float u = next();
            data.emplace_back(d / std::sqrt(len2), 0.2f + 0.8f * u * u * u * u);
        }
        glBindBuffer(GL_ARRAY_BUFFER, m_StarBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(glm::vec4)), data.data(), GL_STATIC_DRAW);
        m_StarCount = s.starCount;
        m_StarSeed = s.starSeed;
    }
    glUseProgram(stars->Name());
    m_CurrentProgram = stars->Name();
    static const int kPointScale = ShaderProperty::Id("u_PointScale");
    static const int kStarBrightness = ShaderProperty::Id("u_StarBrightness");
    for (const ShaderProgram::Uniform& u : stars->Uniforms()) {
        if (u.propertyId == kPointScale) glUniform1f(u.location, std::max(1.0f, static_cast<float>(m_CameraViewport.w) / 720.0f));
        if (u.propertyId == kStarBrightness) glUniform1f(u.location, s.starBrightness);
    }
    SetBlend(static_cast<int>(BlendMode::Additive));
    SetDepth(true, false);
    glBindVertexArray(m_StarVertexArray);
    glDrawArrays(GL_POINTS, 0, m_StarCount);
    RecordDraw({stars->Name(), static_cast<std::uint8_t>(BlendMode::Additive), true, false, m_TargetKind, 0}, "Stars");
    ++m_Stats.drawCalls;
}

void Renderer::DrawOverlay(const OverlayList& list, glm::ivec2 size) {
    if (list.Empty()) return;
    ShaderProgram* program = m_ProgramCache.GetBuiltIn(ProgramCache::BuiltIn::Overlay);
    if (!program) return;
    glUseProgram(program->Name());
    m_CurrentProgram = program->Name();
    static const int kScreen = ShaderProperty::Id("u_ScreenSize");
    for (const ShaderProgram::Uniform& u : program->Uniforms())
        if (u.propertyId == kScreen) glUniform2f(u.location, static_cast<float>(size.x), static_cast<float>(size.y));
    SetBlend(static_cast<int>(BlendMode::Alpha));
    SetCull(static_cast<int>(CullMode::Off));
    SetDepth(false, false);
    glBindVertexArray(m_OverlayVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_OverlayVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices().size() * sizeof(OverlayVertex)), list.Vertices().data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_OverlayIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Indices().size() * sizeof(std::uint32_t)), list.Indices().data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayCommand& cmd : list.Commands()) {
        if (cmd.indexCount == 0) continue;
        const std::uint32_t texture = cmd.texture ? TextureName(*cmd.texture) : m_WhiteTexture;
        glBindTexture(GL_TEXTURE_2D, texture);
        if (cmd.clip.z > 0) {
            if (cmd.clip.w <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            // The list's clip is top-left based; GL's scissor counts from the bottom.
            glScissor(cmd.clip.x, size.y - cmd.clip.y - cmd.clip.w, cmd.clip.z, cmd.clip.w);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(cmd.firstIndex) * sizeof(std::uint32_t)));
        const auto kind = m_TextureKinds.find(texture);
        RecordDraw({program->Name(), static_cast<std::uint8_t>(BlendMode::Alpha), false, false, 0,
                    DrawVariants::AddTexture(0, kind == m_TextureKinds.end() ? 0u : kind->second)},
                   "Overlay");
        ++m_Stats.drawCalls;
        m_Stats.triangles += cmd.indexCount / 3;
    }
    glDisable(GL_SCISSOR_TEST);
}

ProgramKey Renderer::KeyFor(const Material& material, std::uint32_t lights, bool perVertex) {
    const Shader& shader = *material.GetShader();
    const ProgramCache::LightUse use = m_ProgramCache.LightUseOf(shader);
    // Shaders that read no light need no variant per light count.
    const bool lit = use != ProgramCache::LightUse::None;
    const bool vertexLit = perVertex && use == ProgramCache::LightUse::LightingFunction;
    int variant = lit ? ShaderLibrary::LightCountVariant(std::popcount(lights)) : 0;
    int dim = 0;
    if (use == ProgramCache::LightUse::LightingFunction && !vertexLit) {
        // The dim lights open the block (see UploadLightSets): summed per vertex, the rest per pixel.
        dim = std::popcount(DimLightsOf(lights));
        const int bright = ShaderLibrary::LightCountVariant(std::popcount(lights) - dim);
        if (dim + bright <= kMaxLights) variant = bright;
        else dim = 0;
    }
    return {shader.Id(), material.KeywordMask(), variant, vertexLit, dim};
}

ShaderProgram* Renderer::Program(const Material& material, std::uint32_t lights, bool perVertex, bool generic, int overrideTextureId,
                                 std::uint32_t overrideTexture, DrawVariants::State& state) {
    const Shader& shader = *material.GetShader();
    const bool hasGeneric = m_ProgramCache.LightUseOf(shader) == ProgramCache::LightUse::LightingFunction;
    const ProgramKey genericKey{shader.Id(), material.KeywordMask(), ProgramKey::kAnyLights, perVertex,
                                perVertex ? 0 : ProgramKey::kAnyLights};
    const ProgramKey key = generic && hasGeneric ? genericKey : KeyFor(material, lights, perVertex);
    state.blend = static_cast<std::uint8_t>(material.GetBlendMode());
    state.depthTest = material.DepthTest();
    state.depthWrite = material.DepthWrite();
    state.target = m_TargetKind;
    if (m_Prewarmed && !m_Warmup && hasGeneric && !key.Generic()) {
        // After the warm-up only what has been drawn in this state: the generic variant stands in
        // for the light counts whose own was not (both have the same samplers).
        ShaderProgram* own = m_ProgramCache.Find(key);
        ShaderProgram* any = m_ProgramCache.Find(genericKey);
        if (own || any) state.textures = TextureSignature(own ? *own : *any, material, overrideTextureId, overrideTexture);
        for (ShaderProgram* candidate : {own, any}) {
            if (!candidate) continue;
            state.program = candidate->Name();
            if (m_DrawVariants.Known(state)) return candidate;
        }
    }
    ShaderProgram* program = m_ProgramCache.Get(shader, key);
    if (!program) return nullptr;
    state.program = program->Name();
    state.textures = TextureSignature(*program, material, overrideTextureId, overrideTexture);
    return program;
}

void Renderer::RecordDraw(const DrawVariants::State& state, const char* what) {
    if (!m_DrawVariants.Record(state)) return;
    ++m_Stats.firstDraws;
    if (m_Prewarmed && !m_Warmup && m_LateDrawsLogged.insert(state.program).second)
        Log::Info("Renderer: '{}' first drawn in a new state after the warm-up; the driver compiles for it now", what);
}

std::uint32_t Renderer::SamplerTexture(const ShaderProgram::Uniform& u, const Material& material, int overrideTextureId,
                                       std::uint32_t overrideTexture) {
    if (u.propertyId == overrideTextureId && overrideTexture) return overrideTexture;
    const auto& properties = material.Properties();
    const auto it = std::lower_bound(properties.begin(), properties.end(), u.propertyId,
                                     [](const Material::Property& p, int id) { return p.id < id; });
    if (it != properties.end() && it->id == u.propertyId && it->texture) return TextureName(*it->texture);
    if (auto g = m_GlobalTextures.find(u.propertyId); g != m_GlobalTextures.end()) return g->second;
    if (auto i = m_GlobalImages.find(u.propertyId); i != m_GlobalImages.end()) return TextureName(*i->second);
    return m_WhiteTexture;
}

std::uint64_t Renderer::TextureSignature(const ShaderProgram& program, const Material& material, int overrideTextureId,
                                         std::uint32_t overrideTexture) {
    std::uint64_t signature = 0;
    for (const ShaderProgram::Uniform& u : program.Uniforms()) {
        if (u.unit < 0) continue;
        const auto kind = m_TextureKinds.find(SamplerTexture(u, material, overrideTextureId, overrideTexture));
        signature = DrawVariants::AddTexture(signature, kind == m_TextureKinds.end() ? 0u : kind->second);
    }
    return signature;
}

void Renderer::AddWarmupBatches(const Camera& camera) {
    // The view's batches: a light count of their own for the heavy ones (see WarmupSettings),
    // the generic variant for the others, which is all that is built for them from now on.
    struct Weight {
        float coverage = 0.0f;
        std::uint64_t vertices = 0;
    };
    std::unordered_map<ProgramKey, Weight, ProgramKeyHash> weights;
    auto ownCount = [this](const Batch& b) {
        return m_ProgramCache.LightUseOf(*b.material->GetShader()) == ProgramCache::LightUse::LightingFunction;
    };
    for (const std::vector<Batch>* list : {&m_OpaqueBatches, &m_TransparentBatches})
        for (const Batch& b : *list) {
            if (!ownCount(b)) continue;
            Weight& w = weights[KeyFor(*b.material, b.lights, b.perVertex)];
            w.coverage += b.coverage;
            w.vertices += static_cast<std::uint64_t>(b.mesh->Vertices().size()) * b.count;
        }
    for (std::vector<Batch>* list : {&m_OpaqueBatches, &m_TransparentBatches})
        for (Batch& b : *list) {
            if (!ownCount(b)) continue;
            const Weight& w = weights[KeyFor(*b.material, b.lights, b.perVertex)];
            b.generic = w.coverage < m_WarmupSettings.ownVariantCoverage && w.vertices < m_WarmupSettings.ownVariantVertices;
        }

    // One box just in front of the camera, nearer than anything of the scene: every warm-up
    // material is drawn on it, covering the corner.
    const Transform& t = camera.GetTransform();
    const float distance = std::max(camera.NearClipPlane(), 1e-3f) * 4.0f;
    glm::mat4 model = glm::mat4_cast(t.Rotation()) * glm::mat4(distance);
    model[3] = glm::vec4(t.Position() + glm::normalize(t.Forward()) * distance, 1.0f);
    const auto first = static_cast<std::uint32_t>(m_Instances.size());
    m_Instances.push_back({model, glm::vec4(1.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)});
    const Mesh* box = Primitives::Shared(PrimitiveType::Box).get();
    const std::uint32_t all = m_Lights.empty() ? 0u : static_cast<std::uint32_t>((std::uint64_t{1} << m_Lights.size()) - 1u);
    for (const ProgramWarmup::Entry& e : m_Warmup->Entries()) {
        const Shader& shader = *e.material->GetShader();
        if (shader.GetGeometry() != Shader::Geometry::Object) continue;
        std::vector<Batch>& list = e.material->IsTransparent() ? m_TransparentBatches : m_OpaqueBatches;
        // Shaders that read no lights, or read the arrays themselves, have no generic variant: the
        // one for the lights here is what can be warmed.
        const bool generic = m_ProgramCache.LightUseOf(shader) == ProgramCache::LightUse::LightingFunction;
        list.push_back({box, e.material, first, 1, all, false, 0.0f, generic});
        if (generic && e.perVertex) list.push_back({box, e.material, first, 1, all, true, 0.0f, true});
    }
}

void Renderer::Prewarm(const ProgramWarmup& warmup, const RendererData& pipeline, const RenderSettings* settings,
                       std::span<const OverlayList* const> overlays) {
    const double start = NowMilliseconds();
    const std::int64_t built = ProgramsBuilt();
    const std::int64_t drawn = FirstDraws();
    m_Warmup = &warmup;
    RenderFrame(pipeline, settings, overlays);
    m_Warmup = nullptr;
    // Cameras that keep the last image (clearing depth only, or nothing) would show the corner.
    glBindFramebuffer(GL_FRAMEBUFFER, m_Surface.Framebuffer());
    m_CurrentFramebuffer = m_Surface.Framebuffer();
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWarmupCorner, kWarmupCorner);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    SetDepth(true, true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glFinish();
    m_Prewarmed = true;
    m_WarmupMilliseconds = NowMilliseconds() - start;
    Log::Info("Renderer: warm-up of {} kinds of material: {} programs built, {} first drawn, {:.0f} ms", warmup.Entries().size(),
              ProgramsBuilt() - built, FirstDraws() - drawn, m_WarmupMilliseconds);
}

void Renderer::ApplyMaterial(ShaderProgram& program, const Material& material, int overrideTextureId, std::uint32_t overrideTexture) {
    const auto& properties = material.Properties();
    for (const ShaderProgram::Uniform& u : program.Uniforms()) {
        if (u.unit >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            glBindTexture(GL_TEXTURE_2D, SamplerTexture(u, material, overrideTextureId, overrideTexture));
            continue;
        }
        const Material::Property* property = nullptr;
        auto it = std::lower_bound(properties.begin(), properties.end(), u.propertyId,
                                   [](const Material::Property& p, int id) { return p.id < id; });
        if (it != properties.end() && it->id == u.propertyId) property = &*it;
        glm::vec4 value(0.0f);
        if (u.propertyId == ShaderProperty::BaseColor()) value = material.BaseColor();
        else if (u.propertyId == ShaderProperty::EmissionColor()) value = material.EmissionColor();
        else if (property) value = property->value;
        else if (auto g = m_GlobalVectors.find(u.propertyId); g != m_GlobalVectors.end()) value = g->second;
        switch (u.type) {
            case GL_FLOAT: glUniform1f(u.location, value.x); break;
            case GL_FLOAT_VEC2: glUniform2f(u.location, value.x, value.y); break;
            case GL_FLOAT_VEC3: glUniform3f(u.location, value.x, value.y, value.z); break;
            case GL_FLOAT_VEC4: glUniform4f(u.location, value.x, value.y, value.z, value.w); break;
            case GL_INT: glUniform1i(u.location, static_cast<GLint>(value.x)); break;
            default: break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::ApplyState(const Material& material) {
    SetBlend(static_cast<int>(material.GetBlendMode()));
    SetCull(static_cast<int>(material.GetCullMode()));
    SetDepth(material.DepthTest(), material.DepthWrite());
}

void Renderer::EnsureMesh(const Mesh& constMesh) {
    // The GPU fields are the renderer's bookkeeping, not the mesh's contents.
    Mesh& mesh = const_cast<Mesh&>(constMesh);
    if (mesh.m_GpuOwner != m_Serial || mesh.m_GpuVertexArray == 0) {
        mesh.m_GpuOwner = m_Serial;
        mesh.m_GpuVersion = 0;
        glGenVertexArrays(1, &mesh.m_GpuVertexArray);
        glGenBuffers(1, &mesh.m_GpuVertexBuffer);
        glGenBuffers(1, &mesh.m_GpuIndexBuffer);
        m_OwnedVertexArrays.insert(mesh.m_GpuVertexArray);
        m_OwnedBuffers.insert(mesh.m_GpuVertexBuffer);
        m_OwnedBuffers.insert(mesh.m_GpuIndexBuffer);
        glBindVertexArray(mesh.m_GpuVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.m_GpuVertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.m_GpuIndexBuffer);
        constexpr auto kStride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(ShaderLibrary::kAttribPosition);
        glVertexAttribPointer(ShaderLibrary::kAttribPosition, 3, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(ShaderLibrary::kAttribNormal);
        glVertexAttribPointer(ShaderLibrary::kAttribNormal, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(ShaderLibrary::kAttribUv);
        glVertexAttribPointer(ShaderLibrary::kAttribUv, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(ShaderLibrary::kAttribColor);
        glVertexAttribPointer(ShaderLibrary::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        for (int i = 0; i < 6; ++i) {
            const auto location = static_cast<GLuint>(ShaderLibrary::kAttribInstanceModel + i);
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
        if (m_BaseInstance) PointInstanceAttributes(m_InstanceBuffer, 0);
    }
    if (mesh.m_GpuVersion != mesh.Version()) {
        glBindVertexArray(mesh.m_GpuVertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.m_GpuVertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(MeshVertex)), mesh.Vertices().data(),
                     GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(std::uint32_t)),
                     mesh.Indices().data(), GL_STATIC_DRAW);
        mesh.m_GpuIndexCount = static_cast<std::uint32_t>(mesh.Indices().size());
        mesh.m_GpuVersion = mesh.Version();
    }
}

std::uint32_t Renderer::TextureName(const Texture& constTexture) {
    Texture& texture = const_cast<Texture&>(constTexture);
    if (texture.Width() <= 0 || texture.Height() <= 0) return m_WhiteTexture;
    if (texture.m_GpuOwner != m_Serial || texture.m_GpuName == 0) {
        glGenTextures(1, &texture.m_GpuName);
        texture.m_GpuOwner = m_Serial;
        texture.m_GpuVersion = 0;
        m_OwnedTextures.insert(texture.m_GpuName);
    }
    if (texture.m_GpuVersion != texture.Version()) {
        glBindTexture(GL_TEXTURE_2D, texture.m_GpuName);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool alpha = texture.GetFormat() == Texture::Format::Alpha8;
        // Rows go up top row first, so v = 0 is the top of the image for the UI and for meshes.
        glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, texture.Width(), texture.Height(), 0, alpha ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, texture.Pixels().data());
        if (alpha) {
            // Coverage reads as white with alpha, so one shader draws text and images.
            const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
        }
        const GLint filter = texture.m_Filtered ? GL_LINEAR : GL_NEAREST;
        const GLint wrap = texture.m_Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        texture.m_GpuVersion = texture.Version();
        m_TextureKinds[texture.m_GpuName] = DrawVariants::TextureKind(texture);
    }
    return texture.m_GpuName;
}

void Renderer::BindCameraTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Surface.Framebuffer());
    m_CurrentFramebuffer = m_Surface.Framebuffer();
    m_TargetKind = 0;
    glViewport(m_CameraViewport.x, m_CameraViewport.y, m_CameraViewport.z, m_CameraViewport.w);
}

void Renderer::BindTarget(RenderTargetId target) {
    if (target.kind == RenderTargetId::Kind::CameraTarget) {
        BindCameraTarget();
        return;
    }
    Temporary* t = FindTemporary(target.nameId);
    if (!t) {
        Log::Error("Renderer: no temporary render texture '{}' to draw into", ShaderProperty::Name(target.nameId));
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    m_CurrentFramebuffer = t->framebuffer;
    m_TargetKind = 1 + static_cast<std::uint32_t>(t->desc.format) * 2 + (t->desc.depthBuffer ? 1u : 0u);
    glViewport(0, 0, t->size.x, t->size.y);
}

Renderer::Temporary* Renderer::FindTemporary(int nameId) {
    for (Temporary& t : m_Temporaries)
        if (t.inUse && t.nameId == nameId) return &t;
    return nullptr;
}

Renderer::Temporary& Renderer::AcquireTemporary(int nameId, RenderTextureDesc desc) {
    if (Temporary* held = FindTemporary(nameId)) held->inUse = false;
    const glm::ivec2 size(desc.width, desc.height);
    for (Temporary& t : m_Temporaries) {
        if (t.inUse || t.size != size || t.desc.format != desc.format || t.desc.depthBuffer != desc.depthBuffer ||
            t.desc.filtered != desc.filtered)
            continue;
        t.inUse = true;
        t.nameId = nameId;
        t.lastUsedFrame = m_Frame;
        return t;
    }
    Temporary t;
    t.nameId = nameId;
    t.desc = desc;
    t.size = size;
    t.inUse = true;
    t.lastUsedFrame = m_Frame;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    const bool depth = desc.format == RenderTextureFormat::Depth;
    if (depth) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    } else {
        const GLenum format = desc.format == RenderTextureFormat::R8 ? GL_RED : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(ColorInternalFormat(desc.format)), size.x, size.y, 0, format,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    // Depth textures are not filterable in GLES 3.0.
    const GLint filter = desc.filtered && !depth ? GL_LINEAR : GL_NEAREST;
    m_TextureKinds[t.texture] = DrawVariants::TextureKind(
        size.x, size.y,
        (depth ? DrawVariants::kDepth : 0u) | (desc.format == RenderTextureFormat::R8 ? DrawVariants::kSingleChannel : 0u) |
            (filter == GL_LINEAR ? DrawVariants::kFiltered : 0u));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    if (depth) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (desc.depthBuffer) {
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Renderer: temporary render texture '{}' ({}x{}) is incomplete", ShaderProperty::Name(nameId), size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer);
    m_Temporaries.push_back(t);
    return m_Temporaries.back();
}

void Renderer::DeleteTemporary(Temporary& t) {
    if (t.texture) {
        glDeleteTextures(1, &t.texture);
        m_TextureKinds.erase(t.texture);
    }
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    t = Temporary{};
}

void Renderer::ReleaseTemporaries() {
    for (Temporary& t : m_Temporaries) {
        if (t.inUse) m_GlobalTextures.erase(t.nameId);
        t.inUse = false;
    }
    // Targets an effect stopped asking for go after a while; steady frames reuse the pool.
    for (Temporary& t : m_Temporaries)
        if (m_Frame - t.lastUsedFrame > kTemporaryIdleFrames) DeleteTemporary(t);
    std::erase_if(m_Temporaries, [](const Temporary& t) { return t.texture == 0; });
}

std::uint32_t Renderer::CopyCameraColor() {
    const glm::ivec2 size(m_CameraViewport.z, m_CameraViewport.w);
    if (!m_CameraCopyTexture || m_CameraCopySize != size) {
        if (!m_CameraCopyTexture) glGenTextures(1, &m_CameraCopyTexture);
        if (!m_CameraCopyFramebuffer) glGenFramebuffers(1, &m_CameraCopyFramebuffer);
        glBindTexture(GL_TEXTURE_2D, m_CameraCopyTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, m_CameraCopyFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_CameraCopyTexture, 0);
        m_CameraCopySize = size;
        m_TextureKinds[m_CameraCopyTexture] = DrawVariants::TextureKind(size.x, size.y, DrawVariants::kFiltered);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Surface.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_CameraCopyFramebuffer);
    const glm::ivec4 v = m_CameraViewport;
    glBlitFramebuffer(v.x, v.y, v.x + v.z, v.y + v.w, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer);
    static const int kCameraColor = ShaderProperty::Id("_CameraColorTexture");
    m_GlobalTextures[kCameraColor] = m_CameraCopyTexture;
    return m_CameraCopyTexture;
}

void Renderer::RetainFrame() {
    const glm::ivec2 size = TargetSize();
    if (!m_RetainedFramebuffer) {
        glGenFramebuffers(1, &m_RetainedFramebuffer);
        glGenRenderbuffers(1, &m_RetainedColor);
    }
    if (m_RetainedSize != size) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_RetainedColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, m_RetainedFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_RetainedColor);
        m_RetainedSize = size;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Surface.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_RetainedFramebuffer);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Surface.Framebuffer());
    m_CurrentFramebuffer = m_Surface.Framebuffer();
}

bool Renderer::ReadRetainedFrame(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
    if (!m_RetainedFramebuffer) return false;
    return ReadFramebuffer(m_RetainedFramebuffer, m_RetainedSize, rgba, size);
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
    return ReadFramebuffer(m_Surface.Framebuffer(), TargetSize(), rgba, size);
}

bool Renderer::ReadFramebuffer(std::uint32_t framebuffer, glm::ivec2 source, std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
    size = source;
    if (size.x <= 0 || size.y <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(size.y));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_CurrentFramebuffer);
    rgba.resize(bottomUp.size());
    // GL rows run bottom up.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(rgba.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(size.y - 1 - y) * row, row);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
