/*
 * Animates an eye that follows a target, glances aside and blinks. Each Update with time passing
 * runs Blink, which sets how far the lids are closed, then Look, which eases the gaze, and last
 * Pose, which writes both to the eyeball, lids and highlight. Angles are pairs of yaw and
 * elevation in degrees, in the frame of the object this sits on. The glow follows the player's
 * night vision and is handled apart from that chain.
 */
#include "content/props/LivingEye.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderKeyword.h"
#include "game/GameManager.h"
#include "player/Player.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace content {
namespace {

/// The turn that points +Z at `yaw` and `elevation` (degrees), without rolling.
glm::quat Aim(const glm::vec2& angles) { return engine::Transform::Euler({-angles.y, angles.x, 0.0f}); }

/// A lid turned about the eye's X axis so its edge stands at `elevation` degrees.
glm::quat Lid(float elevation) { return glm::angleAxis(glm::radians(-elevation), glm::vec3(1, 0, 0)); }

}  // namespace

void LivingEye::Start() {
    if (const GameManager* manager = GameManager::FindInstance()) m_Player = manager->player;
    // The first gap may be as short as one second, whatever blinkGapMin says.
    m_UntilBlink = Between(1.0f, settings.blinkGapMax);
    m_UntilGlance = Between(settings.stareMin, settings.stareMax);
    // Puts the materials in step with m_Glowing, because Update calls Glow only when the state
    // changes.
    Glow(false);
    Pose();
}

float LivingEye::NextRandom() {
    // xorshift32: its own sequence, never the game's.
    std::uint32_t x = m_Random;
    // The state must never be zero, or these shifts would return zero for ever; a nonzero seed
    // never leads there.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_Random = x;
    // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
    return static_cast<float>(x >> 8) / 16777216.0f;
}

glm::vec3 LivingEye::Watched() const {
    if (const Player* player = m_Player.Get())
        if (const engine::Object* eye = player->firstPensonTrans.Get()) return eye->GetTransform().Position();
    // Without a player's eye the main camera is watched, and failing that a point straight ahead,
    // which gives angles of zero.
    if (const engine::Camera* camera = engine::Camera::Main()) return camera->GetTransform().Position();
    return GetTransform().TransformPoint({0.0f, 0.0f, 10.0f});
}

glm::vec2 LivingEye::AnglesTo(const glm::vec3& world) const {
    const glm::vec3 d = glm::inverse(GetTransform().Rotation()) * (world - GetTransform().Position());
    // A target at the eye's very centre has no direction, and normalizing it would divide by zero.
    if (glm::dot(d, d) < 1e-8f) return glm::vec2(0.0f);
    const glm::vec3 n = glm::normalize(d);
    // A local offset of (1, 0, 1) gives yaw 45 and elevation 0; the clamp keeps rounding from
    // pushing asin out of its range.
    return {glm::degrees(std::atan2(n.x, n.z)), glm::degrees(std::asin(std::clamp(n.y, -1.0f, 1.0f)))};
}

void LivingEye::Glow(bool on) {
    m_Glowing = on;
    for (const auto& ref : flesh)
        if (engine::MeshRenderer* r = ref.Get())
            for (engine::Material* m : r->Materials()) m->SetKeyword(engine::ShaderKeyword::kEmission, on);
}

// Counts down to the next blink, then runs it by elapsed time: closing, shut, opening, 0.29 s in
// all by default. A phase of zero length is never entered, so its division is never reached.
void LivingEye::Blink(float seconds) {
    const Settings& s = settings;
    if (m_Blinking < 0.0f) {
        m_UntilBlink -= seconds;
        if (m_UntilBlink > 0.0f) return;
        m_Blinking = 0.0f;
    } else {
        m_Blinking += seconds;
    }
    const float t = m_Blinking;
    if (t < s.closeSeconds) {
        m_Closed = t / s.closeSeconds;
    } else if (t < s.closeSeconds + s.shutSeconds) {
        m_Closed = 1.0f;
    } else if (t < s.closeSeconds + s.shutSeconds + s.openSeconds) {
        const float u = (t - s.closeSeconds - s.shutSeconds) / s.openSeconds;
        // Halfway through opening the lids are only a quarter closed: 1 - 0.5 * 1.5 = 0.25.
        m_Closed = 1.0f - u * (2.0f - u);  // opens quickly at first, then settles
    } else {
        m_Closed = 0.0f;
        m_Blinking = -1.0f;
        m_UntilBlink = Between(s.blinkGapMin, s.blinkGapMax);
    }
}

