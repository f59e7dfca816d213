/*
 * Runs the cycle of nights. The SetAbnormal without arguments draws a night, ComeBack stores the
 * player's decision and counts the evacuees it sends walking, and ObserverToTarget calls
 * CheckAbnormal once that many have arrived. CheckAbnormal either counts the night and schedules
 * NextAbnormal or ends the run through Fail; Explosion ends it outside this path. Restart leads
 * back into NextAbnormal, so the later nights share one set of resets.
 */
#include "game/GameManager.h"

#include "actors/Guard.h"
#include "actors/Observer.h"
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "effects/FeatureNames.h"
#include "effects/NightVisionFeature.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/Wiring.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RendererData.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/TextMesh.h"
#include "game/Abnormal.h"
#include "game/CrowdPlacement.h"
#include "game/GameData.h"
#include "game/PrefKeys.h"
#include "game/RunRecords.h"
#include "host/SendToAndroid.h"
#include "player/Player.h"
#include "ui/ControllerPanel.h"
#include "ui/FailPanel.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// Compares the objects the handles resolve to. A null `item` would match an entry that resolves to
// null, so the Add methods test for null before they ask.
template <typename T>
bool Contains(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const auto& r) { return r.Get() == item; });
}

void SetText(const engine::Ref<engine::TextMesh>& text, std::string value) {
    if (engine::TextMesh* t = text.Get()) t->SetText(std::move(value));
}

ControllerPanel* Hud() {
    // Found, never made: a scene without panels (a test's) gets no empty registry from a setter.
    UIManager* ui = UIManager::FindInstance();
    return ui ? ui->ControllerPanel.Get() : nullptr;
}

void ShowFailPanel() {
    if (FailPanel* panel = UIManager::Instance()->FailPanel.Get()) panel->SetActive(true);
}

/// The moment a run is lost with an anomaly in the yard: the fail panel's still of it, taken now.
void TakeFailStill() {
    if (UIManager* ui = UIManager::FindInstance())
        if (FailPanel* panel = ui->FailPanel.Get()) panel->TakeStill();
}

}  // namespace

::Abnormal* GameManager::Abnormal() const { return m_Abnormal.Get(); }

// Off comes before on, so setting the anomaly that is already current switches it off and on
// again. Null leaves no anomaly current, which CheckAbnormal reads as a clean night.
void GameManager::SetAbnormal(::Abnormal* abnormal) {
    if (::Abnormal* current = m_Abnormal.Get()) current->ResetAbnormal();
    m_Abnormal = abnormal;
    if (abnormal) abnormal->SetAbnormal();
}

void GameManager::SetEvacNight(int value) {
    m_EvacNight = value;
    SetText(evacNightText, std::to_string(value));
    if (ControllerPanel* hud = Hud()) hud->SetEvacNight(value);
}

void GameManager::SetFindAbnormal(int value) {
    m_FindAbnormal = value;
    SetText(findAbnormalText, std::to_string(value));
    if (ControllerPanel* hud = Hud()) hud->SetFindAbnormal(value);
}

void GameManager::SetGuardDamage(int value) {
    m_GuardDamage = value;
    // The 3 is written out here and again in CheckAbnormal's log line; a change to
    // kGuardDamageLimit has to be carried to both.
    SetText(guardDamageText, std::to_string(value) + "/3");
    if (ControllerPanel* hud = Hud()) hud->SetGuardDamage(value);
}

void GameManager::SetGameTime(float value) {
    m_GameTime = value;
    if (ControllerPanel* hud = Hud()) hud->SetGameTime(value);
}

