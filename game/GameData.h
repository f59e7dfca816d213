#pragma once

#include "engine/core/Timers.h"
#include "game/GameMode.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// Process-wide state every part of the game reaches: the run flag, the mode, the player's
/// settings and their persistence, the control readers, delayed actions and translations.
/// Main thread only; lives for the whole process and survives every scene change.
class GameData {
public:
    GameData() = delete;

    /// A run was started from the main menu and the game scene is the current one.
    static inline bool InGame = false;
    static inline ::GameMode GameMode = ::GameMode::Normal;

    /// Look sensitivity; read from the store once per process, then from the cache.
    static float Sensitivity();
    static void SetSensitivity(float value);
    /// Music volume as a linear gain; read from the store on every call.
    static float BGMVolume();
    /// Stores the gain, then sets the mixer's "BGMVolume" to its level in decibels.
    static void SetBGMVolume(float value);
    static float SFXVolume();
    static void SetSFXVolume(float value);

    /// Captions of the threats' sounds (SoundCaptions), on unless the player turned them off; read
    /// from the store on every call.
    static bool Captions();
    /// Stores the choice; lines already shown go in the next frame when it is off.
    static void SetCaptions(bool on);

    /// The look's vertical axis upside down (a mouse or stick pushed up looks down).
    static bool InvertLook();
    static void SetInvertLook(bool on);
    /// A run opens its pause screen when the window loses focus.
    static bool PauseOnFocusLoss();
    static void SetPauseOnFocusLoss(bool on);
    /// The hard mode's crowd wears the colour-blind-safe palette (from the next night dressed).
    static bool ColourBlindPalette();
    static void SetColourBlindPalette(bool on);

    /// The display: stored, and applied at once to the renderer when there is one.
    static bool Fullscreen();
    static void SetFullscreen(bool on);
    static bool Vsync();
    static void SetVsync(bool on);
    /// Share of the window's resolution the 3D view is drawn at, kept within [kMinRenderScale, 1].
    static float RenderScale();
    static void SetRenderScale(float scale);
    static constexpr float kMinRenderScale = 0.5f;
    /// The renderer's preset, 0 to 2; -1 while the player has not chosen one (the boot's choice
    /// for the device stands).
    static int Quality();
    static void SetQuality(int level);
    /// Puts the stored display settings (vsync, scale, a chosen quality) into the renderer; the
    /// window mode only when `fullscreen` says so (a command line may have chosen it).
    static void ApplyDisplaySettings(bool fullscreen);

    /// -144 for exactly 0, else 20 log10(v); not clamped, so gains above 1 give positive levels.
    static float LinearToDecibel(float linearVolume);

    /// The phrase `key` in the current language with tokens replaced, or `key` itself.
    static std::string GetLanguage(std::string_view key);

    /// Runs `action` once after `time` seconds of real time (the speed-up and a paused clock
    /// change nothing). Belongs to the current scene: a scene change drops it unrun.
    static engine::TimerHandle DelayEvent(float time, std::function<void()> action);

    /// The look input as a rate, x from "Mouse X" and y from "Mouse Y": a held level (a stick) as
    /// it is, and this frame's motion (mouse, touch) divided by the frame's real time, so that the
    /// viewpoint, which multiplies the rate by the frame time, turns a held stick the same angle
    /// per second and a movement the same angle per pixel at any frame rate.
    static glm::vec2 GetRotateInput();
    static bool GetMark();
    static bool GetZoom();
    static bool GetPass();
    static bool GetNightVision();
    static bool GetSpeedUp();

    /// Authoring: logs the distinct UTF-16 code units of `str`, ascending, as lower-case hex
    /// each followed by ",".
    static void KeepUnicode(std::string_view str);
    /// The text KeepUnicode logs.
    static std::string UnicodeList(std::string_view str);

    /// Seeded runs. A run's nights follow from its seed alone: when the first night of a run is
    /// set up (the yard's first frame, or a restart after a failure) the random source is seeded
    /// with it, so whatever the menu or an earlier run drew before, the same seed sets up the same
    /// nights for the same decisions. The next run plays the seed set here (the command line's,
    /// the daily run's); without one it draws a new seed from the random source.
    static void SetNextRunSeed(std::uint64_t seed);
    /// The next run is today's daily run: today's seed, and its best time kept for the day.
    static void SetNextRunDaily();
    /// The next run is an ordinary one: a seed set with SetNextRunSeed stays, a daily run ends.
    static void SetNextRunOrdinary();
    /// Seeds the random source for a run that starts now and returns the seed. A daily run that
    /// is started again after a failure plays its day's seed again.
    static std::uint64_t BeginRun();
    /// The seed of the run being played (or last played); what `--seed` takes to play it again.
    static std::uint64_t RunSeed() { return s_RunSeed; }
    /// Whether the run being played is a daily run, and the day (UTC, YYYY-MM-DD) it plays.
    static bool DailyRun() { return s_Daily; }
    static const std::string& DailyDate() { return s_DailyDate; }
    /// The day's seed: the same for every player on that day whatever their time zone (the date
    /// is UTC), 32 bits so it is short to type: FNV-1a of "YYYY-MM-DD".
    static std::uint32_t DailySeed(std::string_view utcDate);

    /// The wall clock the records and the daily run read; tests set their own.
    static std::time_t Now();
    static void SetClockForTesting(std::function<std::time_t()> clock);
    /// YYYY-MM-DD of `time` in UTC, and in the player's local time zone.
    static std::string UtcDate(std::time_t time);
    static std::string LocalDate(std::time_t time);

    /// Forgets the cached sensitivity, the pending seed and the clock (a new process, as far as
    /// they are concerned; tests).
    static void ResetCacheForTesting();

private:
    static inline float m_Sensitivity = -1.0f;
    static inline std::optional<std::uint64_t> s_NextSeed;
    static inline bool s_NextDaily = false;
    static inline std::uint64_t s_RunSeed = 0;
    static inline bool s_Daily = false;
    static inline std::string s_DailyDate;
    static inline std::function<std::time_t()> s_Clock;
};
