#include "actors/Guard.h"
#include "actors/Observer.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "tests/content/KitPictureFixture.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

using namespace content;
using engine::Object;

namespace testing_support {
namespace {

const std::filesystem::path kArtifacts = NC_ARTIFACT_DIR;

/// The kit's figures in a row, one per pose and variant, rendered offscreen at night, at night
/// with the night vision's glow (the skin's; the device's own picture is NightVisionSheetTest's),
/// and brightly lit.
class KitPictureTest : public KitPictureFixture {
protected:
    struct Figure {
        const char* label;
        engine::Template source;
        std::function<void(Object&)> pose;
        /// Places in the row it takes: a fallen figure lies across more than one.
        float slots = 1.0f;
    };

    static std::function<void(Object&)> Animate(std::function<void(engine::Animator&)> set) {
        return [set](Object& o) { set(*o.GetComponent<engine::Animator>()); };
    }
    static std::function<void(Object&)> Observe(std::function<void(Observer&)> set) {
        return [set](Object& o) { set(*o.GetComponent<Observer>()); };
    }
    static std::function<void(Object&)> IdlePose(float pose) {
        return Animate([pose](engine::Animator& a) { a.SetFloat("Pose", pose); });
    }
    /// An anomaly of the look or the body on an evacuee standing in the relaxed idle.
    static std::function<void(Object&)> Anomaly(std::function<void(Observer&)> set) {
        return [set](Object& o) {
            o.GetComponent<engine::Animator>()->SetFloat("Pose", 0.0f);
            set(*o.GetComponent<Observer>());
        };
    }

    static std::vector<Figure> Lineup() {
        using A = engine::Animator;
        return {
            {"idle", EvacueeTemplate(), IdlePose(0)},
            {"arms crossed", EvacueeTemplate(), IdlePose(1)},
            {"hands behind", EvacueeTemplate(), IdlePose(2)},
            {"walk", EvacueeTemplate(), Animate([](A& a) { a.SetFloat("Speed", 1.0f); })},
            {"run", EvacueeTemplate(), Animate([](A& a) { a.SetFloat("Speed", 2.0f); })},
            {"hands up", EvacueeTemplate(), Animate([](A& a) { a.SetTrigger("Marked"); })},
            {"sit", EvacueeTemplate(), Observe([](Observer& o) { o.SetAbnormalAnimation(AbnormalType::坐在地上); })},
            {"dance", EvacueeTemplate(), Observe([](Observer& o) { o.SetAbnormalAnimation(AbnormalType::跳舞); })},
            {"kowtow", EvacueeTemplate(), Observe([](Observer& o) { o.SetAbnormalAnimation(AbnormalType::磕头); })},
            {"fall forward", EvacueeTemplate(), Animate([](A& a) {
                 a.SetBool("Front", true);
                 a.SetBool("Death", true);
             }),
             2.0f},
            {"fall backward", EvacueeTemplate(), Animate([](A& a) { a.SetBool("Death", true); }), 2.0f},
            {"twisted", EvacueeTemplate(), Anomaly([](Observer& o) { o.SetAbnormalDistortion(); })},
            {"blank face", EvacueeTemplate(), Anomaly([](Observer& o) { o.SetAbnormalApp(AbnormalType::脸上有东西); })},
            {"wrapped head", EvacueeTemplate(), Anomaly([](Observer& o) { o.SetAbnormalApp(AbnormalType::头被包住); })},
            {"blue clothes", EvacueeTemplate(), Anomaly([](Observer& o) { o.SetAbnormalApp(AbnormalType::蓝色衣服); })},
            {"head shaker", HeadShakerTemplate(), IdlePose(0)},
            {"mysterious", MysteriousPersonTemplate(), IdlePose(0)},
            {"guard", GuardTemplate(), [](Object&) {}},
            {"guard marked", GuardTemplate(), Animate([](A& a) { a.SetTrigger("Marked"); })},
        };
    }
    static constexpr float kSpacing = 1.15f;
    /// Where each figure of the lineup stands along X, the row centred on the origin.
    static std::vector<float> SlotsX(const std::vector<Figure>& lineup) {
        float total = 0.0f;
        for (const Figure& f : lineup) total += f.slots;
        std::vector<float> xs;
        float at = -0.5f * total * kSpacing;
        for (const Figure& f : lineup) {
            xs.push_back(at + 0.5f * f.slots * kSpacing);
            at += f.slots * kSpacing;
        }
        return xs;
    }