// The wiring is checked before Init, which already uses these fields. hardCol is demanded only in
// the hard mode, since the crowd is coloured from it in no other.
void GameManager::Start() {
    const auto need = [this](bool present, std::string_view field, std::string_view needs = "is not set") {
        engine::Wiring::Require(*this, "GameManager", present, field, needs);
    };
    need(static_cast<bool>(player), "player");
    need(static_cast<bool>(charPre), "charPre");
    need(static_cast<bool>(backTrans), "backTrans");
    need(passRenderers.size() >= 2 && passRenderers[0] && passRenderers[1], "passRenderers", "needs 2 entries");
    need(!abnormals.empty(), "abnormals", "needs at least one set-up");
    need(forwardRendererData != nullptr, "forwardRendererData");
    need(lightAnimator.size() >= lightRoot.size(), "lightAnimator", "needs an entry for each of lightRoot");
    need(evacNightText && findAbnormalText && guardDamageText, "evacNightText, findAbnormalText, guardDamageText", "are not all set");
    need(GameData::GameMode != GameMode::HardCorde || !hardCol.empty(), "hardCol", "needs colours for the hard mode");
    // A run starts at normal speed whatever the last scene left: a restart from the win panel may
    // come with the speed-up still on.
    ResumeSpeed();
    Init();
}

void GameManager::Init() {
    // Rest angles are read before LightLookAtTarget can turn a light; ResetLight writes them back
    // by the same index. The resize only grows the list.
    defAngle.resize(std::max(defAngle.size(), lightRoot.size()));
    for (std::size_t i = 0; i < lightRoot.size(); ++i)
        if (engine::Object* light = lightRoot[i].Get()) defAngle[i] = light->GetTransform().LocalEulerAngles();
    SetEvacNight(0);
    SetGuardDamage(0);
    SetFindAbnormal(0);
    appearAbnormal.clear();
    // These first positions are provisional: SetAbnormal below places the crowd again, after
    // BeginRun has seeded the run.
    CreateCharacter();
    // Records and seed: the run's nights follow from its seed from the first one on.
    BeginRun();
    SetAbnormal();
    if (passRenderers.size() >= 2) {
        // Read before the first SetLamps, which gives all lamps one colour; afterwards the two
        // materials would no longer tell correct from error. Without a renderer the header's
        // defaults stay.
        if (engine::MeshRenderer* r = passRenderers[0].Get()) correctCol = r->GetMaterial().GetColor(engine::ShaderProperty::kEmissionColorName);
        if (engine::MeshRenderer* r = passRenderers[1].Get()) errorCol = r->GetMaterial().GetColor(engine::ShaderProperty::kEmissionColorName);
    }
}

void GameManager::BeginRun() {
    GameData::BeginRun();
    RunRecords::RunStarted();
}

void GameManager::Update() {
    // Game time follows the time scale, play time does not: at the speed-up's scale of 3, one real
    // second adds 3 here and 1 to the records. A pause stops both, yet the searchlights still
    // settle.
    if (!IsPause) SetGameTime(m_GameTime + engine::Time::DeltaTime());
    if (!IsPause) RunRecords::AddPlayTime(engine::Time::UnscaledDeltaTime());
    SettleLights(engine::Time::DeltaTime());
}

// `used` must have `count` entries. A full list is cleared before the draw, so IndexNot has a free
// index to find. With 100 points and 150 evacuees, the first 100 draws take each point once, the
// 101st frees them all, and the last 50 land on 50 different points.
int GameManager::DrawSpawnIndex(std::vector<bool>& used, std::size_t count) {
    if (count == 0) return -1;
    if (std::all_of(used.begin(), used.end(), [](bool u) { return u; })) {
        // More evacuees than points would make the draw below spin for ever; share the points
        // out again instead and say so once.
        if (!m_SpawnShortageLogged) {
            engine::Log::Warning("GameManager '{}': {} evacuees but only {} spawn points; points are shared",
                                 GetObject().Name(), characterCount, count);
            m_SpawnShortageLogged = true;
        }
        std::fill(used.begin(), used.end(), false);
    }
    const std::size_t index = engine::Random::IndexNot(count, [&used](std::size_t i) { return used[i]; });
    used[index] = true;
    return static_cast<int>(index);
}

