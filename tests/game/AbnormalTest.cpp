/*
 * Switches each kind of anomaly on and off in a yard and checks that nothing of it is left behind,
 * then plays many nights to check how anomalies are drawn. AddAbnormals builds the set-ups and
 * registers them both with the test and with the manager. The first test calls SetAbnormal
 * directly, passing null to undo; the second goes through ComeBack, so the manager makes its own
 * draw. A Step follows each direct switch before anything is read.
 */
#include "tests/game/YardFixture.h"

#include <algorithm>

using testing_support::YardFixture;

namespace {

/// One set-up per handling group, in a yard whose nights are left to the test.
class AbnormalTest : public YardFixture {
protected:
    void SetUp() override {
        YardFixture::SetUp();
        Step();
    }
    // Needs m_Manager to exist already, because the set-ups are also added to its list at the end.
    // That list and m_SetUps share the same pointers.
    void AddAbnormals(engine::Scene& scene) override {
        // Registers the set-up and hands it back, so the caller can fill in just the fields its
        // type uses.
        auto add = [&](AbnormalType type) {
            auto* a = scene.CreateObject("Set-up")->AddComponent<Abnormal>();
            a->AbnormalType = type;
            m_SetUps.push_back(a);
            return a;
        };
        add(AbnormalType::狼人)->charPre = PersonTemplate(true);
        engine::Object* place = scene.CreateObject("Place");
        place->GetTransform().SetPosition({70, 0, 12});
        auto* bomb = add(AbnormalType::定时炸弹);
        // One entry only, so the spawn point is known and the test can expect z = 12.
        bomb->spawnTrans = {place};
        // A factory rather than an object: each call creates a new bomb in the scene it is given.
        bomb->charPre = [](engine::Scene& s) {
            engine::Object* o = s.CreateObject("Bomb");
            o->SetTag("CanMark");
            o->AddComponent<CanMark>()->IsAbnormal = true;
            return o;
        };
        add(AbnormalType::扭曲摇摆人);
        auto* swap = add(AbnormalType::旗帜内容错误);
        m_Flag = scene.CreateObject("Flag");
        m_WrongFlag = scene.CreateObject("WrongFlag");
        // Starts hidden, because the checks after switching off expect the right flag visible and
        // this one not.
        m_WrongFlag->SetActive(false);
        swap->hideObj = {m_Flag};
        swap->showObj = {m_WrongFlag};
        swap->spawnTrans = {place};
        // The swap spawns an object as well as exchanging flags, and reuses the bomb's factory for
        // it.
        swap->charPre = bomb->charPre;
        add(AbnormalType::跳舞);
        add(AbnormalType::头被包住);
        auto* bag = add(AbnormalType::尸体袋扭曲晃动);
        // Shares the wrong flag with the swap above. That works because the first test turns each
        // set-up off before the next goes on.
        bag->showObj = {m_WrongFlag};
        auto* horns = add(AbnormalType::守卫头上长角);
        horns->charPre = [](engine::Scene& s) {
            engine::Object* o = s.CreateObject("HornedGuard");
            o->SetTag("CanMark");
            o->AddComponent<Guard>()->IsAbnormal = true;
            return o;
        };
        // Also the controller's list, so the draw covers them.
        for (Abnormal* a : m_SetUps) m_Manager->abnormals.push_back(a);
    }
    // Not the opposite of FeaturesOff: with some features on and some off, both return false. With
    // no features at all both return true.
    bool FeaturesOn() const {
        return std::all_of(m_Features->Features().begin(), m_Features->Features().end(), [](const auto& f) { return f->IsActive(); });
    }
    bool FeaturesOff() const {
        return std::none_of(m_Features->Features().begin(), m_Features->Features().end(), [](const auto& f) { return f->IsActive(); });
    }
    std::vector<Abnormal*> m_SetUps;
    engine::Object* m_Flag = nullptr;
    engine::Object* m_WrongFlag = nullptr;
};

}  // namespace

