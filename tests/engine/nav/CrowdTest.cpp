/*
 * Drives a crowd of agents across a walled yard and checks where they end up, how many the crowd
 * holds and what gets logged. Geometry sources go into the scene first, then NavWorld::Build turns
 * them into a navmesh and a crowd, and SetDestination gives the orders. Positions change only as
 * Step, Simulate or StepUntil advance the engine, so the tests read transforms after those calls.
 * Agents may exist before the build, but they take no orders until it has succeeded.
 */
#include "tests/engine/nav/NavTest.h"

#include "engine/core/SceneManager.h"

#include <vector>

using namespace engine;

namespace {

class CrowdTest : public testing_support::NavTest {};

}  // namespace

TEST_F(CrowdTest, OneHundredFiftyPeopleWalkThroughTheGateAndNeverThroughTheWall) {
    AddYard();
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    // The evacuees wait in a block south of the wall, off to one side of the gate.
    std::vector<NavMeshAgent*> crowd;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 15; ++column) {
            // The block runs from x = -12 to 0.6 and from z = -16 to -7.9, so everyone starts
            // south of the wall, 0.9 m from the next person.
            NavMeshAgent* agent = AddAgent("evacuee", {-12.0f + static_cast<float>(column) * 0.9f, 0, -16.0f + static_cast<float>(row) * 0.9f});
            // Gives speeds of 1.2, 1.8, 2.4 and 3.0, mixed along rows and columns so that faster
            // agents have to get past slower ones.
            agent->SetSpeed(1.2f + static_cast<float>((row + column) % 4) * 0.6f);  // walkers and runners
            crowd.push_back(agent);
        }
    Step();
    ASSERT_EQ(Nav().CrowdAgentCount(), 150);
    for (NavMeshAgent* agent : crowd) ASSERT_TRUE(agent->SetDestination({0, 0, 12}));

    // The gate line is a little past the wall; each person counts once it has crossed it.
    std::vector<bool> through(crowd.size(), false);
    int crossed = 0;
    int wallViolations = 0;
    const bool done = StepUntil(
        [&] {
            // The loop visits people who are already through as well, so the wall check covers
            // everyone at each poll until the last one has crossed.
            for (std::size_t i = 0; i < crowd.size(); ++i) {
                const glm::vec3 p = crowd[i]->GetTransform().Position();
                // With a margin of 0.15 this reports a centre closer than 0.4 m to z = 0 while |x|
                // is above 1.85, so walking through the middle of the gate does not count.
                if (InsideWall(p, 0.15f)) ++wallViolations;
                // The flag keeps someone pushed back and forth over z = 1 from being counted
                // twice, which would end the run before all 150 are through.
                if (!through[i] && p.z > 1.0f) {
                    through[i] = true;
                    ++crossed;
                }
            }
            return crossed == static_cast<int>(crowd.size());
        },
        60.0);  // about 35 s of game time here: the slowest walk 25 m and queue at a 4 m gate
    EXPECT_TRUE(done) << crossed << " of 150 through the gate";
    EXPECT_EQ(wallViolations, 0);
}

TEST_F(CrowdTest, AnUnreachableDestinationEndsAtTheNearestReachablePointAndIsLoggedOnce) {
    AddYard();
    // A closed pen south of the wall: its inside is walkable but cut off from the yard.
    const float t = 0.4f;
    // The four walls overlap at the corners: the west one fills x 9.8 to 10.2, and the north and
    // south ones reach from 9.8 to 14.2. A gap there would make the inside reachable and undo the
    // test.
    AddSource("PenWest", NavMeshSourceKind::Obstacle, {10, 1.25f, -10}, {t, 2.5f, 10});
    AddSource("PenEast", NavMeshSourceKind::Obstacle, {14, 1.25f, -10}, {t, 2.5f, 10});
    AddSource("PenSouth", NavMeshSourceKind::Obstacle, {12, 1.25f, -15}, {4 + t, 2.5f, t});
    AddSource("PenNorth", NavMeshSourceKind::Obstacle, {12, 1.25f, -5}, {4 + t, 2.5f, t});
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    NavMeshAgent* agent = AddAgent("Lost Evacuee", {-5, 0, -10});
    // One metre from the west wall's centre line and three from the east one's, so the nearest
    // point outside lies to the west, at the same z.
    const glm::vec3 insidePen{11, 0, -10};
    ASSERT_FALSE(Nav().IsReachable(agent->GetTransform().Position(), insidePen));

    // An order that can only be met in part is still accepted; PathPartial is what tells it apart
    // from a complete one.
    ASSERT_TRUE(agent->SetDestination(insidePen));
    EXPECT_TRUE(agent->PathPartial());
    // Game code repeating the same order every frame does not flood the log.
    for (int i = 0; i < 60; ++i) {
        agent->SetDestination(insidePen);
        Step();
    }
    Simulate(15.0);
    const glm::vec3 p = agent->GetTransform().Position();
    // The nearest reachable point is outside the pen's west wall, a radius (and a cell) from it.
    EXPECT_LT(p.x, 10.0f - t * 0.5f);
    // Together with the line before, this puts the agent between x = 9.0 and 9.8, the latter being
    // the wall's outer face.
    EXPECT_GT(p.x, 10.0f - t * 0.5f - 0.3f - 0.5f);
    EXPECT_NEAR(p.z, -10.0f, 0.3f);
    EXPECT_LT(glm::length(agent->Velocity()), 0.05f);
    // One line in the log after 61 identical orders, and the next check shows that it names the
    // agent.
    EXPECT_EQ(m_Log.Count("cannot be reached"), 1);
    EXPECT_EQ(m_Log.Count("Lost Evacuee"), 1);

    // A reachable order is quiet and complete.
    ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
    // The new order clears the partial state left by the old one.
    EXPECT_FALSE(agent->PathPartial());
    Simulate(25.0);
    EXPECT_LT(Horizontal(agent->GetTransform().Position(), {0, 0, 10}), 0.2f);
    EXPECT_EQ(m_Log.Count("cannot be reached"), 1);
    // An order with no walkable ground near it is refused, unlike the pen, which had ground but no
    // way in.
    EXPECT_FALSE(agent->SetDestination({0, 50, 10})) << "nothing walkable near the sky";
}

