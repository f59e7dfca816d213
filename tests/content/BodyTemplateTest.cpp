/*
 * Tests the props of the dead, a body hanging on a rope and a stretcher with a body bag, first by
 * their state and then by how they look on screen. The tests on BodyTemplateTest spawn props from
 * templates, read poses, layers and materials, and use Marked() followed by stepped frames to make
 * the body fall or the bag burst. Those on BodyPictureTest put the same props on a night stage,
 * save rendered frames as PNG files and count the pixels that differ near a prop. Comparisons
 * depend on order: a baseline pose or frame is taken before the change, and two frames compared
 * must share one camera pose. The time scale is global and some tests change it, so both fixtures
 * set it back to 1 when they tear down.
 */
#include "actors/Actor.h"
#include "actors/HangOb.h"
#include "actors/StretcherBody.h"
#include "content/props/BodyBagTemplate.h"
#include "content/props/BodyBagWrithe.h"
#include "content/props/HangingBodyTemplate.h"
#include "content/props/HangingSway.h"
#include "effects/DistortionFeatures.h"
#include "effects/EffectLayers.h"
#include "effects/FeatureNames.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RendererData.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShaderKeyword.h"
#include "tests/content/KitPictureFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using engine::Object;

namespace testing_support {
namespace {

// NC_ARTIFACT_DIR has to be defined by the build as something a path can be made from. Pictures go
// into its "bodies" folder.
const std::filesystem::path kArtifacts = NC_ARTIFACT_DIR;

/// Degrees between two rotations.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, hence
    // the doubling: a quarter turn gives 0.7071, acos makes that 45 degrees, and the result is 90.
    // The absolute value is needed because q and -q are the same rotation. The clamp keeps
    // rounding just above 1 from turning acos into NaN.
    return glm::degrees(2.0f * std::acos(std::clamp(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 0.0f, 1.0f)));
}

/// Where every drawn part of a prop is, as its matrix in the prop's own space, with what it
/// draws; the haze's stand-in left out (the view never shows it).
struct DrawnPart {
    // Labels failures, and shows that two lists being compared pair up the same parts.
    std::string name;
    // Not owned: valid only while the prop it came from still exists.
    const engine::MeshRenderer* renderer;
    // Free of the prop's own position and heading, so parts of two separate props can be compared
    // directly.
    glm::mat4 inRoot;
};

// The list keeps the order in which GetComponentsInChildren finds the renderers. The twin test
// pairs two lists by index, so that order must not be disturbed here.
std::vector<DrawnPart> DrawnParts(Object& root) {
    std::vector<engine::MeshRenderer*> renderers;
    root.GetComponentsInChildren(renderers, true);
    // Multiplying a part's local-to-world matrix by this one cancels the placement of the root and
    // leaves the part's pose within the prop.
    const glm::mat4 toRoot = root.GetTransform().WorldToLocalMatrix();
    std::vector<DrawnPart> parts;
    for (const engine::MeshRenderer* r : renderers)
        if (r->GetObject().Layer() != effect_layers::kHeatHaze)
            parts.push_back({r->GetObject().Name(), r, toRoot * r->GetObject().GetTransform().LocalToWorldMatrix()});
    return parts;
}

// Compares element by element, so a single tolerance covers both the translation column, in
// metres, and the unitless rotation and scale columns.
float LargestDifference(const glm::mat4& a, const glm::mat4& b) {
    float largest = 0.0f;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) largest = std::max(largest, std::abs(a[c][r] - b[c][r]));
    return largest;
}

/// The world's ground under the props: a collider at y = 0, as in the yard.
class BodyTemplateTest : public KitTest {
protected:
    void BuildScene(engine::Scene& scene) override {
        Object* ground = scene.CreateObject("Ground");
        // The box is 1 m thick, so a centre at y = -0.5 puts its top face at 0, the height the
        // props are spawned at.
        ground->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<engine::BoxCollider>(glm::vec3(60.0f, 1.0f, 60.0f));
    }
    void TearDown() override {
        // Reset here and not at the end of a test, because a failed ASSERT leaves the test body
        // early and the changed scale would carry over into the next test.
        engine::Time::SetTimeScale(1.0f);
        KitTest::TearDown();
    }

    /// The bag's pieces of a stretcher (its "Bag" object's children).
    static std::vector<Object*> BagPieces(Object& stretcher) {
        Object* bag = stretcher.Find("Bag");
        EXPECT_NE(bag, nullptr) << "no bag on '" << stretcher.Name() << "'";
        std::vector<Object*> pieces;
        if (bag)
            for (Object* child : bag->Children())
                if (child->Layer() != effect_layers::kHeatHaze) pieces.push_back(child);
        return pieces;
    }
};

