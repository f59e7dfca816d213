/*
 * Connects the game to the preference store, the mixer, the renderer and the input device, and
 * decides which seed a run plays. Settings are written to the store first or cached alongside it,
 * then passed on to whatever uses them at once; a missing renderer only skips that second step.
 * For runs, the SetNextRun methods leave a pending choice, which BeginRun uses up to fix the seed,
 * the daily state and the random source together.
 */
#include "game/GameData.h"

#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/i18n/Localization.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "game/ControlNames.h"
#include "game/PrefKeys.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {


// Without a current input device, no button counts as pressed.
bool ButtonDown(std::string_view name) {
    const engine::Input* input = engine::Input::Current();
    return input && input->GetButtonDown(name);
}

/// UTF-16 code units of UTF-8 text; a malformed byte stands for itself as one unit.
std::vector<std::uint32_t> Utf16Units(std::string_view text) {
    std::vector<std::uint32_t> units;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = b0;
        std::size_t length = 1;
        if (b0 >= 0xF0 && b0 < 0xF8) {
            cp = b0 & 0x07u;
            length = 4;
        } else if (b0 >= 0xE0) {
            cp = b0 & 0x0Fu;
            length = 3;
        } else if (b0 >= 0xC0) {
            cp = b0 & 0x1Fu;
            length = 2;
        }
        // A single byte must be ASCII, which rejects a stray continuation byte; a longer sequence
        // must fit in what is left of the text, so the loop below cannot read past its end.
        bool valid = length == 1 ? b0 < 0x80 : i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // Steps over one byte only, so a character that starts right after a broken lead byte is
        // still decoded.
        if (!valid) {
            units.push_back(b0);
            ++i;
            continue;
        }
        // Beyond 16 bits a character becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // whose upper bits give D83D and lower ten bits DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(0xD800 + (cp >> 10));
            units.push_back(0xDC00 + (cp & 0x3FF));
        } else {
            units.push_back(cp);
        }
        i += length;
    }
    return units;
}

}  // namespace

float GameData::Sensitivity() {
    // The cache starts at -1, meaning not read yet. Comparing with -0.1 lets a sensitivity of 0
    // count as a cached value.
    if (m_Sensitivity < -0.1f) m_Sensitivity = engine::Prefs::GetFloat(prefkeys::kSensitivity, 1.0f);
    return m_Sensitivity;
}

void GameData::SetSensitivity(float value) {
    m_Sensitivity = value;
    engine::Prefs::SetFloat(prefkeys::kSensitivity, value);
}

float GameData::BGMVolume() { return engine::Prefs::GetFloat(prefkeys::kBGMVolume, 1.0f); }

void GameData::SetBGMVolume(float value) {
    engine::Prefs::SetFloat(prefkeys::kBGMVolume, value);
    // The store keeps the linear gain and the mixer gets decibels: 0.5 is stored as 0.5 and sent
    // as about -6.
    AudioManager::Instance()->SetMixerVolume(LinearToDecibel(value), sounds::kMusicVolume);
}

float GameData::SFXVolume() { return engine::Prefs::GetFloat(prefkeys::kSFXVolume, 1.0f); }

void GameData::SetSFXVolume(float value) {
    engine::Prefs::SetFloat(prefkeys::kSFXVolume, value);
    AudioManager::Instance()->SetMixerVolume(LinearToDecibel(value), sounds::kEffectsVolume);
}

bool GameData::Captions() { return engine::Prefs::GetInt(prefkeys::kCaptions, 1) != 0; }

void GameData::SetCaptions(bool on) { engine::Prefs::SetInt(prefkeys::kCaptions, on ? 1 : 0); }

bool GameData::InvertLook() { return engine::Prefs::GetInt(prefkeys::kInvertLook, 0) != 0; }
void GameData::SetInvertLook(bool on) { engine::Prefs::SetInt(prefkeys::kInvertLook, on ? 1 : 0); }
bool GameData::PauseOnFocusLoss() { return engine::Prefs::GetInt(prefkeys::kPauseOnFocusLoss, 1) != 0; }
void GameData::SetPauseOnFocusLoss(bool on) { engine::Prefs::SetInt(prefkeys::kPauseOnFocusLoss, on ? 1 : 0); }
bool GameData::ColourBlindPalette() { return engine::Prefs::GetInt(prefkeys::kColourBlindPalette, 0) != 0; }
void GameData::SetColourBlindPalette(bool on) { engine::Prefs::SetInt(prefkeys::kColourBlindPalette, on ? 1 : 0); }

