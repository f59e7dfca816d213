#include "tests/engine/render/RenderTest.h"

#include "effects/AirDistortionFeature.h"
#include "effects/Distortion.h"
#include "effects/DistortionFeatures.h"
#include "effects/EffectLayers.h"
#include "effects/FeatureNames.h"
#include "effects/RenderMaskFeature.h"
#include "effects/ScreenEffectShaders.h"
#include "engine/core/Object.h"
#include "engine/render/RendererData.h"

#include <cstdlib>

namespace testing_support {
namespace {

/// A wall of narrow stripes behind the scene, so that any shift of the image changes pixels.
class ScreenEffectsTest : public RenderTest {
protected:
    static constexpr glm::ivec2 kSize{640, 360};

    void SetUp() override {
        RenderTest::SetUp();
        StartRenderer(kSize);
    }

    engine::Camera* AddStripedView() {
        engine::Camera* camera = AddCamera({0, 0, -4}, {0, 0, 0});
        for (int i = 0; i < 48; ++i) {
            const float x = static_cast<float>(i - 24) * 0.25f;
            const glm::vec4 colour = i % 2 ? glm::vec4(1, 1, 1, 1) : glm::vec4(0.1f, 0.2f, 0.9f, 1);
            AddFlatShape(engine::PrimitiveType::Box, {x, 0, 3}, colour, {0.25f, 12.0f, 0.1f});
        }
        return camera;
    }
    /// An invisible box on `layer`: seen only by a mask that draws the layer.
    engine::MeshRenderer* AddMasked(const glm::vec3& position, const glm::vec3& scale, int layer) {
        engine::MeshRenderer* r = AddFlatShape(engine::PrimitiveType::Box, position, {1, 1, 1, 0}, scale);
        r->GetObject().SetLayer(layer);
        r->GetMaterial().SetBlendMode(engine::BlendMode::Alpha);
        r->GetMaterial().SetDepthWrite(false);
        return r;
    }
    /// Share of the pixels in a rectangle (fractions of the frame) that differ from `other`.
    double Changed(const std::vector<std::uint8_t>& other, glm::vec2 from, glm::vec2 to) const {
        int changed = 0;
        int all = 0;
        for (int y = static_cast<int>(from.y * kSize.y); y < static_cast<int>(to.y * kSize.y); ++y)
            for (int x = static_cast<int>(from.x * kSize.x); x < static_cast<int>(to.x * kSize.x); ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * kSize.x + static_cast<std::size_t>(x)) * 4;
                int worst = 0;
                for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int{FramePixels()[i + c]} - int{other[i + c]}));
                changed += worst > 8 ? 1 : 0;
                ++all;
            }
        return all ? static_cast<double>(changed) / all : 0.0;
    }
    void SetBoth(bool on) {
        features::SetActive(&Render().Pipeline(), features::kRenderMask, on);
        features::SetActive(&Render().Pipeline(), features::kAirDistortion, on);
    }
};

TEST_F(ScreenEffectsTest, TheHazeShimmersWhereTheMaskIsAndNowhereElseAndCostsNothingOff) {
    AddStripedView();
    AddMasked({-2.0f, 0, 0}, {2.0f, 6.0f, 0.5f}, effect_layers::kHeatHaze);
    AddDistortionFeatures(Render().Pipeline());
    RenderFrame();
    ASSERT_EQ(Stats().passes, 0) << "inactive features add no pass";
    const std::vector<std::uint8_t> plain = FramePixels();

    SetBoth(true);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 2);
    const std::vector<std::uint8_t> first = FramePixels();
    // The masked box covers about x 0.12 to 0.38 of the image (a shift of a few pixels changes a
    // tenth of the stripes' pixels); the right half has no mask.
    EXPECT_GT(Changed(plain, {0.15f, 0.3f}, {0.35f, 0.7f}), 0.06);
    EXPECT_LT(Changed(plain, {0.55f, 0.0f}, {1.0f, 1.0f}), 0.002);
    // It moves: a second later the shimmer is elsewhere.
    Step(0.5);
    RenderFrame();
    EXPECT_GT(Changed(first, {0.15f, 0.3f}, {0.35f, 0.7f}), 0.04);

    SetBoth(false);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 0);
    EXPECT_TRUE(FramePixels() == plain);

    // The settings went into the material when the feature was made.
    auto* haze = dynamic_cast<AirDistortionFeature*>(Render().Pipeline().FeatureContaining(features::kAirDistortion));
    ASSERT_NE(haze, nullptr);
    EXPECT_FLOAT_EQ(haze->settings.AirDistortionMaterial->GetFloat("_DistortStrength"), haze->settings.DistortStrength);
    EXPECT_FLOAT_EQ(haze->settings.AirDistortionMaterial->GetFloat("_DistortTimeFactor"), haze->settings.DistortTimeFactor);
    EXPECT_TRUE(GpuRenderer().ShaderErrors().empty());
}

