#pragma once

#include "effects/GameRendererData.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderSystem.h"
#include "engine/app/ProcessTuning.h"
#include "engine/ui/UiSystem.h"
#include "scenes/GameScenes.h"


#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

/// The game as a player sees it: the yard rendered at 1280x720 with its HUD, offscreen, with the
/// rasteriser on two threads. Made, it has loaded the yard and drawn its first frame.
class RenderedYard {
public:
    using Clock = std::chrono::steady_clock;

    RenderedYard() {
        engine::TuneProcessForRendering();  // as the game does first thing (apps/main.cpp)
        setenv("LP_NUM_THREADS", "2", 0);  // Mesa reads it when the first context is made
        engine::Log::SetEnabled(false);
        engine::SurfaceOptions options;
        options.size = {1280, 720};
        options.vsync = false;
        m_Render.emplace(engine, options);
        if (!m_Render->HasGpu()) return;
        m_Render->SetPipeline(GameRendererData());
        engine::UiSystem::Options uiOptions;
        uiOptions.screenSize = {1280, 720};
        m_Ui.emplace(engine, uiOptions);
        m_Render->SetOverlaySource([this](glm::ivec2 size) -> const engine::OverlayList& { return m_Ui->OverlayFor(size); });
        m_Audio.emplace(engine, engine::AudioBackend::None);
        RegisterGameScenes(engine.Scenes());
        // The load as the game does it: the scene is built, then its first frame is drawn.
        const auto start = Clock::now();
        engine.Scenes().LoadScene("13_3");
        m_BuildMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        engine.Tick(1.0 / 60.0);
        glFinish();
        m_LoadMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    ~RenderedYard() {
        engine.Scenes().UnloadAll();
        engine::Log::SetEnabled(true);
    }
    RenderedYard(const RenderedYard&) = delete;
    RenderedYard& operator=(const RenderedYard&) = delete;

    bool HasGpu() const { return m_Render->HasGpu(); }
    engine::RenderSystem& Render() { return *m_Render; }
    /// Building the scene and drawing its first frame (the renderer's warm-up included), waited
    /// for until drawn.
    double LoadMilliseconds() const { return m_LoadMilliseconds; }
    /// Of the load, building the scene (no GL).
    double BuildMilliseconds() const { return m_BuildMilliseconds; }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Tick(1.0 / 60.0);
        glFinish();  // queued frames are not the next measured frame's
    }
    /// One frame, waited for until drawn, in milliseconds.
    double TimedFrame() {
        const auto start = Clock::now();
        engine.Tick(1.0 / 60.0);
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    engine::Engine engine;
    engine::Platform platform{engine, {.prefsFile = std::filesystem::temp_directory_path() / "nc-bench-prefs.json"}};

private:
    std::optional<engine::RenderSystem> m_Render;
    std::optional<engine::UiSystem> m_Ui;
    std::optional<engine::AudioSystem> m_Audio;
    double m_LoadMilliseconds = 0.0;
    double m_BuildMilliseconds = 0.0;
};
