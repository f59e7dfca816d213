/*
 * Plays whole nights in the yard fixture and checks what the manager makes of them. ComeBack
 * decides a night and sends the crowd walking to the gate; the last arrival triggers the
 * judgement, which updates boards and lamps and then leads to the next night, a failed run or a
 * win. Tests set counters directly to reach a late state, wait for the arrivals, then simulate
 * just short of and just past a delay. Sounds, light, night vision and renderer features are
 * checked through the same fixture.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/platform/HostChannel.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/GameData.h"
#include "tests/game/YardFixture.h"

using testing_support::YardFixture;

namespace {

class NightCycleTest : public YardFixture {
protected:
    void SetUp() override {
        YardFixture::SetUp();
        Step();  // the controller's first frame: crowd, first night
    }
    /// Sources of the audio manager playing `clip` now.
    int Playing(std::string_view clip) const {
        int n = 0;
        // A reference may be empty, and a source may have stopped or have no clip, so all of that
        // is tested before the name is compared.
        for (const auto& ref : m_AudioManager->usedSoundAudioSourceList)
            if (const engine::AudioSource* s = ref.Get(); s && s->IsPlaying() && s->m_Clip && s->m_Clip->Name() == clip) ++n;
        return n;
    }
    /// A mark as the viewpoint makes it: the result is read by the judgement.
    void DecideByMark(bool correct) {
        // MarkCorrect has to be set first: once everybody has arrived the judgement reads it,
        // since ComeBack(false) means that the night was decided by a mark and not by a pass.
        m_Player->MarkCorrect = correct;
        m_Manager->ComeBack(false);
    }
    bool FailPanelShown() { return m_Fail->canvasGroup->Alpha() > 0.0f; }
};

}  // namespace

TEST_F(NightCycleTest, SetUpPlacesTheWholeCrowdAndAZeroedBoard) {
    EXPECT_EQ(m_Manager->observers.size(), static_cast<std::size_t>(kCrowd));
    EXPECT_EQ(ActiveWalkers(), kCrowd);
    EXPECT_EQ(Board(m_Manager->evacNightText), "0");
    EXPECT_EQ(Board(m_Manager->guardDamageText), "0/3");
    EXPECT_EQ(Board(m_Manager->findAbnormalText), "0");
    EXPECT_FALSE(LampsLit());
    EXPECT_TRUE(m_Log.Contains("Night set up: clean"));
}

TEST_F(NightCycleTest, APassOnACleanNightCountsItAndTheNextNightComesThreeSecondsAfterTheLastArrival) {
    m_Manager->ComeBack(true);
    EXPECT_EQ(m_Manager->ComeBackCount(), kCrowd);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(m_Manager->EvacNight(), 1);
    EXPECT_EQ(Board(m_Manager->evacNightText), "1");
    EXPECT_TRUE(LampsLit());
    EXPECT_EQ(LampMaterial(1).GetColor("_EmissionColor"), m_Manager->correctCol) << "both lamps in the correct colour";

    // 2.9 s is just short of the 3 s delay, and the 0.2 s below takes it to 3.1.
    Simulate(2.9);
    EXPECT_EQ(ActiveWalkers(), 0) << "the next night waits 3 real seconds";
    Simulate(0.2);
    EXPECT_EQ(ActiveWalkers(), kCrowd);
    EXPECT_FALSE(LampsLit()) << "lamps dark again";
    for (const auto& o : m_Manager->observers) EXPECT_LT(o->GetTransform().Position().x, Observer::kGateLineX);
}

TEST_F(NightCycleTest, APassOverAnAnomalyFailsTheRunAndShowsTheFailPanelTwoSecondsLater) {
    struct Host : engine::HostChannel {
        std::vector<int> items;
        void SendItemInfo(std::int32_t item) override { items.push_back(item); }
        void SendStatisticInfo(std::int32_t, std::int32_t) override {}
    } host;
    // The recorder and the Android kind are in place before the night is judged, so that the item
    // sent after the failure is captured.
    engine::HostChannel::Install(&host);
    engine::Platform::SetKindForTesting(engine::PlatformKind::Android);

    // The counts start above zero so that the reset to "0" and "0/3" can be seen.
    m_Manager->SetEvacNight(5);
    m_Manager->SetGuardDamage(2);
    auto* impostor = Create("Set-up")->AddComponent<Abnormal>();
    impostor->AbnormalType = AbnormalType::蓝色衣服;
    m_Manager->SetAbnormal(impostor);
    m_Manager->appearAbnormal = {0, 3};  // set-ups shown earlier in the run
    m_Manager->ComeBack(true);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(Board(m_Manager->evacNightText), "0");
    EXPECT_EQ(Board(m_Manager->guardDamageText), "0/3");
    EXPECT_TRUE(m_Manager->IsPause);
    EXPECT_EQ(LampMaterial(0).GetColor("_EmissionColor"), m_Manager->errorCol);
    EXPECT_TRUE(LampsLit());
    // The panel and the host's item wait together: neither is there at 1.9 s, and both are by 2.4
    // s.
    Simulate(1.9);
    EXPECT_FALSE(FailPanelShown());
    EXPECT_TRUE(host.items.empty());
    Simulate(0.5);
    EXPECT_TRUE(FailPanelShown());
    EXPECT_EQ(host.items, std::vector<int>{7});
    Simulate(5.0);
    EXPECT_EQ(ActiveWalkers(), 0) << "no next night after a failure";
    EXPECT_TRUE(m_Manager->appearAbnormal.empty()) << "a failed run starts its round of set-ups afresh";
}

TEST_F(NightCycleTest, ThreeWrongMarksAreAbsorbedAndTheFourthFails) {
    const char* boards[] = {"1/3", "2/3", "3/3"};
    // Each pass absorbs one wrong mark, and the 3.1 s at its end lets the next night be set up
    // before it is decided. After three passes the guards' allowance is used up, so the same kind
    // of mark now ends the run.
    for (int night = 0; night < 3; ++night) {
        DecideByMark(false);
        ASSERT_TRUE(WaitForArrivals());
        EXPECT_EQ(Board(m_Manager->guardDamageText), boards[night]);
        EXPECT_EQ(m_Manager->EvacNight(), night + 1) << "an absorbed wrong mark still counts the night";
        Simulate(3.1);
    }
    m_Log.Clear();
    DecideByMark(false);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(m_Manager->EvacNight(), 0);
    EXPECT_TRUE(m_Manager->IsPause);
    EXPECT_TRUE(m_Log.Contains("run failed"));
    EXPECT_EQ(m_AudioManager->usedSoundAudioSourceList.size(), 1u) << "the shot of the guards";
}

TEST_F(NightCycleTest, TheFourteenthNightWinsStopsTheClockAndStoresTheBestTimeOnlyWhenFaster) {
    engine::Prefs::SetInt("NormalBest", 5000);
    // One night short of the 14 that win, so a single correct mark reaches the end. The clock
    // starts at 734.9 s, far below the stored 5000, and the time spent walking is added to it.
    m_Manager->SetEvacNight(13);
    m_Manager->SetGameTime(734.9f);
    DecideByMark(true);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(m_Manager->EvacNight(), 14);
    EXPECT_EQ(m_Manager->FindAbnormal(), 1);
    EXPECT_TRUE(m_Manager->IsPause);
    const float stopped = m_Manager->GameTime();
    EXPECT_EQ(engine::Prefs::GetInt("NormalBest", -1), static_cast<int>(stopped)) << "faster than the old record";
    EXPECT_EQ(engine::Prefs::GetInt("HardBest", -1), -1) << "only the mode's own key";
    EXPECT_TRUE(m_Log.Contains("Call Android : 7"));
    Simulate(3.1);
    EXPECT_FLOAT_EQ(m_Manager->GameTime(), stopped) << "the clock stays stopped";
    EXPECT_EQ(ActiveWalkers(), kCrowd) << "a further night is set up behind the panel";
    EXPECT_GT(m_Win->canvasGroup->Alpha(), 0.0f);
}

TEST_F(NightCycleTest, ASlowerWinLeavesTheRecordAndHardModeWritesItsOwnKey) {
    const struct {
        GameMode mode;
        int stored;
        const char* key;
        bool replaced;
    } cases[] = {
        {GameMode::Normal, 100, "NormalBest", false},  // slower than the record
        {GameMode::Normal, -1, "NormalBest", true},    // no record yet
        {GameMode::HardCorde, 0, "HardBest", true},    // 0 counts as no record
        {GameMode::HardCorde, 9000, "HardBest", true}, // faster
    };
    // The clock starts at 200.5 and grows during the walk, so it is slower than 100 and faster
    // than 9000; -1 and 0 both mean that there is no record to beat. The other mode's key holds
    // 4242 to show that it isn't written.
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
        GameData::GameMode = c.mode;
        engine::Prefs::SetInt(c.key, c.stored);
        const char* other = c.mode == GameMode::Normal ? "HardBest" : "NormalBest";
        engine::Prefs::SetInt(other, 4242);
        // The previous row's win left the manager paused, which has to be undone before another
        // night is played.
        m_Manager->IsPause = false;
        m_Manager->SetEvacNight(13);
        m_Manager->SetGameTime(200.5f);
        m_Manager->ComeBack(true);
        ASSERT_TRUE(WaitForArrivals());
        const int truncated = static_cast<int>(m_Manager->GameTime());
        EXPECT_EQ(engine::Prefs::GetInt(c.key, -7), c.replaced ? truncated : c.stored);
        EXPECT_EQ(engine::Prefs::GetInt(other, -7), 4242);
        Simulate(3.1);
    }
}

TEST_F(NightCycleTest, AnExplosionKeepsTheCountsAndARestartZeroesOnlyTheClock) {
    m_Manager->SetEvacNight(6);
    m_Manager->SetGuardDamage(2);
    m_Manager->SetFindAbnormal(3);
    m_Manager->SetGameTime(321.0f);
    m_Player->SetNightVisionTime(10.0f);
    m_Manager->Explosion();
    EXPECT_TRUE(m_Manager->IsPause);
    Simulate(2.1);
    // The light stands at 12 about two seconds in, when the fail panel is up as well, and eight
    // seconds later it has settled at 0.28.
    EXPECT_NEAR(m_Manager->Light->Intensity(), 12.0f, 0.01f);
    EXPECT_TRUE(FailPanelShown());
    Simulate(8.0);
    EXPECT_NEAR(m_Manager->Light->Intensity(), 0.28f, 0.01f);
    // Restart keeps the three counters as the explosion left them, puts the clock at zero and
    // brings the night vision time back to its maximum.
    m_Manager->Restart();
    EXPECT_EQ(m_Manager->EvacNight(), 6);
    EXPECT_EQ(Board(m_Manager->guardDamageText), "2/3");
    EXPECT_EQ(m_Manager->FindAbnormal(), 3);
    EXPECT_FLOAT_EQ(m_Manager->GameTime(), 0.0f);
    EXPECT_FLOAT_EQ(m_Player->NightVisionTime(), m_Player->MaxNightVisionTime);
    EXPECT_FALSE(m_Manager->IsPause);
}

TEST_F(NightCycleTest, AnExplosionDuringTheWalkBackLeavesNoWalkerToJudgeTheNextNight) {
    m_Manager->SetEvacNight(4);
    m_Manager->SetGuardDamage(1);
    m_Manager->ComeBack(true);
    Simulate(1.0);
    // Walkers must still be on their way when the explosion comes, or there would be no leftover
    // walk to cancel.
    ASSERT_GT(m_Manager->ComeBackCount(), 0);
    m_Manager->Explosion();
    Simulate(3.0);  // the flash, then the fail panel
    m_Fail->OnRestart();
    // The restarted night: everyone back in the yard, standing, for the player to judge.
    for (const auto& o : m_Manager->observers) {
        EXPECT_TRUE(o->GetObject().ActiveInHierarchy());
        EXPECT_FALSE(o->isBack);
        EXPECT_FALSE(o->agent->Enabled()) << "no walk goes on";
    }
    // These 40 seconds give a walk left over from before the explosion time to reach the gate,
    // where an arrival could have the night judged and change the counts checked below.
    Simulate(40.0, 1.0 / 30.0);
    EXPECT_EQ(ActiveWalkers(), kCrowd) << "nobody arrives at the gate in a night nobody decided";
    EXPECT_EQ(m_Manager->EvacNight(), 4);
    EXPECT_EQ(m_Manager->GuardDamage(), 1);
    EXPECT_FALSE(m_Manager->IsPause);
    EXPECT_FALSE(m_Player->Decided());
}

TEST_F(NightCycleTest, SpeedUpTriplesTheClockAndTheWalkButNotTheDelays) {
    // Normal speed first, for the walking time to compare with.
    m_Manager->ComeBack(true);
    // Both walks are measured in real time, because game time itself runs three times as fast
    // after SpeedUp and would hide the difference.
    const double before = engine::Time::RealTime();
    ASSERT_TRUE(WaitForArrivals());
    const double normalWalk = engine::Time::RealTime() - before;
    Simulate(3.1);

    m_Manager->SpeedUp();
    const float clockBefore = m_Manager->GameTime();
    Simulate(1.0);
    EXPECT_NEAR(m_Manager->GameTime() - clockBefore, 3.0f, 0.1f);
    m_Manager->ComeBack(true);
    const double start = engine::Time::RealTime();
    ASSERT_TRUE(WaitForArrivals());
    const double fastWalk = engine::Time::RealTime() - start;
    // Tripled speed should take about a third of the time; the bound of a half leaves a margin.
    EXPECT_LT(fastWalk, normalWalk * 0.5) << normalWalk << " s walking normally, " << fastWalk << " s sped up";
    // Counted in game time, 2.9 real seconds would be 8.7 and the next night would already be
    // there.
    Simulate(2.9);
    EXPECT_EQ(ActiveWalkers(), 0) << "the 3 s to the next night are real seconds";
    Simulate(0.2);
    EXPECT_EQ(ActiveWalkers(), kCrowd);
    m_Manager->ResumeSpeed();
}

TEST_F(NightCycleTest, AMarkedEvacueeStaysAndIsNotWaitedFor) {
    Observer* marked = m_Manager->observers[3].Get();
    marked->Marked();
    DecideByMark(true);
    EXPECT_EQ(m_Manager->ComeBackCount(), kCrowd - 1);
    // Waits for one walker rather than none, since the marked evacuee stays in the yard.
    ASSERT_TRUE(StepUntil([&] { return ActiveWalkers() == 1; }, 90.0, 1.0 / 30.0));
    EXPECT_TRUE(marked->GetObject().ActiveInHierarchy());
    EXPECT_EQ(m_Manager->EvacNight(), 1) << "judged without the marked one";
    EXPECT_LT(marked->GetTransform().Position().x, Observer::kGateLineX);
}

TEST_F(NightCycleTest, ArrivalsInTheSameFrameAreEachCountedOnce) {
    // Everyone already past the gate line: all arrive in the first frame of the walk.
    for (const auto& o : m_Manager->observers) o->GetTransform().SetPosition({85, 0, o->GetTransform().Position().z});
    m_Manager->ComeBack(true);
    Step();
    EXPECT_EQ(ActiveWalkers(), 0);
    EXPECT_EQ(m_Manager->EvacNight(), 1);
    // A second frame shows that the night is not judged again once everybody is in.
    Step();
    EXPECT_EQ(m_Manager->EvacNight(), 1);
}

TEST_F(NightCycleTest, AnEvacueeSwitchedOnDuringNightVisionGlowsAtOnce) {
    Observer* o = m_Manager->observers[0].Get();
    o->GetObject().SetActive(false);
    m_Player->SetIsNightVision(true);  // the fan-out skips inactive evacuees
    EXPECT_FALSE(o->m_Renderer->GetMaterial().IsKeywordEnabled("_EMISSION"));
    EXPECT_TRUE(m_Manager->observers[1]->m_Renderer->GetMaterial().IsKeywordEnabled("_EMISSION"));
    // Switching on has to pick up the current night vision state by itself, because this evacuee
    // missed the change while inactive.
    o->GetObject().SetActive(true);
    EXPECT_TRUE(o->m_Renderer->GetMaterial().IsKeywordEnabled("_EMISSION")) << "glows the moment it is switched on";
    m_Player->SetIsNightVision(false);
    o->GetObject().SetActive(false);
    o->GetObject().SetActive(true);
    EXPECT_FALSE(o->m_Renderer->GetMaterial().IsKeywordEnabled("_EMISSION"));
}

TEST_F(NightCycleTest, LeavingTheSceneStopsTheLoopsAndSwitchesTheFeaturesOff) {
    GetEngine().Scenes().Register("Menu", [](engine::Scene&) {});
    m_AudioManager->PlaySound("Alarm", true);
    m_AudioManager->PlaySound("Breathe", true);
    m_AudioManager->PlaySound("SpeedUp", true);
    for (const auto& f : m_Features->Features()) f->SetActive(true);
    // The audio manager is kept across loads; the features belong to the renderer, not the scene.
    ASSERT_EQ(m_AudioManager->usedSoundAudioSourceList.size(), 3u);
    GetEngine().Scenes().LoadSceneAsync("Menu");
    Step();
    EXPECT_TRUE(m_AudioManager->usedSoundAudioSourceList.empty());
    for (const auto& f : m_Features->Features()) EXPECT_FALSE(f->IsActive()) << f->Name();
}

TEST_F(NightCycleTest, TheLastArrivalStopsTheAlarmOfTheMark) {
    m_AudioManager->PlaySound("Alarm", true);  // as the viewpoint does when it marks
    ASSERT_EQ(Playing("Alarm"), 1);
    DecideByMark(false);
    Simulate(1.0);
    EXPECT_EQ(Playing("Alarm"), 1) << "sounding while the crowd runs";
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(Playing("Alarm"), 0);
}

TEST_F(NightCycleTest, ReplacementEvacueesWalkBackAndAreWaitedFor) {
    engine::Object* stranger = engine::Instantiate(PersonTemplate(true), {65, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* replacement = stranger->GetComponent<Observer>();
    // Has to come before ComeBack, which counts and starts the walkers it knows: the crowd plus
    // this one.
    m_Manager->AddAbnormalOb(replacement);
    m_Manager->ComeBack(true);
    EXPECT_EQ(m_Manager->ComeBackCount(), kCrowd + 1);
    EXPECT_TRUE(replacement->isBack);
    // The night is judged only once the replacement, too, is through the gate.
    ASSERT_TRUE(StepUntil([&] { return ActiveWalkers() == 0; }, 90.0, 1.0 / 30.0));
    EXPECT_TRUE(StepUntil([&] { return !stranger->ActiveInHierarchy(); }, 30.0, 1.0 / 30.0));
    EXPECT_EQ(m_Manager->EvacNight(), 1);
}

TEST_F(NightCycleTest, HardModeGivesEveryEvacueeANewSizeEachNightAndNormalModeNone) {
    // Hard mode goes first, so the normal pass starts from sizes that were already varied and
    // shows that they are kept as they are.
    for (GameMode mode : {GameMode::HardCorde, GameMode::Normal}) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameData::GameMode = mode;
        std::vector<float> before;
        for (const auto& o : m_Manager->observers) before.push_back(o->GetTransform().LocalScale().x);
        m_Manager->Restart();  // sets up a new night
        int changed = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const float scale = m_Manager->observers[i]->GetTransform().LocalScale().x;
            if (mode == GameMode::HardCorde) {
                EXPECT_GE(scale, 0.8f);
                EXPECT_LE(scale, 1.2f);
            }
            // The comparison is exact on purpose: in normal mode a scale must not change at all,
            // and in hard mode the three-quarters bound allows for a new size that happens to
            // equal the old.
            changed += scale != before[i];
        }
        if (mode == GameMode::HardCorde) EXPECT_GT(changed, kCrowd * 3 / 4) << "rescaled on every placement";
        else EXPECT_EQ(changed, 0) << "left as it was";
    }
}

TEST_F(NightCycleTest, SevenNightsInTenCarryAnAnomaly) {
    // Enough set-ups that a round is never exhausted, and a run long enough for the share to tell:
    // over 2000 nights the share of a 0.7 chance lies within 0.67..0.73 but for one run in a thousand.
    std::vector<Abnormal*> setUps;
    for (int i = 0; i < 8; ++i) {
        auto* a = Create("Set-up")->AddComponent<Abnormal>();
        a->AbnormalType = AbnormalType::跳舞;
        m_Manager->abnormals.push_back(a);
    }
    int withAnomaly = 0;
    constexpr int kNights = 2000;
    for (int night = 0; night < kNights; ++night) {
        // Set-ups already shown are remembered in this list. Emptying it each night keeps all
        // eight available, so the share measures the chance alone and not a dwindling round.
        m_Manager->appearAbnormal.clear();
        m_Manager->Restart();
        withAnomaly += m_Manager->Abnormal() != nullptr;
    }
    // The expected count is 1400 of 2000, and the tolerance accepts 1340 to 1460.
    EXPECT_NEAR(static_cast<double>(withAnomaly) / kNights, 0.7, 0.03);
}

TEST_F(NightCycleTest, AMarkedGuardIsShotTwoAndAHalfRealSecondsLaterWhateverTheSpeed) {
    Guard* guard = m_Manager->guards[0].Get();
    // The controller declares just the three parameters and no states, so the flags that the guard
    // sets can be read back directly.
    auto controller = std::make_shared<engine::AnimatorController>("Guard");
    controller->AddParameter("Marked", engine::AnimatorParameterType::Trigger);
    controller->AddParameter("Death", engine::AnimatorParameterType::Bool);
    controller->AddParameter("Front", engine::AnimatorParameterType::Bool);
    auto* animator = guard->GetObject().AddComponent<engine::Animator>();
    animator->SetController(controller);
    guard->animator = animator;
    engine::Time::SetTimeScale(3.0f);
    guard->Marked();
    // At scale 3, 2.4 real seconds are 7.2 game seconds, so a delay in game time would have run
    // out by now; the 0.2 s below takes real time to 2.6, past the 2.5 s limit.
    Simulate(2.4);
    EXPECT_FALSE(animator->GetBool(guard->DEATH));
    EXPECT_EQ(Playing("GunFire"), 0);
    Simulate(0.2);
    EXPECT_TRUE(animator->GetBool(guard->DEATH));
    EXPECT_EQ(Playing("GunFire"), 1);
    EXPECT_FALSE(animator->GetBool(guard->FRONT));
}