// Follows one body through its whole course: hanging and turning, the mark, the wait for the shot,
// the fall under physics, and rest.
TEST_F(BodyTemplateTest, TheHangingBodyTurnsOnItsRopeUntilShotThenFallsToTheGroundAndLiesThere) {
    Object* placed = Spawn(content::HangingBodyTemplate(), {18.0f, 0.0f, -30.0f}, -40.0f);
    ASSERT_NE(placed, nullptr);
    HangOb* hang = placed->GetComponentInChildren<HangOb>();
    ASSERT_NE(hang, nullptr);
    Object& body = hang->GetObject();
    EXPECT_TRUE(body.CompareTag(CanMark::kTag)) << "the aim finds the body through its own collider";
    EXPECT_TRUE(hang->IsAbnormal);
    auto* shape = body.GetComponent<engine::Collider>();
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(hang->rigidbodies.size(), 1u);
    engine::RigidBody* rigid = hang->rigidbodies.front().Get();
    ASSERT_NE(rigid, nullptr);
    EXPECT_EQ(&rigid->GetObject(), &body) << "what falls is what is marked";
    // While kinematic the body is not pulled down by gravity. The drop shows later as this flag
    // turning false.
    EXPECT_TRUE(rigid->IsKinematic());
    // The body's own origin is at the knot, so its position says nothing of how high the body
    // hangs. The collider's centre stands for its middle, and is worked out anew on each call.
    auto middle = [&] { return body.GetTransform().TransformPoint(shape->Center()); };
    const glm::vec3 knot = body.GetTransform().Position();
    EXPECT_GT(knot.y, 4.5f) << "tied to the arm at about five metres";
    const glm::vec3 foot = placed->GetTransform().Position();
    const glm::vec3 across = placed->GetTransform().Right();
    // The offset from foot to knot is split along the prop's own axes, so the check holds for any
    // heading. The absolute value accepts an arm to either side.
    EXPECT_GT(std::abs(glm::dot(knot - foot, across)), 1.0f) << "the arm reaches out from the pole across the tower's view";
    EXPECT_LT(std::abs(glm::dot(knot - foot, placed->GetTransform().Forward())), 0.05f) << "so the body hangs beside the pole";

    // Hanging: it turns slowly on the rope and sways, always under the knot.
    const glm::vec3 startFacing = body.GetTransform().Forward();
    float widestTurn = 0.0f;
    float lowest = 1e9f;
    for (double t = 0.0; t < 9.0; t += kFrame) {
        Step();
        const glm::vec3 facing = body.GetTransform().Forward();
        // Both facings are flattened to x and z first, so that a sway which tilts the body is not
        // counted as a turn about the rope. The angle has no sign and cannot exceed 180 degrees.
        widestTurn =
            std::max(widestTurn, glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(glm::vec2(facing.x, facing.z)),
                                                                            glm::normalize(glm::vec2(startFacing.x, startFacing.z))),
                                                                   -1.0f, 1.0f))));
        lowest = std::min(lowest, middle().y);
        // An ASSERT, so the first bad frame ends the test instead of repeating the failure for the
        // rest of the nine seconds.
        ASSERT_LT(glm::distance(body.GetTransform().Position(), knot), 1e-4f) << "it hangs from the knot";
        const glm::vec3 fromKnot = middle() - knot;
        ASSERT_LT(glm::length(glm::vec2(fromKnot.x, fromKnot.z)), 0.3f) << "the body stays under the knot";
    }
    EXPECT_GT(widestTurn, 30.0f) << "it turns on the rope";
    EXPECT_GT(lowest, 3.0f) << "the body's middle hangs well off the ground";
    EXPECT_TRUE(rigid->IsKinematic());

    hang->Marked();
    // Stops 0.2 s short of the delay. The wait that follows allows 0.5 s, so the drop has to come
    // between 0.2 s early and about 0.3 s late.
    Simulate(HangOb::kShotDelay - 0.2);
    EXPECT_FALSE(hang->Dropped()) << "the shot comes two seconds after the mark";
    EXPECT_GT(middle().y, 3.0f);
    ASSERT_TRUE(StepUntil([&] { return hang->Dropped(); }, 0.5));
    // Physics has the body from here on.
    EXPECT_FALSE(rigid->IsKinematic());

    Simulate(5.0);
    const glm::vec3 down = middle();
    const glm::vec3 up = body.GetTransform().Up();
    std::printf("lies at %.2f m, %.2f m from under the knot, up axis y %.2f, collapse %.2f\n", down.y,
                glm::length(glm::vec2(down.x - knot.x, down.z - knot.z)), up.y, body.GetComponent<content::HangingSway>()->Collapse());
    EXPECT_LT(down.y, 0.35f) << "on the ground";
    EXPECT_GT(down.y, 0.0f) << "not through it";
    // The y of the up axis is the cosine of the tilt from upright, so 0.35 means a tilt of at
    // least about 69 degrees. The absolute value also rules out a body standing on its head.
    EXPECT_LT(std::abs(up.y), 0.35f) << "lying, not standing on its feet";
    EXPECT_LT(glm::length(glm::vec2(down.x - knot.x, down.z - knot.z)), 2.5f) << "where it hung";
    EXPECT_FLOAT_EQ(body.GetComponent<content::HangingSway>()->Collapse(), 1.0f) << "the limbs lie sprawled";
    // The rope parted under the knot: the stub stays on the arm.
    Object* bracket = placed->Find("Arm/Bracket");
    ASSERT_NE(bracket, nullptr);
    EXPECT_GT(bracket->GetComponent<engine::MeshRenderer>()->GetMesh()->GetBounds().Max().y, 4.9f);

    // Resting is judged over three further seconds: a body still sliding or rolling would pass 1
    // cm or 1 degree in that time.
    const glm::vec3 restsAt = body.GetTransform().Position();
    const glm::quat restsAs = body.GetTransform().Rotation();
    Simulate(3.0);
    EXPECT_LT(glm::distance(body.GetTransform().Position(), restsAt), 0.01f) << "and it lies there";
    EXPECT_LT(AngleBetween(body.GetTransform().Rotation(), restsAs), 1.0f);
}