TEST_F(CrowdTest, DisabledAgentsLeaveTheCrowdAndComeBackWhereTheyStand) {
    AddYard();
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    NavMeshAgent* a = AddAgent("a", {-10, 0, -10});
    NavMeshAgent* b = AddAgent("b", {-10, 0, -12});
    NavMeshAgent* c = AddAgent("c", {-10, 0, -14});
    // Each to its own spot: people sent to one point jostle around it for ever.
    const glm::vec3 spots[] = {{10, 0, -10}, {10, 0, -12}, {10, 0, -14}};
    ASSERT_TRUE(a->SetDestination(spots[0]));
    ASSERT_TRUE(b->SetDestination(spots[1]));
    ASSERT_TRUE(c->SetDestination(spots[2]));
    Simulate(2.0);
    EXPECT_EQ(Nav().CrowdAgentCount(), 3);

    b->SetEnabled(false);
    // Counted without a Step in between: disabling takes the agent out at once, and enabling it
    // further down puts it back at once.
    EXPECT_EQ(Nav().CrowdAgentCount(), 2);
    EXPECT_FALSE(b->IsOnNavMesh());
    const glm::vec3 parked = b->GetTransform().Position();
    const glm::vec3 aBefore = a->GetTransform().Position();
    Simulate(2.0);
    // Exact equality is intended, since any write to the transform, however small, would mean the
    // crowd still steers it.
    EXPECT_EQ(b->GetTransform().Position(), parked) << "out of the crowd, nothing moves it";
    EXPECT_GT(Horizontal(a->GetTransform().Position(), aBefore), 2.0f) << "the others walk on";

    b->SetEnabled(true);
    EXPECT_EQ(Nav().CrowdAgentCount(), 3);
    EXPECT_LT(Horizontal(b->GetTransform().Position(), parked), 0.05f) << "joins where it was left";
    Simulate(15.0);
    EXPECT_LT(Horizontal(a->GetTransform().Position(), spots[0]), 0.2f);
    // No second SetDestination was given to b, so its order has to outlast the time it spent
    // disabled.
    EXPECT_LT(Horizontal(b->GetTransform().Position(), spots[1]), 0.2f);
    EXPECT_LT(Horizontal(c->GetTransform().Position(), spots[2]), 0.2f);

    c->GetObject().Destroy();
    // The counts are read only after a Step has followed Destroy.
    Step();
    EXPECT_EQ(Nav().CrowdAgentCount(), 2);
    EXPECT_EQ(Nav().AgentCount(), 2u);
}

TEST_F(CrowdTest, AgentsFaceWhereTheyWalkAndStopAtTheirStoppingDistance) {
    AddYard();
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    NavMeshAgent* agent = AddAgent("walker", {-10, 0, -10});
    // Set before the order; the agent should then come to rest 2 m short of x = 10, which is the
    // 8.0 checked at the end.
    agent->SetStoppingDistance(2.0f);
    ASSERT_TRUE(agent->SetDestination({10, 0, -10}));
    Simulate(3.0);
    EXPECT_GT(agent->GetTransform().Forward().x, 0.99f) << "walking along +X, facing +X";
    EXPECT_NEAR(agent->Velocity().x, agent->Speed(), 0.05f);
    // On open ground the path is a straight line, so the remaining distance is 10 minus x. It is
    // measured to the destination itself, without taking off the stopping distance.
    EXPECT_NEAR(agent->RemainingDistance(), 10.0f - agent->GetTransform().Position().x, 0.05f);
    Simulate(20.0);
    EXPECT_NEAR(agent->GetTransform().Position().x, 8.0f, 0.35f);
    EXPECT_LT(glm::length(agent->Velocity()), 0.05f);
}

