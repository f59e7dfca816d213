/*
 * Loads the yard scene without drawing it and checks it by stepping frames and reading state back
 * from the GameManager and the scene. One group of tests starts from a yard that is loaded and one
 * frame old, and looks at its contents, the searchlights, the sight lines from the tower, the walk
 * back and the flare. The other group loads scenes itself, either to hash the same seeded run
 * twice or to compare a larger yard with the usual one. Both groups change the live scene as they
 * go, so within a test the order of loading, stepping and measuring matters.
 */
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "actors/SignalFlare.h"
#include "player/Player.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavWorld.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Collider.h"
#include "engine/render/RendererData.h"
#include "game/Abnormal.h"
#include "game/GameManager.h"
#include "scenes/GameScenes.h"
#include "scenes/YardScene.h"
#include "tests/scenes/GameScenesTest.h"
#include "engine/core/Random.h"
#include "player/AutoPlayer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

/// The real game scene, headless.
class YardSceneTest : public testing_support::GameScenesTest {
protected:
    // The single step runs the scene's first frame, which the tests rely on having happened. The
    // fatal assertion keeps a test body from running with a null manager, so the bodies use
    // m_Manager unchecked.
    void SetUp() override {
        GameScenesTest::SetUp();
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
    }
    // Counts by visibility and not by list size: an observer that is gone or switched off, itself
    // or through a parent, drops out while its entry stays in the list. The walk back test waits
    // for this to reach 0.
    int InYard() const {
        int n = 0;
        for (const auto& o : m_Manager->observers)
            if (o && o->GetObject().ActiveInHierarchy()) ++n;
        return n;
    }
    GameManager* m_Manager = nullptr;
};

}  // namespace

TEST_F(YardSceneTest, TheYardHoldsItsCrowdGuardsSetUpsAndEffectEntries) {
    EXPECT_EQ(m_Manager->observers.size(), 150u);
    // When the current set-up holds a TempAbnormalOb, one person fewer is expected to be active,
    // so the total is either 150 + 0 or 149 + 1.
    EXPECT_EQ(InYard() + (m_Manager->Abnormal() && m_Manager->Abnormal()->TempAbnormalOb() ? 1 : 0), 150);
    EXPECT_GE(m_Manager->guards.size(), 4u);
    EXPECT_GE(m_Manager->abnormals.size(), 10u);
    EXPECT_EQ(m_Manager->lightRoot.size(), m_Manager->lightAnimator.size());
    EXPECT_EQ(m_Manager->passRenderers.size(), 2u);
    ASSERT_NE(m_Manager->forwardRendererData, nullptr);
    // A feature adds 1 at most, even if its name held both words, so the total of 2 is a count of
    // matching features.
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

TEST_F(YardSceneTest, EveryComponentOfTheYardIsWiredAsItsClassNeeds) {
    // SetUp loaded the yard and ran its first frame: every component has started and checked.
    for (const std::string& line : m_Log.Lines()) EXPECT_EQ(line.find("is not set"), std::string::npos) << line;
    for (const std::string& line : m_Log.Lines()) EXPECT_EQ(line.find(" needs "), std::string::npos) << line;
    EXPECT_FALSE(m_Log.Contains("was not found"));
}

TEST_F(YardSceneTest, OnAMarkTheSearchlightsSwingOntoTheTargetAndSettleThere) {
    ASSERT_FALSE(m_Manager->lightRoot.empty());
    // The largest angle, in degrees, between a searchlight's beam and the way to `target`.
    auto off = [&](const glm::vec3& target) {
        float worst = 0.0f;
        for (const auto& ref : m_Manager->lightRoot) {
            const engine::Transform& t = ref.Get()->GetTransform();
            const float c = glm::dot(glm::normalize(t.Forward()), glm::normalize(target - t.Position()));
            // Rounding can push the dot product of two unit vectors just past 1, where acos gives
            // NaN. std::max(worst, NaN) keeps worst, so without the clamp such a light would drop
            // out unnoticed. A dot of 0 gives 90 degrees.
            worst = std::max(worst, glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f))));
        }
        return worst;
    };
    // Someone the beams are well away from.
    glm::vec3 target(0.0f);
    // Keeps whichever person has the largest worst angle so far, starting from the world origin as
    // the one to beat. If nobody beats it, the origin itself stays the target.
    for (const auto& o : m_Manager->observers)
        if (o && off(o->GetTransform().Position()) > off(target)) target = o->GetTransform().Position();
    const float before = off(target);
    // The later checks are relative to this angle, so it has to be large enough to tell a swing
    // from a jump. From 40 degrees, for instance, the lights must still be more than 20 off after
    // 0.05 s and under 1 after a further 1.5 s.
    ASSERT_GT(before, 10.0f);
    m_Manager->LightLookAtTarget(target);
    Simulate(0.05);
    EXPECT_GT(off(target), before * 0.5f) << "the beams swing over, they do not jump";
    Simulate(1.5);
    EXPECT_LT(off(target), 1.0f) << "and settle on the target";
    const float settled = off(target);
    Simulate(1.0);
    EXPECT_LT(off(target), settled + 0.1f) << "the sweep stays off while they hold it";
}