    /// The kit pictures' night and a sun for the bright look.
    void BuildStage() {
        m_Night = BuildNight();
        Object* sun = Create("Sun");
        sun->GetTransform().SetEulerAngles({35.0f, 25.0f, 0.0f});
        auto* sunLight = sun->AddComponent<engine::Light>();
        sunLight->SetType(engine::LightType::Directional);
        sunLight->SetIntensity(1.1f);
        m_Bright.push_back(sun);
    }

    void SetLighting(bool bright) {
        for (Object* o : m_Night) o->SetActive(!bright);
        for (Object* o : m_Bright) o->SetActive(bright);
        engine::RenderSettings& env = engine::RenderSettings::Of(ActiveScene());
        env.ambient = {};
        if (bright) {
            env.ambient.sky = {0.45f, 0.47f, 0.52f};
            env.ambient.ground = {0.25f, 0.24f, 0.22f};
        }
        env.fog.mode = bright ? engine::FogMode::Off : engine::FogMode::Exponential;
        env.fog.density = 0.006f;
    }

    void NightVision(bool on) {
        for (const auto& object : ActiveScene().Objects())
            if (auto* actor = object->GetComponent<Actor>()) actor->SetNightVision(on);
    }

    /// Spawns the lineup facing the camera at -Z, turned a little to show the falls' direction.
    std::vector<Object*> SpawnLineup() {
        const std::vector<Figure> lineup = Lineup();
        const std::vector<float> xs = SlotsX(lineup);
        std::vector<Object*> figures;
        for (std::size_t i = 0; i < lineup.size(); ++i) {
            Object* figure = Spawn(lineup[i].source, {xs[i], 0.0f, 0.0f}, 215.0f);
            lineup[i].pose(*figure);
            figures.push_back(figure);
        }
        // Long enough for every cross-fade and the falls; the kowtow is bowed down.
        Simulate(1.3);
        // Held still, so the night, the night vision and the daylight show the same pixels.
        for (Object* figure : figures) figure->GetComponent<engine::Animator>()->SetEnabled(false);
        return figures;
    }

    /// Pixels of `frame` in figure `i`'s slot (its column, the whole height) that differ from the
    /// same view without figures.
    int FigurePixels(const Frame& frame, const Frame& empty, const engine::Camera& camera, float x, float slots,
                     int threshold = 36) const {
        const float left = camera.WorldToScreenPoint({x - 0.48f * slots * kSpacing, 0.5f, 0.0f}).x;
        const float right = camera.WorldToScreenPoint({x + 0.48f * slots * kSpacing, 0.5f, 0.0f}).x;
        int count = 0;
        for (int y = 0; y < frame.size.y; ++y)
            for (int px = std::max(0, static_cast<int>(left)); px < std::min(frame.size.x, static_cast<int>(right));
                 ++px)
                count += Frame::Difference(frame.At(px, y), empty.At(px, y)) > threshold;
        return count;
    }

    /// Mean brightness (0..255) of the pixels where `reference` differs from `empty`.
    static float FigureBrightness(const Frame& frame, const Frame& reference, const Frame& empty) {
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < frame.size.y; ++y)
            for (int x = 0; x < frame.size.x; ++x) {
                if (Frame::Difference(reference.At(x, y), empty.At(x, y)) <= 36) continue;
                const glm::u8vec4 p = frame.At(x, y);
                sum += (p.r + p.g + p.b) / 3.0;
                ++count;
            }
        return count ? static_cast<float>(sum / count) : 0.0f;
    }

    static void Save(const std::filesystem::path& file, const std::vector<const Frame*>& rows) {
        Frame sheet;
        sheet.size = {rows.front()->size.x, 0};
        for (const Frame* row : rows) {
            sheet.size.y += row->size.y;
            sheet.rgba.insert(sheet.rgba.end(), row->rgba.begin(), row->rgba.end());
        }
        std::string error;
        EXPECT_TRUE(engine::Screenshot::WritePng(file, sheet.rgba, sheet.size, error)) << error;
        std::printf("kit picture: %s\n", file.string().c_str());
    }

