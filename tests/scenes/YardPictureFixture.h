#pragma once

#include "engine/i18n/Localization.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/UiRect.h"
#include "engine/core/Time.h"
#include "game/AbnormalType.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "tests/scenes/GameScenesTest.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

/// The game scene with its HUD rendered offscreen, in English, as a player sees it in a window of
/// Window()'s size. Every picture taken with a name is also written under
/// artifacts/<PictureFolder()> for people to look at.
class YardPictureFixture : public GameScenesTest {
public:
    /// RGBA8 pixels, rows top first.
    struct Frame {
        glm::ivec2 size{0};
        std::vector<std::uint8_t> rgba;

        glm::ivec3 At(int x, int y) const {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
            return {rgba[i], rgba[i + 1], rgba[i + 2]};
        }
        /// Pixels inside `rect` (window pixels, y down) whose colour is within `tolerance` of `colour`
        /// in every channel.
        int CountNear(const engine::UiRect& rect, glm::ivec3 colour, int tolerance) const {
            int n = 0;
            for (int y = std::max(0, static_cast<int>(rect.min.y)); y < std::min(size.y, static_cast<int>(rect.max.y)); ++y)
                for (int x = std::max(0, static_cast<int>(rect.min.x)); x < std::min(size.x, static_cast<int>(rect.max.x)); ++x) {
                    const glm::ivec3 d = glm::abs(At(x, y) - colour);
                    n += d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
                }
            return n;
        }
        /// Pixels of `rect` that differ from `other` by more than `tolerance` in some channel.
        int CountDifferent(const Frame& other, const engine::UiRect& rect, int tolerance) const {
            int n = 0;
            for (int y = std::max(0, static_cast<int>(rect.min.y)); y < std::min(size.y, static_cast<int>(std::ceil(rect.max.y))); ++y)
                for (int x = std::max(0, static_cast<int>(rect.min.x)); x < std::min(size.x, static_cast<int>(std::ceil(rect.max.x)));
                     ++x) {
                    const glm::ivec3 d = glm::abs(At(x, y) - other.At(x, y));
                    n += std::max({d.x, d.y, d.z}) > tolerance;
                }
            return n;
        }
        /// Mean of (r + g + b) / 3 inside `rect`.
        double MeanLevel(const engine::UiRect& rect) const {
            double sum = 0.0;
            int n = 0;
            for (int y = std::max(0, static_cast<int>(rect.min.y)); y < std::min(size.y, static_cast<int>(rect.max.y)); ++y)
                for (int x = std::max(0, static_cast<int>(rect.min.x)); x < std::min(size.x, static_cast<int>(rect.max.x)); ++x) {
                    const glm::ivec3 c = At(x, y);
                    sum += (c.x + c.y + c.z) / 3.0;
                    ++n;
                }
            return n ? sum / n : 0.0;
        }
    };

protected:
    /// The window the yard is drawn for; 1280 x 720 unless a test says otherwise.
    virtual glm::ivec2 Window() const { return {1280, 720}; }
    /// The folder under artifacts/ that this fixture's pictures go to.
    virtual const char* PictureFolder() const = 0;
    /// The scene the pictures are of: the yard unless a fixture says otherwise.
    virtual const char* StartScene() const { return "13_3"; }
    /// The kind of anomaly the yard's first night sets up, or the usual draw.
    virtual std::optional<AbnormalType> FirstNight() const { return std::nullopt; }

    std::optional<engine::AppHostOptions> HostOptions() const override {
        engine::AppHostOptions options;
        options.video = engine::VideoBackend::Auto;
        options.size = Window();
        options.vsync = false;
        options.ui = true;
        return options;
    }
    void BeforeSceneLoad() override {
        engine::Localization::SetCurrentLanguage("English");
        m_Render = &GetHost().Render();
    }
    /// The seed of the yard's run: its nights, and so where its people and threats stand, follow
    /// from it (GameData::BeginRun), whatever the scene's build drew before. The pictures are of
    /// what the first night placed, so each fixture pins where that is.
    virtual std::uint64_t RunSeed() const { return 1; }
    void SetUp() override {
        if (const std::optional<AbnormalType> kind = FirstNight()) GameManager::FirstNightKind = *kind;
        GameData::SetNextRunSeed(RunSeed());
        GameScenesTest::SetUp();
        ASSERT_TRUE(m_Render->HasGpu()) << "no offscreen GL context";
        GetEngine().Scenes().LoadScene(StartScene());
        Wait(0.5);
        if (std::string_view(StartScene()) != "13_3") return;
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
    }

    void TearDown() override {
        engine::Time::SetTimeScale(1.0f);
        GameScenesTest::TearDown();
    }

    /// Rendered frames are slow under the sanitizers: panels' tweens need no 60 frames a second.
    void Wait(double seconds) { Simulate(seconds, 0.05); }

    /// Turns the lookout (body about its up axis, the head's pivot up or down) to look at `at`.
    void LookFromTower(const glm::vec3& at) {
        Player* player = m_Manager->player.Get();
        engine::Object* pivot = player->firstPensonTrans.Get();
        const glm::vec3 d = glm::normalize(at - pivot->GetTransform().Position());
        player->GetTransform().SetEulerAngles({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f});
        pivot->GetTransform().SetLocalEulerAngles({-glm::degrees(std::asin(d.y)), 0.0f, 0.0f});
    }
    /// Zooms the lookout in (the zoom's mask shown as a lookout sees it), then holds the game's
    /// time still again for the pictures.
    void ZoomIn() {
        engine::Time::SetTimeScale(1.0f);
        m_Manager->player->SetIsZoom(true);
        Wait(0.6);
        engine::Time::SetTimeScale(0.0f);
    }

    /// The frame drawn by one more step of `dt` (0 draws the same moment again); written as
    /// `name`.png unless the name is empty.
    Frame Shoot(const std::string& name, double dt = kFrame) {
        Step(dt);
        Frame frame;
        EXPECT_TRUE(m_Render->GetRenderer()->ReadPixels(frame.rgba, frame.size));
        if (!name.empty()) {
            const std::filesystem::path file = std::filesystem::path(NC_ARTIFACT_DIR) / PictureFolder() / (name + ".png");
            std::string error;
            EXPECT_TRUE(engine::Screenshot::WritePng(file, frame.rgba, frame.size, error)) << error;
        }
        return frame;
    }

    /// The host's.
    engine::RenderSystem* m_Render = nullptr;
    GameManager* m_Manager = nullptr;
};

}  // namespace testing_support
