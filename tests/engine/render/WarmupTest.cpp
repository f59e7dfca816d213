#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/render/OverlayList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace testing_support {
namespace {

/// A small yard at night: ground, a hut, a lamp, the moon, a scoreboard and a far figure drawn
/// from its stand-in; and what shows only later in a night: a second lamp, a pall of smoke and a
/// second figure on objects switched off at load, a lantern whose emission is switched on, sparks
/// built from a template, and a panel of the HUD with an image of its own. Every one of them
/// needs a program variant, or a draw state, the view at load does not.
class WarmupTest : public RenderTest {
protected:
    void BuildScene(engine::Scene& /*scene*/) override {
        if (!m_Furnished) return;  // the fixture's own first load
        engine::Camera* camera = AddCamera({0, 4, -10}, {0, 0, 0});
        camera->SetClearFlags(m_ClearFlags);
        AddShape(engine::PrimitiveType::Plane, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, glm::vec3(2.0f));
        AddShape(engine::PrimitiveType::Box, {0, 0.5f, 0}, {0.6f, 0.4f, 0.3f, 1});
        engine::Light* moon = AddLight(engine::LightType::Directional, {0, 10, 0}, {1, 0, 1}, 0.2f);
        moon->SetColor({0.6f, 0.7f, 1.0f});
        AddLight(engine::LightType::Point, {-4, 3, 0}, {-4, 3, 0}, 2.0f, 12.0f);
        auto* bulb = AddShape(engine::PrimitiveType::Sphere, {-4, 3, 0}, {1, 1, 0.8f, 1}, glm::vec3(0.3f));
        bulb->GetMaterial().SetColor("_EmissionColor", {3, 3, 2, 1});
        bulb->GetMaterial().EnableKeyword("_EMISSION");

        m_Score = Create("Score")->AddComponent<engine::TextMesh>();
        m_Score->GetTransform().SetPosition({0, 2.5f, 1});
        m_Score->SetText("NIGHT 1");
        m_Score->SetColor({1, 0.9f, 0.3f, 1});

        // Far enough for its stand-in, which is lit per vertex; and one with glowing eyes that
        // arrives later.
        auto figure = engine::Primitives::Sphere(0.5f, 24, 16);
        figure->SetLowDetail(engine::Primitives::Box(glm::vec3(0.8f)), 1000.0f);
        AddShape(engine::PrimitiveType::Box, {3, 0.5f, 2}, {0.3f, 0.3f, 0.6f, 1})->SetMesh(figure);
        engine::MeshRenderer* arrival = AddShape(engine::PrimitiveType::Box, {2, 0.5f, 3}, {0.5f, 0.3f, 0.3f, 1});
        arrival->SetMesh(figure);
        arrival->GetMaterial().SetColor("_EmissionColor", {1, 0, 0, 1});
        arrival->GetMaterial().EnableKeyword("_EMISSION");
        m_Arrival = &arrival->GetObject();
        m_Arrival->SetActive(false);

        // A glass lantern whose emission is off; opaque materials of the same shader glow.
        m_Lantern = AddShape(engine::PrimitiveType::Box, {-1.5f, 0.5f, -1.5f}, {0.9f, 0.8f, 0.5f, 0.6f}, glm::vec3(0.4f));
        m_Lantern->GetMaterial().SetBlendMode(engine::BlendMode::Alpha);
        m_Lantern->GetMaterial().SetColor("_EmissionColor", {2, 1.5f, 0.5f, 1});

        m_LaterLamp = Create("LaterLamp");
        m_LaterLamp->SetActive(false);
        auto* lamp = m_LaterLamp->AddComponent<engine::Light>();
        lamp->SetType(engine::LightType::Point);
        lamp->SetIntensity(3.0f);
        lamp->SetRange(12.0f);
        m_LaterLamp->GetTransform().SetPosition({4, 3, 0});

        // Smoke blends as alpha, which no particle system at load does.
        m_Smoke = Create("Smoke");
        m_Smoke->SetActive(false);
        m_Smoke->GetTransform().SetPosition({1, 1, 0});
        auto* smoke = m_Smoke->AddComponent<engine::ParticleSystem>();
        smoke->GetMaterial().SetBlendMode(engine::BlendMode::Alpha);
        smoke->GetSettings().burstCount = 30;
        if (m_AddCrowd) m_AddCrowd();
    }

