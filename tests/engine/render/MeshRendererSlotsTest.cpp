#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"

#include <glm/gtc/matrix_transform.hpp>

namespace testing_support {
namespace {

constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kBlue{0, 0, 1, 1};

/// Renderers of more than one slot: a mesh and a material per slot, all at the object's transform.
class MeshRendererSlotsTest : public RenderTest {
protected:
    /// `mesh` moved `offset` from its object's origin: the slots of a renderer share its
    /// transform, so their meshes carry where they sit.
    static std::shared_ptr<engine::Mesh> Placed(const engine::Mesh& mesh, const glm::vec3& offset) {
        const engine::MeshPart part{&mesh, glm::translate(glm::mat4(1.0f), offset)};
        return engine::Mesh::Merge({&part, 1}, mesh.Name());
    }
    static std::shared_ptr<engine::Material> Flat(const glm::vec4& colour) {
        auto material = std::make_shared<engine::Material>(engine::Shader::Unlit(), "Flat");
        material->SetColor("_BaseColor", colour);
        return material;
    }
    /// A part object drawing `first` in slot 0 and `second` in slot 1.
    engine::MeshRenderer* AddTwoSlots(std::shared_ptr<const engine::Mesh> first, std::shared_ptr<const engine::Mesh> second) {
        auto* renderer = Create("Part")->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(std::move(first));
        EXPECT_EQ(renderer->AddSlot(std::move(second)), 1);
        return renderer;
    }
    glm::vec3 ColourAt(const engine::Camera& camera, const glm::vec3& world) const {
        const glm::vec3 p = camera.WorldToScreenPoint(world);
        return glm::vec3(Pixel(static_cast<int>(p.x), static_cast<int>(p.y))) / 255.0f;
    }
};

TEST_F(MeshRendererSlotsTest, EachSlotDrawsItsMeshInItsOwnMaterialWhereverTheObjectIs) {
    engine::Camera* camera = AddCamera({0, 0, -6}, {0, 0, 0});
    const auto& box = *engine::Primitives::Shared(engine::PrimitiveType::Box);
    engine::MeshRenderer* part = AddTwoSlots(Placed(box, {-1.2f, 0, 0}), Placed(box, {1.2f, 0, 0}));
    auto left = Flat(kRed);
    auto right = Flat(kBlue);
    part->SetMaterial(left, 0);
    part->SetMaterial(right, 1);
    ASSERT_EQ(part->SlotCount(), 2);

    for (const glm::vec3 at : {glm::vec3(0.0f), glm::vec3(0.4f, 0.9f, 0.0f)}) {
        SCOPED_TRACE(testing::Message() << "object at " << at.x << ", " << at.y);
        part->GetTransform().SetPosition(at);
        RenderFrame();
        EXPECT_EQ(Stats().instances, 2) << "one instance per slot";
        EXPECT_EQ(ColourAt(*camera, at + glm::vec3(-1.2f, 0, 0)), glm::vec3(kRed));
        EXPECT_EQ(ColourAt(*camera, at + glm::vec3(1.2f, 0, 0)), glm::vec3(kBlue));
        EXPECT_EQ(ColourAt(*camera, at), glm::vec3(0.0f)) << "nothing between the two boxes";
    }

    // The instances in slot order, taken as given: what is set through them is what is drawn.
    const std::vector<engine::Material*> materials = part->Materials();
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0], left.get());
    EXPECT_EQ(materials[1], right.get());
    EXPECT_EQ(&part->GetMaterial(1), right.get());
    materials[1]->SetColor("_BaseColor", kGreen);
    RenderFrame();
    EXPECT_EQ(ColourAt(*camera, {-0.8f, 0.9f, 0}), glm::vec3(kRed)) << "slot 0 keeps its colour";
    EXPECT_EQ(ColourAt(*camera, {1.6f, 0.9f, 0}), glm::vec3(kGreen));
}