bool GameData::Fullscreen() { return engine::Prefs::GetInt(prefkeys::kFullscreen, 0) != 0; }

void GameData::SetFullscreen(bool on) {
    engine::Prefs::SetInt(prefkeys::kFullscreen, on ? 1 : 0);
    // The choice is stored in any case, but the window is switched only when its mode really
    // differs.
    if (engine::RenderSystem* render = engine::RenderSystem::Current(); render && render->IsFullscreen() != on) render->SetFullscreen(on);
}

bool GameData::Vsync() { return engine::Prefs::GetInt(prefkeys::kVsync, 1) != 0; }

void GameData::SetVsync(bool on) {
    engine::Prefs::SetInt(prefkeys::kVsync, on ? 1 : 0);
    if (engine::RenderSystem* render = engine::RenderSystem::Current()) render->SetVsync(on);
}

float GameData::RenderScale() {
    const float stored = engine::Prefs::GetFloat(prefkeys::kRenderScale, 1.0f);
    // A hand-edited file may hold anything; NaN fails every comparison and so reads as 1.
    return stored >= kMinRenderScale && stored <= 1.0f ? stored : (stored < kMinRenderScale ? kMinRenderScale : 1.0f);
}

void GameData::SetRenderScale(float scale) {
    // Finiteness is tested first because clamp would let NaN through; NaN and both infinities
    // become 1, while 0.2 becomes 0.5.
    scale = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
    engine::Prefs::SetFloat(prefkeys::kRenderScale, scale);
    if (engine::RenderSystem* render = engine::RenderSystem::Current()) render->SetRenderScale(scale);
}

int GameData::Quality() {
    const int stored = engine::Prefs::GetInt(prefkeys::kQuality, -1);
    // Anything outside the three presets reads as not chosen, like a missing entry.
    return stored >= 0 && stored <= 2 ? stored : -1;
}

void GameData::SetQuality(int level) {
    // Clamping means -1 cannot be stored here: once a preset is set, this method cannot return to
    // "not chosen".
    level = std::clamp(level, 0, 2);
    engine::Prefs::SetInt(prefkeys::kQuality, level);
    if (engine::RenderSystem* render = engine::RenderSystem::Current()) render->SetQualityLevel(level);
}

void GameData::ApplyDisplaySettings(bool fullscreen) {
    engine::RenderSystem* render = engine::RenderSystem::Current();
    if (!render) return;
    render->SetVsync(Vsync());
    render->SetRenderScale(RenderScale());
    // With no preset chosen, the renderer keeps the level it already has.
    if (Quality() >= 0) render->SetQualityLevel(Quality());
    // Can only turn fullscreen on; passing false leaves the window as it is.
    if (fullscreen && !render->IsFullscreen()) render->SetFullscreen(true);
}

float GameData::LinearToDecibel(float linearVolume) {
    // The logarithm of 0 is minus infinity, so silence gets a finite level instead. Gains are
    // expected to be 0 or more; 0.1 gives -20.
    if (linearVolume == 0.0f) return -144.0f;
    return 20.0f * std::log10(linearVolume);
}

std::string GameData::GetLanguage(std::string_view key) { return engine::Localization::Translate(key, true); }

engine::TimerHandle GameData::DelayEvent(float time, std::function<void()> action) {
    return engine::Timers::Delay(time, std::move(action), {.realTime = true});
}

glm::vec2 GameData::GetRotateInput() {
    const engine::Input* input = engine::Input::Current();
    if (!input) return glm::vec2(0.0f);
    const glm::vec2 level(input->GetAxisLevel(controls::kLookX), input->GetAxisLevel(controls::kLookY));
    const glm::vec2 motion(input->GetAxisDelta(controls::kLookX), input->GetAxisDelta(controls::kLookY));
    const float frame = engine::Time::UnscaledDeltaTime();
    // A frame of no time turns nothing, whatever moved in it.
    glm::vec2 rate = frame > 0.0f ? level + motion / frame : level;
    // Applied to the sum, so stick and mouse are inverted alike. Before that, a motion of 5 in a
    // 0.01 s frame counts as a rate of 500, which times the frame is 5 again.
    if (InvertLook()) rate.y = -rate.y;
    return rate;
}
bool GameData::GetMark() { return ButtonDown(controls::kMark); }
bool GameData::GetZoom() { return ButtonDown(controls::kZoom); }
bool GameData::GetPass() { return ButtonDown(controls::kPass); }
bool GameData::GetNightVision() { return ButtonDown(controls::kNightVision); }
bool GameData::GetSpeedUp() { return ButtonDown(controls::kSpeedUp); }

