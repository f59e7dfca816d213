#include "content/character/MonsterMotions.h"

#include "content/character/PoseSketch.h"
#include "engine/anim/AnimatorParameters.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace content {
namespace {

using engine::AnimatorCondition;
using engine::AnimatorParameters;
using engine::AnimatorParameterType;
using engine::Motion;
using engine::Pose;

constexpr float kTwoPi = glm::two_pi<float>();
/// Seconds of one idle cycle; every period of the idles divides it, so the loop has no seam.
constexpr float kIdleCycle = 12.0f;

float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

/// Side sign: -1 for the left (on -X), +1 for the right.
float Sign(int side) { return side == 0 ? -1.0f : 1.0f; }

void Turn(Pose& pose, int joint, const glm::quat& extra) { pose.SetRotation(joint, glm::normalize(pose.Rotation(joint) * extra)); }

/// A sharp jerk once every `period` seconds, `width` seconds long: 0 most of the time, up to 1.
float Twitch(float t, float period, float offset, float width) {
    const float phase = std::fmod(t + offset, period);
    return phase < width ? std::sin(glm::pi<float>() * phase / width) : 0.0f;
}

/// A few looks in a run at most (one, in the game): kept in a list, found by comparing.
template <typename T>
using LookCache = std::vector<std::pair<MonsterLook, std::shared_ptr<const T>>>;

template <typename T>
std::shared_ptr<const T> Find(const LookCache<T>& cache, const MonsterLook& look) {
    for (const auto& [key, value] : cache)
        if (key == look) return value;
    return nullptr;
}

/// The key poses of one monster body, authored once.
struct MonsterKeys {
    BodyMeasures m;
    Pose hunched;
    Pose clinging;
    std::shared_ptr<const Pose> limp;
};

void AuthorHunched(MonsterKeys& k, const engine::Skeleton& skeleton) {
    const BodyMeasures& m = k.m;
    PoseSketch p(skeleton);
    // The knees a little bent, the back bowed into a hump so the shoulders roll forward, and the
    // long neck thrust out ahead of them with the face lifted to look ahead.
    p.Offset(kHips, {0.0f, -0.07f, -0.03f});
    p.Rotate(kHips, AboutX(8.0f));
    p.Rotate(kSpine, AboutX(14.0f) * AboutZ(-3.0f));
    p.Rotate(kChest, AboutX(50.0f) * AboutZ(4.0f));
    p.Rotate(kNeck, AboutX(6.0f));
    p.Rotate(kHead, AboutX(-66.0f) * AboutZ(12.0f));
    const float ankle = m.hipsHeight - m.hipDrop - m.thigh - m.shin;
    for (int side = 0; side < 2; ++side) {
        p.Reach(kFoot[side], {Sign(side) * 0.17f, ankle, 0.0f}, {0.0f, 0.0f, 1.0f});
        p.TurnTo(kFoot[side], AboutY(Sign(side) * 10.0f));
    }
    // The shoulders drop forward; the arms hang from them nearly straight, the hands by the
    // shins, a little ahead, the elbows turned out. The right arm hangs lower than the left.
    for (int side = 0; side < 2; ++side) {
        p.Rotate(kShoulder[side], AboutZ(-Sign(side) * 10.0f) * AboutX(12.0f));
        const glm::vec3 shoulder = p.ModelPosition(kArm[side]);
        const float reach = (m.upperArm + m.forearm) * (side == 0 ? 0.90f : 0.95f);
        p.Reach(kHand[side], shoulder + glm::vec3(Sign(side) * 0.08f, -reach, 0.10f), {Sign(side) * 1.0f, 0.0f, -0.6f});
        // Claws half closed, turned in towards the body.
        p.Rotate(kHand[side], AboutX(-28.0f) * AboutY(-Sign(side) * 25.0f));
    }
    k.hunched = p.Result();
}

void AuthorClinging(MonsterKeys& k, const engine::Skeleton& skeleton) {
    const BodyMeasures& m = k.m;
    const float wall = kClingWallGap;
    const float top = 3.4f - kClingLift;  // a hand at the top of the wall
    PoseSketch p(skeleton);
    p.Rotate(kHips, AboutX(-4.0f));
    p.Rotate(kSpine, AboutX(4.0f) * AboutZ(5.0f));
    p.Rotate(kChest, AboutX(5.0f) * AboutZ(-4.0f));
    // The head turned round over the right shoulder, to the yard behind it.
    p.Rotate(kNeck, AboutY(65.0f) * AboutX(-12.0f));
    p.Rotate(kHead, AboutY(88.0f) * AboutZ(14.0f) * AboutX(-10.0f));
    // Splayed like a spider's: the left hand high at the wall's top, the right out to the side,
    // the elbows bent out from the wall; the knees out to the sides and back, the feet flat on
    // the wall, toes up.
    p.Reach(kHandL, {-0.70f, top, wall - 0.03f}, {-1.0f, -0.4f, -1.0f});
    p.Reach(kHandR, {0.92f, m.hipsHeight + 0.30f, wall - 0.03f}, {1.0f, 0.3f, -1.0f});
    for (int side = 0; side < 2; ++side) p.Rotate(kHand[side], AboutX(-35.0f));
    p.Reach(kFootL, {-0.46f, 0.42f, wall - 0.09f}, {-1.0f, 0.2f, -0.8f});
    p.Reach(kFootR, {0.42f, 0.68f, wall - 0.09f}, {1.0f, 0.4f, -0.8f});
    for (int side = 0; side < 2; ++side) p.TurnTo(kFoot[side], AboutX(-90.0f) * AboutZ(Sign(side) * 20.0f));
    k.clinging = p.Result();
}

void AuthorLimp(MonsterKeys& k, const engine::Skeleton& skeleton) {
    PoseSketch p(skeleton);
    p.Rotate(kSpine, AboutZ(5.0f));
    p.Rotate(kChest, AboutZ(-3.0f));
    p.Rotate(kNeck, AboutZ(12.0f));
    p.Rotate(kHead, AboutY(60.0f) * AboutZ(20.0f));
    // Arms flung out from the shoulders and bent a little, the claws open; legs apart. All in the
    // plane of the body, so they lie on the ground whichever side it lands on.
    const float arm[2] = {62.0f, 48.0f};
    for (int side = 0; side < 2; ++side) {
        p.Rotate(kArm[side], AboutZ(Sign(side) * arm[side]));
        p.Rotate(kForearm[side], AboutZ(Sign(side) * 22.0f));
        p.Rotate(kHand[side], AboutZ(Sign(side) * 10.0f));
        p.Rotate(kThigh[side], AboutZ(Sign(side) * (side == 0 ? 14.0f : 8.0f)));
    }
    p.Rotate(kShinR, AboutZ(-6.0f));
    k.limp = std::make_shared<Pose>(p.Result());
}

std::shared_ptr<const MonsterKeys> Keys(const MonsterLook& look) {
    static LookCache<MonsterKeys> cache;
    if (auto found = Find(cache, look)) return found;
    auto keys = std::make_shared<MonsterKeys>();
    keys->m = MonsterMeasures(look);
    const std::shared_ptr<const engine::Skeleton> skeleton = MonsterSkeleton(look);
    AuthorHunched(*keys, *skeleton);
    AuthorClinging(*keys, *skeleton);
    AuthorLimp(*keys, *skeleton);
    cache.emplace_back(look, keys);
    return keys;
}

/// Slow, deep breaths that lift the ribs, `depth` degrees; 3 s each. The shoulders shrug with
/// them when `shrug` (not while the hands hold on to something).
void Breathe(Pose& pose, float t, float depth, bool shrug) {
    const float breath = std::sin(kTwoPi * t / 3.0f);
    Turn(pose, kChest, AboutX(-depth * breath));
    if (shrug)
        for (int side = 0; side < 2; ++side) Turn(pose, kShoulder[side], AboutZ(Sign(side) * 1.5f * depth * breath));
}

Motion HunchedIdle(std::shared_ptr<const MonsterKeys> k) {
    return {[k](float t, const AnimatorParameters&, Pose& pose) {
                pose = k->hunched;
                Breathe(pose, t, 2.5f, true);
                // The upper body sways over the planted feet.
                Turn(pose, kSpine, AboutZ(2.5f * std::sin(kTwoPi * t / 6.0f)));
                Turn(pose, kChest, AboutY(3.0f * std::sin(kTwoPi * t / 12.0f)));
                // The head cocks from one side to the other, slowly, and jerks now and then.
                Turn(pose, kHead,
                     AboutZ(-14.0f * Smooth(0.5f + 0.5f * std::sin(kTwoPi * t / 12.0f))) *
                         AboutY(9.0f * Twitch(t, 4.0f, 0.0f, 0.25f) - 6.0f * Twitch(t, 6.0f, 2.5f, 0.2f)));
                // The claws flex.
                for (int side = 0; side < 2; ++side)
                    Turn(pose, kHand[side], AboutX(-10.0f * (0.5f + 0.5f * std::sin(kTwoPi * t / 2.0f + static_cast<float>(side)))));
            },
            kIdleCycle, true};
}

Motion ClingingIdle(std::shared_ptr<const MonsterKeys> k) {
    return {[k](float t, const AnimatorParameters&, Pose& pose) {
                pose = k->clinging;
                // Shallow breaths: its claws are in the wall. The turned head ticks and tilts.
                Breathe(pose, t, 0.8f, false);
                Turn(pose, kHead,
                     AboutY(-8.0f * Twitch(t, 3.0f, 0.0f, 0.2f) + 5.0f * Twitch(t, 4.0f, 1.7f, 0.3f)) *
                         AboutZ(5.0f * std::sin(kTwoPi * t / 6.0f)));
                for (int side = 0; side < 2; ++side)
                    Turn(pose, kHand[side], AboutX(-12.0f * Twitch(t, 4.0f, side == 0 ? 1.0f : 3.0f, 0.6f)));
            },
            kIdleCycle, true};
}

Motion Fall(std::shared_ptr<const MonsterKeys> k, const Pose MonsterKeys::*from, bool forwards) {
    return {[k, from, forwards](float t, const AnimatorParameters&, Pose& pose) {
                const BodyMeasures& m = k->m;
                // Its knees give, it topples from the feet faster and faster, and lands at 0.8 s
                // with a small bounce; the limbs go slack on the way down.
                const float p = std::clamp(t / 0.8f, 0.0f, 1.0f);
                float degrees = 90.0f * p * p;
                if (t > 0.8f && t < 1.1f) degrees -= 5.0f * std::sin(glm::pi<float>() * (t - 0.8f) / 0.3f);
                Pose::Blend((*k).*from, *k->limp, Smooth(t / 0.9f), pose);
                const float a = glm::radians(degrees);
                const float sign = forwards ? 1.0f : -1.0f;
                const float lift = 0.11f;  // half the body's depth: it lies on the ground, not in it
                const float y = m.hipsHeight * std::cos(a) + lift * std::sin(a);
                const float z = sign * m.hipsHeight * 0.92f * std::sin(a);
                pose.SetRotation(kHips, AboutX(sign * degrees) * pose.Rotation(kHips));
                // On top of the stance's own (the bent knees' drop), which the blend lets go.
                pose.SetOffset(kHips, pose.Offset(kHips) + glm::vec3(0.0f, y - m.hipsHeight, z));
            },
            1.4f, false};
}

}  // namespace