// Called from Init alone: the people made here are kept in `observers` and moved by
// SetCharacterPos each night instead of being made again.
void GameManager::CreateCharacter() {
    const std::vector<engine::Object*> points = crowd::SpawnPoints(spawnTrans, GetObject());
    if (!charPre || points.empty()) return;
    std::vector<bool> used(points.size(), false);
    for (int i = 0; i < characterCount; ++i) {
        const int index = DrawSpawnIndex(used, points.size());
        const glm::vec3 at = crowd::Near(*points[static_cast<std::size_t>(index)], kSpawnJitter);
        const float yaw = crowd::Yaw();
        engine::Object* person = engine::Instantiate(charPre, at, engine::Transform::Euler({0.0f, yaw, 0.0f}));
        if (!person) continue;
        auto* observer = person->GetComponent<Observer>();
        // A copy without an Observer stays in the scene but is not listed, so no night moves it
        // and ComeBack does not count it.
        if (!observer) continue;
        if (GameData::GameMode == GameMode::HardCorde && !hardCol.empty()) {
            observer->SetClothingCol(engine::Random::Pick(hardCol));
            person->GetTransform().SetLocalScale(glm::vec3(engine::Random::Range(0.8f, 1.2f)));
        }
        observers.push_back(observer);
    }
}

void GameManager::ResetGuardStatus() {
    for (const auto& ref : guards)
        if (Guard* g = ref.Get()) {
            g->GetObject().SetActive(true);
            g->ResetStatus();
        }
}

void GameManager::SetCharacterPos() {
    const std::vector<engine::Object*> points = crowd::SpawnPoints(spawnTrans, GetObject());
    if (points.empty()) return;
    std::vector<bool> used(points.size(), false);
    for (const auto& ref : observers) {
        Observer* o = ref.Get();
        if (!o) continue;
        const int index = DrawSpawnIndex(used, points.size());
        o->GetObject().SetActive(true);
        if (GameData::GameMode == GameMode::HardCorde && !hardCol.empty()) o->SetClothingCol(engine::Random::Pick(hardCol));
        const glm::vec3 at = crowd::Near(*points[static_cast<std::size_t>(index)], kSpawnJitter);
        const float yaw = crowd::Yaw();
        o->ResetStatus(at, glm::vec3(0.0f, yaw, 0.0f));
    }
}

// Guards and crowd are put back before the new anomaly is switched on, so these resets cannot undo
// what it sets up.
void GameManager::SetAbnormal() {
    ResetGuardStatus();
    SetCharacterPos();
    if (FirstNightKind) {
        const ::AbnormalType kind = *FirstNightKind;
        // Cleared before the search, so a kind that is not found is logged once and does not
        // affect later nights.
        FirstNightKind.reset();
        for (std::size_t i = 0; i < abnormals.size(); ++i) {
            ::Abnormal* a = abnormals[i].Get();
            if (!a || a->AbnormalType != kind) continue;
            appearAbnormal.push_back(static_cast<int>(i));
            SetAbnormal(a);
            engine::Log::Info("Night set up: anomaly {} (kind {}), as asked", a->GetObject().Name(), static_cast<int>(kind));
            return;
        }
        engine::Log::Error("GameManager '{}': no set-up of kind {} to start with; drawing the night as usual", GetObject().Name(),
                           static_cast<int>(kind));
    }
    // A draw of 0.65 brings an anomaly, 0.85 a clean night. Passing null below also switches off
    // the anomaly of the night before.
    const float r = engine::Random::Range(0.0f, 1.0f);
    if (r > kAbnormalChance || abnormals.empty()) {
        SetAbnormal(nullptr);
        engine::Log::Info("Night set up: clean");
        return;
    }
    // Every set-up shown since the last clearing: start the round again rather than draw forever.
    if (appearAbnormal.size() >= abnormals.size()) appearAbnormal.clear();
    // The list is shorter than `abnormals` here, so a free index exists. With three set-ups and
    // {2, 0} shown, only 1 is left; the next anomaly night clears the full list and may draw 1
    // again.
    const int k = static_cast<int>(engine::Random::IndexNot(abnormals.size(), [this](std::size_t i) {
        return std::find(appearAbnormal.begin(), appearAbnormal.end(), static_cast<int>(i)) != appearAbnormal.end();
    }));
    appearAbnormal.push_back(k);
    ::Abnormal* chosen = abnormals[static_cast<std::size_t>(k)].Get();
    SetAbnormal(chosen);
    engine::Log::Info("Night set up: anomaly {} (kind {})", chosen ? chosen->GetObject().Name() : std::string("missing"),
                      chosen ? static_cast<int>(chosen->AbnormalType) : -1);
}

