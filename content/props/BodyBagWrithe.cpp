/*
 * Poses the added pieces afresh each frame from the accumulated game time, as offsets from the
 * rest poses AddPart captured, so no error builds up between frames. Update advances the clock,
 * takes one strength for the whole bag, then scales each piece's twist, rock and lift by it.
 */
#include "content/props/BodyBagWrithe.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr float kTwoPi = glm::two_pi<float>();

// Flat at both ends, so a fit starts and stops without a jerk. The edges must differ, since their
// gap is the divisor.
float SmoothStep(float from, float to, float x) {
    const float u = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

}  // namespace

// The pose is captured at this call, so place the piece first: Update overwrites later changes to
// its local position and rotation. Null is ignored.
void BodyBagWrithe::AddPart(engine::Object* part, float along, float twist, float shake) {
    if (!part) return;
    const engine::Transform& t = part->GetTransform();
    m_Parts.push_back({part, t.LocalPosition(), t.LocalRotation(), along, twist, shake});
}

// With the default 6.8 s cycle, 8.8 s is fit 1 at u = 2.0: the envelope is 1, wildness about 0.52,
// the result about 0.78.
float BodyBagWrithe::Strength(float seconds) const {
    const Settings& s = m_Settings;
    const float cycle = s.fitSeconds + s.stillSeconds;
    if (cycle <= 0.0f || seconds <= 0.0f) return 0.0f;
    const float fit = std::floor(seconds / cycle);
    const float u = seconds - fit * cycle;
    if (u >= s.fitSeconds) return 0.0f;
    // Each fit comes on in half a second and dies away in the last 0.6 s; some are wilder.
    const float envelope = SmoothStep(0.0f, 0.5f, u) * (1.0f - SmoothStep(s.fitSeconds - 0.6f, s.fitSeconds, u));
    const float wildness = std::sin(fit * 2.1f + 0.5f);
    return envelope * (0.7f + 0.3f * wildness * wildness);
}

void BodyBagWrithe::Update() {
    m_Time += engine::Time::DeltaTime();
    const Settings& s = m_Settings;
    const float t = m_Time;
    const float strength = Strength(t);
    for (std::size_t i = 0; i < m_Parts.size(); ++i) {
        const Part& p = m_Parts[i];
        engine::Object* object = p.object.Get();
        if (!object) continue;
        engine::Transform& transform = object->GetTransform();
        // Rest is written back, not skipped, or pieces would keep the fit's last offset.
        if (strength <= 0.0f) {
            transform.SetLocalPosition(p.restPosition);
            transform.SetLocalRotation(p.restRotation);
            continue;
        }
        const float k = static_cast<float>(i);
        // Two shakes of unlike rates per piece, so the pieces never move as one.
        const float jitter = 0.6f * std::sin(kTwoPi * 6.7f * t + 1.9f * k) + 0.4f * std::sin(kTwoPi * 10.3f * t + 0.7f * k);
        const float bounce = 0.6f * std::sin(kTwoPi * 8.1f * t + 2.3f * k) + 0.4f * std::sin(kTwoPi * 12.9f * t + 1.1f * k);
        // The head lags the feet by 2.4 radians, about 0.6 s at the default wave length.
        const float wave = std::sin(kTwoPi * t / s.twistSeconds - p.along * 2.4f);
        const float heave = std::max(0.0f, std::sin(kTwoPi * t / 0.9f + 0.8f * k));
        const float twist = strength * (s.twistDegrees * p.twist * wave + s.shakeDegrees * p.shake * jitter);
        const float rock = strength * s.rockDegrees * p.twist * std::sin(kTwoPi * t / 2.3f + p.along * 3.0f);
        const float lift = strength * p.shake * (s.heaveMetres * heave * heave + s.shakeMetres * bounce);
        transform.SetLocalPosition(p.restPosition + glm::vec3(0.0f, lift, 0.0f));
        // Multiplied after the rest rotation, so both turns are about the piece's own resting
        // axes.
        transform.SetLocalRotation(p.restRotation * glm::angleAxis(glm::radians(twist), glm::vec3(1.0f, 0.0f, 0.0f)) *
                                   glm::angleAxis(glm::radians(rock), glm::vec3(0.0f, 0.0f, 1.0f)));
    }
}

}  // namespace content
