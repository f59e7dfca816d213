/*
 * Covers scene registration and loading, objects kept across loads, singleton lookup and the
 * repeatability of a whole simulation. The fixture registers small scenes; a load is only
 * requested at first and takes effect in a later frame, so tests step before they look at the
 * result. Two of the scenes hold a Manager with a different id, which shows whose instance a
 * lookup returned. The replay part runs an engine of its own from a seed and reduces the final
 * state to a hash that equal runs must share.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/Timers.h"
#include "engine/core/Tween.h"
#include "tests/support/SceneTest.h"

#include <cstring>

using namespace engine;

namespace {

class Manager : public Singleton<Manager> {
public:
    // Scenes A and B set 1 and 2, so 0 marks an instance that no scene builder made.
    int m_Id = 0;
};

class ScenesTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The base set-up has already registered "Test" at index 0, which puts A at 1, B at 2 and
        // Empty at 3.
        auto& scenes = GetEngine().Scenes();
        scenes.Register("A", [](Scene& s) { s.CreateObject("managerA")->AddComponent<Manager>()->m_Id = 1; });
        scenes.Register("B", [](Scene& s) { s.CreateObject("managerB")->AddComponent<Manager>()->m_Id = 2; });
        scenes.Register("Empty", [](Scene&) {});
    }
    // Requests a load and completes it with one frame. A failed ASSERT here leaves only this
    // helper; the calling test carries on.
    void LoadAndWait(const char* name) {
        auto op = GetEngine().Scenes().LoadSceneAsync(name);
        Step();
        ASSERT_TRUE(op->IsDone());
        ASSERT_EQ(ActiveScene().Name(), name);
    }
};

}  // namespace

TEST_F(ScenesTest, ScenesHaveBuildIndicesInRegistrationOrder) {
    auto& scenes = GetEngine().Scenes();
    EXPECT_EQ(scenes.BuildIndexOf("Test"), 0);
    EXPECT_EQ(scenes.BuildIndexOf("B"), 2);
    EXPECT_EQ(*scenes.NameAt(1), "A");
    EXPECT_EQ(scenes.BuildIndexOf("Missing"), -1);
}

TEST_F(ScenesTest, AsyncLoadCompletesInALaterFrameAndReplacesTheScene) {
    Object* old = Create("old");
    Ref<Object> oldRef = old;
    bool completed = false;
    auto op = GetEngine().Scenes().LoadSceneAsync("A");
    // Attached after the request, which is early enough because the load does not finish before
    // the next frame.
    op->OnCompleted([&] { completed = true; });
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(ActiveScene().Name(), "Test");
    Step();
    EXPECT_TRUE(completed);
    EXPECT_EQ(ActiveScene().Name(), "A");
    EXPECT_FALSE(oldRef);
    EXPECT_NE(ActiveScene().Find("managerA"), nullptr);
}

TEST_F(ScenesTest, UnknownSceneIsReportedAndNeverCompletes) {
    auto op = GetEngine().Scenes().LoadSceneAsync("Nowhere");
    Step();
    // An unknown name still yields an operation to ask, but it stays undone, the log names the
    // scene and the current scene remains loaded.
    EXPECT_FALSE(op->IsDone());
    EXPECT_TRUE(m_Log.Contains("Nowhere"));
    EXPECT_EQ(ActiveScene().Name(), "Test");
}

TEST_F(ScenesTest, KeptObjectsSurviveLoadsWithTheirChildren) {
    Object* keeper = Create("keeper");
    Object* child = Create("child", keeper);
    GetEngine().Scenes().DontDestroyOnLoad(*child);  // the whole tree goes, from its root
    Ref<Object> keeperRef = keeper, childRef = child;
    LoadAndWait("A");
    // The second load starts from a scene the keeper was not created in, so it must survive as a
    // kept object and not through ties to the first scene.
    LoadAndWait("B");
    ASSERT_TRUE(keeperRef);
    EXPECT_TRUE(childRef);
    EXPECT_EQ(&keeperRef->GetScene(), &GetEngine().Scenes().KeptScene());
    EXPECT_EQ(childRef->Parent(), keeperRef.Get());
}

TEST_F(ScenesTest, TheLiveCountFollowsObjectsAndComponentsUntilTheyAreFreed) {
    // Counts are compared with a baseline, since other tracked objects may already be alive.
    const std::size_t before = Tracked::LiveCount();
    Object* parent = Create("parent");
    Create("child", parent)->AddComponent<Manager>();
    EXPECT_EQ(Tracked::LiveCount(), before + 3) << "two objects and a component";
    parent->Destroy();
    EXPECT_EQ(Tracked::LiveCount(), before + 3) << "a destroy only marks until the end of the frame";
    Step();
    EXPECT_EQ(Tracked::LiveCount(), before);
    // A scene's objects go with it when another is loaded.
    LoadAndWait("A");
    const std::size_t withA = Tracked::LiveCount();
    LoadAndWait("B");
    LoadAndWait("A");
    // Going from A through B and back must give the same count; an object left behind by either
    // unload would raise it.
    EXPECT_EQ(Tracked::LiveCount(), withA);
}

TEST_F(ScenesTest, SingletonIsFoundAnewAfterItsSceneIsReloaded) {
    LoadAndWait("A");
    EXPECT_EQ(Manager::Instance()->m_Id, 1);
    LoadAndWait("B");
    // The load freed the Manager of scene A, so an earlier result of Instance() cannot be reused
    // without noticing that it is dead.
    EXPECT_EQ(Manager::Instance()->m_Id, 2) << "not the destroyed instance of scene A";
    LoadAndWait("A");
    EXPECT_EQ(Manager::Instance()->m_Id, 1);
}

TEST_F(ScenesTest, SingletonCreatesAnObjectNamedAfterItsTypeWhenNoneExists) {
    LoadAndWait("Empty");
    Manager* made = Manager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetObject().Name(), "Manager");
    // The second call must find the first one's object; the count below confirms that only one was
    // made.
    EXPECT_EQ(Manager::Instance(), made);
    EXPECT_EQ(ActiveScene().Objects().size(), 1u);
}

TEST_F(ScenesTest, SingletonSkipsAnInactiveInstance) {
    LoadAndWait("A");
    ActiveScene().Find("managerA")->SetActive(false);
    Manager* found = Manager::Instance();
    EXPECT_EQ(found->m_Id, 0) << "a fresh one is created instead";
}

namespace {

/// Wanders with random steps, retargets on timers and tweens its scale: enough moving parts that
/// any order dependence or unseeded randomness changes the hash.
class Wanderer : public Component {
public:
    glm::vec3 m_Velocity{0.0f};

protected:
    void Start() override {
        // The callback captures this, so the object is named as owner: its destruction drops the
        // timer before the pointer can dangle.
        Timers::Delay(Random::Range(0.1f, 0.7f), [this] { Retarget(); }, {.owner = &GetObject()});
    }
    void Update() override { GetTransform().Translate(m_Velocity * Time::DeltaTime(), Space::World); }
    void FixedUpdate() override { m_Velocity *= 0.99f; }

private:
    // Picks a new velocity and scale and arms the next timer, so the chain keeps itself going. One
    // call in 50 on average destroys the object instead and returns before arming another timer.
    // The random draws come from one shared sequence, so a changed call order changes later
    // results too.
    void Retarget() {
        m_Velocity = Random::InsideUnitSphere() * 3.0f;
        Tweens::Scale(GetTransform(), glm::vec3(Random::Range(0.5f, 1.5f)), 0.3f);
        if (Random::Range(0, 50) == 0) {
            GetObject().Destroy();
            return;
        }
        Timers::Delay(Random::Range(0.1f, 0.7f), [this] { Retarget(); }, {.owner = &GetObject()});
    }
};

// Two calls in one process can only agree if a new engine starts from the same time scale and
// random state, whatever the previous run left behind.
std::uint64_t RunAndHash(std::uint64_t seed, int frames) {
    Engine engine(EngineOptions{.seed = seed});
    engine.Scenes().Register("Replay", [](Scene& scene) {
        for (int i = 0; i < 200; ++i) {
            Object* o = scene.CreateObject("w");
            o->GetTransform().SetPosition(Random::InsideUnitSphere() * 50.0f);
            o->AddComponent<Wanderer>();
        }
    });
    engine.Scenes().LoadScene("Replay");
    for (int i = 0; i < frames; ++i) {
        // After two seconds of 1/60 s frames the speed triples, so the replay also covers a change
        // of scale in mid-run.
        if (i == 120) Time::SetTimeScale(3.0f);
        engine.Tick(1.0 / 60.0);
    }
    std::uint64_t hash = 1469598103934665603ull;
    // Folds in one byte at a time, multiplying after each, so the order of the data counts as well
    // as its content.
    auto mix = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    for (const auto& o : engine.Scenes().ActiveScene()->Objects()) {
        const glm::vec3 p = o->GetTransform().Position();
        const glm::vec3 s = o->GetTransform().LocalScale();
        // Raw bytes are hashed, so runs must agree bit for bit; a tolerance would hide small
        // drift.
        mix(&p, sizeof p);
        mix(&s, sizeof s);
    }
    const std::size_t count = engine.Scenes().ActiveScene()->Objects().size();
    mix(&count, sizeof count);
    return hash;
}

}  // namespace

TEST(Replay, SameSeedAndInputsGiveTheSameStateHash) {
    testing_support::LogCapture quiet;
    const std::uint64_t a = RunAndHash(1234, 600);
    const std::uint64_t b = RunAndHash(1234, 600);
    // A different seed must give a different hash, or the equality above would prove little.
    const std::uint64_t c = RunAndHash(4321, 600);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(RunAndHash(1234, 601), a) << "the hash sees the state move";
}