TEST_F(AbnormalTest, EveryGroupSwitchesOnAndOffCleanly) {
    // Clears whatever the yard may have chosen, so that the object count below is taken with no
    // anomaly active.
    m_Manager->SetAbnormal(nullptr);
    Step();
    const std::size_t objectsAtRest = ActiveScene().Objects().size();
    for (Abnormal* a : m_SetUps) {
        SCOPED_TRACE(static_cast<int>(a->AbnormalType));
        m_Manager->SetAbnormal(a);
        Step();
        switch (GroupOf(a->AbnormalType)) {
        case AbnormalGroup::ReplaceObserver: {
            Observer* hidden = a->TempObserver();
            Observer* replacement = a->TempAbnormalOb();
            ASSERT_NE(hidden, nullptr);
            ASSERT_NE(replacement, nullptr);
            // Hidden by deactivation, not destroyed, so it can come back when the set-up ends.
            EXPECT_FALSE(hidden->GetObject().ActiveSelf());
            EXPECT_EQ(ActiveWalkers(), kCrowd - 1) << "exactly one evacuee hidden";
            EXPECT_NEAR(glm::length(replacement->GetTransform().Position() - hidden->GetTransform().Position()), 0.0f, 1e-4f);
            // Two unit vectors have a dot product of 1 only when they point the same way, so the
            // replacement faces as the hidden evacuee did.
            EXPECT_NEAR(glm::dot(replacement->GetTransform().Forward(), hidden->GetTransform().Forward()), 1.0f, 1e-4f);
            EXPECT_EQ(m_Manager->abnormalObservers.size(), 1u);
            EXPECT_TRUE(replacement->IsAbnormal);
            break;
        }
        case AbnormalGroup::PlaceObject:
            ASSERT_NE(a->AbnormalObj(), nullptr);
            EXPECT_NEAR(a->AbnormalObj()->GetTransform().Position().z, 12.0f, 1e-4f);
            break;
        case AbnormalGroup::DistortedObserver:
            ASSERT_NE(a->TempObserver(), nullptr);
            EXPECT_TRUE(a->TempObserver()->distortion->ActiveSelf());
            EXPECT_TRUE(FeaturesOn());
            break;
        case AbnormalGroup::ScenerySwap:
            EXPECT_FALSE(m_Flag->ActiveSelf());
            EXPECT_TRUE(m_WrongFlag->ActiveSelf());
            EXPECT_NE(a->AbnormalObj(), nullptr);
            break;
        // Both groups alter an existing evacuee instead of replacing one, so the flag on that
        // evacuee is the common sign.
        case AbnormalGroup::ObserverAnimation:
        case AbnormalGroup::ObserverLook:
            ASSERT_NE(a->TempObserver(), nullptr);
            EXPECT_TRUE(a->TempObserver()->IsAbnormal);
            break;
        case AbnormalGroup::TwistingBodyBag:
            EXPECT_TRUE(m_WrongFlag->ActiveSelf());
            EXPECT_TRUE(FeaturesOn());
            break;
        case AbnormalGroup::ReplaceGuard:
            ASSERT_NE(a->TempGuard(), nullptr);
            EXPECT_FALSE(a->TempGuard()->GetObject().ActiveSelf());
            EXPECT_EQ(m_Manager->abnormalGuards.size(), 1u);
            break;
        }
        // Saved now because TempObserver is null once the set-up is off, and the evacuee's own
        // state still has to be checked afterwards.
        Observer* touched = a->TempObserver();
        m_Manager->SetAbnormal(nullptr);
        Step();
        EXPECT_EQ(a->TempObserver(), nullptr);
        EXPECT_EQ(a->TempGuard(), nullptr);
        EXPECT_EQ(a->AbnormalObj(), nullptr);
        EXPECT_TRUE(m_Manager->abnormalObservers.empty());
        EXPECT_TRUE(m_Manager->abnormalGuards.empty());
        EXPECT_EQ(ActiveWalkers(), kCrowd) << "the hidden evacuee is back";
        for (const auto& g : m_Manager->guards) EXPECT_TRUE(g->GetObject().ActiveSelf());
        EXPECT_TRUE(m_Flag->ActiveSelf());
        EXPECT_FALSE(m_WrongFlag->ActiveSelf());
        EXPECT_TRUE(FeaturesOff());
        // Null for groups that use no evacuee, such as a placed object or a guard replacement.
        if (touched) {
            EXPECT_FALSE(touched->IsAbnormal);
            // The ordinary look is mask shown, head hidden and no distortion, whichever of them
            // the set-up changed.
            EXPECT_TRUE(touched->maskObj->ActiveSelf());
            EXPECT_FALSE(touched->headObj->ActiveSelf());
            EXPECT_FALSE(touched->distortion->ActiveSelf());
        }
        // Counted after the same null switch and Step as the baseline, so a single leaked object
        // shows up as a difference.
        EXPECT_EQ(ActiveScene().Objects().size(), objectsAtRest) << "what the set-up made was destroyed";
    }
}

TEST_F(AbnormalTest, NoSetUpAppearsTwiceInARoundAndAnExhaustedRoundStartsAgain) {
    // Every night decided right (mark the anomaly, pass a clean night), so nothing clears the
    // list but its own exhaustion: eight set-ups, then the draw must start a new round.
    std::size_t longest = 0;
    // Counts the times a full list of eight gave way to a list of one.
    int newRounds = 0;
    for (int night = 0; night < 36; ++night) {
        // Read before ComeBack, since the decision leads to the next night's draw and may change
        // the list.
        const std::size_t before = m_Manager->appearAbnormal.size();
        if (m_Manager->Abnormal()) {
            // Sets the result of a correct mark directly, with no aiming or shooting, so the false
            // passed next counts as right.
            m_Player->MarkCorrect = true;
            m_Manager->ComeBack(false);
        } else {
            m_Manager->ComeBack(true);
        }
        ASSERT_TRUE(WaitForArrivals());
        if (m_Manager->EvacNight() >= GameManager::kNightsToWin) {  // a won run: play on
            // Winning pauses the game. Lifting the pause and resetting the night count lets the 36
            // nights go on without rebuilding the yard.
            m_Manager->IsPause = false;
            m_Manager->SetEvacNight(0);
        }
        ASSERT_FALSE(m_Manager->IsPause) << "a right decision never fails the run";
        Simulate(3.1);
        const auto& shown = m_Manager->appearAbnormal;
        // Sorting a copy brings equal entries together, so {3, 1, 3} becomes {1, 3, 3} and one
        // pass over neighbours finds the repeat.
        std::vector<int> sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a set-up twice in one round";
        longest = std::max(longest, shown.size());
        // A clean night leaves a full list at eight and is not counted; only a drop from eight to
        // one is a restart.
        if (before == m_SetUps.size() && shown.size() == 1) ++newRounds;
    }
    EXPECT_EQ(longest, m_SetUps.size());
    EXPECT_GE(newRounds, 1) << "the round started again instead of drawing for ever";
}
