/*
 * Places white boxes before a camera, renders a frame and checks whether they reach the picture
 * and the GPU. The two table-driven tests compare the brightness of the middle of the frame with
 * the instance count of its statistics, so a box that is dark but still submitted fails too. They
 * keep one scene and change it case by case, so state lingering from the previous case would also
 * show.
 */
#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"

namespace testing_support {
namespace {

class VisibilityTest : public RenderTest {
protected:
    // Samples the middle fifth of the frame in each direction, where a box at the origin appears.
    // Above 200 counts as drawn, below 1 as empty.
    float Centre() const { return Brightness({0.4f, 0.4f}, {0.6f, 0.6f}); }
};

TEST_F(VisibilityTest, TheCullingMaskSelectsObjectsByLayer) {
    struct Case {
        int layer;
        std::uint32_t mask;
        bool drawn;
    };
    // A layer is a bit number in the mask: layer 5 is drawn with 1u << 5 (0x20) and hidden by its
    // complement. Layer 31 tests the top bit, where 0x7FFFFFFF has every bit but that one.
    const Case kCases[] = {{0, 0xFFFFFFFFu, true}, {0, 0u, false},         {5, 1u << 5, true},
                           {5, ~(1u << 5), false}, {31, 1u << 31, true},   {31, 0x7FFFFFFFu, false}};
    engine::Camera* camera = AddCamera({0, 0, -3}, {0, 0, 0});
    engine::MeshRenderer* box = AddFlatShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 1, 1, 1});
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " mask " << std::hex << c.mask);
        box->GetObject().SetLayer(c.layer);
        camera->SetCullingMask(c.mask);
        RenderFrame();
        EXPECT_EQ(Centre() > 200.0f, c.drawn);
        EXPECT_EQ(Stats().instances, c.drawn ? 1 : 0);
    }
}

TEST_F(VisibilityTest, AHiddenOrInactiveObjectDrawsNothing) {
    AddCamera({0, 0, -3}, {0, 0, 0});
    engine::Object* parent = Create("Parent");
    engine::MeshRenderer* box = AddShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(1.0f), parent);
    // The scene has no light, so the box must show its plain white to pass the threshold.
    box->GetMaterial().SetShader(engine::Shader::Unlit());
    struct Step {
        const char* what;
        void (*apply)(engine::Object& parent, engine::MeshRenderer& box);
        bool drawn;
    };
    // Order matters: each hiding step is undone by the next, and removing the mesh comes last
    // because nothing restores it.
    const Step kSteps[] = {
        {"shown", [](engine::Object&, engine::MeshRenderer&) {}, true},
        {"renderer disabled", [](engine::Object&, engine::MeshRenderer& b) { b.SetEnabled(false); }, false},
        {"renderer enabled", [](engine::Object&, engine::MeshRenderer& b) { b.SetEnabled(true); }, true},
        {"object inactive", [](engine::Object&, engine::MeshRenderer& b) { b.GetObject().SetActive(false); }, false},
        {"object active", [](engine::Object&, engine::MeshRenderer& b) { b.GetObject().SetActive(true); }, true},
        {"parent inactive", [](engine::Object& p, engine::MeshRenderer&) { p.SetActive(false); }, false},
        {"parent active", [](engine::Object& p, engine::MeshRenderer&) { p.SetActive(true); }, true},
        {"no mesh", [](engine::Object&, engine::MeshRenderer& b) { b.SetMesh(nullptr); }, false},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.what);
        s.apply(*parent, *box);
        RenderFrame();
        EXPECT_EQ(Centre() > 200.0f, s.drawn);
        EXPECT_EQ(Stats().instances, s.drawn ? 1 : 0);
    }
}

TEST_F(VisibilityTest, ObjectsOutsideTheViewAreNotSentToTheGpu) {
    AddCamera({0, 0, 0}, {0, 0, 10});
    AddFlatShape(engine::PrimitiveType::Box, {0, 0, 5}, {1, 1, 1, 1});
    AddFlatShape(engine::PrimitiveType::Box, {0, 0, -5}, {1, 1, 1, 1});    // behind
    AddFlatShape(engine::PrimitiveType::Box, {40, 0, 5}, {1, 1, 1, 1});    // far to the right
    AddFlatShape(engine::PrimitiveType::Box, {0, 0, 2000}, {1, 1, 1, 1});  // beyond the far plane
    RenderFrame();
    EXPECT_EQ(Stats().instances, 1);
}

TEST_F(VisibilityTest, ADestroyedObjectIsGoneFromTheNextFrame) {
    AddCamera({0, 0, -3}, {0, 0, 0});
    engine::MeshRenderer* box = AddFlatShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 1, 1, 1});
    RenderFrame();
    EXPECT_GT(Centre(), 200.0f);
    box->GetObject().Destroy();
    RenderFrame();
    EXPECT_LT(Centre(), 1.0f);
    // The box was the one drawable added, so the list must be empty; a dark picture alone would
    // not prove that.
    EXPECT_EQ(engine::Drawable::All().size(), 0u);
}

}  // namespace
}  // namespace testing_support
