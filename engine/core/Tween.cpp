/*
 * Animates values over time: a track knows how to read a start and write a value, and a Data entry
 * adds timing, looping and callbacks to it. The static builders make a track and pass it to the
 * current engine's Tweens, which stores the entry and returns a Tweener holding only an id.
 * Setters look that id up on every call. Update advances each entry's clock, turns it into
 * progress, eases it and gives both numbers to the track. Ending a tween only marks it dead; the
 * last step of Update removes it, so callbacks may add or kill tweens during the walk.
 */
#include "engine/core/Tween.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

// Each curve maps 0 to 0 and 1 to 1, up to float rounding, so a tween ends on its target whichever
// ease is chosen. A value outside the enum reaches the last return and behaves like Linear.
float EaseValue(Ease ease, float t) {
    constexpr float kBack = 1.70158f;
    constexpr float kBackInOut = kBack * 1.525f;
    constexpr float kPi = 3.14159265f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    // Both halves give 0.5 at t = 0.5 (2 * 0.25, and -1 + 3 * 0.5), so the curve has no jump where
    // the branches meet.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f + 4.0f * (t - 1.0f) * (t - 1.0f) * (t - 1.0f);
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
    // Dips below zero first: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088. OutBack
    // mirrors this and reaches about 1.088 at the same t.
    case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
    }
    case Ease::InOutBack: {
        float u = t * 2.0f;
        if (u < 1.0f) return 0.5f * (u * u * ((kBackInOut + 1.0f) * u - kBackInOut));
        u -= 2.0f;
        return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
    }
    }
    return t;
}

// State of one tween. It is held by unique_ptr so that its address survives growth of the list,
// which Update and Finish rely on while callbacks run.
struct Tweens::Data {
    std::uint64_t id = 0;
    std::unique_ptr<TweenTrack> track;
    float duration = 0.0f;
    float delay = 0.0f;
    double elapsed = 0.0;  // seconds since the delay ended, within the current loop
    double delayElapsed = 0.0;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    // Its parity gives the direction of a Yoyo tween: odd means the current loop runs backwards.
    int loopsDone = 0;
    bool unscaled = false;
    bool begun = false;
    // Kept apart from the handle so that a tween that never had a target is not mistaken for one
    // whose target is gone.
    bool hasTarget = false;
    bool dead = false;
    HandleId target;
    // Update skips the tween during this frame, which leaves time to chain settings before its
    // first step.
    std::uint64_t createdFrame = 0;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
};

namespace {

Tweens& Current() {
    Engine* engine = Engine::Current();
    assert(engine && "tweens need a running engine");
    return engine->GetTweens();
}

// Interpolates from the value read in Begin to a fixed end. An eased value outside 0 to 1
// extrapolates, which is how the Back eases overshoot.
template <typename T>
class ValueTrack final : public TweenTrack {
public:
    ValueTrack(std::function<T()> get, std::function<void(T)> set, T end)
        : m_Get(std::move(get)), m_Set(std::move(set)), m_End(end) {}
    void Begin() override { m_Start = m_Get(); }
    void Apply(float eased, float) override { m_Set(m_Start + (m_End - m_Start) * eased); }

private:
    std::function<T()> m_Get;
    std::function<void(T)> m_Set;
    T m_Start{};
    T m_End;
};

/// Offsets the transform through random points that turn back on themselves, ending at zero.
class ShakeTrack final : public TweenTrack {
public:
    ShakeTrack(Transform& transform, bool rotation, float duration, glm::vec3 strength, int vibrato, float randomness,
               bool fadeOut)
        : m_Transform(&transform), m_Rotation(rotation) {
        // One point per shake, the last of them the zero offset. With vibrato 10 and duration 0.5
        // there are 5 points: 4 random ones and the return to rest. The minimum of 2 leaves at
        // least one real shake in a very short tween.
        const int count = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
        randomness = std::clamp(randomness, 0.0f, 180.0f);
        m_Points.reserve(static_cast<std::size_t>(count));
        glm::vec3 direction = Random::OnUnitSphere();
        for (int i = 0; i < count - 1; ++i) {
            if (i > 0) {
                // Turn back, then away from straight back by up to `randomness` degrees.
                glm::vec3 axis = glm::cross(direction, Random::OnUnitSphere());
                // The cross product is close to zero when the two directions are nearly parallel,
                // and normalizing it would divide by almost nothing.
                if (glm::dot(axis, axis) < 1e-6f) axis = glm::vec3(0, 1, 0);
                const float angle = glm::radians(Random::Range(-randomness, randomness));
                direction = glm::angleAxis(angle, glm::normalize(axis)) * -direction;
            }
            // With 5 points the factors are 1, 0.8, 0.6 and 0.4, and the closing zero point
            // completes the fade.
            const float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count) : 1.0f;
            m_Points.push_back(direction * strength * fade);
        }
        m_Points.push_back(glm::vec3(0.0f));
    }

