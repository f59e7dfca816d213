#include "content/character/CharacterMotions.h"

#include "content/character/PoseSketch.h"
#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/Pose.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace content {
namespace {

using engine::AnimatorCondition;
using engine::AnimatorParameters;
using engine::AnimatorParameterType;
using engine::Motion;
using engine::Pose;

constexpr float kTwoPi = glm::two_pi<float>();

float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

/// Side sign: -1 for the left (on -X), +1 for the right.
float Sign(int side) { return side == 0 ? -1.0f : 1.0f; }

void Turn(Pose& pose, int joint, const glm::quat& extra) {
    pose.SetRotation(joint, glm::normalize(pose.Rotation(joint) * extra));
}

/// The key poses of one body, authored once and copied into the animators' poses every frame.
struct KeyPoses {
    BodyMeasures m;
    Pose relaxed;
    Pose armsCrossed;
    Pose handsBehind;
    Pose handsUp;
    Pose sit;
    Pose kneelUp;
    Pose kneelDown;
    Pose crumpleForward;
    Pose crumpleBackward;
    Pose twistLeft;
    Pose twistRight;
    Pose guardIdle;
    Pose guardHandsUp;
    /// The rifle in the right hand's space while the guard idles.
    glm::mat4 rifleInHand{1.0f};
};

/// The rifle's grip and barrel direction in the guard's idle, in the figure's space.
struct RifleHold {
    glm::vec3 grip;
    glm::vec3 barrel;
    glm::vec3 top;
};

RifleHold GuardRifleHold(const BodyMeasures& m) {
    const float s = m.scale;
    return {glm::vec3(0.10f * s, 1.00f * s, 0.25f * s), glm::normalize(glm::vec3(-0.62f, 0.74f, 0.12f)),
            glm::normalize(glm::vec3(0.0f, 0.15f, 1.0f))};
}

void AuthorStanding(KeyPoses& k, const engine::Skeleton& skeleton) {
    const BodyMeasures& m = k.m;
    const float s = m.scale;
    const float w = m.build;
    {
        PoseSketch p(skeleton);
        for (int side = 0; side < 2; ++side) {
            p.Rotate(kArm[side], AboutZ(Sign(side) * 6.0f) * AboutX(-3.0f));
            p.Rotate(kForearm[side], AboutX(-12.0f));
        }
        p.Rotate(kThighL, AboutZ(-2.0f)).Rotate(kThighR, AboutZ(2.0f));
        k.relaxed = p.Result();
    }
    {
        // Forearms folded across the chest, the right one over the left; hands on the upper arms.
        PoseSketch p(skeleton, k.relaxed);
        const float chest = p.ModelPosition(kChest).y;
        p.Reach(kHandL, {0.15f * s * w, chest + 0.06f * s, 0.15f * s}, {-1.0f, -0.8f, 0.5f});
        p.Reach(kHandR, {-0.15f * s * w, chest + 0.09f * s, 0.17f * s}, {1.0f, -0.8f, 0.5f});
        p.Rotate(kHead, AboutX(4.0f));
        k.armsCrossed = p.Result();
    }
    {
        // Hands clasped at the small of the back, elbows out behind, chest out.
        PoseSketch p(skeleton, k.relaxed);
        p.Rotate(kChest, AboutX(-5.0f));
        const float hips = p.ModelPosition(kHips).y;
        p.Reach(kHandL, {0.03f * s, hips - 0.02f * s, -0.19f * s}, {-1.0f, 0.0f, -0.8f});
        p.Reach(kHandR, {-0.03f * s, hips + 0.01f * s, -0.20f * s}, {1.0f, 0.0f, -0.8f});
        k.handsBehind = p.Result();
    }
    {
        // Both hands high over the head, elbows a little bent, palms to the tower.
        PoseSketch p(skeleton, k.relaxed);
        p.Rotate(kSpine, AboutX(-3.0f)).Rotate(kHead, AboutX(-10.0f));
        for (int side = 0; side < 2; ++side)
            p.Reach(kHand[side], {Sign(side) * 0.36f * s * w, 2.05f * s, 0.10f * s}, {Sign(side) * 1.0f, -0.2f, -0.3f});
        k.handsUp = p.Result();
    }
    {
        // Face down on the ground, the arms thrown ahead of the head (the fall rotates the body).
        PoseSketch p(skeleton, k.relaxed);
        p.Rotate(kHead, AboutY(70.0f) * AboutX(-20.0f));
        for (int side = 0; side < 2; ++side) {
            p.Reach(kHand[side], {Sign(side) * 0.42f * s, 1.85f * s, 0.10f * s}, {Sign(side) * 1.0f, 0.0f, 0.3f});
            p.Rotate(kThigh[side], AboutZ(Sign(side) * 8.0f));
        }
        p.Rotate(kShinL, AboutX(25.0f));
        k.crumpleForward = p.Result();
    }
    {
        // On the back, arms flung out to the sides, one knee bent.
        PoseSketch p(skeleton, k.relaxed);
        p.Rotate(kHead, AboutY(-45.0f) * AboutX(-15.0f));
        p.Reach(kHandL, {-0.70f * s, 1.30f * s, 0.0f}, {0.0f, 0.0f, -1.0f});
        p.Reach(kHandR, {0.62f * s, 1.55f * s, 0.0f}, {0.0f, 0.0f, -1.0f});
        p.Rotate(kThighR, AboutX(-25.0f) * AboutZ(6.0f)).Rotate(kShinR, AboutX(45.0f));
        p.Rotate(kThighL, AboutZ(-10.0f));
        k.crumpleBackward = p.Result();
    }
    {
        // The twisted figure: the chest wrung half a turn against the hips, the head hanging onto
        // a shoulder, one arm bent back over the head, the other dangling, a knee buckled. The
        // sway wrings it between this and its mirror image, so the twist keeps turning.
        PoseSketch p(skeleton, k.relaxed);
        p.Rotate(kHips, AboutZ(12.0f) * AboutY(-25.0f));
        p.Rotate(kSpine, AboutY(45.0f) * AboutZ(-18.0f));
        p.Rotate(kChest, AboutY(50.0f) * AboutZ(-22.0f) * AboutX(12.0f));
        p.Rotate(kNeck, AboutZ(40.0f) * AboutX(15.0f));
        p.Rotate(kHead, AboutZ(60.0f) * AboutY(-30.0f) * AboutX(20.0f));
        p.Reach(kHandL, p.ModelPoint(kChest, {-0.10f * s, 0.62f * s, -0.16f * s}), {-1.0f, 0.6f, 0.6f});
        p.Rotate(kArmR, AboutZ(28.0f) * AboutX(30.0f)).Rotate(kForearmR, AboutX(50.0f) * AboutY(70.0f));
        p.Rotate(kThighL, AboutZ(-12.0f) * AboutX(-20.0f)).Rotate(kShinL, AboutX(45.0f));
        p.Rotate(kThighR, AboutZ(8.0f) * AboutX(5.0f));
        k.twistLeft = p.Result();
    }
    {
        PoseSketch p(skeleton, k.relaxed);
        p.Rotate(kHips, AboutZ(-12.0f) * AboutY(25.0f));
        p.Rotate(kSpine, AboutY(-45.0f) * AboutZ(18.0f));
        p.Rotate(kChest, AboutY(-50.0f) * AboutZ(22.0f) * AboutX(14.0f));
        p.Rotate(kNeck, AboutZ(-40.0f) * AboutX(15.0f));
        p.Rotate(kHead, AboutZ(-65.0f) * AboutY(30.0f) * AboutX(25.0f));
        p.Reach(kHandR, p.ModelPoint(kChest, {0.10f * s, 0.60f * s, -0.18f * s}), {1.0f, 0.6f, 0.6f});
        p.Rotate(kArmL, AboutZ(-28.0f) * AboutX(30.0f)).Rotate(kForearmL, AboutX(50.0f) * AboutY(-70.0f));
        p.Rotate(kThighR, AboutZ(12.0f) * AboutX(-20.0f)).Rotate(kShinR, AboutX(45.0f));
        p.Rotate(kThighL, AboutZ(-8.0f) * AboutX(5.0f));
        k.twistRight = p.Result();
    }
    {
        // Port arms: the rifle slanted across the chest, right hand on the grip, left on the fore-end.
        PoseSketch p(skeleton, k.relaxed);
        const RifleHold hold = GuardRifleHold(m);
        p.Reach(kHandR, hold.grip, {1.0f, -0.6f, -0.2f});
        p.Reach(kHandL, hold.grip + hold.barrel * (0.40f * s), {-1.0f, -0.7f, -0.1f});
        k.guardIdle = p.Result();
        // The rifle follows the right hand: find where it sits in that hand's space.
        glm::mat4 hand = glm::mat4_cast(p.ModelRotation(kHandR));
        hand[3] = glm::vec4(p.ModelPosition(kHandR), 1.0f);
        const glm::vec3 forward = hold.barrel;
        const glm::vec3 right = glm::normalize(glm::cross(hold.top, forward));
        const glm::vec3 up = glm::cross(forward, right);
        glm::mat4 rifle(glm::mat3(right, up, forward));
        rifle[3] = glm::vec4(hold.grip, 1.0f);
        k.rifleInHand = glm::inverse(hand) * rifle;
    }
    k.guardHandsUp = k.handsUp;
}

void AuthorGround(KeyPoses& k, const engine::Skeleton& skeleton) {
    const BodyMeasures& m = k.m;
    const float s = m.scale;
    {
        // Sitting on the ground, knees drawn up, arms round the shins, a slouch.
        PoseSketch p(skeleton, k.relaxed);
        p.Offset(kHips, {0.0f, 0.15f * s - m.hipsHeight, -0.05f * s});
        p.Rotate(kHips, AboutX(-12.0f));
        p.Rotate(kSpine, AboutX(14.0f)).Rotate(kChest, AboutX(12.0f)).Rotate(kHead, AboutX(-14.0f));
        for (int side = 0; side < 2; ++side) {
            p.Reach(kFoot[side], {Sign(side) * 0.14f * s, 0.08f * s, 0.46f * s}, {0.0f, 1.0f, 0.2f});
            p.TurnTo(kFoot[side], glm::quat(1, 0, 0, 0));
        }
        for (int side = 0; side < 2; ++side) {
            const glm::vec3 knee = p.ModelPosition(kShin[side]);
            p.Reach(kHand[side], knee + glm::vec3(-Sign(side) * 0.05f * s, -0.10f * s, 0.10f * s),
                    {Sign(side) * 1.0f, -0.4f, 0.0f});
        }
        k.sit = p.Result();
    }
    // Kneeling, sitting back on the heels: knees on the ground ahead, shins flat behind them.
    const float kneeZ = 0.25f * s;
    const float kneeY = 0.07f * s;
    auto kneel = [&](PoseSketch& p) {
        for (int side = 0; side < 2; ++side) {
            p.Reach(kFoot[side], {Sign(side) * 0.10f * s, kneeY + 0.03f * s, kneeZ - m.shin}, {0.0f, -0.3f, 1.0f});
            p.TurnTo(kFoot[side], AboutX(170.0f));
        }
    };
    {
        PoseSketch p(skeleton, k.relaxed);
        const float thighZ = -0.05f * s;
        const float thighY = kneeY + std::sqrt(std::max(0.0f, m.thigh * m.thigh - (kneeZ - thighZ) * (kneeZ - thighZ)));
        p.Offset(kHips, {0.0f, thighY + m.hipDrop - m.hipsHeight, thighZ});
        kneel(p);
        for (int side = 0; side < 2; ++side) {
            const glm::vec3 knee = p.ModelPosition(kShin[side]);
            const glm::vec3 hip = p.ModelPosition(kThigh[side]);
            p.Reach(kHand[side], (knee + hip) * 0.5f + glm::vec3(0.0f, 0.07f * s, 0.03f * s),
                    {Sign(side) * 1.0f, -0.5f, -0.2f});
        }
        k.kneelUp = p.Result();
    }
    {
        // Bowed to the ground: still low on the heels, the back rolled forward so the head goes
        // down between the hands, flat on the ground ahead.
        PoseSketch p(skeleton, k.relaxed);
        p.Offset(kHips, {0.0f, 0.38f * s - m.hipsHeight, 0.0f});
        p.Rotate(kHips, AboutX(45.0f));
        p.Rotate(kSpine, AboutX(35.0f))
            .Rotate(kChest, AboutX(35.0f))
            .Rotate(kNeck, AboutX(20.0f))
            .Rotate(kHead, AboutX(-10.0f));
        kneel(p);
        for (int side = 0; side < 2; ++side)
            p.Reach(kHand[side], {Sign(side) * 0.20f * s, 0.04f * s, 0.62f * s}, {Sign(side) * 1.0f, 0.4f, -0.6f});
        k.kneelDown = p.Result();
    }
}

std::shared_ptr<const KeyPoses> Keys(const BodyMeasures& m) {
    static std::map<std::pair<long, long>, std::shared_ptr<const KeyPoses>> cache;
    const std::pair<long, long> key{std::lround(m.scale * 1000.0f), std::lround(m.build * 1000.0f)};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto keys = std::make_shared<KeyPoses>();
    keys->m = m;
    const std::shared_ptr<const engine::Skeleton> skeleton = KitSkeleton(m);
    AuthorStanding(*keys, *skeleton);
    AuthorGround(*keys, *skeleton);
    cache.emplace(key, keys);
    return keys;
}

/// Slow breathing in the chest and a faint shift of weight; periods divide 8 s.
void Breathe(Pose& pose, float t, float s) {
    Turn(pose, kChest, AboutX(1.8f * std::sin(kTwoPi * t / 4.0f)));
    pose.SetOffset(kHips, pose.Offset(kHips) + glm::vec3(0.012f * s * std::sin(kTwoPi * t / 8.0f), 0.0f, 0.0f));
}

/// The head shaker's head: a fast "no" that never stops, with a wobble; periods divide 0.5 s.
void ShakeHead(Pose& pose, float t) {
    Turn(pose, kNeck, AboutY(10.0f * std::sin(kTwoPi * t * 2.0f)));
    Turn(pose, kHead, AboutY(42.0f * std::sin(kTwoPi * t * 2.0f)) * AboutZ(14.0f * std::sin(kTwoPi * t * 4.0f)));
}

Motion Idle(std::shared_ptr<const KeyPoses> k, const Pose KeyPoses::*key, IdleStyle style, bool lookAround) {
    const float length = lookAround ? 12.0f : 8.0f;
    return {[k, key, style, lookAround](float t, const AnimatorParameters&, Pose& pose) {
                pose = (*k).*key;
                Breathe(pose, t, k->m.scale);
                if (lookAround) {
                    // A slow look to one side, then the other, with pauses between.
                    const float yaw = 50.0f * std::sin(kTwoPi * t / 12.0f);
                    const float look = std::clamp(yaw * 1.6f, -50.0f, 50.0f);
                    Turn(pose, kChest, AboutY(look * 0.15f));
                    Turn(pose, kNeck, AboutY(look * 0.3f));
                    Turn(pose, kHead, AboutY(look * 0.55f));
                } else {
                    Turn(pose, kHead, AboutY(8.0f * std::sin(kTwoPi * t / 8.0f)));
                }
                if (style == IdleStyle::HeadShaking) ShakeHead(pose, t);
            },
            length, true};
}

Motion Walk(std::shared_ptr<const KeyPoses> k) {
    return {[k](float t, const AnimatorParameters&, Pose& pose) {
                const float s = k->m.scale;
                const float phi = kTwoPi * t;
                const float sw = std::sin(phi);
                const float cw = std::cos(phi);
                pose = k->relaxed;
                pose.SetOffset(kHips, {0.0f, 0.022f * s * std::cos(2.0f * phi) - 0.01f * s, 0.0f});
                pose.SetRotation(kHips, AboutY(5.0f * sw));
                pose.SetRotation(kChest, AboutY(-8.0f * sw) * AboutX(3.0f));
                pose.SetRotation(kThighL, AboutX(-26.0f * sw));
                pose.SetRotation(kThighR, AboutX(26.0f * sw));
                pose.SetRotation(kShinL, AboutX(6.0f + 42.0f * std::max(0.0f, cw)));
                pose.SetRotation(kShinR, AboutX(6.0f + 42.0f * std::max(0.0f, -cw)));
                pose.SetRotation(kFootL, AboutX(-8.0f * std::max(0.0f, cw)));
                pose.SetRotation(kFootR, AboutX(-8.0f * std::max(0.0f, -cw)));
                pose.SetRotation(kArmL, AboutX(22.0f * sw) * AboutZ(-6.0f));
                pose.SetRotation(kArmR, AboutX(-22.0f * sw) * AboutZ(6.0f));
                pose.SetRotation(kForearmL, AboutX(-15.0f - 10.0f * std::max(0.0f, -sw)));
                pose.SetRotation(kForearmR, AboutX(-15.0f - 10.0f * std::max(0.0f, sw)));
            },
            1.0f, true};
}

Motion Run(std::shared_ptr<const KeyPoses> k) {
    return {[k](float t, const AnimatorParameters&, Pose& pose) {
                const float s = k->m.scale;
                const float phi = kTwoPi * t / 0.64f;
                const float sw = std::sin(phi);
                const float cw = std::cos(phi);
                pose = k->relaxed;
                pose.SetOffset(kHips, {0.0f, 0.05f * s * std::abs(std::cos(phi)) - 0.05f * s, 0.0f});
                pose.SetRotation(kHips, AboutY(8.0f * sw));
                pose.SetRotation(kSpine, AboutX(10.0f));
                pose.SetRotation(kChest, AboutY(-12.0f * sw) * AboutX(5.0f));
                pose.SetRotation(kHead, AboutX(-10.0f));
                pose.SetRotation(kThighL, AboutX(-12.0f - 40.0f * sw));
                pose.SetRotation(kThighR, AboutX(-12.0f + 40.0f * sw));
                pose.SetRotation(kShinL, AboutX(20.0f + 80.0f * std::max(0.0f, cw)));
                pose.SetRotation(kShinR, AboutX(20.0f + 80.0f * std::max(0.0f, -cw)));
                pose.SetRotation(kArmL, AboutX(38.0f * sw) * AboutZ(-10.0f));
                pose.SetRotation(kArmR, AboutX(-38.0f * sw) * AboutZ(10.0f));
                pose.SetRotation(kForearmL, AboutX(-85.0f));
                pose.SetRotation(kForearmR, AboutX(-85.0f));
            },
            0.64f, true};
}

Motion HandsUp(std::shared_ptr<const KeyPoses> k, const Pose KeyPoses::*key) {
    return {[k, key](float t, const AnimatorParameters&, Pose& pose) {
                pose = (*k).*key;
                // Arms trembling a little, the head jerking towards the guns now and then.
                const float tremble = std::sin(kTwoPi * t * 5.0f) * 2.0f;
                for (int side = 0; side < 2; ++side) Turn(pose, kForearm[side], AboutZ(Sign(side) * tremble));
                Turn(pose, kHead, AboutY(20.0f * Smooth(std::sin(kTwoPi * t / 2.0f) * 2.0f - 1.0f)));
            },
            2.0f, true};
}

Motion Fall(std::shared_ptr<const KeyPoses> k, bool forwards) {
    return {[k, forwards](float t, const AnimatorParameters&, Pose& pose) {
                const BodyMeasures& m = k->m;
                // Topples from the feet, faster and faster, and lands at 0.8 s with a small bounce.
                const float p = std::clamp(t / 0.8f, 0.0f, 1.0f);
                float degrees = 90.0f * p * p;
                if (t > 0.8f && t < 1.1f) degrees -= 5.0f * std::sin(glm::pi<float>() * (t - 0.8f) / 0.3f);
                Pose::Blend(k->relaxed, forwards ? k->crumpleForward : k->crumpleBackward, Smooth(t / 0.9f), pose);
                const float a = glm::radians(degrees);
                const float sign = forwards ? 1.0f : -1.0f;
                const float lift = 0.11f * m.scale;  // half the body's depth: it lies on the ground, not in it
                const float y = m.hipsHeight * std::cos(a) + lift * std::sin(a);
                const float z = sign * m.hipsHeight * 0.92f * std::sin(a);
                pose.SetRotation(kHips, AboutX(sign * degrees) * pose.Rotation(kHips));
                pose.SetOffset(kHips, {0.0f, y - m.hipsHeight, z});
            },
            1.4f, false};
}

Motion Sit(std::shared_ptr<const KeyPoses> k) {
    return {[k](float t, const AnimatorParameters&, Pose& pose) {
                pose = k->sit;
                // Rocking gently back and forth.
                Turn(pose, kSpine, AboutX(4.0f * std::sin(kTwoPi * t / 4.0f)));
                Turn(pose, kHead, AboutY(10.0f * std::sin(kTwoPi * t / 8.0f)));
            },
            8.0f, true};
}

Motion Dance(std::shared_ptr<const KeyPoses> k) {
    return {[k](float t, const AnimatorParameters&, Pose& pose) {
                const float s = k->m.scale;
                const float beat = kTwoPi * t;  // one sway a second, the arms wave every two
                const float bob = 0.5f - 0.5f * std::cos(2.0f * beat);
                pose = k->relaxed;
                pose.SetOffset(kHips, {0.08f * s * std::sin(beat), -0.05f * s * bob, 0.0f});
                pose.SetRotation(kHips, AboutZ(9.0f * std::sin(beat)) * AboutY(15.0f * std::sin(beat * 0.5f)));
                pose.SetRotation(kSpine, AboutZ(-12.0f * std::sin(beat)));
                pose.SetRotation(kChest, AboutZ(-6.0f * std::sin(beat)) * AboutY(-10.0f * std::sin(beat * 0.5f)));
                pose.SetRotation(kHead, AboutZ(12.0f * std::sin(beat + 0.6f)));
                const float wave = std::sin(beat * 0.5f);
                pose.SetRotation(kArmL, AboutZ(-150.0f + 30.0f * wave) * AboutX(-10.0f));
                pose.SetRotation(kForearmL, AboutZ(-35.0f * std::sin(beat + 0.5f)));
                pose.SetRotation(kArmR, AboutZ(150.0f + 30.0f * wave) * AboutX(-10.0f));
                pose.SetRotation(kForearmR, AboutZ(35.0f * std::sin(beat + 0.5f)));
                for (int side = 0; side < 2; ++side) {
                    pose.SetRotation(kThigh[side], AboutX(-18.0f * bob) * AboutZ(Sign(side) * 4.0f));
                    pose.SetRotation(kShin[side], AboutX(36.0f * bob));
                    pose.SetRotation(kFoot[side], AboutX(-18.0f * bob));
                }
            },
            2.0f, true};
}

Motion Kowtow(std::shared_ptr<const KeyPoses> k) {
    return {[k](float t, const AnimatorParameters&, Pose& pose) {
                // Down in 0.7 s, a second with the forehead on the ground, up in 0.7 s, a breath.
                float down;
                if (t < 0.7f)
                    down = Smooth(t / 0.7f);
                else if (t < 1.7f)
                    down = 1.0f;
                else if (t < 2.4f)
                    down = 1.0f - Smooth((t - 1.7f) / 0.7f);
                else
                    down = 0.0f;
                Pose::Blend(k->kneelUp, k->kneelDown, down, pose);
            },
            3.0f, true};
}

Motion Twisted(std::shared_ptr<const KeyPoses> k) {
    return {[k](float t, const AnimatorParameters&, Pose& pose) {
                const float s = k->m.scale;
                const float phi = kTwoPi * t / 3.2f;
                // Swings between the two twists, lingering at each end, with a shiver on top.
                const float swing = 0.5f + 0.5f * std::sin(phi);
                Pose::Blend(k->twistLeft, k->twistRight, Smooth(swing), pose);
                // The whole body rocks over from one side to the other like a reed.
                pose.SetRotation(kHips, AboutZ(-16.0f * std::sin(phi)) * pose.Rotation(kHips));
                pose.SetOffset(kHips, {0.12f * s * std::sin(phi), -0.06f * s * std::abs(std::cos(phi)), 0.0f});
                Turn(pose, kChest, AboutY(6.0f * std::sin(kTwoPi * t * 2.5f)));
                Turn(pose, kHead, AboutX(8.0f * std::sin(kTwoPi * t * 1.875f)));
            },
            3.2f, true};
}

int AddState(engine::AnimatorController& c, const char* name, Motion motion) {
    return c.AddState(name, std::move(motion));
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> EvacueeController(const BodyMeasures& measures, IdleStyle style) {
    static std::map<std::tuple<long, long, IdleStyle>, std::shared_ptr<const engine::AnimatorController>> cache;
    const auto key =
        std::make_tuple(std::lround(measures.scale * 1000.0f), std::lround(measures.build * 1000.0f), style);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const std::shared_ptr<const KeyPoses> k = Keys(measures);
    auto c = std::make_shared<engine::AnimatorController>(style == IdleStyle::HeadShaking ? "Head shaker" : "Evacuee");
    c->AddParameter(param::kSpeed, AnimatorParameterType::Float);
    c->AddParameter(param::kPose, AnimatorParameterType::Float);
    for (const char* trigger : {param::kMarked, param::kReset, param::kSit, param::kDance, param::kKowtow})
        c->AddParameter(trigger, AnimatorParameterType::Trigger);
    for (const char* flag : {param::kDeath, param::kFront, param::kTwisted})
        c->AddParameter(flag, AnimatorParameterType::Bool);

    const int idle[3] = {
        AddState(*c, state::kIdle, Idle(k, &KeyPoses::relaxed, style, false)),
        AddState(*c, state::kIdleArmsCrossed, Idle(k, &KeyPoses::armsCrossed, style, false)),
        AddState(*c, state::kIdleHandsBehind, Idle(k, &KeyPoses::handsBehind, style, true)),
    };
    const int walk = AddState(*c, state::kWalk, Walk(k));
    const int run = AddState(*c, state::kRun, Run(k));
    const int handsUp = AddState(*c, state::kHandsUp, HandsUp(k, &KeyPoses::handsUp));
    const int fallForward = AddState(*c, state::kFallForward, Fall(k, true));
    const int fallBackward = AddState(*c, state::kFallBackward, Fall(k, false));
    const int sit = AddState(*c, state::kSit, Sit(k));
    const int dance = AddState(*c, state::kDance, Dance(k));
    const int kowtow = AddState(*c, state::kKowtow, Kowtow(k));
    const int twisted = AddState(*c, state::kTwisted, Twisted(k));

    using C = AnimatorCondition;
    // Any-state transitions are tried in the order added and the first that holds fires, so the
    // order is the priority: the shot beats everything, a reset beats the animation asked for
    // in the same frame (the night's old anomaly is switched off before the new one is on).
    c->AddAnyStateTransition(fallForward, {C::If(param::kDeath), C::If(param::kFront)}, 0.15f);
    c->AddAnyStateTransition(fallBackward, {C::If(param::kDeath), C::IfNot(param::kFront)}, 0.15f);
    // Resets and triggers fire even into the state they lead to, so no trigger is left set to
    // cut a later animation short.
    c->AddAnyStateTransition(idle[0], {C::If(param::kReset), C::Less(param::kPose, 0.5f)}, kCrossFade, true);
    c->AddAnyStateTransition(
        idle[1], {C::If(param::kReset), C::Greater(param::kPose, 0.5f), C::Less(param::kPose, 1.5f)}, kCrossFade, true);
    c->AddAnyStateTransition(idle[2], {C::If(param::kReset), C::Greater(param::kPose, 1.5f)}, kCrossFade, true);
    c->AddAnyStateTransition(
        walk, {C::Greater(param::kSpeed, 0.5f), C::Less(param::kSpeed, 1.5f), C::IfNot(param::kDeath)}, kCrossFade);
    c->AddAnyStateTransition(run, {C::Greater(param::kSpeed, 1.5f), C::IfNot(param::kDeath)}, kCrossFade);
    c->AddAnyStateTransition(handsUp, {C::If(param::kMarked)}, 0.2f, true);
    c->AddAnyStateTransition(sit, {C::If(param::kSit)}, 0.3f, true);
    c->AddAnyStateTransition(dance, {C::If(param::kDance)}, kCrossFade, true);
    c->AddAnyStateTransition(kowtow, {C::If(param::kKowtow)}, 0.3f, true);

    for (const int from : {walk, run}) c->AddTransition(from, idle[0], {C::Less(param::kSpeed, 0.5f)}, kCrossFade);
    // The twist only starts from standing: hands up and the fall must not be pulled back into it.
    for (const int from : idle) c->AddTransition(from, twisted, {C::If(param::kTwisted)}, 0.4f);
    c->AddTransition(twisted, idle[0], {C::IfNot(param::kTwisted)}, 0.4f);
    const std::vector<AnimatorCondition> byPose[3] = {
        {C::Less(param::kPose, 0.5f)},
        {C::Greater(param::kPose, 0.5f), C::Less(param::kPose, 1.5f)},
        {C::Greater(param::kPose, 1.5f)},
    };
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            if (from != to) c->AddTransition(idle[from], idle[to], byPose[to], kCrossFade);

    cache.emplace(key, c);
    return c;
}

std::shared_ptr<const engine::AnimatorController> GuardController(const BodyMeasures& measures) {
    static std::map<std::pair<long, long>, std::shared_ptr<const engine::AnimatorController>> cache;
    const std::pair<long, long> key{std::lround(measures.scale * 1000.0f), std::lround(measures.build * 1000.0f)};
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const std::shared_ptr<const KeyPoses> k = Keys(measures);
    auto c = std::make_shared<engine::AnimatorController>("Guard");
    c->AddParameter(param::kMarked, AnimatorParameterType::Trigger);
    c->AddParameter(param::kReset, AnimatorParameterType::Trigger);
    c->AddParameter(param::kDeath, AnimatorParameterType::Bool);
    c->AddParameter(param::kFront, AnimatorParameterType::Bool);
    const int idle = AddState(*c, state::kIdle,
                              {[k](float t, const AnimatorParameters&, Pose& pose) {
                                   pose = k->guardIdle;
                                   Breathe(pose, t, k->m.scale);
                                   // Watching the crowd: a slow scan left and right.
                                   Turn(pose, kHead, AboutY(25.0f * std::sin(kTwoPi * t / 10.0f)));
                               },
                               10.0f, true});
    const int handsUp = AddState(*c, state::kHandsUp, HandsUp(k, &KeyPoses::guardHandsUp));
    const int fallForward = AddState(*c, state::kFallForward, Fall(k, true));
    const int fallBackward = AddState(*c, state::kFallBackward, Fall(k, false));
    using C = AnimatorCondition;
    c->AddAnyStateTransition(fallForward, {C::If(param::kDeath), C::If(param::kFront)}, 0.15f);
    c->AddAnyStateTransition(fallBackward, {C::If(param::kDeath), C::IfNot(param::kFront)}, 0.15f);
    c->AddAnyStateTransition(idle, {C::If(param::kReset)}, kCrossFade, true);
    c->AddAnyStateTransition(handsUp, {C::If(param::kMarked)}, 0.2f, true);
    cache.emplace(key, c);
    return c;
}

glm::mat4 GuardRifleInHand(const BodyMeasures& measures) { return Keys(measures)->rifleInHand; }

}  // namespace content
