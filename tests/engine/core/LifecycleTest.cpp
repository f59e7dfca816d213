/*
 * Pins down the order in which components get their lifecycle calls. A recording component appends
 * its calls to one shared list, and the tests drain that list between simulated frames, so a
 * comparison covers just what happened since the last drain. Tests build objects, switch or
 * destroy them, step a frame and compare with an exact sequence. The later tests turn to
 * templates, the size of the update list and component lookup by type, and mostly use small
 * components of their own.
 */
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "tests/support/SceneTest.h"

#include <string>
#include <vector>

using namespace engine;
using testing_support::SceneTest;

namespace {

// One list for all recorders, so the order between different components is kept as well as the
// order within one.
std::vector<std::string> g_Calls;

/// Records every lifecycle call as "name:Event".
class Recorder : public Component {
public:
    explicit Recorder(std::string name) : m_Name(std::move(name)) {}
    std::string m_Name;

protected:
    void Awake() override { g_Calls.push_back(m_Name + ":Awake"); }
    void OnEnable() override { g_Calls.push_back(m_Name + ":OnEnable"); }
    void OnDisable() override { g_Calls.push_back(m_Name + ":OnDisable"); }
    void Start() override { g_Calls.push_back(m_Name + ":Start"); }
    void Update() override { g_Calls.push_back(m_Name + ":Update"); }
    void FixedUpdate() override { g_Calls.push_back(m_Name + ":FixedUpdate"); }
    void LateUpdate() override { g_Calls.push_back(m_Name + ":LateUpdate"); }
    void OnDestroy() override { g_Calls.push_back(m_Name + ":OnDestroy"); }
};

class LifecycleTest : public SceneTest {
protected:
    void SetUp() override {
        // The list outlives a test, so whatever was recorded after the last Take() of the previous
        // one has to go before this scene is set up.
        g_Calls.clear();
        SceneTest::SetUp();
    }
    // Swaps the list with an empty one, so a call is handed over once. Calling it without using
    // the result throws away set-up calls.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(g_Calls);
        return out;
    }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(LifecycleTest, ComponentGoesThroughItsLifeInOrder) {
    Object* o = Create("o");
    o->AddComponent<Recorder>("a");
    // Both calls happen inside AddComponent because the object is active; Start waits for the
    // first frame.
    EXPECT_EQ(Take(), (Calls{"a:Awake", "a:OnEnable"}));

    Step(0.02);  // one fixed step exactly
    EXPECT_EQ(Take(), (Calls{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));

    o->Destroy();
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    Step(0.001);  // no fixed step in this frame
    // The component still gets a full frame after Destroy(): its updates run first, and OnDisable
    // and OnDestroy come after LateUpdate.
    EXPECT_EQ(Take(), (Calls{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectIsAwokenOnlyWhenFirstActivated) {
    Object* o = Create("o");
    o->SetActive(false);
    o->AddComponent<Recorder>("a");
    Step(0.001);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    // The Awake that was held back runs inside SetActive(true), before any frame; Start again
    // waits for the step.
    EXPECT_EQ(Take(), (Calls{"a:Awake", "a:OnEnable"}));
    Step(0.001);
    EXPECT_EQ(Take(), (Calls{"a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheWholeSubtree) {
    Object* parent = Create("p");
    Object* child = Create("c", parent);
    parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    Step(0.001);
    Take();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    // Only the effective state follows the parent. The child's own flag stays set, which is why
    // reactivating the parent is enough to bring the child back.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(Take(), (Calls{"p:OnDisable", "c:OnDisable"}));
    Step(0.001);
    EXPECT_TRUE(Take().empty()) << "nothing inactive is updated";
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"p:OnEnable", "c:OnEnable"}));
    Step(0.001);
    // Update reaches both components before LateUpdate reaches either, so LateUpdate can rely on
    // the Update results of other objects.
    EXPECT_EQ(Take(), (Calls{"p:Update", "c:Update", "p:LateUpdate", "c:LateUpdate"})) << "Start ran only once";
}

TEST_F(LifecycleTest, DisabledComponentGetsStartOnlyOnceEnabled) {
    Object* o = Create("o");
    auto* r = o->AddComponent<Recorder>("a");
    r->SetEnabled(false);
    // Discards what adding and disabling recorded. Start is still owed, since no frame has run
    // yet.
    Take();
    Step(0.001);
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    Step(0.001);
    EXPECT_EQ(Take(), (Calls{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAnObjectTakesItsChildrenAtTheEndOfTheFrame) {
    Object* parent = Create("p");
    Object* child = Create("c", parent);
    Object* grandchild = Create("g", child);
    // The raw pointers dangle once the frame ends, while a Ref can still be asked whether its
    // target exists.
    Ref<Object> refParent = parent, refChild = child, refGrandchild = grandchild;
    grandchild->AddComponent<Recorder>("g");
    Ref<Recorder> recorder = grandchild->GetComponent<Recorder>();
    Step(0.001);
    Take();

    parent->Destroy();
    EXPECT_TRUE(refGrandchild) << "still there until the frame ends";
    EXPECT_TRUE(grandchild->IsDestroying());
    Step(0.001);
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refGrandchild);
    EXPECT_FALSE(recorder) << "a Ref to a component of a destroyed object reads empty";
    EXPECT_EQ(ActiveScene().Objects().size(), 0u);
    const Calls calls = Take();
    // The child's update calls of this frame come first, so only the tail is compared. The size
    // check stops the test before size() - 2 could wrap around on a short list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "g:OnDisable");
    EXPECT_EQ(calls.back(), "g:OnDestroy");
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    Object* o = Create("o");
    auto* a = o->AddComponent<Recorder>("a");
    o->AddComponent<Recorder>("b");
    Step(0.001);
    Take();
    a->Destroy();
    Step(0.001);
    // Both components are updated in the frame of the destroy; only the teardown at the end is
    // limited to "a".
    EXPECT_EQ(Take(), (Calls{"a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    Step(0.001);
    EXPECT_EQ(Take(), (Calls{"b:Update", "b:LateUpdate"}));
    EXPECT_EQ(o->Components().size(), 1u);
}

TEST_F(LifecycleTest, TemplateIsAwokenOnlyAfterItsFieldsAreSet) {
    struct Wired : Component {
        int value = 0;
        // The -1 start value tells an Awake that did not run from one that ran too early, which
        // would have seen 0.
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    Template t = [](Scene& scene) {
        Object* root = scene.CreateObject("root");
        Object* child = scene.CreateObject("child", root);
        // The value is assigned after AddComponent has returned, so Awake must be held back until
        // the template function is done; run inside AddComponent it would read 0.
        child->AddComponent<Wired>()->value = 42;
        return root;
    };
    Object* made = Instantiate(t, glm::vec3(1, 2, 3), Transform::Euler({0, 90, 0}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Find("child")->GetComponent<Wired>()->seenInAwake, 42);
    EXPECT_NEAR(made->GetTransform().Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(made->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(LifecycleTest, ComponentWithoutPerFrameWorkLeavesTheFrameLists) {
    // Overrides none of the per-frame methods. Ten of these and one Recorder must leave a list of
    // 1, not 11.
    struct Idle : Component {};
    for (int i = 0; i < 10; ++i) Create("idle")->AddComponent<Idle>();
    Create("busy")->AddComponent<Recorder>("busy");
    Step(0.02);
    Step(0.02);
    EXPECT_EQ(GetEngine().GetLifecycle().UpdateListSize(), 1u);
}

namespace {

// Two final classes share a base, so lookup by exact class and lookup by base give different
// answers. Loner is not added to the object and serves as the lookup without a match.
struct Part : Component {};
struct Leaf final : Part {};
struct OtherLeaf final : Part {};
struct Loner final : Component {};

}  // namespace

TEST_F(LifecycleTest, ComponentsAreFoundByTheirOwnClassOrAnyBaseAndDestroyedOnesAreNot) {
    Object* o = Create("o");
    // Added before the Leaf on purpose: a Leaf lookup that settled for the first Part would return
    // this one.
    auto* first = o->AddComponent<OtherLeaf>();
    auto* leaf = o->AddComponent<Leaf>();
    EXPECT_EQ(o->GetComponent<Leaf>(), leaf) << "a final class is found past another of its base";
    EXPECT_EQ(o->GetComponent<OtherLeaf>(), first);
    EXPECT_EQ(o->GetComponent<Part>(), first) << "a base finds the first that derives from it";
    EXPECT_EQ(o->GetComponent<Loner>(), nullptr) << "no such component";
    std::vector<Part*> parts;
    o->GetComponents(parts);
    EXPECT_EQ(parts, (std::vector<Part*>{first, leaf}));
    std::vector<Leaf*> leaves;
    o->GetComponents(leaves);
    EXPECT_EQ(leaves, (std::vector<Leaf*>{leaf}));

    leaf->Destroy();
    EXPECT_EQ(o->GetComponent<Leaf>(), nullptr) << "from the moment it is destroyed";
    EXPECT_EQ(o->GetComponent<Part>(), first);
    // The frame end removes the component for real; the lookup must give the same answer before
    // and after that.
    Step(0.001);
    EXPECT_EQ(o->GetComponent<Leaf>(), nullptr);
}