std::shared_ptr<const engine::Skeleton> MonsterSkeleton(const MonsterLook& look) {
    static LookCache<engine::Skeleton> cache;
    if (auto found = Find(cache, look)) return found;
    std::shared_ptr<const engine::Skeleton> skeleton = BuildKitSkeleton(MonsterMeasures(look));
    cache.emplace_back(look, skeleton);
    return skeleton;
}

std::shared_ptr<const engine::AnimatorController> MonsterController(const MonsterLook& look, MonsterStance stance, bool fallsForwards) {
    static std::vector<std::tuple<MonsterLook, MonsterStance, bool, std::shared_ptr<const engine::AnimatorController>>> cache;
    for (const auto& [l, s, f, controller] : cache)
        if (l == look && s == stance && f == fallsForwards) return controller;

    const std::shared_ptr<const MonsterKeys> k = Keys(look);
    const bool hunched = stance == MonsterStance::Hunched;
    auto c = std::make_shared<engine::AnimatorController>(hunched ? "Hunched monster" : "Clinging monster");
    c->AddParameter(monster_param::kDeath, AnimatorParameterType::Trigger);
    c->AddState(monster_state::kIdle, hunched ? HunchedIdle(k) : ClingingIdle(k));
    const int fall = c->AddState(monster_state::kFall, Fall(k, hunched ? &MonsterKeys::hunched : &MonsterKeys::clinging, fallsForwards));
    c->AddAnyStateTransition(fall, {AnimatorCondition::If(monster_param::kDeath)}, 0.15f);
    cache.emplace_back(look, stance, fallsForwards, c);
    return c;
}

std::shared_ptr<const engine::Pose> MonsterLimpPose(const MonsterLook& look) { return Keys(look)->limp; }

}  // namespace content
