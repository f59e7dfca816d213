/*
 * Fills one uniform buffer with the camera, time, ambient, fog and sky values and attaches it to
 * the frame block binding point. The constructor allocates the store once; each Upload overwrites
 * all of it, so the values hold for the draws issued until the next Upload.
 */
#include "engine/render/FrameUniforms.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFrame.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderLibrary.h"

#include <glm/glm.hpp>

#include <algorithm>

namespace engine {
namespace {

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
// Four matrices of 64 bytes and twelve vectors of 16 make 448 bytes. Using only mat4 and vec4
// leaves std140 no gaps to insert, so a new member should keep to those types and be added to the
// shader block too.
static_assert(sizeof(FrameBlock) == 4 * 64 + 12 * 16, "std140 layout");

}  // namespace

FrameUniforms::FrameUniforms() {
    glGenBuffers(1, &m_Buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_Buffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    Bind();
}

FrameUniforms::~FrameUniforms() { glDeleteBuffers(1, &m_Buffer); }

void FrameUniforms::Bind() const { glBindBufferBase(GL_UNIFORM_BUFFER, ShaderLibrary::kFrameBlockBinding, m_Buffer); }

void FrameUniforms::Upload(const CameraFrame& frame, const Camera& camera, const RenderSettings& settings) {
    FrameBlock b{};
    const Transform& t = camera.GetTransform();
    b.view = frame.view;
    b.projection = frame.projection;
    // Matrices apply from right to left: world to view first, then the projection.
    b.viewProjection = frame.projection * frame.view;
    b.inverseViewProjection = glm::inverse(b.viewProjection);
    // Points carry w = 1 and the axes below w = 0, so a translation would move the point but not
    // the axes.
    b.cameraPosition = glm::vec4(t.Position(), 1.0f);
    b.cameraRight = glm::vec4(t.Right(), 0.0f);
    b.cameraUp = glm::vec4(t.Up(), 0.0f);
    b.cameraForward = glm::vec4(t.Forward(), 0.0f);
    // Holds the size and its reciprocal, so both dimensions must be above zero. At 1280 pixels
    // wide, z is 1 / 1280.
    b.screenSize = glm::vec4(frame.size.x, frame.size.y, 1.0f / static_cast<float>(frame.size.x), 1.0f / static_cast<float>(frame.size.y));
    b.time = glm::vec4(static_cast<float>(Time::GameTime()), Time::DeltaTime(), static_cast<float>(Time::RealTime()), 0.0f);
    b.ambientSky = glm::vec4(settings.ambient.sky, 1.0f);
    b.ambientGround = glm::vec4(settings.ambient.ground, 1.0f);
    const RenderSettings::Fog& fog = settings.fog;
    // The mode travels as a float in the unused fourth component.
    b.fogColor = glm::vec4(fog.color, static_cast<float>(fog.mode));
    // Start 10 and end 60 give 1 / 50 = 0.02. Equal or reversed distances use a span of 0.001, so
    // the reciprocal stays finite and positive.
    const float span = std::max(fog.end - fog.start, 1e-3f);
    b.fogParams = glm::vec4(fog.density, fog.start, fog.end, 1.0f / span);
    b.skyTop = glm::vec4(settings.sky.top, 1.0f);
    b.skyHorizon = glm::vec4(settings.sky.horizon, 1.0f);
    // Other uniform buffers use this same target, so ours has to be bound again before the write.
    glBindBuffer(GL_UNIFORM_BUFFER, m_Buffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof b, &b);
    Bind();
}

}  // namespace engine
