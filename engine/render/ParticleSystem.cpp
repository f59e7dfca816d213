/*
 * Emits, ages and draws particles that live in world space once born. Play() starts a cycle with a
 * burst, and LateUpdate() passes the frame time to Simulate(), which moves the living, removes the
 * expired and then emits what the rate and the cycle call for. Births go through Spawn(), which
 * enforces the particle limit and draws its values from NextRandom(). CollectDrawItems() turns
 * each particle into one item, with size and colour blended by its age.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Primitives.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::uint32_t g_NextSeed = 0x9E3779B9u;

}  // namespace

// Stepping the shared seed gives systems created one after another different random sequences. The
// shared quad lets them draw the same mesh.
ParticleSystem::ParticleSystem()
    : m_Material(DefaultMaterial()), m_Quad(Primitives::Shared(PrimitiveType::Quad)), m_RandomState(g_NextSeed += 0x6D2B79F5u) {}

std::shared_ptr<Material> ParticleSystem::DefaultMaterial() {
    auto material = std::make_shared<Material>(Shader::Particle(), "Particles");
    material->SetBlendMode(BlendMode::Additive);
    material->SetCullMode(CullMode::Off);
    material->EnableKeyword("_BILLBOARD");
    return material;
}

void ParticleSystem::Start() {
    if (m_Settings.playOnAwake) Play();
}

void ParticleSystem::Play() {
    // A second call while playing neither restarts the cycle nor repeats the burst; call Stop()
    // first for that.
    if (m_Playing) return;
    m_Playing = true;
    m_CycleTime = 0.0f;
    m_EmitCarry = 0.0f;
    Emit(m_Settings.burstCount);
}

void ParticleSystem::Stop(bool clear) {
    m_Playing = false;
    if (clear) m_Particles.clear();
}

float ParticleSystem::NextRandom() {
    // xorshift32: cheap, and separate from the game's random sequence.
    std::uint32_t x = m_RandomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_RandomState = x;
    // The top 24 bits fit a float exactly, so the result stays in [0, 1): at most 16777215 /
    // 16777216.
    return static_cast<float>(x >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    const Settings& s = m_Settings;
    // At the limit the birth is dropped, not postponed.
    if (static_cast<int>(m_Particles.size()) >= s.maxParticles) return;
    const Transform& t = GetTransform();
    glm::vec3 direction(0, 0, 1);
    glm::vec3 offset(0.0f);
    switch (s.shape) {
        case Shape::Point: {
            // Even steps in z with an even angle spread directions evenly over the sphere; picking
            // two angles would crowd the poles.
            const float z = NextRandom() * 2.0f - 1.0f;
            const float a = NextRandom() * glm::two_pi<float>();
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = {r * std::cos(a), r * std::sin(a), z};
            break;
        }
        case Shape::Sphere: {
            const float z = NextRandom() * 2.0f - 1.0f;
            const float a = NextRandom() * glm::two_pi<float>();
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = {r * std::cos(a), r * std::sin(a), z};
            // The cube root fills the volume evenly, since volume grows with the radius cubed.
            offset = direction * (s.radius * std::cbrt(NextRandom()));
            break;
        }
        case Shape::Cone: {
            const float cosMax = std::cos(glm::radians(std::clamp(s.coneAngle, 0.0f, 180.0f)));
            // z runs from 1 down to the cosine of the half-angle: for 60 degrees, between 1 and
            // 0.5. At 180 degrees it covers the whole sphere.
            const float z = 1.0f - NextRandom() * (1.0f - cosMax);
            const float a = NextRandom() * glm::two_pi<float>();
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = {r * std::cos(a), r * std::sin(a), z};
            const float disc = s.radius * std::sqrt(NextRandom());
            // The same angle places and aims the particle, so paths lean outwards from the axis
            // and do not cross it.
            offset = glm::vec3(std::cos(a) * disc, std::sin(a) * disc, 0.0f);
            break;
        }
    }
    const glm::quat rotation = t.Rotation();
    Particle p;
    p.position = t.Position() + rotation * offset;
    p.velocity = rotation * direction * (s.speedMin + (s.speedMax - s.speedMin) * NextRandom());
    p.age = 0.0f;
    // The floor keeps the division by lifetime in CollectDrawItems() finite.
    p.lifetime = std::max(1e-3f, s.lifetimeMin + (s.lifetimeMax - s.lifetimeMin) * NextRandom());
    m_Particles.push_back(p);
}

void ParticleSystem::Simulate(float seconds) {
    const Settings& s = m_Settings;
    // Clamped so a long step stops a particle instead of reversing it: drag 2 over 0.6 s would
    // give -0.2.
    const float dragFactor = std::max(0.0f, 1.0f - s.drag * seconds);
    for (Particle& p : m_Particles) {
        p.age += seconds;
        p.velocity.y -= s.gravity * seconds;
        p.velocity *= dragFactor;
        p.position += p.velocity * seconds;
    }
    std::erase_if(m_Particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!m_Playing) return;
    m_CycleTime += seconds;
    // Fractions of a particle carry over: at rate 20, a step of 0.125 s is due 2.5, so 2 are born
    // and 0.5 waits; the next step reaches 3.
    m_EmitCarry += s.rate * seconds;
    const int due = static_cast<int>(m_EmitCarry);
    m_EmitCarry -= static_cast<float>(due);
    Emit(due);
    if (m_CycleTime >= s.duration) {
        if (s.looping) {
            // Keeps the overshoot so cycles do not drift; the minimum avoids fmod by zero.
            m_CycleTime = std::fmod(m_CycleTime, std::max(s.duration, 1e-3f));
            Emit(s.burstCount);
        } else {
            m_Playing = false;
        }
    }
}

void ParticleSystem::LateUpdate() { Simulate(Time::DeltaTime()); }

void ParticleSystem::CollectDrawItems(std::vector<DrawItem>& out) {
    if (m_Particles.empty()) return;
    const Settings& s = m_Settings;
    const glm::vec4 tint = m_Material->BaseColor();
    const glm::vec4 emission = m_Material->EmissionColor();
    const int layer = GetObject().Layer();
    const std::uint64_t group = Id().index;
    // One sort point for the whole system keeps its particles in one transparent batch.
    glm::vec3 lo(1e30f);
    glm::vec3 hi(-1e30f);
    for (const Particle& p : m_Particles) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
    }
    const glm::vec3 centre = (lo + hi) * 0.5f;
    for (const Particle& p : m_Particles) {
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float size = s.startSize + (s.endSize - s.startSize) * life;
        DrawItem& item = out.emplace_back();
        item.mesh = m_Quad.get();
        item.material = m_Material.get();
        item.model = glm::mat4(size);
        // Replacing the last column sets the position and also puts w back to 1, which
        // glm::mat4(size) had set to size.
        item.model[3] = glm::vec4(p.position, 1.0f);
        item.color = (s.startColor + (s.endColor - s.startColor) * life) * tint;
        item.emission = emission;
        item.worldBounds = {p.position, glm::vec3(size * 0.5f)};
        item.layer = layer;
        item.group = group;
        item.sortPoint = centre;
    }
}

}  // namespace engine