    /// `frames` of one height side by side, left to right.
    static Frame Beside(const std::vector<const Frame*>& frames) {
        Frame out;
        out.size = {0, frames.front()->size.y};
        for (const Frame* f : frames) out.size.x += f->size.x;
        for (int y = 0; y < out.size.y; ++y)
            for (const Frame* f : frames) {
                const auto begin = f->rgba.begin() + static_cast<std::ptrdiff_t>(y) * f->size.x * 4;
                out.rgba.insert(out.rgba.end(), begin, begin + static_cast<std::ptrdiff_t>(f->size.x) * 4);
            }
        return out;
    }

    /// A band of `frame`: rows [top, top + height), columns [left, left + width).
    static Frame Crop(const Frame& frame, int left, int top, int width, int height) {
        Frame out;
        out.size = {width, height};
        for (int y = top; y < top + height; ++y) {
            const auto begin = frame.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * frame.size.x + left) * 4;
            out.rgba.insert(out.rgba.end(), begin, begin + static_cast<std::ptrdiff_t>(width) * 4);
        }
        return out;
    }

    std::vector<Object*> m_Night;
    std::vector<Object*> m_Bright;
};

TEST_F(KitPictureTest, EveryPoseAndVariantShowsAtNightWithNightVisionAndInBrightLight) {
    StartRenderer({1920, 400});
    BuildStage();
    engine::Camera* camera = PlaceCamera({0.0f, 3.4f, -19.0f}, {0.0f, 0.9f, 0.0f}, 15.5f);
    SetLighting(false);
    const Frame emptyNight = Render();
    SetLighting(true);
    const Frame emptyBright = Render();

    const std::vector<Object*> figures = SpawnLineup();
    SetLighting(false);
    const Frame night = Render();
    NightVision(true);
    const Frame glow = Render();
    NightVision(false);
    SetLighting(true);
    const Frame bright = Render();
    std::filesystem::create_directories(kArtifacts);
    Save(kArtifacts / "kit_poses.png", {&night, &glow, &bright});
    for (const std::string& e : m_Render->GetRenderer()->ShaderErrors()) ADD_FAILURE() << e;

    const std::vector<Figure> lineup = Lineup();
    const std::vector<float> xs = SlotsX(lineup);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        SCOPED_TRACE(lineup[i].label);
        const int lit = FigurePixels(bright, emptyBright, *camera, xs[i], lineup[i].slots);
        // The night behind them is no longer black (the display transform lifts it): a figure counts
        // where it stands 24 levels off it. Without the device most figures already read so; that
        // the device lifts them is the brightness check below.
        const int glowing = FigurePixels(glow, emptyNight, *camera, xs[i], lineup[i].slots, 24);
        // What night vision lifts: the skin (face, hands), a good 60 levels; the rest stays as it was.
        const int warm = FigurePixels(glow, night, *camera, xs[i], lineup[i].slots, 180);
        std::printf("%-14s lit %5d px, glowing %5d px, of them warm %4d px\n", lineup[i].label, lit, glowing, warm);
        EXPECT_GT(lit, 1200) << "the figure shows in light";
        EXPECT_GT(glowing, 1200) << "the figure shows in night vision";
        EXPECT_GT(warm, 20) << "some of its skin glows";
        EXPECT_LT(warm, glowing / 4) << "and no more than the skin: the clothes stay cold";
    }
    const float nightLevel = FigureBrightness(night, bright, emptyBright);
    const float glowLevel = FigureBrightness(glow, bright, emptyBright);
    EXPECT_GT(glowLevel, nightLevel + 5.0f) << "the glowing skin lifts the people out of the dark";
}