TEST_F(CrowdTest, AStoppedAgentWaitsAndAWarpedOneCarriesOnFromItsNewPlace) {
    AddYard();
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    NavMeshAgent* agent = AddAgent("guard", {-10, 0, -10});
    ASSERT_TRUE(agent->SetDestination({-10, 0, 10}));
    Simulate(1.0);
    agent->SetIsStopped(true);
    // Lets the agent brake before its resting place is recorded; otherwise the slowing down would
    // count as movement.
    Simulate(1.0);
    const glm::vec3 waiting = agent->GetTransform().Position();
    Simulate(1.0);
    EXPECT_LT(Horizontal(agent->GetTransform().Position(), waiting), 0.01f);
    EXPECT_TRUE(agent->HasPath());

    // Straight through the wall by hand: the crowd carries on from the far side.
    ASSERT_TRUE(agent->Warp({-10, 0, 5}));
    EXPECT_LT(Horizontal(agent->GetTransform().Position(), {-10, 0, 5}), 0.01f);
    // The order from the start is still in force: released at z = 5, the agent covers the last 5 m
    // to z = 10 without a new SetDestination.
    agent->SetIsStopped(false);
    Simulate(5.0);
    EXPECT_LT(Horizontal(agent->GetTransform().Position(), {-10, 0, 10}), 0.2f);
    EXPECT_FALSE(agent->Warp({200, 0, 200})) << "nowhere near the navmesh";
    // A refused Warp must leave the agent where it was.
    EXPECT_LT(Horizontal(agent->GetTransform().Position(), {-10, 0, 10}), 0.2f);
}

TEST_F(CrowdTest, TheCrowdHasRoomForTwoHundredFiftySixAndNoMore) {
    AddYard();
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    // Rows of 40 spaced 1.2 m apart: i = 259 gives column 19 and row 6, so z = -10.8. The division
    // by 40 has to happen on integers, before the cast, or the rows would smear into a slope.
    for (int i = 0; i < 260; ++i) AddAgent("extra", {-25.0f + static_cast<float>(i % 40) * 1.2f, 0, -18.0f + static_cast<float>(i / 40) * 1.2f});
    EXPECT_EQ(Nav().CrowdAgentCount(), NavWorld::kMaxAgents);
    // One message for each agent turned away: 260 asked, 256 got in.
    EXPECT_EQ(m_Log.Count("the crowd is full"), 4);
}

TEST_F(CrowdTest, AgentsEnabledBeforeTheBuildJoinWhenTheNavMeshExists) {
    AddYard();
    NavMeshAgent* early = AddAgent("early", {-10, 0.3f, -10});
    EXPECT_FALSE(early->IsOnNavMesh());
    EXPECT_FALSE(early->SetDestination({0, 0, -10}));
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    // No Step and no call on the agent since the build, so Build itself takes in agents that were
    // waiting.
    EXPECT_TRUE(early->IsOnNavMesh());
    EXPECT_NEAR(early->GetTransform().Position().y, 0.0f, 0.15f) << "snapped onto the ground";
}

TEST_F(CrowdTest, TheNavWorldLivesAndDiesWithItsScene) {
    AddYard();
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    AddAgent("local", {-10, 0, -10});
    EXPECT_TRUE(Nav().HasNavMesh());
    GetEngine().Scenes().Register("Other", [](Scene&) {});
    GetEngine().Scenes().LoadScene("Other");
    Step();
    // Asked before Nav() is used, because Nav() goes through NavWorld::Of, which hands out a world
    // even where Find has just returned null.
    EXPECT_EQ(NavWorld::Find(ActiveScene()), nullptr);
    EXPECT_FALSE(Nav().HasNavMesh()) << "a new scene builds its own";
}

TEST_F(CrowdTest, BuildSettingsWithALargerCapacityLetTheWaitingAgentsIn) {
    AddYard();
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    // Shared by both rounds, so indices 260 to 303 carry on the same grid and no newcomer stands
    // on an earlier agent.
    const auto at = [](int i) { return glm::vec3(-25.0f + static_cast<float>(i % 40) * 1.2f, 0, -18.0f + static_cast<float>(i / 40) * 1.2f); };
    for (int i = 0; i < 260; ++i) AddAgent("extra", at(i));
    ASSERT_EQ(Nav().CrowdAgentCount(), NavWorld::kMaxAgents);

    NavMeshBuildSettings larger;
    larger.maxAgents = 300;
    ASSERT_TRUE(NavWorld::Build(ActiveScene(), larger));
    // The four agents turned away earlier get in without being touched; the build picks them up
    // along with the 256 that were already in.
    EXPECT_EQ(Nav().CrowdAgentCount(), 260) << "the rebuilt crowd takes everyone who waited";
    for (int i = 260; i < 304; ++i) AddAgent("extra", at(i));
    EXPECT_EQ(Nav().CrowdAgentCount(), 300);
    // 304 agents for 300 places leaves four out. Matching the capacity in the text keeps the
    // refusals of the first, smaller crowd from being counted here.
    EXPECT_EQ(m_Log.Count("the crowd is full (300 agents)"), 4);
}
