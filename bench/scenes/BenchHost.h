#pragma once

#include "engine/app/AppHost.h"
#include "engine/app/ProcessTuning.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

/// The game's host as `night-checkpoint` makes it (apps/main.cpp): headless, or rendered offscreen
/// at 1280x720 with no vsync; no sound device and no SDL devices either way; the UI always. The
/// preference file is a scratch one of the benchmark's own, never the player's.
inline engine::AppHostOptions BenchHostOptions(bool rendered, std::uint64_t seed, const std::string& prefsName) {
    if (rendered) {
        engine::TuneProcessForRendering();  // as the game does first thing
        setenv("LP_NUM_THREADS", "2", 0);   // Mesa reads it when the first context is made
    }
    engine::Log::SetEnabled(false);
    engine::AppHostOptions options;
    options.engine.seed = seed;
    options.prefsFile = std::filesystem::temp_directory_path() / prefsName;
    options.video = rendered ? engine::VideoBackend::Auto : engine::VideoBackend::None;
    options.size = {1280, 720};
    options.vsync = false;
    options.audio = engine::AudioBackend::None;
    options.ui = true;
    return options;
}