// Both props are spawned at the same spot with the same heading, and their parts are compared pair
// by pair, once before any motion and once in a still spell after a fit. The second pass shows
// that writhing leaves no offset behind.
TEST_F(BodyTemplateTest, TheStillAndTheTwistingStretcherAreTwinsWhenTheBagIsAtRest) {
    Object* still = Spawn(content::StretcherTemplate(), {27.0f, 0.0f, -25.0f}, -50.0f);
    Object* twisting = Spawn(content::TwistingBodyBagTemplate(), {27.0f, 0.0f, -25.0f}, -50.0f);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(twisting, nullptr);
    auto* writhe = twisting->GetComponentInChildren<content::BodyBagWrithe>();
    ASSERT_NE(writhe, nullptr);
    // A piece added to the bag but not driven by the writhing would make these two counts differ.
    EXPECT_EQ(writhe->PartCount(), static_cast<int>(BagPieces(*twisting).size())) << "every piece of the bag writhes";
    EXPECT_EQ(still->GetComponentInChildren<content::BodyBagWrithe>(), nullptr);
    EXPECT_EQ(still->GetComponentInChildren<CanMark>(), nullptr) << "the still one is scenery";

    // A failed ASSERT inside a lambda returns from the lambda only, so the test goes on after it.
    // The trace tells which of the two passes failed.
    auto compare = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<DrawnPart> a = DrawnParts(*still);
        const std::vector<DrawnPart> b = DrawnParts(*twisting);
        // Checked before the loop, which uses one index for both lists.
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 5u) << "a stretcher and a bag of several pieces";
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(a[i].name);
            EXPECT_EQ(a[i].name, b[i].name);
            ASSERT_EQ(a[i].renderer->SlotCount(), b[i].renderer->SlotCount());
            for (int slot = 0; slot < a[i].renderer->SlotCount(); ++slot) {
                // Compares identity, not content: two meshes that are equal but separately built
                // would fail.
                EXPECT_EQ(a[i].renderer->GetMesh(slot), b[i].renderer->GetMesh(slot)) << "the very same mesh";
                EXPECT_EQ(a[i].renderer->SharedMaterial(slot), b[i].renderer->SharedMaterial(slot)) << "and material";
            }
            EXPECT_LT(LargestDifference(a[i].inRoot, b[i].inRoot), 1e-5f) << "in the same place";
        }
    };
    compare("as built");
    // Into the writhing, then on into the still spell after the first fit.
    const content::BodyBagWrithe::Settings& s = writhe->GetSettings();
    // Half a fit puts the bag in the middle of its writhing. The next call adds the other half and
    // half a still spell: with a fit of 4 s and a still spell of 6 s, that is 2 s and then 5 s,
    // ending at 7 s, midway through the spell from 4 to 10.
    Simulate(s.fitSeconds * 0.5);
    ASSERT_GT(writhe->Strength(writhe->Age()), 0.0f);
    Simulate(s.fitSeconds * 0.5 + s.stillSeconds * 0.5);
    ASSERT_EQ(writhe->Strength(writhe->Age()), 0.0f) << "a still spell";
    compare("in a still spell");
}

