#pragma once

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// Camera-facing particles for trails, sparks and bursts. Simulated in LateUpdate on game time
/// (a speed-up speeds them up too), in world space, from its own random sequence so effects never
/// change what the game's random source yields. All particles draw as one instanced batch.
class ParticleSystem final : public Drawable {
public:
    enum class Shape { Point, Sphere, Cone };

    /// Tuning; change any time, new particles take the new values.
    struct Settings {
        /// Seconds of one emission cycle; looping restarts it.
        float duration = 1.0f;
        bool looping = true;
        bool playOnAwake = true;
        /// Particles per second while playing.
        float rate = 20.0f;
        /// Bursts: `burstCount` particles each time a cycle starts (0: none).
        int burstCount = 0;
        float lifetimeMin = 1.0f;
        float lifetimeMax = 1.5f;
        /// Metres per second, along the shape's direction.
        float speedMin = 1.0f;
        float speedMax = 2.0f;
        /// Metres across at birth and at death; sizes blend over the life.
        float startSize = 0.2f;
        float endSize = 0.05f;
        glm::vec4 startColor{1.0f, 0.8f, 0.4f, 1.0f};
        glm::vec4 endColor{1.0f, 0.3f, 0.1f, 0.0f};
        /// Metres per second squared along world -Y.
        float gravity = 0.0f;
        /// Fraction of speed lost per second.
        float drag = 0.0f;
        Shape shape = Shape::Cone;
        /// Cone: half-angle in degrees around the object's +Z. Sphere: radius of the birth volume.
        float coneAngle = 20.0f;
        float radius = 0.0f;
        /// New particles beyond this are not born.
        int maxParticles = 500;
    };

    ParticleSystem();

    Settings& GetSettings() { return m_Settings; }
    const Settings& GetSettings() const { return m_Settings; }

    void Play();
    /// Stops emitting; with `clear` the living particles vanish too, else they finish their lives.
    void Stop(bool clear = false);
    void Clear() { m_Particles.clear(); }
    /// Emits `count` particles at once, playing or not.
    void Emit(int count);
    bool IsPlaying() const { return m_Playing; }
    /// Playing or with particles still alive.
    bool IsAlive() const { return m_Playing || !m_Particles.empty(); }
    int ParticleCount() const { return static_cast<int>(m_Particles.size()); }

    /// Additive by default; its "_BaseColor" tints every particle.
    Material& GetMaterial() { return *m_Material; }
    /// A fresh copy of the material every system starts with.
    static std::shared_ptr<Material> DefaultMaterial();

    void CollectDrawItems(std::vector<DrawItem>& out) override;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float lifetime;
    };

    float NextRandom();
    void Spawn();
    void Simulate(float seconds);

    Settings m_Settings;
    std::shared_ptr<Material> m_Material;
    std::shared_ptr<Mesh> m_Quad;
    std::vector<Particle> m_Particles;
    bool m_Playing = false;
    float m_CycleTime = 0.0f;
    float m_EmitCarry = 0.0f;
    std::uint32_t m_RandomState;
};

}  // namespace engine