TEST_F(ScreenEffectsTest, TheHazeCoversEveryCameraNotOnlyTheMainAndOnlyAroundTheMaskedObjects) {
    engine::Camera* main = AddStripedView();
    main->SetRect({0.0f, 0.0f, 0.5f, 1.0f});
    engine::Camera* other = AddCamera({0, 0, -4}, {0, 0, 0});
    other->GetObject().SetTag("Untagged");
    other->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
    // In the middle of each camera's half: about x 0.16 to 0.34 and 0.66 to 0.84 of the image.
    engine::MeshRenderer* box = AddMasked({0, 0, 0}, {1.5f, 3.0f, 0.5f}, effect_layers::kHeatHaze);
    AddDistortionFeatures(Render().Pipeline());
    RenderFrame();
    const std::vector<std::uint8_t> plain = FramePixels();
    SetBoth(true);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 4) << "the mask and the haze, per camera";
    EXPECT_GT(Changed(plain, {0.18f, 0.35f}, {0.32f, 0.65f}), 0.06);
    EXPECT_GT(Changed(plain, {0.68f, 0.35f}, {0.82f, 0.65f}), 0.06);
    EXPECT_LT(Changed(plain, {0.0f, 0.0f}, {0.12f, 1.0f}), 0.002) << "nothing far from the masked box";
    // With the box out of every view, the haze draws nothing at all: as many draws as with the
    // effects off.
    box->GetTransform().SetPosition({0, 0, -50});
    RenderFrame();
    EXPECT_TRUE(FramePixels() == plain);
    const int drawsOn = Stats().drawCalls;
    SetBoth(false);
    RenderFrame();
    EXPECT_EQ(drawsOn, Stats().drawCalls) << "neither copy nor haze is drawn for either camera";
}

class CameraDistortionTest : public ScreenEffectsTest {
protected:
    static constexpr int kFirstLayer = 9;
    static constexpr int kSecondLayer = 10;

    Distortion* AddDistortion(int layer) {
        auto* d = Create("Distortion")->AddComponent<Distortion>();
        d->renderQueueType = Distortion::RenderQueueType::Transparent;
        d->layerMask = 1u << layer;
        d->material = std::make_shared<engine::Material>(engine::Shader::Unlit(), "Mask");
        d->SetDistortionMaterial(std::make_shared<engine::Material>(effect_shaders::CameraDistortion(), "Distortion"));
        d->DistortionMaterial()->SetBlendMode(engine::BlendMode::Alpha);
        d->SetNoise(effect_shaders::FlowNoise(), 1.0f, 0.1f);
        // Written when enabled.
        d->GetObject().SetActive(false);
        d->GetObject().SetActive(true);
        return d;
    }
};

TEST_F(CameraDistortionTest, OnlyTheMainCameraIsDistortedWhereTheFirstComponentsLayersAre) {
    engine::Camera* main = AddStripedView();
    main->SetRect({0.0f, 0.0f, 0.5f, 1.0f});
    engine::Camera* other = AddCamera({0, 0, -4}, {0, 0, 0});
    other->GetObject().SetTag("Untagged");
    other->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
    // In the main camera's half of the image: the first box about x 0.08 to 0.18, the second 0.32
    // to 0.42.
    AddMasked({-1.0f, 0, 0}, {0.8f, 3.0f, 0.5f}, kFirstLayer);
    AddMasked({1.0f, 0, 0}, {0.8f, 3.0f, 0.5f}, kSecondLayer);
    RenderFrame();
    const std::vector<std::uint8_t> plain = FramePixels();

    Distortion* first = AddDistortion(kFirstLayer);
    EXPECT_FLOAT_EQ(first->DistortionMaterial()->GetFloat("_NoiseStrength"), 1.0f);
    EXPECT_FLOAT_EQ(first->DistortionMaterial()->GetFloat("_NoiseSpeed"), 0.1f);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 2) << "the mask and the distortion, for the main camera only";
    EXPECT_GT(Changed(plain, {0.09f, 0.4f}, {0.17f, 0.6f}), 0.3);
    EXPECT_LT(Changed(plain, {0.5f, 0.0f}, {1.0f, 1.0f}), 0.002) << "the other camera is untouched";

    // A second component adds its own pair, but every mask uses the first one's layers.
    AddDistortion(kSecondLayer);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 4);
    EXPECT_LT(Changed(plain, {0.33f, 0.4f}, {0.41f, 0.6f}), 0.002) << "the second layer's box is not masked";

    first->GetObject().SetActive(false);
    Distortion::FirstActive()->GetObject().SetActive(false);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 0);
    EXPECT_TRUE(FramePixels() == plain);
    EXPECT_TRUE(GpuRenderer().ShaderErrors().empty());
}

}  // namespace
}  // namespace testing_support
