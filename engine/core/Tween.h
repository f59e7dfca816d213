#pragma once

#include "engine/core/Handle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Object;
class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine, InBack, OutBack, InOutBack };
enum class LoopType { Restart, Yoyo };

/// Eased progress for t in [0, 1]; the Back eases overshoot below 0 or above 1 on purpose.
float EaseValue(Ease ease, float t);

/// What a tween drives. Begin runs once, when the delay is over, so start values are read then.
class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    virtual void Begin() = 0;
    /// `eased` is the eased progress, `linear` the raw one (shakes ignore the ease).
    virtual void Apply(float eased, float linear) = 0;
};

/// Handle to a running tween: chain the settings right after creating it.
/// All settings are harmless on a tween that has already finished or been killed.
class Tweener {
public:
    Tweener() = default;
    explicit Tweener(std::uint64_t id) : m_Id(id) {}

    Tweener& SetEase(Ease ease);
    Tweener& SetDelay(float seconds);
    /// Runs on real time, unaffected by the time scale (the default is game time).
    Tweener& SetUnscaled(bool unscaled = true);
    /// Dies with `target`: a destroyed target kills the tween without completing it.
    Tweener& SetTarget(Object* target);
    /// `loops` < 0 repeats forever; 1 (the default) plays once.
    Tweener& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tweener& OnUpdate(std::function<void()> callback);
    Tweener& OnComplete(std::function<void()> callback);

    /// Stops the tween; with `complete` it jumps to the end and runs its completion first.
    void Kill(bool complete = false) const;
    bool IsActive() const;
    std::uint64_t Id() const { return m_Id; }

private:
    std::uint64_t m_Id = 0;
};

/// Every tween of the engine, advanced once per frame after the timers and routines.
class Tweens {
public:
    Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;
    ~Tweens();

    Tweener Add(std::unique_ptr<TweenTrack> track, float duration);
    void Update(std::uint64_t frame, double deltaTime, double unscaledDeltaTime);
    void Kill(std::uint64_t id, bool complete);
    /// Kills every tween whose target is `target`; returns how many.
    int KillTarget(const Object* target, bool complete = false);
    bool IsActive(std::uint64_t id) const;
    std::size_t ActiveCount() const;

    // Builders on the current engine. The value tweens read their start from `get` when they begin.
    static Tweener To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static Tweener To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end, float duration);
    static Tweener To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end, float duration);
    static Tweener Move(Transform& transform, glm::vec3 worldEnd, float duration);
    static Tweener LocalMove(Transform& transform, glm::vec3 localEnd, float duration);
    static Tweener Scale(Transform& transform, glm::vec3 end, float duration);
    static Tweener LocalRotate(Transform& transform, glm::vec3 eulerEnd, float duration);
    /// Shakes around the start pose and comes back to it. `vibrato` is shakes per second,
    /// `randomness` (0..180 degrees) how far each shake may turn from straight back.
    static Tweener ShakePosition(Transform& transform, float duration, glm::vec3 strength, int vibrato = 10,
                                 float randomness = 90.0f, bool fadeOut = true);
    static Tweener ShakeRotation(Transform& transform, float duration, glm::vec3 strength, int vibrato = 10,
                                 float randomness = 90.0f, bool fadeOut = true);

    struct Data;  // internal; public only so the handle can reach it

private:
    friend class Tweener;
    Data* Find(std::uint64_t id);
    const Data* Find(std::uint64_t id) const;
    void Finish(Data& data, bool complete);

    std::vector<std::unique_ptr<Data>> m_Tweens;
    std::uint64_t m_NextId = 1;
};

}  // namespace engine