TEST_F(KitPictureTest, FromTheTowerThroughTheScopeEveryFigureIsSeen) {
    StartRenderer({1280, 720});
    BuildStage();
    // 50 m away and 10 m up, a 30 degree field of view: the zoomed scope.
    engine::Camera* camera = PlaceCamera({0.0f, 10.0f, -49.0f}, {0.0f, 0.9f, 0.0f}, 30.0f);
    SetLighting(false);
    const Frame emptyNight = Render();
    SetLighting(true);
    const Frame emptyBright = Render();

    const std::vector<Object*> figures = SpawnLineup();
    SetLighting(false);
    const Frame night = Render();
    NightVision(true);
    const Frame glow = Render();
    NightVision(false);
    SetLighting(true);
    const Frame bright = Render();
    std::filesystem::create_directories(kArtifacts);
    Save(kArtifacts / "kit_distance.png", {&night, &glow, &bright});
    // The same three at the size a player sees them, without the empty yard around.
    const std::vector<Figure> lineup = Lineup();
    const std::vector<float> xs = SlotsX(lineup);
    const glm::vec3 left = camera->WorldToScreenPoint({xs.front() - 1.0f, 0.0f, 0.0f});
    const glm::vec3 top = camera->WorldToScreenPoint({0.0f, 2.6f, 0.0f});
    const int x0 = std::max(0, static_cast<int>(left.x));
    const int y0 = std::max(0, static_cast<int>(top.y));
    const int width = std::min(1280 - x0, 2 * (640 - x0));
    const Frame crops[3] = {Crop(night, x0, y0, width, 90), Crop(glow, x0, y0, width, 90),
                            Crop(bright, x0, y0, width, 90)};
    Save(kArtifacts / "kit_distance_crop.png", {&crops[0], &crops[1], &crops[2]});

    for (std::size_t i = 0; i < figures.size(); ++i) {
        SCOPED_TRACE(lineup[i].label);
        const int lit = FigurePixels(bright, emptyBright, *camera, xs[i], lineup[i].slots);
        // The night behind them is no longer black (the display transform lifts it): a figure counts
        // where it stands 24 levels off it. Without the device most figures already read so; that
        // the device lifts them is the brightness check below.
        const int glowing = FigurePixels(glow, emptyNight, *camera, xs[i], lineup[i].slots, 24);
        std::printf("%-14s lit %4d px, glowing %4d px\n", lineup[i].label, lit, glowing);
        EXPECT_GT(lit, 60) << "dozens of pixels even lying down";
        EXPECT_GT(glowing, 60);
    }
}