    /// Loads the scene while the renderer exists, as the game loads its scenes: the renderer
    /// warms up before the first frame. Without `warm`, the renderer is made after the load and
    /// meets every variant at its first draw, as it did before the warm-up existed.
    void LoadNight(bool warm) {
        m_Furnished = true;
        m_ShowPanel = false;
        if (warm) {
            Hud();
            GetEngine().Scenes().LoadScene("Test");
        } else {
            GetEngine().Scenes().LoadScene("Test");
            StartRenderer();
            Hud();
        }
        RenderFrame();
        ASSERT_EQ(GpuRenderer().Prewarmed(), warm);
    }

    /// The HUD: a plain bar, and the panel's image once it shows.
    void Hud() {
        Render().SetOverlaySource([this](glm::ivec2) -> const engine::OverlayList& {
            m_Hud.Clear();
            m_Hud.AddQuad({10, 10}, {120, 30}, {0, 0}, {1, 1}, {0, 0, 0, 0.5f}, nullptr);
            if (m_ShowPanel) m_Hud.AddQuad({60, 40}, {200, 120}, {0, 0}, {1, 1}, {1, 1, 1, 1}, m_PanelImage.get());
            return m_Hud;
        });
    }

    /// What a night brings after the load: a lamp and the smoke switched on, the lantern lit,
    /// sparks and their flash built from a template, the score changed, the panel shown.
    void LaterInTheNight() {
        m_ShowPanel = true;
        m_LaterLamp->SetActive(true);
        m_Smoke->SetActive(true);
        m_Arrival->SetActive(true);
        m_Lantern->GetMaterial().EnableKeyword("_EMISSION");
        m_Score->SetText("NIGHT 2");
        const engine::Template sparks = [](engine::Scene& scene) {
            engine::Object* burst = scene.CreateObject("Sparks");
            auto* particles = burst->AddComponent<engine::ParticleSystem>();
            particles->GetSettings().looping = false;
            particles->GetSettings().burstCount = 60;
            particles->GetSettings().shape = engine::ParticleSystem::Shape::Sphere;
            auto* flash = burst->AddComponent<engine::Light>();
            flash->SetType(engine::LightType::Point);
            flash->SetColor({1.0f, 0.4f, 0.2f});
            flash->SetIntensity(6.0f);
            flash->SetRange(20.0f);
            return burst;
        };
        m_Sparks = engine::Instantiate(sparks, {0, 2, 0}, glm::quat(1, 0, 0, 0))->GetComponent<engine::ParticleSystem>();
    }