TEST_F(MeshRendererSlotsTest, SlotsInstanceWithTheSameMeshesOfOtherRenderersAndKeepTheirOwnColours) {
    AddCamera({0, 18, -14}, {0, 0, 4}, 60.0f);
    AddLight(engine::LightType::Directional, {0, 10, 0}, {0.3f, -1, 1}, 1.0f);
    const auto& box = *engine::Primitives::Shared(engine::PrimitiveType::Box);
    const std::shared_ptr<const engine::Mesh> body = Placed(box, {0, 0.5f, 0});
    const std::shared_ptr<const engine::Mesh> head = Placed(*engine::Primitives::Sphere(0.3f, 10, 6), {0, 1.3f, 0});
    // One shared head material: GetMaterial() on a slot copies it, as on slot 0.
    auto heads = std::make_shared<engine::Material>(engine::Shader::Lit(), "Heads");
    std::vector<engine::MeshRenderer*> people;
    for (int i = 0; i < 30; ++i) {
        engine::MeshRenderer* person = AddTwoSlots(body, head);
        person->GetTransform().SetPosition({static_cast<float>(i % 6) * 1.5f - 4.0f, 0, static_cast<float>(i / 6) * 1.5f});
        person->GetMaterial(0).SetColor("_BaseColor", {0.2f + 0.02f * static_cast<float>(i), 0.5f, 0.4f, 1});
        person->SetSharedMaterial(heads, 1);
        people.push_back(person);
    }
    // Renderers of one slot with the body mesh join the bodies' batch.
    for (int i = 0; i < 6; ++i) {
        auto* single = Create("Crate")->AddComponent<engine::MeshRenderer>(body, nullptr);
        single->GetTransform().SetPosition({static_cast<float>(i) * 1.5f - 4.0f, 0, -2.0f});
        single->GetMaterial().SetColor("_BaseColor", {0.9f, 0.8f, 0.1f, 1});
    }
    RenderFrame();
    EXPECT_EQ(Stats().instances, 30 * 2 + 6);
    EXPECT_EQ(Stats().batches, 2) << "one batch of bodies, one of heads";

    engine::Material& own = people[0]->GetMaterial(1);
    EXPECT_NE(&own, heads.get()) << "the shared head material was copied for this slot";
    own.SetColor("_BaseColor", kRed);
    EXPECT_EQ(heads->BaseColor(), glm::vec4(1.0f)) << "the other heads keep theirs";
    // Materials() makes the instances as GetMaterial() does, and then keeps handing out the same.
    const std::vector<engine::Material*> second = people[1]->Materials();
    EXPECT_NE(second[1], heads.get());
    EXPECT_EQ(second[1], people[1]->SharedMaterial(1).get());
    EXPECT_EQ(people[1]->Materials(), second);
    RenderFrame();
    EXPECT_EQ(Stats().instances, 30 * 2 + 6);
    EXPECT_EQ(Stats().batches, 2) << "colours travel per instance, even a slot's own";
}

TEST_F(MeshRendererSlotsTest, EachSlotTakesItsStandInByWhereItsOwnMeshIs) {
    // Two spheres of one renderer, one near the camera and one far down the view; each swaps to
    // its box stand-in below 20 pixels per metre. kSmall is 144 lines, 60 degrees: 72 / (d tan 30).
    constexpr float kBelow = 20.0f;
    const auto sphere = engine::Primitives::Sphere(0.5f, 24, 16);
    const auto box = engine::Primitives::Box(glm::vec3(0.8f));
    auto withStandIn = [&](const glm::vec3& offset) {
        std::shared_ptr<engine::Mesh> mesh = Placed(*sphere, offset);
        mesh->SetLowDetail(Placed(*box, offset), kBelow);
        return mesh;
    };
    const auto nearMesh = withStandIn({0, 0, 0});
    const auto farMesh = withStandIn({0, 0, 26.0f});
    engine::MeshRenderer* part = AddTwoSlots(nearMesh, farMesh);
    part->GetMaterial(0).SetShader(engine::Shader::Unlit());
    part->GetMaterial(1).SetShader(engine::Shader::Unlit());
    engine::Camera* camera = AddCamera({0, 0, -4}, {0, 0, 0});
    const auto full = static_cast<std::int64_t>(sphere->TriangleCount());
    const auto standIn = static_cast<std::int64_t>(box->TriangleCount());
    const struct {
        const char* name;
        float fieldOfView;
        std::int64_t triangles;
    } kCases[] = {
        {"near one at 31 px/m, far one at 4 px/m", 60.0f, full + standIn},
        {"zoomed in: 97 px/m and 13 px/m", 21.0f, full + standIn},
        {"zoomed in further: 294 px/m and 39 px/m", 7.0f, full + full},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        camera->SetFieldOfView(c.fieldOfView);
        RenderFrame();
        EXPECT_EQ(Stats().instances, 2);
        EXPECT_EQ(Stats().triangles, c.triangles);
    }
}

}  // namespace
}  // namespace testing_support