// Records the world pose of all objects in both props, then measures against that record for two
// full cycles. The second half checks that the writhing follows the time scale.
TEST_F(BodyTemplateTest, TheTwistingBagWrithesInGameTimeAndTheStillOneNeverMoves) {
    Object* still = Spawn(content::StretcherTemplate(), {-3.0f, 0.0f, 0.0f});
    Object* twisting = Spawn(content::TwistingBodyBagTemplate(), {3.0f, 0.0f, 0.0f});
    auto* writhe = twisting->GetComponentInChildren<content::BodyBagWrithe>();
    ASSERT_NE(writhe, nullptr);
    // A world pose at one moment, with the object it belongs to so that its current pose can be
    // read again later.
    struct Watched {
        Object* object;
        glm::vec3 position;
        glm::quat rotation;
    };
    auto watch = [](Object& root) {
        std::vector<Watched> out;
        std::vector<Object*> all;
        root.GetSelfAndDescendants(all);
        for (Object* o : all) out.push_back({o, o->GetTransform().Position(), o->GetTransform().Rotation()});
        return out;
    };
    const std::vector<Watched> stillParts = watch(*still);
    const std::vector<Watched> twistingParts = watch(*twisting);
    // One fit and one still spell. Two of them are run, so the start of a second fit is covered
    // too.
    const float cycle = writhe->GetSettings().fitSeconds + writhe->GetSettings().stillSeconds;
    float turned = 0.0f;
    float moved = 0.0f;
    float frameMoved = 0.0f;
    for (double t = 0.0; t < 2.0 * cycle; t += kFrame) {
        Step();
        for (const Watched& w : stillParts) {
            // Exact equality, with no tolerance: even a drift by rounding would mean that
            // something writes to a prop meant to be mere scenery.
            ASSERT_EQ(w.object->GetTransform().Position(), w.position) << w.object->Name() << " of the still bag moved";
            ASSERT_EQ(w.object->GetTransform().Rotation(), w.rotation) << w.object->Name() << " of the still bag turned";
        }
        for (const Watched& w : twistingParts) {
            const float by = glm::distance(w.object->GetTransform().Position(), w.position);
            // The root and the frame are measured apart because they must not shift at all, while
            // the largest movement over the whole prop has to pass 2 cm.
            if (w.object->Name() == "Frame" || w.object == twisting) frameMoved = std::max(frameMoved, by);
            moved = std::max(moved, by);
            turned = std::max(turned, AngleBetween(w.object->GetTransform().Rotation(), w.rotation));
        }
    }
    std::printf("the twisting bag's pieces turned up to %.1f degrees and moved up to %.1f cm\n", turned, moved * 100.0f);
    EXPECT_GT(turned, 15.0f) << "it twists";
    EXPECT_GT(moved, 0.02f) << "and shakes";
    EXPECT_EQ(frameMoved, 0.0f) << "on a stretcher that stays put";

    // Game time: held still while the game is paused, hurried by the speed-up.
    Simulate(0.5);
    // The pause must begin during a fit. In a still spell the pieces would hold still anyway and
    // the check would prove nothing. One full cycle is long enough to reach the next fit.
    ASSERT_TRUE(StepUntil([&] { return writhe->Strength(writhe->Age()) > 0.0f; }, cycle));
    engine::Time::SetTimeScale(0.0f);
    Step();
    // Taken one frame after the scale changes, so movement from the frame of the change itself
    // does not count against the pause.
    const std::vector<Watched> paused = watch(*twisting);
    Simulate(1.0);
    for (const Watched& w : paused) EXPECT_EQ(w.object->GetTransform().Rotation(), w.rotation) << w.object->Name() << " moved while paused";
    engine::Time::SetTimeScale(3.0f);
    Step();
    // Simulate() counts time before scaling, so one second of it at scale 3 should add about 3 s
    // to the age.
    const float before = writhe->Age();
    Simulate(1.0);
    EXPECT_NEAR(writhe->Age() - before, 3.0f, 0.1f);
}

