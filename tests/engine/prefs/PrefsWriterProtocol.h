#pragma once

#include "engine/prefs/PrefsStore.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// What the test-only writer (PrefsWriter.cpp) and the test that kills it agree on: the keys it
/// changes, how a value says which write it came from, and the lines it reports.
///
/// Every write has a sequence number, counting up across all the writers one test starts, and each
/// value is made from the number, so the value found in the file says which write it came from and
/// whether it is older than one the writer reported stored.
///
/// The writer reports on its descriptor kReportFd, one line per event, each written with a single
/// write(2) so a kill never leaves half a line:
///   "ready"          the store is loaded (and has cleared what earlier writers left behind);
///   "set K S"        key kKeys[K] now holds the value of sequence S in memory;
///   "saved"          Save() returned true: everything set so far is in the file.
namespace prefs_writer {

inline constexpr int kReportFd = 3;

enum class Kind { Int, Float, String };

struct Key {
    std::string_view name;
    Kind kind;
};

/// Best times and settings, the kinds of value the game keeps.
inline constexpr std::array<Key, 5> kKeys = {{
    {"NormalBest", Kind::Int},
    {"HardBest", Kind::Int},
    {"SensitivityKey", Kind::Float},
    {"BGMVolume", Kind::Float},
    {"Language", Kind::String},
}};

/// Sequences stay below this so every value is exact: a float of S / 8 keeps all its bits.
inline constexpr std::int64_t kMaxSequence = std::int64_t{1} << 23;

/// A best time only gets better, so a later write stores a lower time.
inline constexpr std::int32_t kSlowestTime = 2'000'000'000;
inline constexpr std::string_view kTextPrefix = "语言-";

inline std::int32_t TimeOf(std::int64_t sequence) { return kSlowestTime - static_cast<std::int32_t>(sequence); }
inline float SettingOf(std::int64_t sequence) { return static_cast<float>(sequence) / 8.0f; }
inline std::string TextOf(std::int64_t sequence) { return std::string(kTextPrefix) + std::to_string(sequence); }

inline void Put(engine::PrefsStore& store, const Key& key, std::int64_t sequence) {
    switch (key.kind) {
        case Kind::Int: store.SetInt(key.name, TimeOf(sequence)); break;
        case Kind::Float: store.SetFloat(key.name, SettingOf(sequence)); break;
        case Kind::String: store.SetString(key.name, TextOf(sequence)); break;
    }
}

enum class Found { Missing, Written, Foreign };

struct Reading {
    Found found = Found::Missing;
    /// The write the value came from, if Written.
    std::int64_t sequence = -1;
};

/// Which write of the writer the store's value of `key` came from; Foreign if the key holds a
/// value no writer made (of another type, or not one of the values above).
inline Reading Read(const engine::PrefsStore& store, const Key& key) {
    if (!store.HasKey(key.name)) return {};
    const auto written = [](std::int64_t sequence) {
        return sequence >= 0 && sequence < kMaxSequence ? Reading{Found::Written, sequence} : Reading{Found::Foreign, -1};
    };
    switch (key.kind) {
        case Kind::Int: {
            // A key of another type reads as the default, which no write ever stores.
            const int time = store.GetInt(key.name, -1);
            if (time < 0) return {Found::Foreign, -1};
            return written(std::int64_t{kSlowestTime} - time);
        }
        case Kind::Float: {
            const float setting = store.GetFloat(key.name, -1.0f);
            const auto sequence = static_cast<std::int64_t>(setting * 8.0f);
            if (setting < 0.0f || SettingOf(sequence) != setting) return {Found::Foreign, -1};
            return written(sequence);
        }
        case Kind::String: {
            const std::string text = store.GetString(key.name, "");
            if (!text.starts_with(kTextPrefix)) return {Found::Foreign, -1};
            std::int64_t sequence = -1;
            const char* first = text.data() + kTextPrefix.size();
            const char* last = text.data() + text.size();
            const auto [end, error] = std::from_chars(first, last, sequence);
            if (error != std::errc{} || end != last || text != TextOf(sequence)) return {Found::Foreign, -1};
            return written(sequence);
        }
    }
    return {Found::Foreign, -1};
}

}  // namespace prefs_writer