void LivingEye::Look(float seconds) {
    const Settings& s = settings;
    if (m_GlanceLeft > 0.0f) {
        m_GlanceLeft -= seconds;
        if (m_GlanceLeft <= 0.0f) {
            m_Glance = glm::vec2(0.0f);
            m_UntilGlance = Between(s.stareMin, s.stareMax);
        }
    } else {
        m_UntilGlance -= seconds;
        if (m_UntilGlance <= 0.0f) {
            const float side = NextRandom() < 0.5f ? -1.0f : 1.0f;
            // By default a glance goes 12 to 24 degrees to one side and up to 12 up or down.
            m_Glance = {side * s.glanceDegrees * Between(0.5f, 1.0f), s.glanceDegrees * Between(-0.5f, 0.5f)};
            m_GlanceLeft = Between(s.glanceMin, s.glanceMax);
        }
    }
    glm::vec2 want = AnglesTo(Watched()) + m_Glance;
    // Kept within the turn the socket allows, measured from straight out.
    const float off = glm::length(want);
    // Scaling both angles keeps the direction: (30, 40) has length 50, so a limit of 40 makes it
    // (24, 32).
    if (off > s.maxTurn) want *= s.maxTurn / off;
    // The exponential makes the easing independent of frame rate; at 60 frames per second the
    // default rate covers about 28% of the remaining gap each frame.
    m_Look += (want - m_Look) * (1.0f - std::exp(-s.turnRate * seconds));
}

void LivingEye::Pose() {
    const Settings& s = settings;
    if (!m_Posed) {
        // The first pose takes the target's angles at once, so the eye doesn't swing round from
        // zero.
        m_Look = AnglesTo(Watched());
        m_Posed = true;
    }
    if (engine::Object* ball = eyeball.Get()) ball->GetTransform().SetLocalRotation(Aim(m_Look));
    const float follow = s.lidsFollow * m_Look.y;
    // Looking up 10 degrees lifts the open edge from 26 to 30, but a full blink still ends at the
    // shut angle, where both lids meet.
    if (engine::Object* lid = upperLid.Get()) lid->GetTransform().SetLocalRotation(Lid(glm::mix(s.upperOpen + follow, s.shut, m_Closed)));
    if (engine::Object* lid = lowerLid.Get()) lid->GetTransform().SetLocalRotation(Lid(glm::mix(s.lowerOpen + follow, s.shut, m_Closed)));
    if (engine::Object* g = glint.Get()) {
        // Where the light from about the lookout's side would catch the eye: it does not turn with it.
        const glm::quat at = Aim(AnglesTo(Watched()) + s.glintOffset);
        g->GetTransform().SetLocalRotation(at);
        // The highlight is placed from the target, not from m_Look, so glances and easing leave it
        // where it is.
        g->GetTransform().SetLocalPosition(at * glm::vec3(0.0f, 0.0f, glintRadius));
        const bool show = m_Closed < s.glintHiddenFrom;
        if (g->ActiveSelf() != show) g->SetActive(show);
    }
}

void LivingEye::Update() {
    const Player* player = m_Player.Get();
    const bool vision = player && player->IsNightVision();
    // Comes before the check on elapsed time, so switching the device still shows while the game
    // is paused.
    if (vision != m_Glowing) Glow(vision);
    const float dt = engine::Time::DeltaTime();
    if (dt <= 0.0f) return;
    Blink(dt);
    Look(dt);
    Pose();
}

}  // namespace content