TEST_F(KitPictureTest, ATintedCoatTakesTheColourWhileTheFaceAndHandsKeepTheSkin) {
    StartRenderer({320, 480});
    BuildStage();
    // Close up from the front: from the hood down to the hands.
    PlaceCamera({0.0f, 1.3f, 3.6f}, {0.0f, 1.22f, 0.0f}, 22.0f);
    SetLighting(true);
    const Frame empty = Render();
    Object* figure = Spawn(EvacueeTemplate());
    auto* observer = figure->GetComponent<Observer>();
    figure->GetComponent<engine::Animator>()->SetFloat("Pose", 0.0f);
    Simulate(1.0);
    // Held still, so every frame below shows the same pixels of the figure.
    figure->GetComponent<engine::Animator>()->SetEnabled(false);

    const struct {
        const char* name;
        glm::vec4 colour;
        /// Whether a clothing pixel reads as tinted, from its colour before and after.
        std::function<bool(glm::u8vec4, glm::u8vec4)> tinted;
    } kTints[] = {
        {"blue clothes", observer->blueClothing,
         [](glm::u8vec4, glm::u8vec4 p) { return p.b > 2 * p.r && p.b > p.g + p.g / 2; }},
        // One of the yard's hard-mode colours: muted olive, the coat a good deal darker in it.
        {"hard mode", {0.40f, 0.45f, 0.30f, 1.0f},
         [](glm::u8vec4 a, glm::u8vec4 p) { return Frame::Difference(a, p) > 60 && p.b < a.b; }},
    };
    const Frame natural = Render();
    std::vector<Frame> tinted;
    for (const auto& tint : kTints) {
        observer->SetClothingCol(tint.colour);
        tinted.push_back(Render());
    }
    observer->SetClothingCol(glm::vec4(1.0f));
    const Frame untinted = Render();
    SetLighting(false);
    const Frame dark = Render();
    observer->SetNightVision(true);
    const Frame glow = Render();
    observer->SetNightVision(false);
    std::filesystem::create_directories(kArtifacts);
    const Frame sheet = Beside({&natural, &tinted[0], &tinted[1], &dark, &glow});
    Save(kArtifacts / "kit_tint.png", {&sheet});

    // Which pixels show skin and which clothing, read from the untinted figure in daylight: the
    // skin is the one warm colour on it (r > g > b), the coat, hood and trousers are cool greys.
    auto warm = [](glm::u8vec4 p) { return p.r > p.g && p.g > p.b && p.r - p.b > 24; };
    std::vector<glm::ivec2> skin;
    std::vector<glm::ivec2> clothes;
    for (int y = 0; y < natural.size.y; ++y)
        for (int x = 0; x < natural.size.x; ++x) {
            const glm::u8vec4 p = natural.At(x, y);
            if (Frame::Difference(p, empty.At(x, y)) <= 36) continue;
            if (warm(p)) skin.push_back({x, y});
            else if (p.b > 60 && p.b >= p.r) clothes.push_back({x, y});
        }
    std::printf("tint picture: %zu skin pixels, %zu clothing pixels\n", skin.size(), clothes.size());
    ASSERT_GT(skin.size(), 200u) << "face and hands show";
    ASSERT_GT(clothes.size(), 8000u) << "coat, hood and trousers show";

    // Share of `pixels` for which `test(before, after)` holds.
    auto share = [](const std::vector<glm::ivec2>& pixels, const Frame& before, const Frame& after, auto&& test) {
        int hits = 0;
        for (const glm::ivec2& p : pixels) hits += test(before.At(p.x, p.y), after.At(p.x, p.y));
        return static_cast<float>(hits) / static_cast<float>(pixels.size());
    };
    auto unchanged = [](glm::u8vec4 a, glm::u8vec4 b) { return Frame::Difference(a, b) <= 3; };
    for (std::size_t i = 0; i < std::size(kTints); ++i) {
        SCOPED_TRACE(kTints[i].name);
        EXPECT_GT(share(skin, natural, tinted[i], unchanged), 0.97f) << "the face and the hands keep the skin colour";
        EXPECT_GT(share(clothes, natural, tinted[i], kTints[i].tinted), 0.9f) << "the clothing takes the tint";
        EXPECT_LT(share(clothes, natural, natural, kTints[i].tinted), 0.05f) << "and did not have it before";
    }
    EXPECT_GT(share(clothes, natural, untinted, unchanged), 0.97f) << "white takes the tint off";

    // At night the night vision's glow lifts both.
    auto lift = [&](const std::vector<glm::ivec2>& pixels) {
        double sum = 0.0;
        for (const glm::ivec2& p : pixels) {
            const glm::u8vec4 a = dark.At(p.x, p.y);
            const glm::u8vec4 b = glow.At(p.x, p.y);
            sum += ((b.r + b.g + b.b) - (a.r + a.g + a.b)) / 3.0;
        }
        return static_cast<float>(sum / static_cast<double>(pixels.size()));
    };
    std::printf("night vision lifts the skin by %.1f and the clothing by %.1f (of 255)\n", lift(skin), lift(clothes));
    EXPECT_GT(lift(skin), 30.0f) << "the skin glows";
    EXPECT_LT(lift(clothes), 2.0f) << "the clothing stays cold";
}

TEST_F(KitPictureTest, ACrowdOf150EvacueesDrawsInAFewInstancedBatches) {
    StartRenderer({640, 360});
    BuildStage();
    SetLighting(true);
    PlaceCamera({0.0f, 14.0f, -22.0f}, {0.0f, 0.0f, 6.0f}, 50.0f);
    for (int i = 0; i < 150; ++i)
        Spawn(EvacueeTemplate(), {-8.4f + 1.2f * static_cast<float>(i % 15), 0.0f, 1.2f * static_cast<float>(i / 15)},
              180.0f);
    Simulate(0.5);
    Render();
    const engine::FrameStats sunlit = m_Render->Stats();
    SetLighting(false);
    Render();
    const engine::FrameStats floodlit = m_Render->Stats();
    std::printf(
        "150 evacuees: sunlit %d draw calls, %d batches, %d instances, %lld triangles; floodlit %d draw calls, %d "
        "batches\n",
        sunlit.drawCalls, sunlit.batches, sunlit.instances, static_cast<long long>(sunlit.triangles),
        floodlit.drawCalls, floodlit.batches);
    RecordProperty("drawCalls", sunlit.drawCalls);
    RecordProperty("floodlitDrawCalls", floodlit.drawCalls);
    EXPECT_GE(sunlit.instances, 150 * 19) << "every part of every evacuee is drawn";
    // One batch per distinct part mesh (and the ground) when every evacuee sees the same light.
    EXPECT_LE(sunlit.batches, 16);
}

}  // namespace
}  // namespace testing_support