// The condition for the still mirrors the failing branches of CheckAbnormal and has to change
// along with them: a pass over an anomaly, or a wrong mark with m_GuardDamage already at 3.
void GameManager::ComeBack(bool isPass) {
    // A decision that will fail the run over an anomaly: seen before the crowd walks off with it.
    if (m_Abnormal && (isPass || (player && !player->MarkCorrect && m_GuardDamage >= kGuardDamageLimit))) TakeFailStill();
    IsPass = isPass;
    // Both counts start from zero for each decision. Only evacuees that are active and whose
    // ComeBack returns true are counted, since ObserverToTarget waits for exactly this number.
    comeBackCount = 0;
    reachTargetCount = 0;
    const glm::vec3 target = backTrans ? backTrans->GetTransform().Position() : glm::vec3(0.0f);
    for (const auto& ref : observers)
        if (Observer* o = ref.Get(); o && o->GetObject().ActiveInHierarchy() && o->ComeBack(target, isPass)) ++comeBackCount;
    for (const auto& ref : abnormalObservers)
        if (Observer* o = ref.Get(); o && o->GetObject().ActiveInHierarchy() && o->ComeBack(target, isPass)) ++comeBackCount;
}

void GameManager::ObserverToTarget() {
    ++reachTargetCount;
    // Compared for equality, so the judgement runs once: with 150 counted, the 150th arrival
    // judges and a 151st call does nothing.
    if (reachTargetCount != comeBackCount) return;
    AudioManager::Instance()->StopSound(sounds::kAlarm);
    CheckAbnormal();
}

// All lamps get the same colour, so the colour alone tells the result. When switching off,
// `colour` is ignored and the material keeps its last one.
void GameManager::SetLamps(bool on, const glm::vec4& colour) {
    for (const auto& ref : passRenderers)
        if (engine::MeshRenderer* r = ref.Get()) {
            engine::Material& m = r->GetMaterial();
            m.SetKeyword(engine::ShaderKeyword::kEmission, on);
            if (on) m.SetColor(engine::ShaderProperty::kEmissionColorName, colour);
        }
}

void GameManager::ScheduleNextNight() {
    // The callback holds a handle instead of `this` and resolves it after the delay; if the
    // manager is gone by then, nothing runs.
    engine::Ref<GameManager> self = this;
    GameData::DelayEvent(kNextNightDelay, [self] {
        if (GameManager* g = self.Get()) g->NextAbnormal();
    });
}

// Three outcomes count the night and share the lines at the end. The two failing ones return
// early, because Fail lights its own lamps and the next night has to wait for Restart.
void GameManager::CheckAbnormal() {
    const char* verdict = nullptr;
    if (IsPass) {
        if (m_Abnormal) {
            engine::Log::Info("Night judged: passed over an anomaly, run failed");
            RunRecords::AnomalyMissed();
            Fail();
            return;
        }
        SetEvacNight(m_EvacNight + 1);
        verdict = "clean night passed";
    } else if (player && player->MarkCorrect) {
        SetEvacNight(m_EvacNight + 1);
        SetFindAbnormal(m_FindAbnormal + 1);
        RunRecords::AnomalyFound(m_Abnormal ? std::optional(m_Abnormal->AbnormalType) : std::nullopt);
        verdict = "anomaly found";
    } else if (m_GuardDamage < kGuardDamageLimit) {
        // An absorbed mark still counts as a night. Three wrong marks take the damage from 0 to 3;
        // the fourth finds 3, fails the test above and ends the run.
        SetEvacNight(m_EvacNight + 1);
        SetGuardDamage(m_GuardDamage + 1);
        RunRecords::WrongMark();
        verdict = "wrong mark absorbed by the guards";
    } else {
        engine::Log::Info("Night judged: wrong mark with the guards at their limit, run failed");
        AudioManager::Instance()->PlaySound(sounds::kGunFire);
        RunRecords::WrongMark();
        Fail();
        return;
    }
    // Runs after the setters, so the log, the records and the win test all see the new count: the
    // fourteenth counted night wins.
    engine::Log::Info("Night judged: {}; nights {}, found {}, guard damage {}/3", verdict, m_EvacNight, m_FindAbnormal, m_GuardDamage);
    SetLamps(true, correctCol);
    RunRecords::NightCounted(m_EvacNight);
    if (m_EvacNight >= kNightsToWin) Win();
    ScheduleNextNight();
}

