#include "actors/Guard.h"
#include "actors/Observer.h"
#include "actors/SignalFlare.h"
#include "player/Player.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/nav/NavWorld.h"
#include "engine/render/RendererData.h"
#include "game/Abnormal.h"
#include "game/GameManager.h"
#include "scenes/GameScenes.h"
#include "tests/support/SceneTest.h"

namespace {

/// The real game scene, headless.
class YardSceneTest : public testing_support::SceneTest {
protected:
    void BeforeSceneLoad() override {
        m_Audio = std::make_unique<engine::AudioSystem>(GetEngine(), engine::AudioBackend::None);
        RegisterGameScenes(GetEngine().Scenes());
    }
    void SetUp() override {
        SceneTest::SetUp();
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
    }
    void TearDown() override {
        GetEngine().Scenes().UnloadAll();
        m_Audio.reset();
        SceneTest::TearDown();
    }
    int InYard() const {
        int n = 0;
        for (const auto& o : m_Manager->observers)
            if (o && o->GetObject().ActiveInHierarchy()) ++n;
        return n;
    }
    std::unique_ptr<engine::AudioSystem> m_Audio;
    GameManager* m_Manager = nullptr;
};

}  // namespace

TEST_F(YardSceneTest, TheYardHoldsItsCrowdGuardsSetUpsAndEffectEntries) {
    EXPECT_EQ(m_Manager->observers.size(), 150u);
    EXPECT_EQ(InYard() + (m_Manager->Abnormal() && m_Manager->Abnormal()->TempAbnormalOb() ? 1 : 0), 150);
    EXPECT_GE(m_Manager->guards.size(), 4u);
    EXPECT_GE(m_Manager->abnormals.size(), 10u);
    EXPECT_EQ(m_Manager->lightRoot.size(), m_Manager->lightAnimator.size());
    EXPECT_EQ(m_Manager->passRenderers.size(), 2u);
    ASSERT_NE(m_Manager->forwardRendererData, nullptr);
    int named = 0;
    for (const auto& f : m_Manager->forwardRendererData->Features())
        named += f->Name().find("RenderMask") != std::string::npos || f->Name().find("AirDistortion") != std::string::npos;
    EXPECT_EQ(named, 2);
    EXPECT_TRUE(engine::NavWorld::Find(ActiveScene())->HasNavMesh());
    for (const auto& o : m_Manager->observers) {
        const glm::vec3 p = o->GetTransform().Position();
        EXPECT_LT(p.x, Observer::kGateLineX);
        EXPECT_LT(std::abs(p.z), 32.0f);
    }
}

TEST_F(YardSceneTest, APassWalksTheWholeCrowdThroughTheGateWithinAMinute) {
    m_Manager->SetAbnormal(nullptr);
    m_Manager->ComeBack(true);
    const int walkers = m_Manager->ComeBackCount();
    EXPECT_EQ(walkers, 150);
    const double start = engine::Time::RealTime();
    ASSERT_TRUE(StepUntil([&] { return InYard() == 0; }, 75.0, 1.0 / 30.0)) << InYard() << " still in the yard";
    const double walk = engine::Time::RealTime() - start;
    EXPECT_GT(walk, 20.0) << "the walk back should give the speed-up something to do";
    EXPECT_LT(walk, 60.0);
    EXPECT_EQ(m_Manager->EvacNight(), 1);
}

TEST_F(YardSceneTest, APassFiresTheFlareWhichBurstsAfterThreeSecondsOfFlightAndGoes) {
    Player* player = m_Manager->player.Get();
    ASSERT_NE(player, nullptr);
    GetInput().PressButton("Pass");
    GetInput().ReleaseButton("Pass");
    Step();
    ASSERT_TRUE(StepUntil([&] { return ActiveScene().Find("SignalFlare") != nullptr; }, 2.0));
    engine::Object* flareObject = ActiveScene().Find("SignalFlare");
    auto* flare = flareObject->GetComponent<SignalFlare>();
    engine::Ref<engine::Object> ref = flareObject;
    const float launchY = flareObject->GetTransform().Position().y;
    Simulate(2.9);
    EXPECT_TRUE(flare->InFlight());
    EXPECT_GT(flareObject->GetTransform().Position().y, launchY + 5.0f) << "it climbs over the yard";
    Simulate(0.3);
    EXPECT_FALSE(flare->InFlight());
    EXPECT_FALSE(flare->body->ActiveSelf());
    EXPECT_NE(flareObject->Find("FlareBurst"), nullptr);
    Simulate(5.5);
    EXPECT_FALSE(ref) << "the burst leaves with the flare 5 s later";
}