std::string GameData::UnicodeList(std::string_view str) {
    std::vector<std::uint32_t> units = Utf16Units(str);
    // Sorting has to come first, since unique drops only neighbouring duplicates: "abca" ends as
    // "61,62,63,".
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    std::string text;
    for (std::uint32_t u : units) text += fmt::format("{:x},", u);
    return text;
}

void GameData::KeepUnicode(std::string_view str) { engine::Log::Info("{}", UnicodeList(str)); }

// Setting a seed cancels a pending daily run, and SetNextRunDaily drops a pending seed, so the
// later call wins.
void GameData::SetNextRunSeed(std::uint64_t seed) {
    s_NextSeed = seed;
    s_NextDaily = false;
}

void GameData::SetNextRunDaily() {
    s_NextSeed.reset();
    s_NextDaily = true;
}

void GameData::SetNextRunOrdinary() {
    s_NextDaily = false;
    // Without this, BeginRun would take the next run for a restart of the daily one.
    s_Daily = false;
    s_DailyDate.clear();
}

std::uint64_t GameData::BeginRun() {
    // Daily when one is pending, or when the last run was daily and no seed has been set since; an
    // explicit seed therefore ends the daily run.
    if (s_NextDaily || (s_Daily && !s_NextSeed)) {
        // A daily run keeps the day it was started on, also when it is started again after
        // midnight: its seed is that day's.
        if (s_NextDaily || s_DailyDate.empty()) s_DailyDate = UtcDate(Now());
        s_Daily = true;
        s_RunSeed = DailySeed(s_DailyDate);
    } else {
        s_Daily = false;
        s_DailyDate.clear();
        // A drawn seed is 32 bits: short enough to read off the win panel and type again.
        s_RunSeed = s_NextSeed ? *s_NextSeed : engine::Random::NextU32();
    }
    // A pending choice serves one run. Starting again after a seeded run draws a new seed unless
    // one is set again.
    s_NextSeed.reset();
    s_NextDaily = false;
    // Comes after the seed is settled, because a drawn seed is taken from the random source's
    // earlier state.
    engine::Random::InitState(s_RunSeed);
    engine::Log::Info("Run seed {}{}", s_RunSeed, s_Daily ? " (daily run of " + s_DailyDate + ")" : std::string());
    return s_RunSeed;
}

std::uint32_t GameData::DailySeed(std::string_view utcDate) {
    std::uint32_t hash = 2166136261u;
    for (char c : utcDate) {
        // The cast keeps a negative char from being sign-extended into the upper bits; the
        // multiplication wraps modulo 2^32, as the hash requires.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::time_t GameData::Now() { return s_Clock ? s_Clock() : std::time(nullptr); }

void GameData::SetClockForTesting(std::function<std::time_t()> clock) { s_Clock = std::move(clock); }

std::string GameData::UtcDate(std::time_t time) {
    std::tm parts{};
    // If the time cannot be converted, the placeholder has the same ten characters as a date.
    if (!gmtime_r(&time, &parts)) return "----------";
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 print as 2000-01.
    return fmt::format("{:04}-{:02}-{:02}", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

std::string GameData::LocalDate(std::time_t time) {
    std::tm parts{};
    if (!localtime_r(&time, &parts)) return UtcDate(time);
    return fmt::format("{:04}-{:02}-{:02}", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// Stored preferences and the last run's seed stay; the -1 makes the next Sensitivity call read the
// store again.
void GameData::ResetCacheForTesting() {
    m_Sensitivity = -1.0f;
    s_NextSeed.reset();
    s_NextDaily = false;
    s_Daily = false;
    s_DailyDate.clear();
    s_Clock = nullptr;
}
