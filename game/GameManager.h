#pragma once

#include "engine/core/Handle.h"
#include "game/AbnormalType.h"
#include "engine/core/Singleton.h"
#include "engine/core/Template.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Animator;
class Light;
class MeshRenderer;
class Object;
class RendererData;
class TextMesh;
}  // namespace engine

class Abnormal;
class Guard;
class Observer;
class Player;

/// The referee of a run: sets up each night (guards reset, evacuees placed, at most one anomaly on),
/// waits for the player's decision and the walk back, judges, and starts the next night, fails the
/// run or wins it. Lives in the game scene, found through Instance().
class GameManager : public engine::Singleton<GameManager> {
public:
    /// Counted nights that win a run.
    static constexpr int kNightsToWin = 14;
    /// Wrong marks the guards absorb; the next one fails the run.
    static constexpr int kGuardDamageLimit = 3;
    /// Real seconds between a counted night and the next one, and from a failure to its panel.
    static constexpr float kNextNightDelay = 3.0f;
    static constexpr float kFailPanelDelay = 2.0f;
    /// Share of nights with an anomaly: a draw above it makes a clean night.
    static constexpr float kAbnormalChance = 0.7f;
    static constexpr float kSpeedUpScale = 3.0f;
    /// Metres an evacuee stands off its spawn point, at most, along x and along z.
    static constexpr float kSpawnJitter = 0.5f;

    /// For testing and pictures: the first night of the next run sets up this kind (the chance of
    /// a clean night aside); cleared once used. A kind without a set-up in the scene is logged and
    /// the night drawn as usual.
    static inline std::optional<::AbnormalType> FirstNightKind;

    engine::Ref<Player> player;
    /// Holds the renderer features "RenderMask" and "AirDistortion". Shared with the renderer.
    std::shared_ptr<engine::RendererData> forwardRendererData;
    std::vector<engine::Ref<Guard>> guards;
    std::vector<engine::Ref<Guard>> abnormalGuards;
    std::vector<engine::Ref<Observer>> observers;
    std::vector<engine::Ref<Observer>> abnormalObservers;
    /// The evacuee template.
    engine::Template charPre;
    /// Spawn points of the crowd; empty: this object and its descendants.
    std::vector<engine::Ref<engine::Object>> spawnTrans;
    int characterCount = 150;
    std::vector<engine::Ref<::Abnormal>> abnormals;
    /// Indices into `abnormals` shown since the last clearing.
    std::vector<int> appearAbnormal;
    /// The gate: target of the walk back.
    engine::Ref<engine::Object> backTrans;
    /// Read by the missile.
    engine::Ref<engine::Object> missileTrans;
    std::vector<engine::Ref<engine::Object>> lightRoot;
    std::vector<engine::Ref<engine::Animator>> lightAnimator;
    /// Rest local Euler angles of the searchlights, filled at set-up.
    std::vector<glm::vec3> defAngle;
    engine::Ref<engine::TextMesh> evacNightText;
    engine::Ref<engine::TextMesh> findAbnormalText;
    engine::Ref<engine::TextMesh> guardDamageText;
    /// Stops the run clock.
    bool IsPause = false;
    /// Flares up in an explosion.
    engine::Ref<engine::Light> Light;
    /// The result lamps: [0] shows the correct colour, [1] the error colour.
    std::vector<engine::Ref<engine::MeshRenderer>> passRenderers;
    glm::vec4 correctCol{0.0f, 1.0f, 0.0f, 1.0f};
    glm::vec4 errorCol{1.0f, 0.0f, 0.0f, 1.0f};
    /// Clothing colours of the hard mode.
    std::vector<glm::vec4> hardCol;

    ::Abnormal* Abnormal() const;
    /// Switches the current anomaly off, then `abnormal` on.
    void SetAbnormal(::Abnormal* abnormal);
    int EvacNight() const { return m_EvacNight; }
    void SetEvacNight(int value);
    int FindAbnormal() const { return m_FindAbnormal; }
    void SetFindAbnormal(int value);
    int GuardDamage() const { return m_GuardDamage; }
    void SetGuardDamage(int value);
    /// Seconds of game time in the current run.
    float GameTime() const { return m_GameTime; }
    void SetGameTime(float value);

    /// Sends the crowd back to the gate and remembers the decision (true: pass, false: mark).
    void ComeBack(bool isPass);
    /// One evacuee reached the gate; the last one triggers the judgement.
    void ObserverToTarget();
    /// Turns the searchlights onto `target`: they stop sweeping and swing onto it, settling with
    /// a time constant of kLightSettleSeconds of game time.
    void LightLookAtTarget(const glm::vec3& target);
    static constexpr float kLightSettleSeconds = 0.25f;
    void SetNightVision(bool isOpen);
    void SpeedUp();
    void ResumeSpeed();
    /// A bomb or missile went off: the run ends with the lamps of the explosion.
    void Explosion();
    /// From the fail panel: start again.
    void Restart();

    void AddAbnormalOb(Observer* observer);
    void RemoveAbnormalOb(Observer* observer);
    void AddAbnormalGuard(Guard* guard);
    void RemoveAbnormalGuard(Guard* guard);
    Observer* GetRandomObserver();
    Guard* GetRandomGuard();

    /// The current decision (true while judging a pass).
    bool JudgingPass() const { return IsPass; }
    int ComeBackCount() const { return comeBackCount; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Init();
    /// Seeds the run's nights (GameData::BeginRun) and counts the run in the records.
    void BeginRun();
    void CreateCharacter();
    /// Sets up one night.
    void SetAbnormal();
    void SetCharacterPos();
    void ResetGuardStatus();
    void CheckAbnormal();
    void Win();
    void Fail();
    void NextAbnormal();
    void ResetLight();
    /// Moves the searchlights `seconds` of the way onto the marked target, if there is one.
    void SettleLights(float seconds);
    void SetLamps(bool on, const glm::vec4& colour);
    void ScheduleNextNight();
    /// A spawn index not yet in `used`; when every point is taken, the points are shared again.
    int DrawSpawnIndex(std::vector<bool>& used, std::size_t count);

    engine::Ref<::Abnormal> m_Abnormal;
    int m_EvacNight = 0;
    int m_FindAbnormal = 0;
    int m_GuardDamage = 0;
    float m_GameTime = 0.0f;
    /// Where the searchlights are turning to, from a mark until the next night's reset.
    std::optional<glm::vec3> m_LightTarget;
    int comeBackCount = 0;
    int reachTargetCount = 0;
    bool IsPass = false;
    bool m_SpawnShortageLogged = false;
    /// A failed decision ended the run: the fail panel's restart starts a new one.
    bool m_FreshRunOnRestart = false;
};
