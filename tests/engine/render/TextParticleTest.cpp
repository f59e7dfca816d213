#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"

namespace testing_support {
namespace {

class TextParticleTest : public RenderTest {
protected:
    static bool Lit(glm::u8vec4 p) { return p.r > 100; }
    /// Bounding box of the lit pixels, as fractions of the frame (min x, min y, max x, max y).
    glm::vec4 LitArea() const {
        glm::vec4 box(1.0f, 1.0f, 0.0f, 0.0f);
        for (int y = 0; y < FrameSize().y; ++y)
            for (int x = 0; x < FrameSize().x; ++x)
                if (Lit(Pixel(x, y))) {
                    const glm::vec2 f(static_cast<float>(x) / static_cast<float>(FrameSize().x), static_cast<float>(y) / static_cast<float>(FrameSize().y));
                    box = {std::min(box.x, f.x), std::min(box.y, f.y), std::max(box.z, f.x), std::max(box.w, f.y)};
                }
        return box;
    }
    engine::TextMesh* AddText(const std::string& text) {
        engine::Object* o = Create("Score");
        auto* t = o->AddComponent<engine::TextMesh>();
        t->SetText(text);
        t->SetColor({1, 1, 1, 1});
        return t;
    }
};

TEST_F(TextParticleTest, TextDrawsReadableGlyphsAroundItsAnchor) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    engine::TextMesh* text = AddText("NIGHT 13");
    text->SetLineHeight(0.8f);
    RenderFrame();
    const int lit = CountPixels(Lit);
    // Glyph strokes, not a filled block.
    EXPECT_GT(lit, 200);
    const glm::vec4 centred = LitArea();
    EXPECT_NEAR((centred.x + centred.z) * 0.5f, 0.5f, 0.03f);
    EXPECT_NEAR((centred.y + centred.w) * 0.5f, 0.5f, 0.05f);
    const glm::vec3 size = text->LocalBounds().extents * 2.0f;
    EXPECT_GT(size.x, size.y * 3.0f);  // eight characters on one line
    EXPECT_LT(lit, static_cast<int>((centred.z - centred.x) * (centred.w - centred.y) * kSmall.x * kSmall.y * 0.8f));

    // Anchored at the lower left, the block starts at the origin and grows right and up.
    text->SetAnchor(engine::TextAnchor::LowerLeft);
    RenderFrame();
    const glm::vec4 lowerLeft = LitArea();
    EXPECT_NEAR(lowerLeft.x, 0.5f, 0.02f);
    EXPECT_LT(lowerLeft.w, 0.52f);
    EXPECT_GT(lowerLeft.z, centred.z);

    text->SetText("");
    RenderFrame();
    EXPECT_EQ(CountPixels(Lit), 0);
}

TEST_F(TextParticleTest, WorldTextDrawsChineseAndKeepsItsGlyphsWhenOthersAreAdded) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    engine::TextMesh* text = AddText("NIGHT");
    text->SetLineHeight(0.8f);
    RenderFrame();
    const std::vector<std::uint8_t> before = FramePixels();

    // Characters of its own (not boxes): two different ones draw differently, and neither as the
    // box of a code point no font has.
    auto pattern = [&](const char* utf8) {
        text->SetText(utf8);
        RenderFrame();
        return FramePixels();
    };
    const std::vector<std::uint8_t> night = pattern("\u591c");    // 夜
    const std::vector<std::uint8_t> evening = pattern("\u665a");  // 晚
    const std::vector<std::uint8_t> box = pattern("\ue000");      // private use: no font has it
    EXPECT_GT(CountPixels(Lit), 20) << "the box is drawn";
    EXPECT_TRUE(night != evening);
    EXPECT_TRUE(night != box);
    EXPECT_TRUE(evening != box);

    // Glyphs added since (by this text and by one far out of view) leave the first layout's UVs.
    engine::TextMesh* other = AddText("\u6b22\u8fce\u6765\u5230\u68c0\u67e5\u7ad9");
    other->GetTransform().SetPosition({0, 50, 0});
    text->SetText("NIGHT");
    RenderFrame();
    EXPECT_TRUE(FramePixels() == before);
}

TEST_F(TextParticleTest, MoreLinesMakeATallerBlock) {
    engine::TextMesh* text = AddText("A");
    const float one = text->LocalBounds().extents.y;
    text->SetText("A\nB\nC");
    const float three = text->LocalBounds().extents.y;
    EXPECT_NEAR(three - one, text->LineHeight(), 0.05f * text->LineHeight());
}

TEST_F(TextParticleTest, EmittedParticlesLiveTheirLifetimeAndDrawAsOneBatch) {
    AddCamera({0, 0, -6}, {0, 0, 0});
    engine::Object* o = Create("Sparks");
    auto* sparks = o->AddComponent<engine::ParticleSystem>();
    engine::ParticleSystem::Settings& s = sparks->GetSettings();
    s.playOnAwake = false;
    s.lifetimeMin = s.lifetimeMax = 0.5f;
    s.speedMin = s.speedMax = 1.0f;
    s.startSize = 0.6f;
    s.startColor = s.endColor = {1, 1, 1, 1};
    s.shape = engine::ParticleSystem::Shape::Sphere;
    Step();
    EXPECT_EQ(sparks->ParticleCount(), 0);
    sparks->Emit(40);
    EXPECT_EQ(sparks->ParticleCount(), 40);
    RenderFrame();
    EXPECT_EQ(Stats().batches, 1);
    EXPECT_EQ(Stats().instances, 40);
    EXPECT_GT(CountPixels(Lit), 20);
    Simulate(0.6);
    EXPECT_EQ(sparks->ParticleCount(), 0);
    RenderFrame();
    EXPECT_EQ(CountPixels(Lit), 0);
}

TEST_F(TextParticleTest, PlayingEmitsAtItsRateUntilStopped) {
    engine::Object* o = Create("Trail");
    auto* trail = o->AddComponent<engine::ParticleSystem>();
    engine::ParticleSystem::Settings& s = trail->GetSettings();
    s.playOnAwake = false;
    s.rate = 30.0f;
    s.lifetimeMin = s.lifetimeMax = 10.0f;
    s.burstCount = 5;
    trail->Play();
    EXPECT_TRUE(trail->IsPlaying());
    EXPECT_EQ(trail->ParticleCount(), 5);  // the burst
    Simulate(0.5);
    EXPECT_NEAR(trail->ParticleCount(), 5 + 15, 1);
    trail->Stop();
    const int atStop = trail->ParticleCount();
    Simulate(0.5);
    EXPECT_EQ(trail->ParticleCount(), atStop);  // no new ones, the old ones live on
    EXPECT_TRUE(trail->IsAlive());
    trail->Stop(true);
    EXPECT_EQ(trail->ParticleCount(), 0);
    EXPECT_FALSE(trail->IsAlive());
}

TEST_F(TextParticleTest, AParticleSystemPlaysOnItsFirstFrameByDefault) {
    engine::Object* o = Create("Burst");
    auto* burst = o->AddComponent<engine::ParticleSystem>();
    burst->GetSettings().burstCount = 12;
    burst->GetSettings().rate = 0.0f;
    burst->GetSettings().looping = false;
    EXPECT_FALSE(burst->IsPlaying());
    Step();
    EXPECT_EQ(burst->ParticleCount(), 12);
    Simulate(1.1);
    EXPECT_FALSE(burst->IsPlaying());
}

}  // namespace
}  // namespace testing_support