// Checks the bag's markable set-up, then the burst in three stages: at once after the mark, one
// frame later, and after six seconds, when only the lasting remains are left.
TEST_F(BodyTemplateTest, MarkedTheBagBurstsIntoFluidShredsAndAPuffAndLeavesItsTattersBehind) {
    Object* twisting = Spawn(content::TwistingBodyBagTemplate(), {0.0f, 0.0f, 0.0f}, 30.0f);
    auto* mark = twisting->GetComponent<StretcherBody>();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(twisting->CompareTag(CanMark::kTag));
    EXPECT_TRUE(mark->IsAbnormal);
    ASSERT_TRUE(mark->body);
    ASSERT_TRUE(mark->explosionPre);
    EXPECT_EQ(mark->body.Get(), twisting->Find("Bag"));
    // The markable box covers the bag: every piece's middle is inside it.
    auto* box = twisting->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    for (Object* piece : BagPieces(*twisting)) {
        // Taken into the stretcher's own space, where the box is aligned with the axes despite the
        // 30 degree heading. After subtracting the centre, a piece is inside when no coordinate
        // exceeds half the box's size.
        const glm::vec3 local = twisting->GetTransform().InverseTransformPoint(piece->GetTransform().Position()) - box->Center();
        EXPECT_TRUE(glm::all(glm::lessThanEqual(glm::abs(local), box->Size() * 0.5f))) << piece->Name() << " outside the markable box";
    }
    Simulate(1.0);

    mark->Marked();
    // Checked before any frame is stepped, so Marked() itself has to hide the bag and create the
    // burst, not some later update.
    EXPECT_FALSE(mark->body->ActiveSelf()) << "the bag is gone";
    Object* burst = twisting->Find("BodyBagBurst");
    ASSERT_NE(burst, nullptr);
    // Gives the particle systems a frame to emit before they are counted.
    Step();
    std::vector<engine::ParticleSystem*> systems;
    // These pointers are read again after six seconds, so the particle systems must still exist
    // when their particles are over.
    burst->GetComponentsInChildren(systems);
    int particles = 0;
    for (const engine::ParticleSystem* p : systems) particles += p->ParticleCount();
    EXPECT_GE(particles, 200) << "a burst, not a wisp";
    for (const char* part : {"Spray", "Shreds", "Puff"}) EXPECT_NE(burst->Find(part), nullptr) << part;
    for (Object* o : {burst->Find("Tatters"), burst->Find("Pool")}) {
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->ActiveInHierarchy());
    }
    // Where the bag lay: the burst's emitters are at the bag, the tatters on the canvas.
    const glm::vec3 bagMiddle = twisting->GetTransform().TransformPoint(box->Center());
    EXPECT_LT(glm::distance(burst->Find("Puff")->GetTransform().Position(), bagMiddle), 0.05f);

    Simulate(6.0);
    for (const engine::ParticleSystem* p : systems) EXPECT_FALSE(p->IsAlive()) << p->GetObject().Name() << " should be over";
    EXPECT_TRUE(burst->Find("Tatters")->ActiveInHierarchy()) << "what is left of the bag stays";
    // The pool grows to its full size, a local scale of 1, within those six seconds.
    EXPECT_NEAR(burst->Find("Pool")->GetTransform().LocalScale().x, 1.0f, 1e-3f) << "the pool has spread";
    EXPECT_TRUE(twisting->Find("Frame")->ActiveInHierarchy()) << "the stretcher stays";
}

TEST_F(BodyTemplateTest, OnlyTheHeatHazeStandInIsOnTheHazeLayerAndItWrapsTheBag) {
    Object* still = Spawn(content::StretcherTemplate());
    Object* twisting = Spawn(content::TwistingBodyBagTemplate(), {5.0f, 0.0f, 0.0f}, 70.0f);
    auto onLayer = [](Object& root) {
        std::vector<engine::MeshRenderer*> renderers;
        root.GetComponentsInChildren(renderers, true);
        // Drops what is not on the haze layer, so what remains should be empty for the still prop
        // and a single renderer for the twisting one.
        std::erase_if(renderers, [](engine::MeshRenderer* r) { return r->GetObject().Layer() != effect_layers::kHeatHaze; });
        return renderers;
    };
    EXPECT_TRUE(onLayer(*still).empty()) << "no haze over the still bag";
    const std::vector<engine::MeshRenderer*> haze = onLayer(*twisting);
    ASSERT_EQ(haze.size(), 1u);
    EXPECT_TRUE(haze.front()->GetObject().IsChildOf(twisting->Find("Bag"))) << "it goes with the bag when the bag bursts";
    EXPECT_EQ(haze.front()->SharedMaterial()->BaseColor().a, 0.0f) << "it adds nothing to the view";
    EXPECT_FALSE(haze.front()->SharedMaterial()->DepthWrite()) << "nor hides what is behind it";
    // Mesh bounds are in the mesh's own space. Both these and the bounds of the pieces are taken
    // to world space, where they can be compared axis by axis.
    const engine::Bounds around =
        haze.front()->GetMesh()->GetBounds().Transformed(haze.front()->GetObject().GetTransform().LocalToWorldMatrix());
    for (Object* piece : BagPieces(*twisting)) {
        const engine::Bounds b =
            piece->GetComponent<engine::MeshRenderer>()->GetMesh()->GetBounds().Transformed(piece->GetTransform().LocalToWorldMatrix());
        // A piece may stick out by up to 2 cm. With the haze starting at -1.00, a piece starting
        // at -1.01 passes, since -1.00 is not above -0.99, while one starting at -1.03 fails,
        // since -1.00 is above -1.01.
        EXPECT_TRUE(glm::all(glm::lessThanEqual(around.Min(), b.Min() + 0.02f)) &&
                    glm::all(glm::greaterThanEqual(around.Max(), b.Max() - 0.02f)))
            << piece->Name() << " sticks out of the haze";
        EXPECT_NE(piece->Layer(), effect_layers::kHeatHaze);
    }
}