void GameManager::Win() {
    IsPause = true;
    const std::string_view key = GameData::GameMode == GameMode::HardCorde ? prefkeys::kHardBest : prefkeys::kNormalBest;
    // A stored value of zero or less is treated as no record. Times are cut to whole seconds when
    // stored, so 250.7 is kept as 250.
    const int record = engine::Prefs::GetInt(key, -1);
    if (record <= 0 || m_GameTime < static_cast<float>(record)) engine::Prefs::SetInt(key, static_cast<int>(m_GameTime));
    engine::Log::Info("Run won in {:.1f} s", m_GameTime);
    RunRecords::RunWon(m_GameTime);
    if (WinPanel* panel = UIManager::Instance()->WinPanel.Get()) panel->SetActive(true);
    SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().MissionFailScene);
}

// Nights, damage and the list of shown anomalies are cleared here and not in Restart, because
// Restart also follows an explosion, where they have to survive. m_FreshRunOnRestart tells it
// which case it has.
void GameManager::Fail() {
    SetEvacNight(0);
    SetGuardDamage(0);
    IsPause = true;
    appearAbnormal.clear();
    RunRecords::RunFailed();
    m_FreshRunOnRestart = true;
    if (player) player->CameraShark();
    SetLamps(true, errorCol);
    GameData::DelayEvent(kFailPanelDelay, [] {
        ShowFailPanel();
        SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().MissionFailScene);
    });
}

// The still is taken before the HUD is hidden and the flash begins. Unlike in Fail, no counter is
// cleared, so Restart carries on with the same nights and damage.
void GameManager::Explosion() {
    TakeFailStill();
    if (ControllerPanel* hud = Hud()) hud->SetActive(false);
    IsPause = true;
    RunRecords::ThreatWentOff();
    engine::Log::Info("Explosion: the run ends");
    engine::Light* light = Light.Get();
    if (!light) {
        ShowFailPanel();
        return;
    }
    engine::Ref<engine::Light> lightRef = light;
    // The panel opens only when the light has reached its peak; the fade back starts 2 seconds
    // later. The handle is tested again because the light may be gone when the tween ends.
    light->TweenIntensity(12.0f, 2.0f).SetEase(engine::Ease::InQuad).OnComplete([lightRef] {
        ShowFailPanel();
        if (lightRef) lightRef->TweenIntensity(0.28f, 5.0f).SetEase(engine::Ease::Linear).SetDelay(2.0f);
    });
}

void GameManager::NextAbnormal() {
    SetLamps(false, {});
    ResetLight();
    SetAbnormal();
    if (player) player->ResetStatus();
}

// BeginRun has to precede NextAbnormal, so that a fresh run's first night is drawn from the new
// seed. std::exchange also clears the flag, or a later restart after an explosion would begin a
// fresh run too.
void GameManager::Restart() {
    IsPause = false;
    if (player) player->ChargeBattery();
    SetGameTime(0.0f);
    // After a failure this is a fresh run, with a seed of its own; after a threat the run goes on.
    if (std::exchange(m_FreshRunOnRestart, false)) BeginRun();
    NextAbnormal();
}

// An enabled animator would keep writing its own pose over the turn made in SettleLights, so it
// stays off until ResetLight.
void GameManager::LightLookAtTarget(const glm::vec3& target) {
    for (std::size_t i = 0; i < lightRoot.size(); ++i)
        if (i < lightAnimator.size())
            if (engine::Animator* a = lightAnimator[i].Get()) a->SetEnabled(false);
    // The searchlights swing onto the target and settle there over the next moments (Update).
    m_LightTarget = target;
}