    bool m_Furnished = false;
    engine::OverlayList m_Hud;
    bool m_ShowPanel = false;
    /// Made before the load, shown later: a size no other texture has.
    std::shared_ptr<engine::Texture> m_PanelImage = std::make_shared<engine::Texture>(96, 40, engine::Texture::Format::RGBA8);
    engine::CameraClear m_ClearFlags = engine::CameraClear::Skybox;
    engine::TextMesh* m_Score = nullptr;
    engine::MeshRenderer* m_Lantern = nullptr;
    engine::Object* m_LaterLamp = nullptr;
    engine::Object* m_Arrival = nullptr;
    engine::Object* m_Smoke = nullptr;
    engine::ParticleSystem* m_Sparks = nullptr;
    /// Adds more to the scene as it is built.
    std::function<void()> m_AddCrowd;
};

TEST_F(WarmupTest, WhatANightShowsLaterIsDrawnWithoutCompilingOnceWarmedUp) {
    const struct {
        const char* name;
        bool warm;
    } kCases[] = {{"warmed up at load", true}, {"met at its first draw", false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        LoadNight(c.warm);
        RenderFrame();
        const float before = Brightness({0.5f, 0.6f}, {1.0f, 1.0f});
        const std::int64_t built = GpuRenderer().ProgramsBuilt();
        const std::int64_t drawn = GpuRenderer().FirstDraws();
        const int instances = Stats().instances;

        LaterInTheNight();
        int firstDraws = 0;
        for (int frame = 0; frame < 10; ++frame) {
            RenderFrame();
            firstDraws += Stats().firstDraws;
        }
        // It all shows: the second lamp lights the right of the ground, the particles are drawn.
        EXPECT_GT(Brightness({0.5f, 0.6f}, {1.0f, 1.0f}), before + 5.0f);
        ASSERT_GT(m_Sparks->ParticleCount(), 0);
        EXPECT_GE(Stats().instances, instances + m_Sparks->ParticleCount());
        if (c.warm) {
            EXPECT_EQ(GpuRenderer().ProgramsBuilt(), built);
            EXPECT_EQ(GpuRenderer().FirstDraws(), drawn);
            EXPECT_EQ(firstDraws, 0);
        } else {
            // The same night does compile: what the warm-up saves.
            EXPECT_GT(GpuRenderer().ProgramsBuilt(), built);
            EXPECT_GE(firstDraws, 4);
        }
        EXPECT_TRUE(GpuRenderer().ShaderErrors().empty());
    }
}

TEST_F(WarmupTest, AVariantStandingInForALaterLightShadesAsTheLightsOwnVariant) {
    // The stars twinkle in real time: a plain background, so frames of two renderers compare.
    m_ClearFlags = engine::CameraClear::SolidColor;
    LoadNight(true);
    const std::vector<std::uint8_t> warmFirst = FramePixels();
    m_LaterLamp->SetActive(true);
    m_Lantern->GetMaterial().EnableKeyword("_EMISSION");
    const std::int64_t built = GpuRenderer().ProgramsBuilt();
    RenderFrame();
    EXPECT_EQ(GpuRenderer().ProgramsBuilt(), built);
    const std::vector<std::uint8_t> warmLater = FramePixels();

    // A renderer that never warmed up builds each light count's own variant.
    m_LaterLamp->SetActive(false);
    m_Lantern->GetMaterial().DisableKeyword("_EMISSION");
    StartRenderer();
    RenderFrame();
    const std::vector<std::uint8_t> coldFirst = FramePixels();
    m_LaterLamp->SetActive(true);
    m_Lantern->GetMaterial().EnableKeyword("_EMISSION");
    RenderFrame();
    const std::vector<std::uint8_t> coldLater = FramePixels();

    auto largestDifference = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int largest = 0;
        for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
        return largest;
    };
    ASSERT_EQ(warmFirst.size(), coldFirst.size());
    // The lamp and the lantern change the image, and do so the same way with either variant; the
    // corner the warm-up drew into shows nothing of it.
    EXPECT_GT(largestDifference(coldFirst, coldLater), 40);
    EXPECT_LE(largestDifference(warmFirst, coldFirst), 2);
    EXPECT_LE(largestDifference(warmLater, coldLater), 2);
}

TEST_F(WarmupTest, AHeavyBatchWhoseGlowIsSwitchedOnKeepsItsOwnLightVariant) {
    // A crowd heavy enough for a light count of its own, dark at load; the bulb's material of the
    // same shader glows, so the crowd's may be switched to glow later (night vision).
    std::vector<engine::MeshRenderer*> crowd;
    m_AddCrowd = [&] {
        auto body = engine::Primitives::Sphere(0.3f, 24, 16);
        for (int i = 0; i < 40; ++i) {
            engine::MeshRenderer* r = AddShape(engine::PrimitiveType::Box, {-3.0f + 0.6f * static_cast<float>(i % 10), 0.3f, -1.0f + 0.6f * static_cast<float>(i / 10)},
                                               {0.4f, 0.4f, 0.5f, 1});
            r->SetMesh(body);
            r->GetMaterial().SetColor("_EmissionColor", {0.5f, 0.4f, 0.3f, 1});
            crowd.push_back(r);
        }
    };
    LoadNight(true);
    RenderFrame();
    // Light batches of the scene may draw with the generic variant; the crowd does not.
    const int standIns = Stats().genericStandIns;
    const std::int64_t built = GpuRenderer().ProgramsBuilt();
    for (engine::MeshRenderer* r : crowd) r->GetMaterial().EnableKeyword("_EMISSION");
    RenderFrame();
    EXPECT_EQ(GpuRenderer().ProgramsBuilt(), built) << "nothing compiles when the crowd starts to glow";
    EXPECT_EQ(Stats().genericStandIns, standIns) << "and it keeps the fast variant the warm-up gave it";
}

}  // namespace
}  // namespace testing_support