TEST_F(BodyTemplateTest, NothingOfTheDeadGlowsInNightVision) {
    // The device shows what glows: materials with "_EMISSION" and a colour to give off. The dead
    // and their things have neither, and nothing here is an actor the device would light up.
    struct Case {
        const char* name;
        engine::Template source;
        // Marks the prop after spawning it, so that the renderers and particles of the burst are
        // examined as well.
        bool burst;
    };
    const Case cases[] = {
        {"hanging body", content::HangingBodyTemplate(), false},
        {"still stretcher", content::StretcherTemplate(), false},
        {"twisting bag", content::TwistingBodyBagTemplate(), false},
        {"burst bag", content::TwistingBodyBagTemplate(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* root = Spawn(c.source);
        ASSERT_NE(root, nullptr);
        if (c.burst) {
            root->GetComponent<StretcherBody>()->Marked();
            Step();
        }
        EXPECT_EQ(root->GetComponentInChildren<Actor>(true), nullptr);
        std::vector<engine::MeshRenderer*> renderers;
        root->GetComponentsInChildren(renderers, true);
        std::vector<engine::ParticleSystem*> particles;
        root->GetComponentsInChildren(particles, true);
        EXPECT_FALSE(renderers.empty());
        // Works both ways: the burst case must really have made particle systems, and the props at
        // rest must carry none.
        EXPECT_EQ(!particles.empty(), c.burst);
        std::vector<const engine::Material*> materials;
        // All slots are gathered, since a renderer can draw with several materials. The raw
        // pointers are used only before the prop is destroyed below.
        for (engine::MeshRenderer* r : renderers)
            for (int slot = 0; slot < r->SlotCount(); ++slot) materials.push_back(r->SharedMaterial(slot).get());
        for (engine::ParticleSystem* p : particles) materials.push_back(&p->GetMaterial());
        for (const engine::Material* m : materials) {
            ASSERT_NE(m, nullptr);
            EXPECT_FALSE(m->IsKeywordEnabled(engine::ShaderKeyword::kEmission)) << m->Name();
            EXPECT_EQ(glm::vec3(m->EmissionColor()), glm::vec3(0.0f)) << m->Name() << " would glow if switched on";
        }
        // The cases spawn at the same default place, so the prop is destroyed and a frame passes
        // before the next one appears.
        root->Destroy();
        Step();
    }
}

/// The props on the kit pictures' night stage, seen close and zoomed as the lookout would.
class BodyPictureTest : public KitPictureFixture {
protected:
    void SetUp() override {
        KitPictureFixture::SetUp();
        // The pixel counts the tests below expect go with this picture size: at another resolution
        // the same change covers a different number of pixels.
        StartRenderer({640, 360});
        BuildNight();
        // Has a collider but no renderer, so it never shows in a picture. It is there for the shot
        // body to land on.
        Object* ground = Create("GroundCollider");
        ground->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<engine::BoxCollider>(glm::vec3(60.0f, 1.0f, 60.0f));
        std::filesystem::create_directories(kArtifacts / "bodies");
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        KitPictureFixture::TearDown();
    }
    // Needs the folder made in SetUp(). A failed write is reported but does not stop the test, so
    // the pixel checks still run.
    static void Save(const std::string& name, const Frame& frame) {
        std::string error;
        const std::filesystem::path file = kArtifacts / "bodies" / (name + ".png");
        EXPECT_TRUE(engine::Screenshot::WritePng(file, frame.rgba, frame.size, error)) << error;
        std::printf("body picture: %s\n", file.string().c_str());
    }
    /// Pixels inside the screen box round `world` (`halfWidth` metres) that differ by more than
    /// `threshold` (sum of r, g, b) between two frames.
    static int Changed(const Frame& a, const Frame& b, const engine::Camera& camera, const glm::vec3& world, float halfWidth,
                       int threshold = 24) {
        // The box is sized by projecting a second point, `halfWidth` metres to the camera's right,
        // so it follows distance and zoom. With the centre at x = 320 and that point at 380, r is
        // 60 and columns 260 to 379 are searched.
        const glm::vec3 c = camera.WorldToScreenPoint(world);
        const float r = std::abs(camera.WorldToScreenPoint(world + camera.GetTransform().Right() * halfWidth).x - c.x);
        int count = 0;
        // Cut to the frame, so a box wholly off screen counts 0. Both frames must have the same
        // size, as only the first one's size is used as the limit.
        for (int y = std::max(0, static_cast<int>(c.y - r)); y < std::min(a.size.y, static_cast<int>(c.y + r)); ++y)
            for (int x = std::max(0, static_cast<int>(c.x - r)); x < std::min(a.size.x, static_cast<int>(c.x + r)); ++x)
                count += Frame::Difference(a.At(x, y), b.At(x, y)) > threshold;
        return count;
    }
};

// Compares two moments of one fit from a fixed camera. The stretchers are 3 m apart and the boxes
// reach 1 m to each side, so neither box takes in the other bag.
TEST_F(BodyPictureTest, ZoomedInTheTwistingBagMovesOnScreenAndTheStillOneDoesNot) {
    Object* still = Spawn(content::StretcherTemplate(), {-1.5f, 0.0f, 0.0f}, 180.0f);
    Object* twisting = Spawn(content::TwistingBodyBagTemplate(), {1.5f, 0.0f, 0.0f}, 180.0f);
    engine::Camera* camera = PlaceCamera({0.0f, 3.0f, -9.0f}, {0.0f, 0.8f, 0.0f}, 28.0f);
    const Frame first = Render(2);
    Save("stretchers_a", first);
    auto* writhe = twisting->GetComponentInChildren<content::BodyBagWrithe>();
    ASSERT_NE(writhe, nullptr);
    // Half a twist later, still in the first fit.
    for (double t = 0.0; t < writhe->GetSettings().twistSeconds * 0.5; t += kFrame) Step();
    // Makes sure the second frame falls in a strong part of the fit, or a low pixel count could
    // come from a weak moment.
    ASSERT_GT(writhe->Strength(writhe->Age()), 0.3f);
    const Frame second = Render(1);
    Save("stretchers_b", second);
    const glm::vec3 lift(0.0f, 0.8f, 0.0f);
    const int stillChanged = Changed(first, second, *camera, still->GetTransform().Position() + lift, 1.0f);
    const int twistingChanged = Changed(first, second, *camera, twisting->GetTransform().Position() + lift, 1.0f);
    std::printf("pixels changed: still %d, twisting %d\n", stillChanged, twistingChanged);
    EXPECT_EQ(stillChanged, 0);
    EXPECT_GT(twistingChanged, 150) << "the motion shows zoomed in";
    camera->GetTransform().SetPosition({1.5f, 2.2f, -3.2f});
    camera->GetTransform().LookAt({1.5f, 0.75f, 0.0f});
    Save("stretcher_close_writhing", Render(1));
    camera->GetTransform().SetPosition({-1.5f, 2.2f, -3.2f});
    camera->GetTransform().LookAt({-1.5f, 0.75f, 0.0f});
    Save("stretcher_close_still", Render(1));
    // Back to the pose of the first frames. The last check compares with `second`, and from
    // another pose nearly everything would differ.
    camera->GetTransform().SetPosition({0.0f, 3.0f, -9.0f});
    camera->GetTransform().LookAt({0.0f, 0.8f, 0.0f});

    // What the burst leaves, for people to look at; the tatters lie where the bag lay.
    twisting->GetComponent<StretcherBody>()->Marked();
    // Eight frames after the mark the burst is still fresh. The next picture comes 180 frames
    // later and is the one measured.
    Save("stretchers_burst", Render(8));
    const Frame after = Render(180);
    Save("stretchers_after", after);
    EXPECT_GT(Changed(second, after, *camera, twisting->GetTransform().Position() + lift, 1.0f), 150);
}

TEST_F(BodyPictureTest, TheHazeStandInAddsNothingToTheView) {
    Object* twisting = Spawn(content::TwistingBodyBagTemplate(), {0.0f, 0.0f, 0.0f}, 180.0f);
    PlaceCamera({0.0f, 2.0f, -5.0f}, {0.0f, 0.8f, 0.0f}, 30.0f);
    engine::Time::SetTimeScale(0.0f);
    Object* haze = twisting->Find("Bag/HeatHaze");
    ASSERT_NE(haze, nullptr);
    const Frame with = Render(2);
    haze->SetActive(false);
    const Frame without = Render(1);
    EXPECT_EQ(with.rgba, without.rgba);
}

// The same view is rendered without and with the distortion, and the changed pixels are counted
// over each bag.
TEST_F(BodyPictureTest, TheHeatHazeRipplesOverTheTwistingBagAndNotOverTheStillOne) {
    Object* still = Spawn(content::StretcherTemplate(), {-1.5f, 0.0f, 0.0f}, 180.0f);
    Object* twisting = Spawn(content::TwistingBodyBagTemplate(), {1.5f, 0.0f, 0.0f}, 180.0f);
    // Pale stripes behind them, so that any shift of the image changes pixels.
    for (int i = 0; i < 40; ++i) {
        auto* stripe = Create("Stripe")->AddComponent<engine::MeshRenderer>();
        stripe->SetMesh(engine::Primitives::Box({0.1f, 3.0f, 0.05f}));
        // Dark and pale stripes alternate, so a shifted image changes pixels strongly.
        stripe->GetMaterial().SetColor("_BaseColor", i % 2 ? glm::vec4(0.9f, 0.9f, 0.85f, 1.0f) : glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
        // Stripes 0.1 m wide stand 0.2 m apart: i = 0 gives x = -4.0, i = 20 gives 0 and i = 39
        // gives 3.8. At z = 1 they are behind the stretchers as seen from the camera.
        stripe->GetTransform().SetPosition({static_cast<float>(i - 20) * 0.2f, 1.2f, 1.0f});
    }
    engine::Camera* camera = PlaceCamera({0.0f, 1.4f, -6.0f}, {0.0f, 0.9f, 0.0f}, 40.0f);
    AddDistortionFeatures(m_Render->Pipeline());
    engine::Time::SetTimeScale(0.0f);  // the bag held still: only the haze may change the picture
    const Frame plain = Render(2);
    // Switched on only after the plain frame is taken, so that frame can serve as the baseline.
    features::SetActive(&m_Render->Pipeline(), features::kRenderMask, true);
    features::SetActive(&m_Render->Pipeline(), features::kAirDistortion, true);
    const Frame hazy = Render(1);
    Save("stretchers_haze", hazy);
    const glm::vec3 lift(0.0f, 0.85f, 0.0f);
    // The threshold is half the default of 24, which also counts fainter changes and makes the
    // demand for none over the still bag stricter.
    const int overStill = Changed(plain, hazy, *camera, still->GetTransform().Position() + lift, 1.2f, 12);
    const int overTwisting = Changed(plain, hazy, *camera, twisting->GetTransform().Position() + lift, 1.2f, 12);
    std::printf("pixels the haze changed: over the still bag %d, over the twisting one %d\n", overStill, overTwisting);
    EXPECT_EQ(overStill, 0);
    EXPECT_GT(overTwisting, 300);
}

// Takes the same view before the mark and after the fall, and looks for change both where the body
// hung and on the ground below.
TEST_F(BodyPictureTest, TheHangingBodyHangsUnderTheArmAndAfterTheShotLiesBelowIt) {
    Object* placed = Spawn(content::HangingBodyTemplate(), {0.0f, 0.0f, 0.0f}, 180.0f);
    engine::Object* lamp = Create("Pole");
    // The pole is 6 m tall and centred at y = 3, so it stands on the ground.
    lamp->GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    auto* pole = lamp->AddComponent<engine::MeshRenderer>();
    pole->SetMesh(engine::Primitives::Cylinder(0.1f, 6.0f));
    pole->GetMaterial().SetColor("_BaseColor", {0.15f, 0.15f, 0.16f, 1.0f});
    // From the side, so the arm shows, and from the tower's side.
    HangOb* hang = placed->GetComponentInChildren<HangOb>();
    ASSERT_NE(hang, nullptr);
    // Read before the mark: once the body falls, its position is no longer that of the knot.
    const glm::vec3 knot = hang->GetTransform().Position();
    engine::Camera* camera = PlaceCamera({-7.0f, 3.5f, -4.0f}, {0.0f, 2.8f, -1.2f}, 40.0f);
    Simulate(1.0);
    const Frame hanging = Render(1);
    Save("hanging_side", hanging);
    camera->GetTransform().SetPosition({0.0f, 4.0f, -9.0f});
    camera->GetTransform().LookAt({0.0f, 3.4f, -1.2f});
    Save("hanging_front", Render(1));
    camera->GetTransform().SetPosition({-7.0f, 3.5f, -4.0f});
    camera->GetTransform().LookAt({0.0f, 2.8f, -1.2f});

    hang->Marked();
    // Goes 0.35 s past the delay. Under ordinary gravity that is a fall of about 0.6 m, so the
    // picture catches the body in the air.
    Simulate(HangOb::kShotDelay + 0.35);
    Save("hanging_falling", Render(1));
    Simulate(4.0);
    const Frame lying = Render(1);
    Save("hanging_lying", lying);
    camera->GetTransform().SetPosition({-4.0f, 3.0f, -5.0f});
    // Aims at the collider's centre, because the origin of the body is at its rope end and not at
    // its middle.
    camera->GetTransform().LookAt(hang->GetTransform().TransformPoint(hang->GetObject().GetComponent<engine::Collider>()->Center()));
    Save("hanging_lying_close", Render(1));
    camera->GetTransform().SetPosition({-7.0f, 3.5f, -4.0f});
    camera->GetTransform().LookAt({0.0f, 2.8f, -1.2f});
    // Rendered again from the pose used for `hanging`, after the camera went in close, so the
    // pixels of the two frames correspond.
    const Frame lyingAgain = Render(1);
    // Where it hung the picture changed (it is gone from there), and on the ground under it.
    EXPECT_GT(Changed(hanging, lyingAgain, *camera, knot + glm::vec3(0.0f, -1.6f, 0.0f), 0.4f), 100);
    // A wider box than the one above, since the body now lies stretched out and need not be
    // exactly under the knot.
    EXPECT_GT(Changed(hanging, lyingAgain, *camera, {knot.x, 0.15f, knot.z}, 0.8f), 100);
}

}  // namespace
}  // namespace testing_support
