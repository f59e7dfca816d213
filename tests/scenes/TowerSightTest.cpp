#include "actors/Guard.h"
#include "actors/Observer.h"
#include "content/character/CharacterLook.h"
#include "content/character/CharacterMotions.h"
#include "content/character/CharacterSkeleton.h"
#include "content/character/PoseSketch.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/Pose.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "tests/scenes/GameScenesTest.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

/// An axis-aligned box in the world, metres.
struct Box {
    glm::vec3 min;
    glm::vec3 max;
};

/// Whether the segment from `a` to `b` passes through `box` (slab test).
bool SegmentCrosses(const glm::vec3& a, const glm::vec3& b, const Box& box) {
    float enter = 0.0f;
    float leave = 1.0f;
    const glm::vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-7f) {
            if (a[i] < box.min[i] || a[i] > box.max[i]) return false;
            continue;
        }
        float t0 = (box.min[i] - a[i]) / d[i];
        float t1 = (box.max[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

/// The lowest the centre of an evacuee's head comes while it stays on its spot: sitting on the
/// ground, or bowed to it at the bottom of a kowtow. Read off the kit's own motions over whole
/// cycles, in metres above the soles of a figure of scale 1.
float LowestHeadCentre() {
    const content::CharacterLook look = content::CharacterLook::Evacuee();
    const content::BodyMeasures m = content::BodyMeasures::For(look.height, look.build);
    const auto skeleton = content::KitSkeleton(m);
    const auto controller = content::EvacueeController(m);
    const engine::AnimatorParameters parameters;
    float lowest = std::numeric_limits<float>::max();
    int found = 0;
    for (const engine::AnimatorState& state : controller->States()) {
        if (state.name != content::state::kSit && state.name != content::state::kKowtow) continue;
        ++found;
        for (float t = 0.0f; t <= state.motion.length; t += 0.01f) {
            engine::Pose pose(*skeleton);
            state.motion.evaluate(t, parameters, pose);
            const content::PoseSketch solved(*skeleton, pose);
            lowest = std::min(lowest, solved.ModelPoint(content::kHead, {0.0f, m.headCentre, 0.0f}).y);
        }
    }
    EXPECT_EQ(found, 2) << "the kit has a sitting and a kowtowing state";
    return lowest;
}

/// The real yard, headless: what the lookout's eye sees over the tower's rail.
class TowerSightTest : public testing_support::GameScenesTest {
protected:
    void Load() {
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        m_Eye = camera->GetTransform().Position();
        m_Blockers.clear();
        // The rail in front of the eye and the platform under it are what cut the view of the yard
        // near the tower; the legs stand below the platform and the roof above the eye.
        for (const char* name : {"TowerRail", "TowerPlatform"}) {
            engine::Object* o = ActiveScene().Find(name);
            ASSERT_NE(o, nullptr) << name;
            const auto* collider = o->GetComponent<engine::BoxCollider>();
            ASSERT_NE(collider, nullptr) << name;
            const glm::vec3 centre = o->GetTransform().Position();
            m_Blockers.push_back({centre - collider->Size() * 0.5f, centre + collider->Size() * 0.5f});
        }
    }

    /// A head `height` metres above the ground at `spot` is in plain sight from the eye.
    bool HeadInSight(const glm::vec3& spot, float height) const {
        const glm::vec3 head(spot.x, spot.y + height, spot.z);
        return std::none_of(m_Blockers.begin(), m_Blockers.end(), [&](const Box& b) { return SegmentCrosses(m_Eye, head, b); });
    }

    /// Every person of the yard, wherever the night put them.
    std::vector<engine::Object*> People() const {
        std::vector<engine::Object*> people;
        for (const auto& o : m_Manager->observers)
            if (o && o->GetObject().ActiveInHierarchy()) people.push_back(&o->GetObject());
        for (const auto& o : m_Manager->abnormalObservers)
            if (o && o->GetObject().ActiveInHierarchy()) people.push_back(&o->GetObject());
        for (const auto& g : m_Manager->guards)
            if (g && g->GetObject().ActiveInHierarchy()) people.push_back(&g->GetObject());
        return people;
    }

    /// Loads the yard with `seeds` different seeds, each placing the crowd and choosing the
    /// night's anomaly its own way, and checks where everyone stands, each at its own size (hard
    /// mode draws people at several sizes).
    void ExpectEveryPlacementInSight(int seeds, float head, const char* mode) {
        SCOPED_TRACE(mode);
        for (int night = 0; night < seeds; ++night) {
            engine::Random::InitState(static_cast<std::uint64_t>(night) + 1);
            Load();
            for (engine::Object* person : People()) {
                const glm::vec3 at = person->GetTransform().Position();
                const float scale = person->GetTransform().LocalScale().y;
                EXPECT_TRUE(HeadInSight(at, head * scale))
                    << person->Name() << " at " << at.x << ", " << at.z << " (scale " << scale << "), night " << night;
            }
        }
    }

    GameManager* m_Manager = nullptr;
    glm::vec3 m_Eye{0.0f};
    std::vector<Box> m_Blockers;
};

}  // namespace

TEST_F(TowerSightTest, TheRailHidesTheGroundJustBeyondTheTowerSoTheCheckHasSomethingToFind) {
    Load();
    const float head = LowestHeadCentre();
    EXPECT_GT(head, 0.05f) << "a kowtowing head still stands off the ground";
    EXPECT_LT(head, 0.5f) << "the kowtow brings the head down to the ground";
    // Straight ahead of the tower, the low head is hidden close in and seen far out: the strip
    // between is what the people must keep out of.
    EXPECT_FALSE(HeadInSight({m_Eye.x + 8.0f, 0.0f, 0.0f}, head));
    EXPECT_TRUE(HeadInSight({m_Eye.x + 60.0f, 0.0f, 0.0f}, head));
}

TEST_F(TowerSightTest, EverySpotPeopleAreSentToStandAtShowsTheLowestHeadOverTheRail) {
    Load();
    const float head = LowestHeadCentre();
    // Hard mode draws people as small as this; the smallest of a hard yard sets the bar.
    GameData::GameMode = GameMode::HardCorde;
    Load();
    float smallest = 1.0f;
    for (const auto& o : m_Manager->observers) smallest = std::min(smallest, o->GetTransform().LocalScale().y);
    ASSERT_LT(smallest, 0.9f) << "hard mode shrinks some of the crowd";
    const float low = head * smallest;

    const struct {
        const char* what;
        std::vector<glm::vec3> spots;
    } kinds[] = {
        {"spawn point",
         [&] {
             // Each person stands up to the jitter away from its point along x and along z.
             std::vector<glm::vec3> spots;
             const float j = GameManager::kSpawnJitter;
             for (const auto& p : m_Manager->spawnTrans)
                 for (glm::vec2 corner : {glm::vec2(-j, -j), glm::vec2(-j, j), glm::vec2(j, -j), glm::vec2(j, j)})
                     spots.push_back(p->GetTransform().Position() + glm::vec3(corner.x, 0.0f, corner.y));
             return spots;
         }()},
        {"guard post",
         [&] {
             std::vector<glm::vec3> spots;
             for (const auto& g : m_Manager->guards) spots.push_back(g->GetTransform().Position());
             return spots;
         }()},
        {"gate", {m_Manager->backTrans->GetTransform().Position()}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        EXPECT_FALSE(kind.spots.empty());
        for (const glm::vec3& spot : kind.spots) EXPECT_TRUE(HeadInSight(spot, low)) << kind.what << " at " << spot.x << ", " << spot.z;
    }
    ExpectEveryPlacementInSight(6, head, "hard mode");
    GameData::GameMode = GameMode::Normal;
    Load();
    ExpectEveryPlacementInSight(6, head, "normal mode");
}

TEST_F(TowerSightTest, TheWalkAndTheRunToTheGateStayInSightAllTheWay) {
    const float head = LowestHeadCentre();
    for (const bool pass : {true, false}) {
        SCOPED_TRACE(pass ? "the walk after a pass" : "the run after a mark");
        Load();
        m_Manager->SetAbnormal(nullptr);
        m_Manager->ComeBack(pass);
        ASSERT_GT(m_Manager->ComeBackCount(), 100);
        int samples = 0;
        int hidden = 0;
        const bool arrived = StepUntil(
            [&] {
                int walking = 0;
                for (const auto& o : m_Manager->observers) {
                    if (!o || !o->GetObject().ActiveInHierarchy()) continue;
                    ++walking;
                    ++samples;
                    const glm::vec3 at = o->GetTransform().Position();
                    if (!HeadInSight(at, head) && hidden++ < 5)
                        ADD_FAILURE() << o->GetObject().Name() << " passes behind the rail at " << at.x << ", " << at.z;
                }
                return walking == 0;
            },
            75.0, 1.0 / 20.0);
        EXPECT_TRUE(arrived);
        EXPECT_GT(samples, 150 * 100) << "every walker was watched all the way";
        EXPECT_EQ(hidden, 0);
    }
}