    void Begin() override {
        m_StartPosition = m_Transform->LocalPosition();
        m_StartRotation = m_Transform->LocalRotation();
    }

    void Apply(float, float linear) override {
        // Splits the progress into equal segments, one ending at each point. With 5 points, linear
        // 0.5 gives scaled 2.5, so index 2 and local 0.5: halfway from point 1 to point 2. Segment
        // 0 starts from zero, so the shake leaves the start pose without a jump.
        const float scaled = std::clamp(linear, 0.0f, 1.0f) * static_cast<float>(m_Points.size());
        // At linear 1 the scaled value equals the size, one past the last point, so the index is
        // held at the last one.
        const std::size_t index = std::min(static_cast<std::size_t>(scaled), m_Points.size() - 1);
        const glm::vec3 from = index == 0 ? glm::vec3(0.0f) : m_Points[index - 1];
        const float local = linear >= 1.0f ? 1.0f : scaled - static_cast<float>(index);
        const glm::vec3 offset = from + (m_Points[index] - from) * local;
        if (m_Rotation) {
            // The offset is applied on top of the stored start rotation, not the current one, so
            // the shakes do not add up from frame to frame.
            m_Transform->SetLocalRotation(m_StartRotation * Transform::Euler(offset));
        } else {
            m_Transform->SetLocalPosition(m_StartPosition + offset);
        }
    }

private:
    Transform* m_Transform;  // the tween is killed with the transform's object
    bool m_Rotation;
    std::vector<glm::vec3> m_Points;
    glm::vec3 m_StartPosition{0.0f};
    glm::quat m_StartRotation{1, 0, 0, 0};
};

}  // namespace

Tweens::Tweens() = default;
Tweens::~Tweens() = default;

Tweener Tweens::Add(std::unique_ptr<TweenTrack> track, float duration) {
    auto data = std::make_unique<Data>();
    // Ids start at 1 and are not reused, so a default Tweener, whose id is 0, matches no tween.
    data->id = m_NextId++;
    data->track = std::move(track);
    // A negative duration becomes zero, which makes each loop complete in a single update.
    data->duration = std::max(0.0f, duration);
    data->createdFrame = Time::FrameCount();
    m_Tweens.push_back(std::move(data));
    return Tweener(m_Tweens.back()->id);
}

// Treats a dead entry as absent although it stays in the list until Update removes it. This is
// what turns setters and Kill on an ended tween into no-ops.
Tweens::Data* Tweens::Find(std::uint64_t id) {
    // Settings are chained right after creation, so the newest tweens are searched first.
    for (auto it = m_Tweens.rbegin(); it != m_Tweens.rend(); ++it)
        if ((*it)->id == id) return (*it)->dead ? nullptr : it->get();
    return nullptr;
}

const Tweens::Data* Tweens::Find(std::uint64_t id) const { return const_cast<Tweens*>(this)->Find(id); }

bool Tweens::IsActive(std::uint64_t id) const { return Find(id) != nullptr; }

std::size_t Tweens::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(m_Tweens.begin(), m_Tweens.end(), [](const auto& d) { return !d->dead; }));
}

// Ends a tween outside the normal flow of Update. Without `complete` neither the value nor the
// callbacks are touched.
void Tweens::Finish(Data& data, bool complete) {
    // Marked before any callback runs, so a callback that kills this same tween finds nothing and
    // cannot re-enter here.
    data.dead = true;
    if (!complete) return;
    // A tween completed during its delay has not read its start yet, and the track needs it to
    // compute the end value.
    if (!data.begun) {
        data.begun = true;
        data.track->Begin();
    }
    // An even number of Yoyo loops finishes back at the start: 2 loops end at 0, 3 loops end at 1.
    // An endless tween has no last loop and is completed at 1.
    const bool endsReversed = data.loopType == LoopType::Yoyo && data.loops > 0 && data.loops % 2 == 0;
    const float end = endsReversed ? 0.0f : 1.0f;
    data.track->Apply(EaseValue(data.ease, end), end);
    if (data.onUpdate) data.onUpdate();
    std::function<void()> done = std::move(data.onComplete);
    if (done) done();
}