TEST_F(YardSceneTest, EveryPlaceAnObjectMayBeLeftIsInSightOfTheTower) {
    // The people aside (they move, and the lookout can wait for a gap): walls, rails, lamps and
    // posts must leave a line from the lookout's eye to the middle of whatever is placed.
    for (const auto& o : m_Manager->observers) o->GetObject().SetActive(false);
    // Guards are switched off along with the observers so that no body can be the first thing a
    // ray meets.
    for (const auto& g : m_Manager->guards) g->GetObject().SetActive(false);
    Player* player = m_Manager->player.Get();
    ASSERT_NE(player, nullptr);
    const glm::vec3 eye = player->firstPensonTrans->GetTransform().Position();
    engine::PhysicsWorld* world = engine::PhysicsWorld::Find(ActiveScene());
    ASSERT_NE(world, nullptr);
    int checked = 0;
    for (const auto& ref : m_Manager->abnormals) {
        ::Abnormal* a = ref.Get();
        const AbnormalGroup group = GroupOf(a->AbnormalType);
        const bool places = group == AbnormalGroup::PlaceObject || group == AbnormalGroup::ScenerySwap || group == AbnormalGroup::TwistingBodyBag;
        // Set-ups with nothing to place or nowhere to place it are skipped, as are groups that put
        // no object in the yard.
        if (!a->charPre || a->spawnTrans.empty() || !places) continue;
        // What the swap takes away while it is there.
        for (const auto& hidden : a->hideObj) hidden->SetActive(false);
        for (const auto& place : a->spawnTrans) {
            SCOPED_TRACE(testing::Message() << a->GetObject().Name() << " at " << place->GetTransform().Position().x << ", "
                                            << place->GetTransform().Position().z);
            engine::Object* placed = engine::Instantiate(a->charPre, place->GetTransform().Position(), place->GetTransform().Rotation());
            Step();
            // The markable collider: on the object itself or on one of its parts.
            std::vector<engine::Collider*> shapes;
            placed->GetComponentsInChildren(shapes);
            // Untagged colliders are dropped, so the ray is aimed at something that can be marked
            // and not at a purely physical part.
            std::erase_if(shapes, [](engine::Collider* c) { return !c->GetObject().CompareTag(CanMark::kTag); });
            ASSERT_FALSE(shapes.empty());
            const engine::Collider* shape = shapes.front();
            // The collider's centre is in its object's local space; TransformPoint brings in the
            // place's position and rotation before the ray is aimed.
            const glm::vec3 middle = shape->GetObject().GetTransform().TransformPoint(shape->Center());
            engine::RaycastHit hit;
            ASSERT_TRUE(world->Raycast(eye, glm::normalize(middle - eye), hit));
            // Compares the first object struck with the collider's own object, so a rail in
            // between fails the check and is named in the message.
            EXPECT_EQ(hit.object, &shape->GetObject()) << "in the way: " << hit.object->Name();
            // The object is removed and a frame run before the next place is tried, so that one
            // copy does not stand in the way of another.
            placed->Destroy();
            Step();
            ++checked;
        }
        // Puts the scenery back before the next set-up, whose sight lines must be tested against
        // the yard as it normally stands.
        for (const auto& hidden : a->hideObj) hidden->SetActive(true);
    }
    // Without this the test would pass if the filters above skipped everything.
    EXPECT_GT(checked, 0);
}