void GameManager::SettleLights(float seconds) {
    if (!m_LightTarget) return;
    // The share depends on elapsed time, so the frame rate does not matter: one step of 0.25 s
    // covers 1 - 1/e, about 63 % of the remaining turn, and two steps of 0.125 s cover the same. A
    // negative step moves nothing.
    const float share = 1.0f - std::exp(-std::max(seconds, 0.0f) / kLightSettleSeconds);
    for (const engine::Ref<engine::Object>& ref : lightRoot) {
        engine::Object* light = ref.Get();
        if (!light) continue;
        engine::Transform& t = light->GetTransform();
        // LookAt serves only to work out the final rotation; the light is then set between its old
        // rotation and that one.
        const glm::quat from = t.Rotation();
        t.LookAt(*m_LightTarget);
        t.SetRotation(glm::slerp(from, t.Rotation(), share));
    }
}

void GameManager::ResetLight() {
    // Dropped first, or Update would go on turning the lights away from the angles written below.
    m_LightTarget.reset();
    for (std::size_t i = 0; i < lightRoot.size(); ++i) {
        if (i < lightAnimator.size())
            if (engine::Animator* a = lightAnimator[i].Get()) a->SetEnabled(true);
        if (engine::Object* light = lightRoot[i].Get(); light && i < defAngle.size()) light->GetTransform().SetLocalEulerAngles(defAngle[i]);
    }
}

void GameManager::SetNightVision(bool isOpen) {
    // The device's picture, then the people's glow it shows.
    features::SetActive(forwardRendererData.get(), NightVisionFeature::kName, isOpen);
    for (const auto& ref : guards)
        if (Guard* g = ref.Get()) g->SetNightVision(isOpen);
    for (const auto& ref : observers)
        if (Observer* o = ref.Get(); o && o->GetObject().ActiveInHierarchy()) o->SetNightVision(isOpen);
    for (const auto& ref : abnormalObservers)
        if (Observer* o = ref.Get()) o->SetNightVision(isOpen);
}

void GameManager::SpeedUp() { engine::Time::SetTimeScale(kSpeedUpScale); }
void GameManager::ResumeSpeed() { engine::Time::SetTimeScale(1.0f); }

// The test for duplicates comes first, so adding someone twice neither recolours them nor makes
// ComeBack count them twice through this list.
void GameManager::AddAbnormalOb(Observer* observer) {
    if (!observer || Contains(abnormalObservers, observer)) return;
    if (GameData::GameMode == GameMode::HardCorde && !hardCol.empty()) observer->SetClothingCol(engine::Random::Pick(hardCol));
    abnormalObservers.push_back(observer);
}

void GameManager::RemoveAbnormalOb(Observer* observer) {
    std::erase_if(abnormalObservers, [observer](const auto& r) { return r.Get() == observer; });
}

void GameManager::AddAbnormalGuard(Guard* guard) {
    if (guard && !Contains(abnormalGuards, guard)) abnormalGuards.push_back(guard);
}

void GameManager::RemoveAbnormalGuard(Guard* guard) {
    std::erase_if(abnormalGuards, [guard](const auto& r) { return r.Get() == guard; });
}

// Null for an empty list, and also when the picked handle resolves to null, so callers have to
// test the result.
Observer* GameManager::GetRandomObserver() {
    if (observers.empty()) return nullptr;
    return engine::Random::Pick(observers).Get();
}

Guard* GameManager::GetRandomGuard() {
    if (guards.empty()) return nullptr;
    return engine::Random::Pick(guards).Get();
}

void GameManager::OnDisable() {
    // The speed-up belongs to the run; nothing after the game scene runs three times as fast.
    ResumeSpeed();
    RunRecords::FlushPlayTime();
    // Looked up, not created: leaving the scene must not bring an audio manager into being just to
    // stop its sounds.
    if (AudioManager* audio = AudioManager::FindInstance()) {
        audio->StopSound(sounds::kAlarm);
        audio->StopSound(sounds::kBreathe);
        audio->StopSound(sounds::kSpeedUp);
    }
    // The renderer data is shared with the renderer and can outlast this object, so a feature left
    // on could show in the next scene.
    features::SetActive(forwardRendererData.get(), features::kRenderMask, false);
    features::SetActive(forwardRendererData.get(), features::kAirDistortion, false);
    features::SetActive(forwardRendererData.get(), NightVisionFeature::kName, false);
}