void Tweens::Kill(std::uint64_t id, bool complete) {
    if (Data* d = Find(id)) Finish(*d, complete);
}

int Tweens::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    int killed = 0;
    // The count is taken once and entries are reached by index, because a completion callback may
    // add tweens and reallocate the vector. Tweens added that way are not visited.
    const std::size_t count = m_Tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Data& d = *m_Tweens[i];
        if (!d.dead && d.hasTarget && d.target == target->Id()) {
            Finish(d, complete);
            ++killed;
        }
    }
    return killed;
}

// Advances the tweens that existed on entry. Those added by callbacks lie past `count` and wait
// for a later call.
void Tweens::Update(std::uint64_t frame, double deltaTime, double unscaledDeltaTime) {
    const std::size_t count = m_Tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Data& d = *m_Tweens[i];  // unique_ptr keeps `d` in place if the vector grows
        if (d.dead || d.createdFrame == frame) continue;
        if (d.hasTarget) {
            // The cast relies on SetTarget, which stores ids of Objects only. A target that is
            // gone or being destroyed ends the tween before its track can touch it.
            auto* target = static_cast<Object*>(Tracked::Resolve(d.target));
            if (!target || target->IsDestroying()) {
                d.dead = true;
                continue;
            }
        }
        double step = d.unscaled ? unscaledDeltaTime : deltaTime;
        if (d.delayElapsed < d.delay) {
            d.delayElapsed += step;
            // Frame deltas summed in floating point land a hair off; a delay is met within 1e-7 s.
            if (d.delayElapsed + 1e-7 < d.delay) continue;
            // With a delay of 0.5 and 0.51 accumulated, 0.01 goes into the animation, so no time
            // is lost at the boundary. The max covers the tolerance above, where the difference
            // may be slightly negative.
            step = std::max(0.0, d.delayElapsed - d.delay);  // what is left of this frame after the delay
            d.delayElapsed = d.delay;
        }
        // Start values are read only now, so changes made to the animated value during the delay
        // are respected.
        if (!d.begun) {
            d.begun = true;
            d.track->Begin();
        }
        d.elapsed += step;
        bool finished = false;
        float linear = 1.0f;
        if (d.duration > 0.0f && d.elapsed < d.duration) {
            linear = static_cast<float>(d.elapsed / d.duration);
        } else {
            ++d.loopsDone;
            // A negative loop count fails the first test, so such a tween runs until it is killed
            // or its target goes.
            if (d.loops >= 0 && d.loopsDone >= d.loops) {
                finished = true;
            } else {
                // Carries the overshoot into the next loop: duration 1 and elapsed 1.25 continue
                // at 0.25 instead of restarting at 0.
                d.elapsed = d.duration > 0.0f ? std::fmod(d.elapsed, static_cast<double>(d.duration)) : 0.0;
                linear = d.duration > 0.0f ? static_cast<float>(d.elapsed / d.duration) : 0.0f;
                if (d.loopType == LoopType::Restart) d.track->Begin();
            }
        }
        // The time is reversed before easing, so the way back retraces the same curve. With 2
        // loops, loopsDone 1 plays backwards, and at 2 the tween is finished and the next check
        // pins it to 0.
        const bool reversed = d.loopType == LoopType::Yoyo && (d.loopsDone % 2 == 1) && !finished;
        float progress = reversed ? 1.0f - linear : linear;
        if (finished && d.loopType == LoopType::Yoyo && d.loopsDone % 2 == 0) progress = 0.0f;
        d.track->Apply(EaseValue(d.ease, progress), progress);
        if (d.onUpdate) d.onUpdate();
        if (finished) {
            d.dead = true;
            std::function<void()> done = std::move(d.onComplete);
            if (done) done();
        }
    }
    // The one place where entries are erased. Doing it after the walk keeps the indexes and the
    // `d` references valid while callbacks run.
    std::erase_if(m_Tweens, [](const auto& d) { return d->dead; });
}