TEST_F(YardSceneTest, APassWalksTheWholeCrowdThroughTheGateWithinAMinute) {
    m_Manager->SetAbnormal(nullptr);
    m_Manager->ComeBack(true);
    const int walkers = m_Manager->ComeBackCount();
    EXPECT_EQ(walkers, 150);
    const double start = engine::Time::RealTime();
    // The limit of 75 lies above the 60 allowed below, so a walk of 65 still ends and is reported
    // with its measured time, while one that never ends stops here with the number left behind.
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
    // The raw pointers dangle once the flare is destroyed. This reference turns false instead,
    // which is what the last check reads.
    engine::Ref<engine::Object> ref = flareObject;
    const float launchY = flareObject->GetTransform().Position().y;
    // The two waits straddle the burst: 2.9 s is still in flight, 3.2 s is past it. The further
    // 5.5 s reaches 8.7 s, beyond the 5 s that the burst lasts.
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

namespace {

/// FNV-1a over the bits of what a run leaves behind.
class StateHash {
public:
    // Takes the word's bytes lowest first by shifting, so 0x01020304 goes in as 04, 03, 02, 01
    // whatever the machine's byte order. The multiplication wraps at 64 bits, and because each
    // byte is mixed into the result so far, the order of the calls is part of the hash.
    void Add(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            m_Value ^= (word >> (8 * i)) & 0xffu;
            m_Value *= 1099511628211ull;
        }
    }
    // Hashes the exact bits with no tolerance: a difference in the last place changes the result,
    // and 0.0 and -0.0 count as different.
    void Add(float v) { Add(std::bit_cast<std::uint32_t>(v)); }
    void Add(int v) { Add(static_cast<std::uint32_t>(v)); }
    void Add(bool v) { Add(static_cast<std::uint32_t>(v)); }
    void Add(const glm::vec3& v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(const glm::quat& q) {
        Add(q.x);
        Add(q.y);
        Add(q.z);
        Add(q.w);
    }
    /// An object and everything under it: whether it is shown, and where each part stands.
    void AddTree(engine::Object& root) {
        // Poses are local, so a moved parent changes its own entry and not those of its children.
        // The parts are hashed in the order they are returned, which must be the same in both
        // runs.
        std::vector<engine::Object*> parts;
        root.GetSelfAndDescendants(parts);
        for (engine::Object* o : parts) {
            Add(o->ActiveSelf());
            Add(o->GetTransform().LocalPosition());
            Add(o->GetTransform().LocalRotation());
        }
    }
    std::uint64_t Value() const { return m_Value; }

private:
    std::uint64_t m_Value = 14695981039346656037ull;
};

/// The real game scene, headless, not yet loaded: each test loads it as often as it needs.
class YardReplayTest : public testing_support::GameScenesTest {};

}  // namespace

/// The whole game, replayed: the yard autoplayed for a minute and a half of play with a fixed seed,
/// hashed over the controller's counters, every person's pose and the random state. A change
/// that alters the run changes the pinned value, and must say so.
TEST_F(YardReplayTest, AReplayWithTheSameSeedIsTheSameRunEveryTimeAndPinned) {
    constexpr std::uint64_t kSeed = 20261225;
    constexpr int kFrames = 90 * 60;
    const auto play = [&] {
        // Seeded before the load so that whatever the scene's build draws comes from the same
        // sequence. The second play needs it again, since the first leaves the generator advanced.
        engine::Random::InitState(kSeed);
        GetEngine().Scenes().LoadScene("13_3");
        auto* lookout = ActiveScene().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
        lookout->errorChance = 0.0f;
        for (int i = 0; i < kFrames; ++i) Step();
        GameManager* manager = GameManager::FindInstance();
        StateHash hash;
        hash.Add(manager->EvacNight());
        hash.Add(manager->FindAbnormal());
        hash.Add(manager->GuardDamage());
        hash.Add(manager->GameTime());
        hash.Add(manager->IsPause);
        for (int k : manager->appearAbnormal) hash.Add(k);
        for (const auto& o : manager->observers) hash.AddTree(o->GetObject());
        for (const auto& o : manager->abnormalObservers)
            if (o) hash.AddTree(o->GetObject());
        for (const auto& g : manager->guards) hash.AddTree(g->GetObject());
        hash.AddTree(manager->player->GetObject());
        // Catches runs that end in the same poses but drew a different number of random values on
        // the way.
        const engine::Random::State random = engine::Random::GetState();
        for (std::uint32_t w : random.words) hash.Add(w);
        // The night count travels beside the hash so the test can show that nights were played;
        // two idle runs would match each other just as well.
        return std::pair{hash.Value(), manager->EvacNight()};
    };
    const auto [first, nights] = play();
    const auto [second, nightsAgain] = play();
    EXPECT_GT(nights, 0) << "the replay plays nights";
    EXPECT_EQ(nightsAgain, nights);
    EXPECT_EQ(second, first) << "the second yard of the process plays differently from the first";
    EXPECT_EQ(first, 3040923522971259059ull) << "pinned: a change that alters the run must say so and update this";
}

/// A larger yard of the game's plan, as the benchmarks build it to see how the frame grows with
/// the crowd: four times the people over four times the ground, and every one of them steered.
TEST_F(YardReplayTest, ALargerYardHoldsItsWholeCrowdAtTheGameDensityAndWalksItBack) {
    struct Extent {
        // The bounds start inside out, so the first person sets both min and max. With no people
        // Size() would be negative.
        glm::vec2 min{1e9f};
        glm::vec2 max{-1e9f};
        glm::vec2 Size() const { return max - min; }
    };
    const auto crowdExtent = [](const GameManager& manager) {
        Extent e;
        for (const auto& o : manager.observers) {
            const glm::vec3 p = o->GetTransform().Position();
            // The ground plane is x and z, so the y of an Extent holds the world's z, and axis 1
            // in the checks below is z.
            e.min = glm::min(e.min, glm::vec2(p.x, p.z));
            e.max = glm::max(e.max, glm::vec2(p.x, p.z));
        }
        return e;
    };
    GetEngine().Scenes().LoadScene("13_3");
    Step();
    const Extent game = crowdExtent(*GameManager::FindInstance());

    // Doubling both sides gives four times the ground, and 600 people are four times 150, so the
    // density stays the same.
    GetEngine().Scenes().Register("LargerYard", [](engine::Scene& scene) { BuildYardOfShape(scene, {.evacuees = 600, .scale = 2.0f}); });
    GetEngine().Scenes().LoadScene("LargerYard");
    Step();
    GameManager* manager = GameManager::FindInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->observers.size(), 600u);
    const Extent larger = crowdExtent(*manager);
    for (int axis = 0; axis < 2; ++axis) {
        // Both yards are measured by where their people stand and not by their walls, hence a band
        // around 2: a crowd 60 wide must grow to between 108 and 132.
        const float grown = larger.Size()[axis] / game.Size()[axis];
        EXPECT_GT(grown, 1.8f) << "axis " << axis;
        EXPECT_LT(grown, 2.2f) << "axis " << axis;
    }
    // Inside its walls (the gate line stays, the yard reaches twice as far west and out).
    EXPECT_GT(larger.min.x, Observer::kGateLineX - 2.0f * 82.0f);
    EXPECT_LT(larger.max.x, Observer::kGateLineX);
    EXPECT_LT(std::max(-larger.min.y, larger.max.y), 2.0f * 32.0f);

    // Starting positions are matched to people by index, so the observers list must keep its order
    // until the comparison after the walk.
    std::vector<float> before;
    for (const auto& o : manager->observers) before.push_back(o->GetTransform().Position().x);
    manager->SetAbnormal(nullptr);
    manager->ComeBack(true);
    Simulate(3.0);
    EXPECT_GE(engine::NavWorld::Find(ActiveScene())->CrowdAgentCount(), 600);
    EXPECT_FALSE(m_Log.Contains("the crowd is full"));
    int walking = 0;
    // The gate lies towards larger x, so someone counts as walking after gaining more than 1 unit
    // that way; sideways movement does not count.
    for (std::size_t i = 0; i < manager->observers.size(); ++i)
        walking += manager->observers[i]->GetTransform().Position().x > before[i] + 1.0f;
    EXPECT_EQ(walking, 600) << "everyone under way to the gate";
}