Tweener& Tweener::SetEase(Ease ease) {
    if (auto* d = Current().Find(m_Id)) d->ease = ease;
    return *this;
}
// Update compares the delay on every frame, so raising it on a tween that is already moving holds
// it until the difference has passed.
Tweener& Tweener::SetDelay(float seconds) {
    if (auto* d = Current().Find(m_Id)) d->delay = std::max(0.0f, seconds);
    return *this;
}
Tweener& Tweener::SetUnscaled(bool unscaled) {
    if (auto* d = Current().Find(m_Id)) d->unscaled = unscaled;
    return *this;
}
Tweener& Tweener::SetTarget(Object* target) {
    if (auto* d = Current().Find(m_Id)) {
        d->hasTarget = target != nullptr;
        d->target = target ? target->Id() : HandleId{};
    }
    return *this;
}
// Zero loops is stored as 1, since a tween has to play at least once to finish.
Tweener& Tweener::SetLoops(int loops, LoopType type) {
    if (auto* d = Current().Find(m_Id)) {
        d->loops = loops == 0 ? 1 : loops;
        d->loopType = type;
    }
    return *this;
}
Tweener& Tweener::OnUpdate(std::function<void()> callback) {
    if (auto* d = Current().Find(m_Id)) d->onUpdate = std::move(callback);
    return *this;
}
Tweener& Tweener::OnComplete(std::function<void()> callback) {
    if (auto* d = Current().Find(m_Id)) d->onComplete = std::move(callback);
    return *this;
}
// Unlike the setters, Kill and IsActive accept that no engine is running, so a handle kept past
// shutdown can still be used with them.
void Tweener::Kill(bool complete) const {
    if (Engine* e = Engine::Current()) e->GetTweens().Kill(m_Id, complete);
}
bool Tweener::IsActive() const {
    Engine* e = Engine::Current();
    return e && e->GetTweens().IsActive(m_Id);
}

Tweener Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return Current().Add(std::make_unique<ValueTrack<float>>(std::move(get), std::move(set), end), duration);
}
Tweener Tweens::To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end, float duration) {
    return Current().Add(std::make_unique<ValueTrack<glm::vec3>>(std::move(get), std::move(set), end), duration);
}
Tweener Tweens::To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end, float duration) {
    return Current().Add(std::make_unique<ValueTrack<glm::vec4>>(std::move(get), std::move(set), end), duration);
}

// The lambdas hold the transform by reference. Setting its object as the target is what stops the
// tween when that object goes, so replacing the target on the returned handle gives up that
// protection. The other transform builders work the same way.
Tweener Tweens::Move(Transform& t, glm::vec3 worldEnd, float duration) {
    return To([&t] { return t.Position(); }, [&t](glm::vec3 v) { t.SetPosition(v); }, worldEnd, duration)
        .SetTarget(&t.GetObject());
}
Tweener Tweens::LocalMove(Transform& t, glm::vec3 localEnd, float duration) {
    return To([&t] { return t.LocalPosition(); }, [&t](glm::vec3 v) { t.SetLocalPosition(v); }, localEnd, duration)
        .SetTarget(&t.GetObject());
}
Tweener Tweens::Scale(Transform& t, glm::vec3 end, float duration) {
    return To([&t] { return t.LocalScale(); }, [&t](glm::vec3 v) { t.SetLocalScale(v); }, end, duration)
        .SetTarget(&t.GetObject());
}
Tweener Tweens::LocalRotate(Transform& t, glm::vec3 eulerEnd, float duration) {
    // Interpolates the angles themselves, so 0 -> 720 spins twice, as a designer asking for it means.
    return To([&t] { return t.LocalEulerAngles(); }, [&t](glm::vec3 v) { t.SetLocalEulerAngles(v); }, eulerEnd, duration)
        .SetTarget(&t.GetObject());
}
// The track is built here, so its random points are fixed at creation, while the rest pose is read
// in Begin. It uses only the raw progress, so Linear just avoids computing an unused curve.
Tweener Tweens::ShakePosition(Transform& t, float duration, glm::vec3 strength, int vibrato, float randomness, bool fadeOut) {
    return Current()
        .Add(std::make_unique<ShakeTrack>(t, false, duration, strength, vibrato, randomness, fadeOut), duration)
        .SetTarget(&t.GetObject())
        .SetEase(Ease::Linear);
}
Tweener Tweens::ShakeRotation(Transform& t, float duration, glm::vec3 strength, int vibrato, float randomness, bool fadeOut) {
    return Current()
        .Add(std::make_unique<ShakeTrack>(t, true, duration, strength, vibrato, randomness, fadeOut), duration)
        .SetTarget(&t.GetObject())
        .SetEase(Ease::Linear);
}

}  // namespace engine
